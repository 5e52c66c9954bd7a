// How the toolkit shows a control character (below 0x20, and DEL) of a text the user works
// with, a field's value or a pick list's item: as the letter of its Ctrl key ('[' for ESC,
// 'G' for BEL, '?' for DEL) in a colour of its own, so that it is told from that letter and
// looks the same wherever the text goes.
#pragma once

#include <cstdint>

namespace toolkit {

// White on red: the control-character colour of an entry screen unless set otherwise, and
// that of every pick list.
constexpr std::uint8_t kControlCharAttr = 0x4F;

// The letter that stands for a control character.  REQUIRES: ch is one.
constexpr std::uint8_t ControlCharLetter(std::uint8_t ch) {
  return ch == 0x7F ? '?' : static_cast<std::uint8_t>(ch + '@');
}

}  // namespace toolkit
