// The help window: a help file's topics, shown a page at a time in a framed window titled
// with the topic's name, with cross-references to follow, a way back and the list of
// topics.  Keys come from Hooks().HelpWindow.KeySource; the topic list is a pick list and
// reads its keys through the pick list's hooks.
//
// Keys (the toolkit's own, see DefaultHelpKeys): Up, Ctrl-E, Ctrl-W and Down, Ctrl-X,
// Ctrl-Z go to the nearest cross-reference on an earlier or later line of the page; Left,
// Ctrl-S and Right, Ctrl-D to the previous or next one of the page, wrapping round; PgUp,
// Ctrl-R and PgDn, Ctrl-C page; Home, Ctrl-Q Ctrl-R and End, Ctrl-Q Ctrl-C go to the first
// and last page; Enter follows the chosen cross-reference (one to topic 0 opens the topic
// list); Alt-F1 goes back (up to 19 topics, each with its page and cross-reference); Esc
// leaves.  In the topic list Enter opens a topic, the back key returns to the topic shown
// before and Esc leaves.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/dos.h"
#include "platform/terminal/keys.h"
#include "toolkit/key_bindings.h"
#include "toolkit/window.h"

namespace toolkit {

enum class HelpCommand : std::uint8_t {
  None = 0,  // binding it unbinds the key
  LinkUp = 1,
  LinkDown = 2,
  LinkLeft = 3,
  LinkRight = 4,
  PageUp = 5,
  PageDown = 6,
  FirstPage = 7,
  LastPage = 8,
  PagePrefix = 9,  // ^Q: ^Q^R the first page, ^Q^C the last
  FollowLink = 10,
  Back = 11,
  TopicList = 12,
  Quit = 13,
};

using HelpKeyTable = KeyBindingTable<HelpCommand, 32>;
// The toolkit's own keys of the help window, those listed at the top of this file; the
// table in force starts as these and ResetToolkit puts them back.
HelpKeyTable DefaultHelpKeys();
// Binds a key to a help window command; HelpCommand::None unbinds it.  False when the
// table is full.
bool BindHelpKey(HelpCommand command, platform::KeyWord key);

class HelpFile;                    // the toolkit's own record
using HelpHandle = HelpFile*;      // null: no help

constexpr int kHelpBackDepth = 19;

// The eight attributes of the help window: frame, text, title, the chosen cross-reference,
// the other cross-references, the texts of marks 1, 2 and 3.
using HelpColourSet = std::array<std::uint8_t, 8>;

// Opens a help file, read through dos, for the help window, which stands from column left and rows top to
// bottom, as wide as the file says; the topic list shows up to index_columns columns of
// names.  Gives 0 and a handle, or: the DOS error when the file cannot be opened or read (2
// when it is not there), 100 when it is shorter than its header, 106 when its header or
// tables are malformed or its window does not fit the screen, 203 when the heap cannot hold
// its tables and topic buffer.
[[nodiscard]] int LoadHelpFile(platform::Dos& dos, HelpHandle& handle, std::string_view name, int left, int top,
                               int bottom, int index_columns, const HelpColourSet& colours);

// The top row the help window takes on a screen of that many rows, its height kept: where
// each showing opens it, and where it moves when the screen is resized while it is open.
// Without one it keeps the rows it was loaded with.
void PlaceHelpOnResize(HelpHandle handle, RowPlacement top_row);

// The pick layout of the topic list (1 to 3, see SelectPickLayout; 3 at load): the help
// window's own, so that a picker changing the pick lists' layout leaves it alone.
void SelectHelpListLayout(HelpHandle handle, int layout);

// Shows a topic and runs the help window until the user leaves it; the screen is then as
// it was.  False, with nothing shown, when there is no help or the topic is above the
// topic count, missing, unreadable or malformed.
[[nodiscard]] bool DisplayHelpTopic(HelpHandle handle, int topic);

// Frees the help file's memory and sets the handle to null.
void FreeHelpFile(HelpHandle& handle);

}  // namespace toolkit
