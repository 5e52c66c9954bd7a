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

  // Starts vrhatch without parameters on a terminal of the given size.  When it ends the
  // pane shows "MODES:", the terminal's line modes as stty names them ("icanon" on,
  // "-icanon" off: icrnl, opost, isig, icanon, echo), "END", and then "[exited N]".
  bool Start(int columns = 80, int rows = 25);

  // The process id of the running vrhatch, 0 before it started.
  int ProgramPid();

  // REQUIRES: Start was called.
  TmuxSession& Tmux() { return *tmux_; }
  // The sample system's root folder (drive V:).
  const std::string& Folder() const { return folder_; }

 private:
  std::string unavailable_;
  std::string binary_;
  std::string folder_;
  std::unique_ptr<TmuxSession> tmux_;
};

}  // namespace testkit
