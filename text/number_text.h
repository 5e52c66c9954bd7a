// Numbers as decimal and hexadecimal texts: written without leading zeros and padded with
// blanks on the left up to a minimum width (a smaller width has no effect).
#pragma once

#include <cstdint>
#include <optional>

#include "text/counted_text.h"

namespace text {

CountedText<7> WordToText(std::uint16_t value, std::uint8_t width);
// Eleven characters, so that the sign of -2147483648 fits beside its ten digits.
CountedText<11> LongToText(std::int32_t value, std::uint8_t width);
// Exactly eight upper-case hexadecimal digits, most significant first.
CountedText<8> HexLong(std::uint32_t value);
// The value of a hexadecimal digit in either case; -1 for any other character.
[[nodiscard]] int HexDigitValue(char c);

// The number a text spells, looking at its first 7 characters: leading blanks, an optional
// sign, then decimal digits or "$" and hexadecimal digits, and nothing after them (a
// trailing blank included).  A value beyond 16 bits keeps its lowest 16 bits.
[[nodiscard]] std::optional<std::int16_t> ParseInt(Text255 text);

}  // namespace text
