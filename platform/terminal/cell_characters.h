// The grid's character set: the Unicode character each of the 256 cell bytes stands for.
// The layer above fixes it (code page 437, the suite's); the terminal shows and types cells
// through it, in whatever character set the terminal itself has.
#pragma once

#include <array>

namespace platform {

using CellCharacters = std::array<char32_t, 256>;

// The cell byte of a typed character: -1 when no cell shows it, or when it is a control
// character or one of the display glyphs of the control cells (0x01-0x1F, 0x7F).
int CellOfCharacter(const CellCharacters& cells, char32_t c);

}  // namespace platform
