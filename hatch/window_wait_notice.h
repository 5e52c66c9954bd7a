// What the user is told while a hatch waits for the next window of control file names.
#pragma once

#include "toolkit/window.h"

namespace hatch {

// Outside the full-screen mode a line on standard error once per wait and, when standard
// error is a terminal, a progress line that counts the seconds down; the full-screen mode,
// whose screen that terminal shows, has a message box instead for the length of the wait.
class WindowWaitNotice {
 public:
  explicit WindowWaitNotice(unsigned seconds);
  ~WindowWaitNotice();
  WindowWaitNotice(const WindowWaitNotice&) = delete;
  WindowWaitNotice& operator=(const WindowWaitNotice&) = delete;

  void Update(unsigned seconds_left);

 private:
  bool full_screen_;
  toolkit::WindowHandle box_ = nullptr;
};

}  // namespace hatch
