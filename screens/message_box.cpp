#include "screens/message_box.h"

#include <algorithm>
#include <iomanip>

#include "text/text_ops.h"
#include "platform/services.h"
#include "toolkit/keyboard.h"
#include "toolkit/screen_write.h"
#include "screens/colour_set.h"
#include "screens/message_device.h"
#include "timing/idle_step.h"
#include "timing/tick_timer.h"

namespace screens {
namespace {

// The longest line of a box, and the width from which a message takes more than one.  A
// line is written from the fifth column of a 72-character box, so 73 characters is the most
// that stays inside its frame; a 74-character piece would overwrite the right edge.
constexpr int kLineWidth = 73;
constexpr int kBoxWidth = 72;
// The leftmost frame column that keeps the window (one column wider) on the screen.
constexpr int kLeftmostFrame = 2;

// Creates and shows a window in the message colours; null when either step fails.
bool OpenRedWindow(toolkit::WindowHandle& window, int left, int top, int right, int bottom, bool framed) {
  if (!toolkit::CreateWindow(window, left, top, right, bottom, framed, true, true, kMessageAttr, kMessageAttr,
                             kMessageAttr, "")) {
    return false;
  }
  if (toolkit::ShowWindow(window)) return true;
  toolkit::FreeWindow(window);
  return false;
}

}  // namespace

bool& QuietFlag() {
  static bool quiet = false;
  return quiet;
}

void PlayTone(std::uint16_t hertz, std::uint32_t milliseconds) {
  toolkit::SpeakerOn(hertz);
  toolkit::WaitMilliseconds(milliseconds);
}

void AttentionBeep() {
  if (QuietFlag()) return;
  PlayTone(2000, 150);
  toolkit::SpeakerOff();
}

bool DrawMessageBox(toolkit::WindowHandle& window, std::string_view message) {
  Text255 text(message);
  int length = static_cast<int>(text.Length());
  const int lines = std::max(1, length / kBoxWidth + (kBoxWidth * (length / kBoxWidth) < length ? 1 : 0));
  int left;  // the frame's left edge
  if (length < kBoxWidth) {
    // The window stands one column outside the frame: for 69 to 71 characters the rule
    // (72 - length) div 2 would put it off the screen.
    left = std::max((kBoxWidth - length) / 2, kLeftmostFrame);
  } else {
    left = 3;
    length = kBoxWidth;
  }
  const int top = (toolkit::ScreenRows() - lines) / 2;
  const int bottom = top + lines + 1;
  const int right = left + 3 + length;

  if (!OpenRedWindow(window, left - 1, top - 1, right + 1, bottom + 1, false)) return false;
  toolkit::PlaceOnResize(window, [lines](int screen_rows) { return (screen_rows - lines) / 2 - 1; });
  toolkit::DrawFrameBox(left, top, right, bottom, kMessageAttr, kMessageAttr, "");
  for (int line = 1; line <= lines; ++line) {
    const text::SplitText split = text::SplitAtWidth(text, kLineWidth);
    if (lines == 1) {
      toolkit::WriteCentred(split.First.View(), line + 2, kMessageAttr);
    } else {
      toolkit::WriteInWindow(split.First.View(), line + 2, 4, kMessageAttr);
    }
    text = split.Rest;
  }
  return true;
}

void WaitForKeyOrTimeout(std::uint32_t milliseconds, bool keep_key, bool prompt_window) {
  if (platform::Active().terminal == nullptr) return;  // no key could ever end the wait
  toolkit::WindowHandle window = nullptr;
  const int rows = toolkit::ScreenRows();
  const bool shown = prompt_window && OpenRedWindow(window, 17, rows - 3, 63, rows - 1, true);
  toolkit::PlaceOnResize(window, [](int screen_rows) { return screen_rows - 3; });

  if (milliseconds == 0) {
    if (shown) toolkit::WriteCentred(" << Press AnyKey To Continue >> ", 1, kMessageAttr);
    while (!timing::IdleStep()) {
    }
  } else {
    timing::TickTimer timer;
    timing::StartTimerSeconds(timer, static_cast<std::int32_t>(milliseconds / 1000));
    while (!timing::TimerElapsed(timer)) {
      if (shown) {
        MessageDevice() << "<< Press Anykey or Wait " << std::setw(3) << timing::SecondsRemaining(timer)
                        << " Seconds >>";
        Text255 countdown;
        TakeDeviceText(countdown);
        toolkit::WriteCentred(countdown.View(), 1, kMessageAttr);
      }
      if (timing::IdleStep()) break;
    }
  }

  if (!keep_key && toolkit::KeyWaiting()) toolkit::ReadKeyCode();
  toolkit::FreeWindow(window);  // removed first, as it is on top
}

std::string MessageLines(std::span<const std::string> lines) {
  // A line one short of the box, so that the box breaks at the blank after it.
  constexpr auto kRoom = static_cast<std::size_t>(kBoxWidth - 1);
  constexpr std::string_view kCut = "...";
  std::string message;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string line = lines[i];
    if (line.size() > kRoom) line = std::string(kCut) + line.substr(line.size() - (kRoom - kCut.size()));
    if (i + 1 < lines.size()) line.resize(static_cast<std::size_t>(kBoxWidth), ' ');
    message += line;
  }
  return message;
}

void ShowMessage(std::string_view text, std::uint32_t milliseconds, bool keep_key) {
  AttentionBeep();
  toolkit::WindowHandle window = nullptr;
  DrawMessageBox(window, text);
  WaitForKeyOrTimeout(milliseconds, keep_key, false);
  toolkit::FreeWindow(window);  // removed first, as it is on top
}

}  // namespace screens
