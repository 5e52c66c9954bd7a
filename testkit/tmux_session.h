// A program run in a real terminal: a detached tmux session on a private server, driven
// with send-keys and read back with capture-pane.  For the end-to-end tests of the
// interactive mode; they skip when tmux is not installed.
//
//   testkit::TmuxSession session(binary);       // 80 x 25
//   ASSERT_TRUE(session.WaitFor("Vantrel TIC Hatcher"));
//   session.SendKeys("Escape");
//   EXPECT_TRUE(session.WaitFor("[exited 0]"));
#pragma once

#include <string>
#include <string_view>

namespace testkit {

class TmuxSession {
 public:
  static bool Available();

  // Starts command (a shell command line) in a session of columns x rows.  When it ends,
  // the pane shows "[exited N]" with its exit status and stays open for capturing.
  // Extended keys are on, so that a program that asks for them gets C-Enter and the like.
  explicit TmuxSession(const std::string& command, int columns = 80, int rows = 25);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  bool Started() const { return started_; }

  // tmux key names separated by blanks ("Escape", "C-Left", "F10", "a").
  void SendKeys(const std::string& keys);
  // Text sent as it stands, byte for byte.
  void SendText(std::string_view text);
  void Resize(int columns, int rows);

  // The pane's text, rows separated by newlines; with colours, its SGR sequences too.
  std::string Capture();
  std::string CaptureWithColours();

  // A tmux format of the pane, such as "#{alternate_on}" or "#{cursor_flag}".
  std::string Format(std::string_view format);

  // Polls the pane until it shows text; false when timeout_ms passed without it.
  bool WaitFor(std::string_view text, int timeout_ms = 10000);

 private:
  // The start of every tmux command line of the session.
  std::string Command() const;
  int Tmux(const std::string& arguments);
  std::string TmuxOutput(const std::string& arguments);

  std::string socket_;
  bool started_ = false;
};

// A text quoted for the shell: 'text' with inner quotes escaped.
std::string ShellQuote(std::string_view text);

}  // namespace testkit
