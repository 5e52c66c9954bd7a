#include "platform/terminal/ansi_writer.h"

#include <gtest/gtest.h>

#include "platform/charset.h"
#include "platform/cp437.h"

namespace platform {
namespace {

// What a UTF-8 terminal gets for code-page-437 cells.
CellGlyphs Utf8Glyphs() { return GlyphsFor(platform::kCp437Characters, Utf8Charset(), {}); }

// A grid the writer has already sent once, so that only later changes count.
struct Shown {
  explicit Shown(ColourDepth depth) : writer(depth, Utf8Glyphs()) {
    std::string out;
    writer.Compose(grid, 1, 1, CursorShape::Hidden, out);
  }
  std::string Flush() {
    std::string out;
    writer.Compose(grid, 1, 1, CursorShape::Hidden, out);
    return out;
  }
  ScreenGrid grid{25, 80};
  AnsiWriter writer{ColourDepth::Sixteen, Utf8Glyphs()};
};

TEST(AnsiWriter, FirstFlushClearsAndPaintsEveryCell) {
  ScreenGrid grid(25, 80);
  AnsiWriter writer(ColourDepth::Sixteen, Utf8Glyphs());
  std::string out;
  writer.Compose(grid, 1, 1, CursorShape::Hidden, out);
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[2J", 0), 0u);
  EXPECT_EQ(std::count(out.begin(), out.end(), ' '), 25 * 80);
  EXPECT_FALSE(grid.AnyDamage());
}

TEST(AnsiWriter, SendsOnlyChangedCellsAndColoursOnlyOnChange) {
  Shown s(ColourDepth::Sixteen);
  s.grid.Put(3, 10, Cell{'A', 0x1F});
  s.grid.Put(3, 11, Cell{'B', 0x1F});
  s.grid.Put(3, 12, Cell{' ', 0x07});  // rewritten as it was: no change
  s.grid.Put(3, 14, Cell{0xC9, 0x4E});
  // Blue on bright white -> bright white is 97, DOS blue (1) is ANSI 4.
  EXPECT_EQ(s.Flush(), "\x1b[3;10H\x1b[97;44mAB\x1b[2C\x1b[93;41m\u2554");
  EXPECT_EQ(s.Flush(), "");  // nothing changed since
}

TEST(AnsiWriter, CellsSetBackToWhatIsShownAreSkipped) {
  Shown s(ColourDepth::Sixteen);
  s.grid.Put(5, 1, Cell{'x', 0x07});
  s.grid.Put(5, 1, Cell{' ', 0x07});  // damaged, but the terminal already shows this
  EXPECT_EQ(s.Flush(), "");
}

TEST(AnsiWriter, DosColoursMapToAnsiWithRedAndBlueSwapped) {
  AnsiWriter sixteen(ColourDepth::Sixteen, Utf8Glyphs());
  EXPECT_EQ(sixteen.ColourCode(0x07), "\x1b[37;40m");
  EXPECT_EQ(sixteen.ColourCode(0x4F), "\x1b[97;41m");   // bright white on red
  EXPECT_EQ(sixteen.ColourCode(0x31), "\x1b[34;46m");   // blue on cyan
  EXPECT_EQ(sixteen.ColourCode(0x08), "\x1b[90;40m");   // dark grey: the shadow
  EXPECT_EQ(sixteen.ColourCode(0xE6), "\x1b[33;103m");  // brown on bright yellow
  AnsiWriter eight(ColourDepth::Eight, Utf8Glyphs());
  EXPECT_EQ(eight.ColourCode(0x1E), "\x1b[0;1;33;44m");  // bright foreground as bold
  EXPECT_EQ(eight.ColourCode(0x17), "\x1b[0;37;44m");
  EXPECT_EQ(eight.ColourCode(0xC0), "\x1b[0;30;41m");    // bright background: its dark twin
}

TEST(AnsiWriter, CursorIsSentOnlyWhenItChanges) {
  Shown s(ColourDepth::Sixteen);
  std::string out;
  s.writer.Compose(s.grid, 9, 31, CursorShape::Underline, out);
  EXPECT_EQ(out, "\x1b[9;31H\x1b[4 q\x1b[?25h");
  out.clear();
  s.writer.Compose(s.grid, 9, 31, CursorShape::Underline, out);
  EXPECT_EQ(out, "");
  s.writer.Compose(s.grid, 9, 31, CursorShape::Hidden, out);
  EXPECT_EQ(out, "\x1b[?25l");
}

TEST(AnsiWriter, InvalidateRepaintsAll) {
  Shown s(ColourDepth::Eight);
  s.writer.Invalidate();
  std::string out = s.Flush();
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[2J", 0), 0u);
  EXPECT_EQ(std::count(out.begin(), out.end(), ' '), 25 * 80);
}

TEST(AnsiWriter, LinesInTheTerminalsLineDrawingLeftBeforeTheEnd) {
  const Charset latin1("ISO-8859-1");
  const LineDrawingSet xterm{"jjkkllmmqqxx", "\x1b(0", "\x1b(B", ""};
  AnsiWriter writer(ColourDepth::Sixteen, GlyphsFor(platform::kCp437Characters, latin1, xterm));
  ScreenGrid grid(25, 80);
  std::string out;
  writer.Compose(grid, 1, 1, CursorShape::Hidden, out);
  out.clear();
  const std::uint8_t row[] = {0xC9, 0xCD, 0xBB, 0x81, 0xC8};
  for (int i = 0; i < 5; ++i) grid.Put(2, 1 + i, Cell{row[i], 0x07});
  writer.Compose(grid, 1, 1, CursorShape::Hidden, out);
  EXPECT_EQ(out, "\x1b[2;1H\x1b(0lqk\x1b(B\xFC\x1b(0m\x1b(B");
}

}  // namespace
}  // namespace platform
