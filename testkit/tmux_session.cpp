/*
 * Runs a shell command in a detached tmux server and drives it with one short-lived tmux client
 * per call, launched through std::system. Every call names the same random socket, which leads it
 * to this session's server. Output comes back through a temporary file named after that socket, so
 * reads of one session must not overlap.
 */
#include "testkit/tmux_session.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

namespace testkit {

std::string ShellQuote(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      // Nothing can be escaped inside single quotes, so the quote closes, an escaped one follows
      // and a new one opens: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

bool TmuxSession::Available() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

TmuxSession::TmuxSession(const std::string& command, int columns, int rows) {
  std::random_device random;
  socket_ = "vrhatch-test-" + std::to_string(random()) + std::to_string(random());
  // The subshell keeps an exit in command from skipping the echo; the sleep keeps the pane alive.
  const std::string wrapped = "(" + command + "); echo \"[exited $?]\"; exec sleep 3600";
  // Quoted twice: std::system's shell strips the outer layer, the shell that tmux starts strips
  // the inner one.
  started_ = Tmux("-f /dev/null new-session -d -s main -x " + std::to_string(columns) + " -y " +
                  std::to_string(rows) + " " + ShellQuote("sh -c " + ShellQuote(wrapped)) +
                  " \\; set-option -s extended-keys on") == 0;
}

TmuxSession::~TmuxSession() {
  if (started_) Tmux("kill-server");
}

// tmux and what runs in it speak UTF-8 whatever the locale of the test: the server shows
// and captures the panes in its own locale, and the programs inherit it.
std::string TmuxSession::Command() const { return "LC_ALL=C.UTF-8 tmux -L " + socket_ + " "; }

int TmuxSession::Tmux(const std::string& arguments) {
  return std::system((Command() + arguments + " >/dev/null 2>&1").c_str());
}

std::string TmuxSession::TmuxOutput(const std::string& arguments) {
  const auto file = std::filesystem::temp_directory_path() / (socket_ + ".out");
  std::system((Command() + arguments + " >" + file.string() + " 2>/dev/null").c_str());
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
  return text.str();
}

void TmuxSession::SendKeys(const std::string& keys) { Tmux("send-keys -t main " + keys); }

// With -l tmux looks up no key names: Escape is typed as six letters.
void TmuxSession::SendText(std::string_view text) { Tmux("send-keys -t main -l " + ShellQuote(text)); }

void TmuxSession::Resize(int columns, int rows) {
  Tmux("resize-window -t main -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

std::string TmuxSession::Capture() { return TmuxOutput("capture-pane -p -t main"); }

std::string TmuxSession::CaptureWithColours() { return TmuxOutput("capture-pane -p -e -t main"); }

std::string TmuxSession::Format(std::string_view format) {
  std::string value = TmuxOutput("display-message -p -t main " + ShellQuote(format));
  while (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

bool TmuxSession::WaitFor(std::string_view text, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    // Looking before checking the time gives even a zero timeout one capture.
    if (Capture().find(text) != std::string::npos) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace testkit
