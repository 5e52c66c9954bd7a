// A pick list of texts in a framed window of its own, sized to its texts: the user picks
// one with Enter or leaves with Esc.
#pragma once

#include <memory>
#include <string_view>

#include "platform/terminal/keys.h"
#include "screens/text_list.h"
#include "text/counted_text.h"
#include "toolkit/pick_list.h"
#include "toolkit/window.h"

namespace screens {

struct PickList {
  TextList Items;
  CountedText<80> Title;
  toolkit::PickColours Colours;  // the first three are the window's body, frame and title
  toolkit::WindowHandle Window = nullptr;  // null while no window is open
};

std::unique_ptr<PickList> CreatePickList(std::string_view title, const toolkit::PickColours& colours);
void DisposePickList(std::unique_ptr<PickList>& list);

// What RunPickWindow gives for an empty list, on which no pick runs.
constexpr platform::KeyWord kNothingToPick = 0x7FFF;

// The window of the list with its top left corner at (column, row): as wide as the title
// and the longest text (up to the screen's right edge), as high as the items (at most
// most_rows, and not reaching the last two rows of the screen).  An empty list gets a small
// window of 4 rows, a list of one item 2 rows.
toolkit::ScreenRect PickWindowRect(int row, int column, int most_rows, const PickList& list);

// Shows the list in its window and runs the pick from the chosen item, searching as letters
// are typed.  Gives Enter (chosen: the item picked), Esc,
// or kNothingToPick.  The toolkit's pick-list keys are as they were afterwards, so that a
// list run inside this one (help's topic index) leaves it undisturbed.
platform::KeyWord RunPickWindow(int row, int column, int most_rows, PickList& list, int& chosen);

}  // namespace screens
