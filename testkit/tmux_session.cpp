#include "testkit/tmux_session.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

namespace testkit {
namespace {

namespace fs = std::filesystem;

std::string ReadWhole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace

std::string ShellQuote(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

TmuxSession::TmuxSession() {
  std::random_device random;
  std::error_code error;
  const std::string id = std::to_string(random()) + std::to_string(random());
  socket_ = "vrhatch-test-" + id;
  scratch_ = (fs::temp_directory_path(error) / ("vrhatch-tmux-" + id + ".out")).string();
}

TmuxSession::~TmuxSession() {
  if (started_) Tmux("kill-server");
  std::error_code error;
  fs::remove(scratch_, error);
}

bool TmuxSession::Available() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

std::string TmuxSession::Tmux(const std::string& arguments) {
  const std::string command =
      "TMUX= tmux -L " + ShellQuote(socket_) + " " + arguments + " >" + ShellQuote(scratch_) + " 2>/dev/null";
  if (std::system(command.c_str()) != 0) return "";
  return ReadWhole(scratch_);
}

bool TmuxSession::Start(std::string_view command, int columns, int rows) {
  // -f /dev/null: none of the user's tmux settings.  The pane stays until the server goes.
  const std::string started = Tmux("-f /dev/null new-session -d -x " + std::to_string(columns) + " -y " +
                                   std::to_string(rows) + " " + ShellQuote(command) + " && echo ok");
  started_ = true;
  return Trimmed(started) == "ok";
}

void TmuxSession::SendKeys(std::initializer_list<std::string_view> keys) {
  std::string arguments = "send-keys";
  for (std::string_view key : keys) arguments += " " + ShellQuote(key);
  Tmux(arguments);
}

void TmuxSession::Type(std::string_view text) { Tmux("send-keys -l " + ShellQuote(text)); }

std::string TmuxSession::ScreenText() { return Trimmed(Tmux("capture-pane -p")); }

std::vector<std::string> TmuxSession::Screen() {
  std::vector<std::string> rows;
  std::istringstream text(ScreenText());
  for (std::string row; std::getline(text, row);) rows.push_back(row);
  return rows;
}

std::string TmuxSession::PaneFormat(std::string_view format) {
  return Trimmed(Tmux("display-message -p " + ShellQuote(format)));
}

int TmuxSession::PanePid() { return std::atoi(PaneFormat("#{pane_pid}").c_str()); }

bool TmuxSession::WaitForText(std::string_view text, std::chrono::milliseconds limit) {
  return WaitFor([text](const std::string& screen) { return screen.find(text) != std::string::npos; }, limit);
}

bool TmuxSession::WaitForMatch(const std::regex& pattern, std::chrono::milliseconds limit) {
  return WaitFor([&pattern](const std::string& screen) { return std::regex_search(screen, pattern); }, limit);
}

bool TmuxSession::WaitFor(const std::function<bool(const std::string&)>& found, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (found(ScreenText())) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace testkit
