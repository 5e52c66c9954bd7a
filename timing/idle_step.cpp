#include "timing/idle_step.h"

#include <algorithm>
#include <cstdint>

#include "hatch/text/number_text.h"
#include "platform/services.h"
#include "platform/toolkit/date_format.h"
#include "platform/toolkit/keyboard.h"
#include "platform/toolkit/screen_write.h"
#include "screens/colour_set.h"
#include "timing/multitasker.h"

namespace timing {
namespace {

constexpr std::size_t kClockCapacity = 20;

std::string& ShownClockText() {
  static std::string shown;
  return shown;
}

}  // namespace

std::string StatusClockText(const platform::DateTime& when) {
  const screens::ColourSet& colours = screens::Colours();
  std::string text = toolkit::FormatDate(colours.DateMask, when) + " " +
                     toolkit::FormatTime(colours.TimeMask, when);
  text.resize(std::min(text.size(), kClockCapacity));
  // The time mask pads minutes and seconds with a blank; the clock wants their zero.
  for (std::size_t place : {13u, 16u}) {
    if (text.size() >= place && text[place - 1] == ' ') text[place - 1] = '0';
  }
  return text;
}

std::string FreeMemoryText(std::uint32_t free_bytes) {
  // The figure is a signed number in the suite's texts; a budget beyond it shows its cap.
  const std::int32_t figure = static_cast<std::int32_t>(std::min<std::uint32_t>(free_bytes, INT32_MAX));
  return hatch::LongToText(figure, 6).Str();
}

void ForgetShownClock() { ShownClockText().clear(); }

bool IdleStep() {
  const bool key_waiting = toolkit::KeyWaiting();
  const MultitaskerState& multitasker = Multitasker();
  if (multitasker.MultitaskerPresent && multitasker.ReleaseTimeSlice) multitasker.ReleaseTimeSlice();

  const screens::ColourSet& colours = screens::Colours();
  if (colours.StatusLineOn) {
    if (colours.ClockOn) {
      std::string clock = StatusClockText(platform::Active().clock->Now());
      if (clock != ShownClockText()) {
        ShownClockText() = clock;
        toolkit::WriteAt(clock, colours.ClockRow, colours.ClockColumn, colours.ClockAttr);
      }
    }
    toolkit::WriteAt(FreeMemoryText(platform::Active().heap->FreeHeap()), colours.MemoryRow,
                     colours.MemoryColumn, colours.MemoryAttr);
  }
  return key_waiting;
}

}  // namespace timing
