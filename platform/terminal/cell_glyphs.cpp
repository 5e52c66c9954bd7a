#include "platform/terminal/cell_glyphs.h"

namespace platform {
namespace {

// A character a terminal may draw with its line-drawing set: the VT100 letter of the shape
// (the double lines of the PC as single ones) and an ASCII stand-in.
struct DrawnShape {
  char32_t Character;
  char Letter;  // 0: the line-drawing set has no such shape
  char Ascii;
};

// clang-format off
constexpr DrawnShape kShapes[] = {
    {U'\u2500', 'q', '-'}, {U'\u2550', 'q', '='}, {U'\u2502', 'x', '|'}, {U'\u2551', 'x', '|'},
    {U'\u250C', 'l', '+'}, {U'\u2552', 'l', '+'}, {U'\u2553', 'l', '+'}, {U'\u2554', 'l', '+'},
    {U'\u2510', 'k', '+'}, {U'\u2555', 'k', '+'}, {U'\u2556', 'k', '+'}, {U'\u2557', 'k', '+'},
    {U'\u2514', 'm', '+'}, {U'\u2558', 'm', '+'}, {U'\u2559', 'm', '+'}, {U'\u255A', 'm', '+'},
    {U'\u2518', 'j', '+'}, {U'\u255B', 'j', '+'}, {U'\u255C', 'j', '+'}, {U'\u255D', 'j', '+'},
    {U'\u251C', 't', '+'}, {U'\u255E', 't', '+'}, {U'\u255F', 't', '+'}, {U'\u2560', 't', '+'},
    {U'\u2524', 'u', '+'}, {U'\u2561', 'u', '+'}, {U'\u2562', 'u', '+'}, {U'\u2563', 'u', '+'},
    {U'\u252C', 'w', '+'}, {U'\u2564', 'w', '+'}, {U'\u2565', 'w', '+'}, {U'\u2566', 'w', '+'},
    {U'\u2534', 'v', '+'}, {U'\u2567', 'v', '+'}, {U'\u2568', 'v', '+'}, {U'\u2569', 'v', '+'},
    {U'\u253C', 'n', '+'}, {U'\u256A', 'n', '+'}, {U'\u256B', 'n', '+'}, {U'\u256C', 'n', '+'},
    {U'\u2591', 'a', '#'}, {U'\u2592', 'a', '#'}, {U'\u2593', 'a', '#'}, {U'\u2588', '0', '#'},
    {U'\u2584', 0, '#'},   {U'\u258C', 0, '#'},   {U'\u2590', 0, '#'},   {U'\u2580', 0, '#'},
    {U'\u25A0', 0, '#'},   {U'\u00B0', 'f', 'o'}, {U'\u00B1', 'g', '+'}, {U'\u2219', '~', '.'},
    {U'\u00B7', '~', '.'}, {U'\u2022', '~', '*'}, {U'\u2264', 'y', '<'}, {U'\u2265', 'z', '>'},
    {U'\u03C0', '{', 'p'}, {U'\u00A3', '}', 'L'}, {U'\u2192', '+', '>'}, {U'\u2190', ',', '<'},
    {U'\u2191', '-', '^'}, {U'\u2193', '.', 'v'}, {U'\u25BA', '+', '>'}, {U'\u25C4', ',', '<'},
    {U'\u25B2', '-', '^'}, {U'\u25BC', '.', 'v'}, {U'\u00A0', 0, ' '},
};
// clang-format on

const DrawnShape* ShapeOf(char32_t c) {
  for (const DrawnShape& shape : kShapes)
    if (shape.Character == c) return &shape;
  return nullptr;
}

// The terminal's byte for a VT100 line-drawing letter; 0 when it has none.
char TerminalByte(const LineDrawingSet& set, char letter) {
  if (letter == 0 || set.Enter.empty() || set.Leave.empty()) return 0;
  for (std::size_t i = 0; i + 1 < set.Pairs.size(); i += 2)
    if (set.Pairs[i] == letter) return set.Pairs[i + 1];
  return 0;
}

}  // namespace

CellGlyphs GlyphsFor(const CellCharacters& cells, const Charset& charset, const LineDrawingSet& line_drawing) {
  CellGlyphs glyphs;
  glyphs.LineDrawingEnter = line_drawing.Enter;
  glyphs.LineDrawingLeave = line_drawing.Leave;
  for (std::size_t cell = 0; cell < cells.size(); ++cell) {
    CellGlyph& glyph = glyphs.Cells[cell];
    const char32_t c = cells[cell];
    // A control character is never written raw, whatever the set says of it.
    if (c >= 0x20 && c != 0x7F && !(c >= 0x80 && c <= 0x9F)) glyph.Bytes = charset.Encode(c);
    if (!glyph.Bytes.empty()) continue;
    const DrawnShape* shape = ShapeOf(c);
    if (shape == nullptr) {
      glyph.Bytes = "?";
    } else if (const char byte = TerminalByte(line_drawing, shape->Letter); byte != 0) {
      glyph.Bytes = std::string(1, byte);
      glyph.LineDrawing = true;
    } else {
      glyph.Bytes = std::string(1, shape->Ascii);
    }
  }
  return glyphs;
}

}  // namespace platform
