/*
 * Starts a program on the far side of a pseudo-terminal and drives it through the master end. Type
 * sends it bytes, while ReadUntil collects its output in one growing buffer and searches that from
 * the mark on. Wait goes on draining the output until the child can be reaped. The destructor
 * kills and reaps a child that Wait has not collected.
 */
#include "testkit/pty_program.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace testkit {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(10);

}  // namespace

PtyProgram::PtyProgram(const std::string& binary, const std::string& folder, const std::string& locale,
                       const std::string& term) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  // The child's side: forkpty has made the terminal its standard input, output and error. The fork
  // has succeeded by now, so a folder that cannot be entered or a binary that cannot be run shows
  // up as exit code 126 or 127 from Wait. _exit skips the exit handlers and stdio buffers copied
  // from the parent.
  if (pid_ == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    setenv("VRDRIVES", ("V=" + folder).c_str(), 1);
    setenv("VRSYS", "V:\\SYSTEM", 1);
    setenv("KVNODEID", "1", 1);
    setenv("LC_ALL", locale.c_str(), 1);
    setenv("TERM", term.c_str(), 1);
    execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
}

PtyProgram::~PtyProgram() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

bool PtyProgram::ReadUntil(std::string_view text) {
  const Clock::time_point end = Clock::now() + kPatience;
  while (output_.find(text, mark_) == std::string::npos) {
    // Worked out anew each turn, so that a slow trickle of output cannot push the deadline back.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0 || master_ < 0) return false;
    pollfd ready{master_, POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(left)) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return output_.find(text, mark_) != std::string::npos;  // the program ended
    output_.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

void PtyProgram::Type(std::string_view bytes) {
  while (!bytes.empty() && master_ >= 0) {
    // A terminal may take fewer bytes than offered; the loop offers the rest again.
    const ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

int PtyProgram::Wait() {
  if (pid_ <= 0) return -1;
  const Clock::time_point end = Clock::now() + kPatience;
  for (;;) {
    // The terminal's output is drained meanwhile, so that the program never blocks on it.
    ReadUntil(std::string_view("\0\0never", 7));
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      // The pid is free for reuse once reaped, so it is forgotten here, or the destructor could
      // kill a stranger.
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (Clock::now() >= end) return -1;
  }
}

}  // namespace testkit
