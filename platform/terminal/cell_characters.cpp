/*
 * Searches upward from 0x20, so of several cells with the same character the lowest is returned.
 */
#include "platform/terminal/cell_characters.h"

namespace platform {

int CellOfCharacter(const CellCharacters& cells, char32_t c) {
  if (c < 0x20 || c == 0x7F) return -1;
  for (int cell = 0x20; cell <= 0xFF; ++cell) {
    if (cell != 0x7F && cells[static_cast<std::size_t>(cell)] == c) return cell;
  }
  return -1;
}

}  // namespace platform
