// Pick lists: a list of items shown in a window, one highlighted, moved with the cursor
// keys and chosen with Enter.  The caller makes and shows the window; the list fills its
// inside and scrolls.  Keys come from Hooks().PickList.KeySource; F1 calls
// Hooks().PickList.ContextHelp with kind 1 and the highlighted item.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/terminal/keys.h"
#include "toolkit/key_bindings.h"
#include "toolkit/window.h"

namespace toolkit {

enum class PickCommand : std::uint8_t {
  None = 0,  // binding it unbinds the key
  Up = 1,
  Down = 2,
  PageUp = 3,
  PageDown = 4,
  First = 5,
  Last = 6,
  Left = 7,   // the previous column of a list of several columns
  Right = 8,  // the next column
  Help = 9,
  Select = 10,  // exit: the highlighted item is chosen (Enter)
  Quit = 11,    // exit: nothing is chosen (Esc)
  UserExit1 = 21,  // exits 21 to 29 for keys the caller binds
  UserExit9 = 29,
};

// Items count from 1.  The text of an item; it is cut to the column's width.
using PickItemText = std::function<std::string(int item)>;
// Whether an item is shown in the marked colours (such as the directories of a file list).
using PickItemMarked = std::function<bool(int item)>;

// The seven colours of a pick list.  The first three are meant for the window the caller
// makes (body, frame, title); the list itself uses the rest.
struct PickColours {
  std::uint8_t Body = 0x07;       // an item
  std::uint8_t Frame = 0x07;
  std::uint8_t Title = 0x07;
  std::uint8_t Highlight = 0x70;  // the highlighted item
  std::uint8_t Marked = 0x07;     // a marked item
  std::uint8_t MarkedHighlight = 0x70;
  std::uint8_t ScrollMarks = 0x07;  // the marks on the frame that tell of more items
};

// Layouts: 1 one column; 2 several columns filled row by row; 3 several columns filled
// column by column.  Another value is ignored.
void SelectPickLayout(int layout);
int PickLayout();
// Search modes: 0 typed characters do nothing; 1 typed characters find the next item that
// starts with what has been typed (blanks at the start of an item and case do not count).
void PickSearchMode(int mode);
int PickSearch();

using PickKeyTable = KeyBindingTable<PickCommand, 32>;
// Binds a key to a pick-list command; PickCommand::None unbinds it.  False when the table
// is full.
bool BindPickKey(PickCommand command, platform::KeyWord key);
// The table in force (a caller that runs a list inside a list keeps a copy and puts it
// back), and the toolkit's own: the cursor keys, Ctrl-PgUp and Ctrl-PgDn for the first and
// last item, Enter, Esc, F1.
PickKeyTable& PickKeys();
PickKeyTable DefaultPickKeys();

struct PickListOptions {
  int Columns = 1;         // columns of layouts 2 and 3
  PickItemMarked Marked;   // none: no item is marked
};

// Runs a pick list over count items in the inside of a window that is on the screen
// (the whole screen for a null handle).  chosen: the item highlighted first and, at the
// end, the one highlighted last.  Gives the exit command: Select, Quit or a user exit.
// An empty list, or a key source with no more keys, gives Quit at once.
PickCommand RunPickList(WindowHandle window, const PickItemText& item_text, int count,
                        const PickColours& colours, int& chosen,
                        const PickListOptions& options = {});

}  // namespace toolkit
