#include "screens/status_items.h"

#include <algorithm>

#include "platform/services.h"
#include "text/number_text.h"
#include "toolkit/date_format.h"
#include "toolkit/keyboard.h"
#include "toolkit/screen_write.h"
#include "screens/colour_set.h"
#include "timing/idle_step.h"

namespace screens {
namespace {

constexpr std::size_t kClockCapacity = 20;

std::string& ShownClockText() {
  static std::string shown;
  return shown;
}

}  // namespace

void InstallStatusItems() {
  timing::SetIdleWork(DrawStatusItems);
  // The status line stays the bottom row of a resized screen: its items go with it.
  toolkit::Hooks().ScreenResized = [] {
    ColourSet& colours = Colours();
    colours.ClockRow = colours.MemoryRow = toolkit::ScreenRows();
  };
}

void DrawStatusItems() {
  const ColourSet& colours = Colours();
  if (!colours.StatusLineOn) return;
  if (colours.ClockOn) {
    std::string clock = StatusClockText(platform::Active().clock->Now());
    if (clock != ShownClockText()) {
      ShownClockText() = clock;
      toolkit::WriteAt(clock, colours.ClockRow, colours.ClockColumn, colours.ClockAttr);
    }
  }
  toolkit::WriteAt(FreeMemoryText(platform::Active().heap->FreeHeap()), colours.MemoryRow, colours.MemoryColumn,
                   colours.MemoryAttr);
}

std::string StatusClockText(const platform::DateTime& when) {
  const ColourSet& colours = Colours();
  std::string text = toolkit::FormatDate(colours.DateMask, when) + " " + toolkit::FormatTime(colours.TimeMask, when);
  text.resize(std::min(text.size(), kClockCapacity));
  // The time mask pads minutes and seconds with a blank; the clock wants their zero.
  for (std::size_t place : {13u, 16u}) {
    if (text.size() >= place && text[place - 1] == ' ') text[place - 1] = '0';
  }
  return text;
}

std::string FreeMemoryText(std::uint64_t free_bytes) {
  // The figure has six columns before the separator.  A host's memory runs to billions of
  // bytes, so larger figures are shown in a larger unit rather than cut or capped.
  constexpr std::uint64_t kBytesShown = 999999;
  constexpr std::uint64_t kUnitsShown = 99999;
  if (free_bytes <= kBytesShown) return text::LongToText(static_cast<std::int32_t>(free_bytes), 6).Str();
  std::uint64_t figure = free_bytes / 1024;
  for (char unit : {'K', 'M'}) {
    if (figure <= kUnitsShown) return text::LongToText(static_cast<std::int32_t>(figure), 5).Str() + unit;
    figure /= 1024;
  }
  return text::LongToText(static_cast<std::int32_t>(std::min(figure, kUnitsShown)), 5).Str() + "G";
}

void ForgetShownClock() { ShownClockText().clear(); }

}  // namespace screens
