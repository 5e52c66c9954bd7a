// The keys of the entry screens: one table for every entry screen of the program.
#pragma once

#include "platform/terminal/keys.h"
#include "toolkit/entry_screen.h"
#include "toolkit/key_bindings.h"

namespace toolkit {

using EntryKeyTable = KeyBindingTable<EntryCommand, 48>;

// Binds a key to a command of every entry screen; EntryCommand::None unbinds it.  False
// when the table is full.
bool BindEntryKey(EntryCommand command, platform::KeyWord key);

// The table in force, and the toolkit's own: the editing keys, Enter, Down and Tab to the
// next field, Up and Shift-Tab to the previous one, Ctrl-Enter and ^K done, Esc quit, F1.
EntryKeyTable& EntryKeys();
EntryKeyTable DefaultEntryKeys();

}  // namespace toolkit
