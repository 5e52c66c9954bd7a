// Operations on the program's counted texts.  Only the blank counts as white space: a tab
// or any other control character is an ordinary character here.
#pragma once

#include <cstdint>

#include "text/counted_text.h"

namespace text {

Text255 TrimLeading(Text255 text);
Text255 TrimTrailing(Text255 text);
// TrimTrailing, then TrimLeading.
Text255 TrimBlanks(Text255 text);
// a to z become A to Z; every other byte, national letters included, stays.
Text255 UpperCase(Text255 text);

// A text of at least width characters comes back unchanged (not cut); a shorter one is
// placed at ((width - length) div 2) + 1 in width fill characters, the odd fill to the right.
Text255 CenterText(Text255 text, char fill, std::uint8_t width);
Text255 CenterInBlanks(Text255 text, std::uint8_t width);

struct SplitText {
  Text255 First;
  Text255 Rest;
};
// Breaks a message into a first line of at most width characters, at the last blank that
// fits (the blank stays with the first line), or hard at width when there is none.
SplitText SplitAtWidth(Text255 text, std::int16_t width);

// Removes and returns the first blank-separated word; the blank after it is dropped too.
Text255 TakeFirstWord(Text255& text);
// The n-th word (n from 1), empty when there are fewer.
Text255 NthWord(Text255 text, std::uint8_t n);

}  // namespace text
