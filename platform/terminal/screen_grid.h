// The screen as the program draws it: a grid of code-page-437 cells with an attribute byte
// each.  Everything the toolkit draws lands here; a terminal backend presents it.
//
// Rows and columns count from 1.  Each row keeps the range of columns changed since the
// last ClearDamage, so that a backend sends only what changed.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

struct Cell {
  std::uint8_t Char = ' ';
  std::uint8_t Attr = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// The columns of one row changed since the last ClearDamage; empty when First > Last.
struct DamageRange {
  int First = 1;
  int Last = 0;
  bool Empty() const { return First > Last; }
};

class ScreenGrid {
 public:
  // The toolkit's screen is never narrower than the DOS screen it was written for, and at
  // most one row shorter: 80 x 24 is the default of xterm, PuTTY, GNOME Terminal and tmux.
  static constexpr int kMinRows = 24;
  static constexpr int kMinColumns = 80;

  // REQUIRES: rows >= 1 and columns >= 1.  Every cell starts as a grey blank and damaged.
  ScreenGrid(int rows, int columns);

  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  bool Contains(int row, int column) const {
    return row >= 1 && row <= rows_ && column >= 1 && column <= columns_;
  }

  // The cell at (row, column).  REQUIRES: Contains(row, column).
  const Cell& At(int row, int column) const { return cells_[Index(row, column)]; }

  // Sets a cell; a cell outside the grid is ignored.  Damage is noted only when the cell
  // really changes, so redrawing an unchanged text costs nothing at the next flush.
  void Put(int row, int column, Cell cell);
  void PutAttr(int row, int column, std::uint8_t attr);

  // REQUIRES: 1 <= row <= Rows().
  DamageRange Damage(int row) const { return damage_[row - 1]; }
  bool AnyDamage() const;  // for tests: a flush left nothing to write
  void ClearDamage();
  // Marks every cell changed: the next flush repaints the whole screen.
  void DamageAll();
  // Gives the grid another number of rows (REQUIRES: rows >= 1): rows kept keep their
  // cells, new ones are grey blanks; every cell is damaged.
  void SetRows(int rows);

 private:
  std::size_t Index(int row, int column) const {
    return static_cast<std::size_t>(row - 1) * columns_ + (column - 1);
  }

  int rows_;
  int columns_;
  std::vector<Cell> cells_;
  std::vector<DamageRange> damage_;
};

}  // namespace platform
