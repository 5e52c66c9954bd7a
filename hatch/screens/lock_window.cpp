#include "hatch/screens/lock_window.h"

#include <algorithm>
#include <string>

#include "platform/charset.h"
#include "screens/colour_set.h"
#include "text/cp437_conversion.h"
#include "timing/multitasker.h"
#include "timing/tick_timer.h"
#include "toolkit/keyboard.h"
#include "toolkit/screen_write.h"
#include "toolkit/window.h"

namespace hatch {
namespace {

constexpr int kRight = 80;
constexpr int kBottom = 10;

struct LockWindowState {
  toolkit::WindowHandle LockWindow = nullptr;
  bool LockWindowShown = false;
};

LockWindowState& State() {
  static LockWindowState state;
  return state;
}

// Stands as far left of column 72 as the name is long, so "File: " and the name fit inside.
void OpenLockWindow(std::string_view file_name) {
  LockWindowState& state = State();
  const int left = std::max(1, 72 - static_cast<int>(file_name.size()));
  if (!toolkit::CreateWindow(state.LockWindow, left, 1, kRight, kBottom, true, true, false, screens::kMessageAttr,
                             screens::kMessageAttr, screens::kMessageAttr, "") ||
      !toolkit::ShowWindow(state.LockWindow)) {
    toolkit::FreeWindow(state.LockWindow);
    return;  // not shown; the retries go on without it
  }
  state.LockWindowShown = true;
}

}  // namespace

void RemoveLockWindow() {
  LockWindowState& state = State();
  if (!state.LockWindowShown) return;
  state.LockWindowShown = false;
  toolkit::FreeWindow(state.LockWindow);  // removed first, as it is on top
}

bool ShowLockRetry(std::string_view file_name, int retry) {
  LockWindowState& state = State();
  // The name is the system folder's (VRSYS), in the locale's set; the cells hold 437.
  const std::string shown = text::DecodeToCp437(file_name, platform::LocaleCharset());
  if (!state.LockWindowShown) OpenLockWindow(shown);
  timing::TickTimer timer;
  timing::StartTimerSeconds(timer, 1);
  // Console output goes to the current window: without the lock window it would run across
  // the screen beneath.
  if (state.LockWindowShown) {
    toolkit::ConsoleWriteLine("File: " + shown);
    toolkit::ConsoleWriteLine("Lock retry #" + std::to_string(retry));
  }
  // Each pass sleeps in the terminal's input wait for a time slice, as the idle routine does.
  while (!timing::TimerElapsed(timer)) {
    if (!toolkit::KeyWaiting()) {
      toolkit::WaitForKey(timing::kTimeSliceMs);
      continue;
    }
    if (toolkit::ReadKeyCode() == platform::keys::kEsc) {
      RemoveLockWindow();
      return true;
    }
  }
  return false;
}

}  // namespace hatch
