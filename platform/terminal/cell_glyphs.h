// What a terminal gets for each cell byte: the cell's character in the terminal's character
// set; where the set has no such character, the terminal's own line drawing (terminfo's
// acsc, entered with smacs and left with rmacs, as curses programs draw) for lines,
// corners, shades and arrows; else an ASCII stand-in for a line ("-", "|", "+") and one
// "?" for anything else.
#pragma once

#include <array>
#include <string>

#include "platform/charset.h"
#include "platform/terminal/cell_characters.h"

namespace platform {

// The terminal's line drawing as terminfo tells it.
struct LineDrawingSet {
  std::string Pairs;  // acsc: pairs of a VT100 line-drawing letter and the terminal's byte
  std::string Enter, Leave, Enable;  // smacs, rmacs, enacs
};

struct CellGlyph {
  std::string Bytes;
  bool LineDrawing = false;  // Bytes are written between Enter and Leave
};

struct CellGlyphs {
  std::array<CellGlyph, 256> Cells;
  std::string LineDrawingEnter, LineDrawingLeave;
};

CellGlyphs GlyphsFor(const CellCharacters& cells, const Charset& charset, const LineDrawingSet& line_drawing);

}  // namespace platform
