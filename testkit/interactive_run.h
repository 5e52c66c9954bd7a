// The real program in a real terminal: a fresh sample system (drive V:) and a tmux session
// that runs vrhatch on it, then reports its exit code and the terminal's line modes.
#pragma once

#include <memory>
#include <string>

#include "testkit/tmux_session.h"

namespace testkit {

class InteractiveRun {
 public:
  InteractiveRun();
  ~InteractiveRun();
  InteractiveRun(const InteractiveRun&) = delete;
  InteractiveRun& operator=(const InteractiveRun&) = delete;

  // Why the run cannot be made here (no binary, no tmux, no sample system); empty when it can.
  const std::string& Unavailable() const { return unavailable_; }

  // Runs a copy of the program from a folder of its own, without the help file that lies
  // beside the built one.  False when it cannot be copied.  REQUIRES: before Start.
  bool UseCopyWithoutHelp();
  // Runs a copy of the program, with the built help file beside it, from the folder (a
  // relative host path below Folder()).  False when they cannot be copied.  REQUIRES: before
  // Start.
  bool UseCopyWithHelpIn(const std::string& folder);

  // Runs the program as the unprivileged user nobody (65534) when the test runs as root, so
  // that the rights of files count; false when setpriv is missing.  REQUIRES: before Start.
  bool UseOtherUser();

  // Starts vrhatch without parameters on a terminal of the given size.  When it ends the
  // pane shows "MODES:", the terminal's line modes as stty names them ("icanon" on,
  // "-icanon" off: icrnl, opost, isig, icanon, echo), "END", and then "[exited N]".
  bool Start(int columns = 80, int rows = 25);
  // The same with shell words before the program's command ("echo x | " pipes into it,
  // "setsid -w " runs it without the terminal as its controlling one) and after it
  // (redirections such as " >out.txt").
  bool StartWith(const std::string& before, const std::string& after, int columns = 80, int rows = 25);

  // The prompt of the shell of StartUnderJobControl (a blank follows it).
  static constexpr const char* kShellPrompt = "READY$";
  // Starts an interactive shell with job control (bash) on a terminal of 80 x 25 and runs
  // vrhatch from it as a foreground job, which Ctrl-Z stops and "fg" takes up again.  False
  // when the shell cannot be started; Unavailable() then says why when bash is missing.
  bool StartUnderJobControl();
  // Types a command line into that shell.
  void TypeShellLine(const std::string& line);
  // Clears the shell's screen and shows the terminal's line modes on it, as Start does
  // after the program, but after a label of its own ("MODES1: ... END", then "MODES2:"),
  // so that an earlier answer still on the screen is not taken for this one.  Returns it.
  std::string ShowModes();

  // The process id of the running vrhatch, 0 before it started.
  int ProgramPid();

  // REQUIRES: Start was called.
  TmuxSession& Tmux() { return *tmux_; }
  // The sample system's root folder (drive V:).
  const std::string& Folder() const { return folder_; }

 private:
  std::string ProgramCommand() const;
  bool UseCopy(const std::string& folder, bool with_help);

  std::string unavailable_;
  std::string binary_;
  std::string as_user_;  // the command that runs the program as another user, with its blank
  std::string folder_;
  std::unique_ptr<TmuxSession> tmux_;
  int modes_shown_ = 0;
};

}  // namespace testkit
