#include "toolkit/pick_list.h"

#include <algorithm>

#include "platform/control_characters.h"
#include "toolkit/control_char_display.h"
#include "toolkit/keyboard.h"
#include "toolkit/screen_write.h"
#include "toolkit/settings.h"
#include "toolkit/toolkit_state.h"

namespace toolkit {

namespace keys = platform::keys;

namespace {

constexpr int kHelpKindPickList = 1;
constexpr std::uint8_t kMoreAbove = 0x1E;  // ▲
constexpr std::uint8_t kMoreBelow = 0x1F;  // ▼

ComponentState& PickState() { return TheState().Components; }

// Where the items stand: a grid of columns over rows, of which a window of rows is shown.
// Items count from 0 here.
class PickGrid {
 public:
  PickGrid(int count, int layout, int columns)
      : count_(count), layout_(layout), columns_(layout == 1 ? 1 : std::max(1, columns)) {
    // Rounds up, so that a short last row or column still counts: 10 items in 3 columns give (10 +
    // 2) / 3 = 4 rows.
    rows_ = (count_ + columns_ - 1) / columns_;
  }

  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  bool ByColumns() const { return layout_ == 3; }
  // With 10 items in 3 columns, item 5 stands at row 1, column 2 when filled row by row, and at
  // row 1, column 1 when filled by columns of 4.
  int RowOf(int item) const { return ByColumns() ? item % rows_ : item / columns_; }
  int ColumnOf(int item) const { return ByColumns() ? item / rows_ : item % columns_; }
  // The item at a place, or -1 where the last row or column is short.
  int At(int row, int column) const {
    // The place is checked as well as the item number, since a row past the end could otherwise
    // give an item of the next column: row 4 of column 0 in columns of 4 works out as item 4, the
    // top of column 1.
    const int item = ByColumns() ? column * rows_ + row : row * columns_ + column;
    return row >= 0 && row < rows_ && column >= 0 && column < columns_ && item < count_ ? item : -1;
  }
  // The item at a place, or the last item when the place is past the end.
  int AtOrLast(int row, int column) const {
    const int item = At(row, column);
    return item >= 0 ? item : count_ - 1;
  }

 private:
  int count_;
  int layout_;
  int columns_;
  int rows_ = 0;
};

// Gives the item a command leads to, or the same item where there is no way on. Up, PageUp and
// Left within a row land on places before the current one, which are filled, so At cannot give -1
// there; Down, PageDown and Right may meet a short row or column and then take the last item.
int Moved(const PickGrid& grid, int item, int count, PickCommand command, int page) {
  const int row = grid.RowOf(item);
  const int column = grid.ColumnOf(item);
  switch (command) {
    case PickCommand::Up: return row > 0 ? grid.At(row - 1, column) : item;
    case PickCommand::Down: return row + 1 < grid.Rows() ? grid.AtOrLast(row + 1, column) : item;
    case PickCommand::Left:
      if (column > 0) return grid.At(row, column - 1);
      // Filled row by row, the list runs on from the end of the row above.
      return grid.Columns() > 1 && !grid.ByColumns() && item > 0 ? item - 1 : item;
    case PickCommand::Right:
      if (column + 1 < grid.Columns()) return grid.AtOrLast(row, column + 1);
      return grid.Columns() > 1 && !grid.ByColumns() ? std::min(item + 1, count - 1) : item;
    case PickCommand::PageUp: return grid.At(std::max(0, row - page), column);
    case PickCommand::PageDown: return grid.AtOrLast(std::min(grid.Rows() - 1, row + page), column);
    case PickCommand::First: return 0;
    case PickCommand::Last: return count - 1;
    default: return item;
  }
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  const auto start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return false;
  text.remove_prefix(start);
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (UpcaseChar(static_cast<std::uint8_t>(text[i])) != UpcaseChar(static_cast<std::uint8_t>(prefix[i]))) {
      return false;
    }
  }
  return true;
}

// The first item from `from` on (wrapping round) whose text starts with the prefix, or -1.
int Find(const PickItemText& item_text, int count, int from, std::string_view prefix) {
  for (int n = 0; n < count; ++n) {
    const int item = (from + n) % count;
    if (StartsWith(item_text(item + 1), prefix)) return item;
  }
  return -1;
}

class PickSession {
 public:
  PickSession(WindowHandle window, const PickItemText& item_text, int count,
              const PickColours& colours, const PickListOptions& options)
      : window_(window),
        item_text_(item_text),
        count_(count),
        colours_(colours),
        options_(options),
        grid_(count, PickState().PickLayout, options.Columns) {
    column_width_ = std::max(1, Area().Width() / grid_.Columns());
  }

