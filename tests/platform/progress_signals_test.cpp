// A signal that ends the program while the CRC progress line is shown clears the line first.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/output_host.h"

namespace {

// Runs a child whose standard error is a new terminal: it shows a progress text, then either
// clears it or is sent the signal (0: none), which it was started with at its default or
// ignored (as a job started in the background by a shell without job control has SIGINT).
// Returns what the terminal received.
std::string TerminalOfChild(int signal_number, int& status, bool started_ignoring = false) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  EXPECT_GE(master, 0);
  EXPECT_EQ(grantpt(master), 0);
  EXPECT_EQ(unlockpt(master), 0);
  const std::string slave_name = ptsname(master);
  const pid_t child = fork();
  if (child == 0) {
    const int slave = open(slave_name.c_str(), O_RDWR | O_NOCTTY);
    if (slave < 0 || dup2(slave, STDERR_FILENO) < 0) _exit(99);
    if (signal_number != 0) signal(signal_number, started_ignoring ? SIG_IGN : SIG_DFL);
    platform::HostOutput output;
    output.Progress("CRC  45%  900 MB/s");
    if (signal_number == 0) output.Progress("");
    else kill(getpid(), signal_number);
    _exit(0);
  }
  EXPECT_EQ(waitpid(child, &status, 0), child);
  std::string received;
  char bytes[256];
  fcntl(master, F_SETFL, O_NONBLOCK);
  for (ssize_t n; (n = read(master, bytes, sizeof bytes)) > 0;) received.append(bytes, static_cast<std::size_t>(n));
  close(master);
  return received;
}

TEST(ProgressSignals, AnEndingSignalClearsTheLineAndStillEndsTheProgram) {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    int status = 0;
    const std::string received = TerminalOfChild(signal_number, status);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << signal_number << ": status " << status;
    ASSERT_NE(received.find("CRC  45%"), std::string::npos) << signal_number;
    EXPECT_TRUE(received.ends_with("\r\x1b[K")) << signal_number << ": the line is left as " << received;
  }
  // Cleared before the end, nothing more is written: the handlers are gone again.
  int status = 0;
  const std::string received = TerminalOfChild(0, status);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(received, "\rCRC  45%  900 MB/s\x1b[K\r\x1b[K");
}

// A signal the program was started ignoring stays ignored while the line is shown.
TEST(ProgressSignals, ASignalIgnoredAtTheStartStaysIgnored) {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    int status = 0;
    const std::string received = TerminalOfChild(signal_number, status, true);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << signal_number << ": status " << status;
    EXPECT_EQ(received, "\rCRC  45%  900 MB/s\x1b[K") << signal_number;
  }
}

}  // namespace
