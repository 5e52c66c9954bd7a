/*
 * Builds 16-bit key words from characters with the help of one compile-time table of US-keyboard
 * scan codes. The plain, Alt and Ctrl lookups index that table and differ in the low byte they
 * add: the character, 0, or a control code from 1 to 26. A last mapping folds grey keys onto main
 * ones, and no state is kept between calls.
 */
#include "platform/terminal/keys.h"

#include <array>

namespace platform {
namespace {

// Scan codes of the keys that type the printable ASCII characters on a US keyboard.
constexpr std::array<std::uint8_t, 0x7F - 0x20> kPrintableScan = [] {
  std::array<std::uint8_t, 0x7F - 0x20> scan{};
  // Both characters of a key get one code, so '1' and '!' both hold 0x02.
  auto set = [&scan](const char* chars, std::uint8_t code) {
    for (const char* c = chars; *c; ++c) scan[*c - 0x20] = code;
  };
  set(" ", 0x39);
  set("1!", 0x02); set("2@", 0x03); set("3#", 0x04); set("4$", 0x05); set("5%", 0x06);
  set("6^", 0x07); set("7&", 0x08); set("8*", 0x09); set("9(", 0x0A); set("0)", 0x0B);
  set("-_", 0x0C); set("=+", 0x0D);
  set("qQ", 0x10); set("wW", 0x11); set("eE", 0x12); set("rR", 0x13); set("tT", 0x14);
  set("yY", 0x15); set("uU", 0x16); set("iI", 0x17); set("oO", 0x18); set("pP", 0x19);
  set("[{", 0x1A); set("]}", 0x1B);
  set("aA", 0x1E); set("sS", 0x1F); set("dD", 0x20); set("fF", 0x21); set("gG", 0x22);
  set("hH", 0x23); set("jJ", 0x24); set("kK", 0x25); set("lL", 0x26); set(";:", 0x27);
  set("'\"", 0x28); set("`~", 0x29); set("\\|", 0x2B);
  set("zZ", 0x2C); set("xX", 0x2D); set("cC", 0x2E); set("vV", 0x2F); set("bB", 0x30);
  set("nN", 0x31); set("mM", 0x32); set(",<", 0x33); set(".>", 0x34); set("/?", 0x35);
  return scan;
}();

constexpr KeyWord Make(std::uint8_t scan, std::uint8_t ch) {
  return static_cast<KeyWord>(scan << 8 | ch);
}

}  // namespace

KeyWord KeyForCharacter(std::uint8_t ch) {
  if (ch >= 0x20 && ch < 0x7F) return Make(kPrintableScan[ch - 0x20], ch);
  // Control characters land here too: 0x0D becomes 0x000D, which is not kEnter.
  return Make(0, ch);
}

KeyWord AltKeyFor(std::uint8_t ch) {
  if (ch < 0x20 || ch >= 0x7F) return kNoKey;
  // Must come before the table lookup, which would turn the space into 0x3900.
  if (ch == ' ') return keys::kSpace;
  std::uint8_t scan = kPrintableScan[ch - 0x20];
  // The top row's Alt codes are the enhanced keyboard's own: Alt+1 0x7800 to Alt+= 0x8300.
  if (scan >= 0x02 && scan <= 0x0D) return Make(static_cast<std::uint8_t>(scan + 0x76), 0);
  // Shifted and unshifted characters give the same word, as the character itself is dropped.
  return Make(scan, 0);
}

KeyWord CtrlKeyFor(std::uint8_t letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<std::uint8_t>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return kNoKey;
  // The table is indexed by the upper-case letter: 'c' becomes 'C', scan 0x2E, character 3, so
  // 0x2E03.
  return Make(kPrintableScan[letter - 0x20], static_cast<std::uint8_t>(letter - 'A' + 1));
}

KeyWord MainKeyOf(KeyWord key) {
  switch (key) {
    case keys::kGreyEnter: return keys::kEnter;
    case keys::kGreyCtrlEnter: return keys::kCtrlEnter;
    case keys::kGreySlash: return KeyForCharacter('/');
    default: return key;
  }
}

}  // namespace platform