  PickCommand Run(int& chosen) {
    int item = std::clamp(chosen, 1, count_) - 1;
    // The highlighted row goes to the top unless that would leave empty rows below the list: with
    // 20 rows, 5 of them visible, row 17 starts the window at row 15.
    top_ = std::min(grid_.RowOf(item), std::max(0, grid_.Rows() - VisibleRows()));
    std::string typed;
    for (;;) {
      Draw(item);
      const platform::KeyWord key = ReadKeyFrom(Hooks().PickList.KeySource);
      const PickCommand command = key == platform::kNoKey ? PickCommand::Quit : PickKeys().Find(key);
      if (command == PickCommand::Select || command == PickCommand::Quit ||
          (command >= PickCommand::UserExit1 && command <= PickCommand::UserExit9)) {
        chosen = item + 1;
        return command;
      }
      if (command == PickCommand::Help) {
        if (const auto& help = Hooks().PickList.ContextHelp) help(kHelpKindPickList, item + 1, 0);
        continue;
      }
      if (command == PickCommand::None) {
        // Only keys bound to no command reach the search, so binding a letter takes it out of the
        // search.
        const std::uint8_t ch = key & 0xFF;
        if (PickState().PickSearch == 1 && ch >= 0x20 && ch != 0xE0) item = Search(item, typed, static_cast<char>(ch));
        continue;
      }
      // A move ends the search, so the next typed character starts a new prefix.
      typed.clear();
      item = Moved(grid_, item, count_, command, VisibleRows());
    }
  }

 private:
  // Where the items stand, asked anew each time: a resized screen may have moved the window.
  ScreenRect Area() const { return window_ ? WindowInside(window_) : ScreenRect{1, 1, ScreenColumns(), ScreenRows()}; }
  int VisibleRows() const { return std::max(1, Area().Height()); }

  // Adds a typed character to the search and goes to the item it finds.  When no item
  // starts with all that was typed, the character starts a new search from the next item,
  // so typing one letter again and again steps through the items that start with it.
  int Search(int item, std::string& typed, char ch) {
    // From Alpha in the list Alpha, Beta, Bravo, the first b finds Beta; the second makes bb,
    // which nothing starts with, so a new search for b from the next item finds Bravo, and a third
    // wraps round to Beta.
    std::string longer = typed + ch;
    int found = Find(item_text_, count_, item, longer);
    if (found < 0) {
      longer.assign(1, ch);
      found = Find(item_text_, count_, (item + 1) % count_, longer);
    }
    // A character that finds nothing leaves both the item and the earlier prefix as they were.
    if (found < 0) return item;
    typed = longer;
    return found;
  }

  void Draw(int item) {
    const int row = grid_.RowOf(item);
    if (row < top_) top_ = row;
    if (row >= top_ + VisibleRows()) top_ = row - VisibleRows() + 1;
    for (int r = 0; r < VisibleRows(); ++r) {
      for (int c = 0; c < grid_.Columns(); ++c) {
        const int shown = grid_.At(top_ + r, c);
        const int column = Area().Left + c * column_width_;
        std::string text = shown >= 0 ? item_text_(shown + 1) : std::string();
        text.resize(static_cast<std::size_t>(column_width_), ' ');
        const bool marked = shown >= 0 && options_.Marked && options_.Marked(shown + 1);
        const std::uint8_t attr = shown == item ? (marked ? colours_.MarkedHighlight : colours_.Highlight)
                                  : marked      ? colours_.Marked
                                                : colours_.Body;
        WriteAt(text, Area().Top + r, column, attr);
        MarkControlChars(text, Area().Top + r, column);
      }
    }
    DrawScrollMarks();
    SetCursorShape(platform::CursorShape::Hidden);
  }

