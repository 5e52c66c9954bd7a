/*
 * Sizes a window to a list of texts and runs the toolkit's pick in it. RunPickWindow takes its
 * rectangle from PickWindowRect, gives the toolkit a callback that fetches texts by item number,
 * and turns the pick's command into a key word. It has a single way out, where the key table is
 * put back and the window freed.
 */
#include "screens/pick_window.h"

#include <algorithm>
#include <string>

#include "toolkit/screen_write.h"

namespace screens {
namespace {

namespace keys = platform::keys;

constexpr int kRightEdge = 80;
constexpr int kEmptyRows = 4;
constexpr int kEmptyWidth = 25;
constexpr int kOneItemRows = 2;
constexpr int kRowsBelowList = 2;  // the window stays clear of the status line

std::string PickItemText(const TextList& items, int item) { return std::string(TextItemByNumber(items, item)); }

}  // namespace

std::unique_ptr<PickList> CreatePickList(std::string_view title, const toolkit::PickColours& colours) {
  auto list = std::make_unique<PickList>();
  list->Title = title;
  list->Colours = colours;
  return list;
}

void DisposePickList(std::unique_ptr<PickList>& list) { list.reset(); }

toolkit::ScreenRect PickWindowRect(int row, int column, int most_rows, const PickList& list) {
  const std::int32_t count = list.Items.Count();
  int width = static_cast<int>(std::max(list.Title.Length(), list.Items.LongestText()));
  // The width gives way, not the left edge: at column 60 a 30 character text would end at 92, so
  // the width becomes 80 - 62 = 18.
  if (column + 2 + width > kRightEdge) width = kRightEdge - (column + 2);
  int rows = count;
  if (count == 0) {
    rows = kEmptyRows;
    width = kEmptyWidth;
  } else if (count == 1) {
    rows = kOneItemRows;
  }
  const int screen_rows = toolkit::ScreenRows();
  if (row + most_rows > screen_rows - kRowsBelowList) most_rows = screen_rows - kRowsBelowList - row;
  // One row is kept even when the window starts so low that most_rows has dropped to zero or
  // below.
  rows = std::max(1, std::min(rows, most_rows));
  return {column, row, column + 2 + width, row + 1 + rows};
}

platform::KeyWord RunPickWindow(int row, int column, int most_rows, PickList& list, int& chosen) {
  const toolkit::PickKeyTable saved_keys = toolkit::PickKeys();
  const std::int32_t count = list.Items.Count();
  const toolkit::ScreenRect rect = PickWindowRect(row, column, most_rows, list);
  const toolkit::PickColours& c = list.Colours;
  // A window already open in the list is reused. One that was created but cannot be shown is
  // freed, and the pick below needs a handle that is not null.
  if (!list.Window && toolkit::CreateWindow(list.Window, rect.Left, rect.Top, rect.Right, rect.Bottom, true, true, false,
                                            c.Body, c.Frame, c.Title, list.Title.View()) &&
      !toolkit::ShowWindow(list.Window)) {
    toolkit::FreeWindow(list.Window);
  }

  platform::KeyWord key = kNothingToPick;
  if (count > 0) {
    // Esc stands unless the pick ends in Select, so a window that failed to open looks to the
    // caller like leaving the list.
    key = keys::kEsc;
    // Without its window the list would run over the whole screen.
    if (list.Window) {
      toolkit::SelectPickLayout(1);
      toolkit::PickSearchMode(1);
      const TextList& items = list.Items;
      const toolkit::PickItemText item_text = [&items](int item) { return PickItemText(items, item); };
      if (toolkit::RunPickList(list.Window, item_text, count, c, chosen) == toolkit::PickCommand::Select) {
        key = keys::kEnter;
      }
    }
  }

  toolkit::PickKeys() = saved_keys;
  toolkit::FreeWindow(list.Window);  // removed first, as it is on top
  return key;
}

}  // namespace screens
