// A real terminal for end-to-end tests: a detached tmux session of its own server (its own
// socket, so parallel tests never meet) running one shell command.  Keys go in with
// send-keys, the screen comes out with capture-pane.  The server is killed when the object
// goes.
//
//   testkit::TmuxSession tmux;
//   ASSERT_TRUE(tmux.Start("vrhatch; echo EXIT=$?; sleep 600", 80, 25));
//   ASSERT_TRUE(tmux.WaitForText("Vantrel TIC Hatcher"));
//   tmux.SendKeys("Escape");
#pragma once

#include <chrono>
#include <functional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace testkit {

class TmuxSession {
 public:
  TmuxSession();
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Whether tmux can be run here at all (tests skip without it).
  static bool Available();

  // Starts the session on a terminal of the given size, running command under /bin/sh.
  bool Start(std::string_view command, int columns, int rows);

  // tmux send-keys with each argument as one key name or literal text ("Escape", "F10").
  void SendKeys(std::initializer_list<std::string_view> keys);
  // The text typed character by character (send-keys -l).
  void Type(std::string_view text);

  // The visible screen, one string per row (UTF-8).
  std::vector<std::string> Screen();
  std::string ScreenText();  // the rows joined by newlines
  // A tmux format of the pane, such as "#{alternate_on}" or "#{cursor_flag}".
  std::string PaneFormat(std::string_view format);
  // The process id of the pane's shell.
  int PanePid();

  // Polls the screen until it holds the text (or a match of the pattern), or the time is up.
  bool WaitForText(std::string_view text, std::chrono::milliseconds limit = std::chrono::seconds(10));
  bool WaitForMatch(const std::regex& pattern, std::chrono::milliseconds limit = std::chrono::seconds(10));

 private:
  bool WaitFor(const std::function<bool(const std::string&)>& found, std::chrono::milliseconds limit);
  // Runs a tmux command on this session's server; its standard output.
  std::string Tmux(const std::string& arguments);

  std::string socket_;
  std::string scratch_;  // file that receives command output
  bool started_ = false;
};

// The text quoted for /bin/sh, with single quotes.
std::string ShellQuote(std::string_view text);

}  // namespace testkit
