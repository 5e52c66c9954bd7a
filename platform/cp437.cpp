/*
 * Maps printable ASCII to itself and searches the table's upper half for other characters;
 * controls and DEL give -1.
 */
#include "platform/cp437.h"

namespace platform {

int UnicodeToCp437(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return static_cast<int>(c);
  if (c < 0x80) return -1;
  for (int ch = 0x80; ch <= 0xFF; ++ch) {
    if (kCp437Characters[ch] == c) return ch;
  }
  return -1;
}

}  // namespace platform