  // An item is a text the user takes into a field: its control characters show as the
  // field shows them.
  void MarkControlChars(std::string_view text, int row, int column) {
    const int shown = std::min(static_cast<int>(text.size()), ScreenColumns() - column + 1);
    for (int i = 0; i < shown; ++i) {
      const char ch = text[static_cast<std::size_t>(i)];
      if (platform::IsControlCharacter(ch))
        FillCells(1, ControlCharLetter(static_cast<std::uint8_t>(ch)), row, column + i, kControlCharAttr);
    }
  }

  // On the right frame, beside the first and last rows: whether more items lie above or
  // below the rows shown.
  void DrawScrollMarks() {
    if (window_ == nullptr || !window_->Framed) return;
    const bool above = top_ > 0;
    const bool below = top_ + VisibleRows() < grid_.Rows();
    DrawMark(Area().Top, above, kMoreAbove);
    if (Area().Bottom > Area().Top || below) DrawMark(Area().Bottom, below, kMoreBelow);
  }

  void DrawMark(int row, bool on, std::uint8_t mark) {
    // Off, the frame's character and colour are put back, which removes a mark from an earlier
    // draw.
    FillCells(1, on ? mark : CurrentSettings().Border[5], row, window_->Rect.Right,
              on ? colours_.ScrollMarks : window_->FrameAttr);
  }

  WindowHandle window_;
  const PickItemText& item_text_;
  int count_;
  PickColours colours_;
  const PickListOptions& options_;
  PickGrid grid_;
  int column_width_ = 1;
  int top_ = 0;
};

}  // namespace

void SelectPickLayout(int layout) {
  // A running list keeps the layout its grid was built with; the change counts from the next list
  // on.
  if (layout >= 1 && layout <= 3) PickState().PickLayout = layout;
}
int PickLayout() { return PickState().PickLayout; }

void PickSearchMode(int mode) {
  if (mode == 0 || mode == 1) PickState().PickSearch = mode;
}
int PickSearch() { return PickState().PickSearch; }

PickKeyTable DefaultPickKeys() {
  PickKeyTable table;
  const struct {
    PickCommand Command;
    platform::KeyWord Key;
  } defaults[] = {
      {PickCommand::Up, keys::kUp},          {PickCommand::Down, keys::kDown},
      {PickCommand::PageUp, keys::kPgUp},    {PickCommand::PageDown, keys::kPgDn},
      {PickCommand::First, keys::kHome},     {PickCommand::Last, keys::kEnd},
      {PickCommand::First, keys::kCtrlPgUp}, {PickCommand::Last, keys::kCtrlPgDn},
      {PickCommand::Left, keys::kLeft},      {PickCommand::Right, keys::kRight},
      {PickCommand::Help, keys::kF1},        {PickCommand::Select, keys::kEnter},
      {PickCommand::Quit, keys::kEsc},
  };
  for (const auto& d : defaults) table.Bind(d.Command, d.Key);
  return table;
}

PickKeyTable& PickKeys() { return TheState().Components.PickKeys; }

bool BindPickKey(PickCommand command, platform::KeyWord key) { return PickKeys().Bind(command, key); }

PickCommand RunPickList(WindowHandle window, const PickItemText& item_text, int count,
                        const PickColours& colours, int& chosen, const PickListOptions& options) {
  // Checked before the session is made, as its grid divides by the row count, which is 0 for an
  // empty list; chosen stays as it was.
  if (count < 1 || !item_text) return PickCommand::Quit;
  return PickSession(window, item_text, count, colours, options).Run(chosen);
}

}  // namespace toolkit
