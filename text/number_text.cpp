/*
 * Turns integers into decimal or hexadecimal counted texts and reads typed numbers back. Both
 * decimal writers share one 64-bit routine, and the parser collects its digits unsigned, applying
 * sign and 16-bit wrap at the end.
 */
#include "text/number_text.h"

#include <string>
#include <string_view>

namespace text {
namespace {

// Decimal digits of a magnitude, with the sign when negative, padded to the width.
std::string Decimal(std::int64_t value, std::uint8_t width) {
  const bool negative = value < 0;
  // In 64 bits even -2147483648 can be negated without overflow.
  std::uint64_t magnitude = negative ? static_cast<std::uint64_t>(-value) : static_cast<std::uint64_t>(value);
  std::string digits;
  // The body runs once before the test, so zero still gives "0".
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) digits.insert(digits.begin(), '-');
  if (digits.size() < width) digits.insert(0, width - digits.size(), ' ');
  return digits;
}

}  // namespace

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

CountedText<7> WordToText(std::uint16_t value, std::uint8_t width) { return Decimal(value, width); }
CountedText<11> LongToText(std::int32_t value, std::uint8_t width) { return Decimal(value, width); }

CountedText<8> HexLong(std::uint32_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  char text[8];
  // Filled from the right, lowest four bits first, so small values get leading zeros: 0x1F becomes
  // 0000001F.
  for (int i = 7; i >= 0; --i, value >>= 4) text[i] = kDigits[value & 0xF];
  return std::string_view(text, 8);
}

std::optional<std::int16_t> ParseInt(Text255 text) {
  // Blanks, sign and "$" use up the seven characters too; an eighth is ignored rather than
  // refused.
  std::string_view view = text.View().substr(0, 7);
  while (!view.empty() && view.front() == ' ') view.remove_prefix(1);
  bool negative = false;
  if (!view.empty() && (view.front() == '+' || view.front() == '-')) {
    negative = view.front() == '-';
    view.remove_prefix(1);
  }
  int base = 10;
  if (!view.empty() && view.front() == '$') {
    base = 16;
    view.remove_prefix(1);
  }
  // A blank text, a lone sign or a lone "$" is no number.
  if (view.empty()) return std::nullopt;
  std::uint32_t value = 0;  // at most seven digits: no overflow
  for (char c : view) {
    const int digit = base == 16 ? HexDigitValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    if (digit < 0) return std::nullopt;
    value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
  }
  if (negative) value = 0u - value;
  // Wraps instead of failing: 40000 gives -25536, "$FFFF" gives -1 and "-$FFFF" gives 1.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}


}  // namespace text
