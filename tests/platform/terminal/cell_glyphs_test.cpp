#include "platform/terminal/cell_glyphs.h"

#include <gtest/gtest.h>

#include "platform/cp437.h"

namespace platform {
namespace {

// xterm's line drawing as its terminfo entry gives it.
const LineDrawingSet kXterm{"``aaffggiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~", "\x1b(0", "\x1b(B", ""};

TEST(CellGlyphs, EachCellInTheTerminalsSetElseItsLineDrawingElseAStandIn) {
  const Charset latin1("ISO-8859-1");
  const Charset ascii("ANSI_X3.4-1968");
  // The Linux console draws its lines with bytes of its own.
  const LineDrawingSet console{"q\xC4x\xB3l\xDA", "\x1b[11m", "\x1b[10m", ""};
  const struct {
    const Charset& Set;
    const LineDrawingSet& Drawing;
    std::uint8_t Cell;
    std::string Bytes;
    bool LineDrawing;
  } cases[] = {
      {Utf8Charset(), kXterm, 0xC9, "\xE2\x95\x94", false},  // a UTF-8 terminal has the box itself
      {Utf8Charset(), kXterm, 0x01, "\xE2\x98\xBA", false},
      {latin1, kXterm, 0xC9, "l", true},    // ╔ as the single corner
      {latin1, kXterm, 0xCD, "q", true},    // ═
      {latin1, kXterm, 0xB3, "x", true},    // │
      {latin1, kXterm, 0xB1, "a", true},    // ▒
      {latin1, kXterm, 0x81, "\xFC", false},  // ü is a letter of the set
      {latin1, kXterm, 0xF8, "\xB0", false},  // and so is °
      {latin1, kXterm, 0xDB, "#", false},     // █: xterm has no block
      {latin1, kXterm, 0x10, ">", false},     // ►
      {latin1, kXterm, 0x01, "?", false},     // ☺
      {latin1, kXterm, 0xE2, "?", false},     // Γ
      {latin1, console, 0xC4, "\xC4", true},
      {latin1, console, 0xC9, "\xDA", true},
      {ascii, LineDrawingSet{}, 0xC9, "+", false},  // no line drawing at all
      {ascii, LineDrawingSet{}, 0xCD, "=", false},
      {ascii, LineDrawingSet{}, 0xB3, "|", false},
      {ascii, LineDrawingSet{}, 0x81, "?", false},
      {ascii, LineDrawingSet{"qq", "", "", ""}, 0xC4, "-", false},  // pairs without the switches
  };
  for (const auto& c : cases) {
    const CellGlyphs glyphs = GlyphsFor(platform::kCp437Characters, c.Set, c.Drawing);
    EXPECT_EQ(glyphs.Cells[c.Cell].Bytes, c.Bytes) << c.Set.Codeset() << " cell 0x" << std::hex << int(c.Cell);
    EXPECT_EQ(glyphs.Cells[c.Cell].LineDrawing, c.LineDrawing) << c.Set.Codeset() << " cell 0x" << std::hex << int(c.Cell);
  }
}

}  // namespace
}  // namespace platform
