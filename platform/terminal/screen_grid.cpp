/*
 * Writes to cells pass through Put, which widens one damage span per row; clearing empties the
 * spans, and a resize or full repaint sets them to the whole width.
 */
#include "platform/terminal/screen_grid.h"

#include <algorithm>

namespace platform {

ScreenGrid::ScreenGrid(int rows, int columns)
    : rows_(rows),
      columns_(columns),
      cells_(static_cast<std::size_t>(rows) * columns),
      damage_(rows, DamageRange{1, columns}) {}

void ScreenGrid::Put(int row, int column, Cell cell) {
  if (!Contains(row, column)) return;
  Cell& target = cells_[Index(row, column)];
  if (target == cell) return;
  target = cell;
  DamageRange& range = damage_[row - 1];
  // An empty range is replaced, not widened, since its First of 1 would pull the damage to column
  // 1. Changes at 5 and 70 give 5 to 70, unchanged cells between included.
  if (range.Empty()) {
    range = {column, column};
  } else {
    range.First = std::min(range.First, column);
    range.Last = std::max(range.Last, column);
  }
}

void ScreenGrid::PutAttr(int row, int column, std::uint8_t attr) {
  if (!Contains(row, column)) return;
  Put(row, column, Cell{At(row, column).Char, attr});
}

bool ScreenGrid::AnyDamage() const {
  return std::any_of(damage_.begin(), damage_.end(), [](DamageRange r) { return !r.Empty(); });
}

void ScreenGrid::ClearDamage() { std::fill(damage_.begin(), damage_.end(), DamageRange{1, 0}); }

void ScreenGrid::SetRows(int rows) {
  rows_ = rows;
  // Cells lie row by row and the width stays, so resizing at the end leaves kept rows in place.
  cells_.resize(static_cast<std::size_t>(rows) * columns_);
  damage_.resize(static_cast<std::size_t>(rows));
  DamageAll();
}

void ScreenGrid::DamageAll() { std::fill(damage_.begin(), damage_.end(), DamageRange{1, columns_}); }

}  // namespace platform
