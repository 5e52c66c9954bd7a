/*
 * Keeps the keys of the entry screens in one table held by the toolkit state, so a key bound at
 * run time counts for every screen that looks it up there.
 */
#include "toolkit/entry_keys.h"

#include "toolkit/toolkit_state.h"

namespace toolkit {

namespace keys = platform::keys;

EntryKeyTable DefaultEntryKeys() {
  EntryKeyTable table;
  const struct {
    EntryCommand Command;
    platform::KeyWord Key;
  } defaults[] = {
      {EntryCommand::CharLeft, keys::kLeft},
      {EntryCommand::CharRight, keys::kRight},
      {EntryCommand::WordLeft, keys::kCtrlLeft},
      {EntryCommand::WordRight, keys::kCtrlRight},
      {EntryCommand::FieldStart, keys::kHome},
      {EntryCommand::FieldEnd, keys::kEnd},
      {EntryCommand::DeleteChar, keys::kDel},
      {EntryCommand::DeleteLeft, keys::kBackspace},
      {EntryCommand::ToggleInsert, keys::kIns},
      {EntryCommand::ClearField, platform::CtrlKeyFor('Y')},
      {EntryCommand::BlockPrefix, platform::CtrlKeyFor('K')},
      {EntryCommand::Help, keys::kF1},
      {EntryCommand::NextField, keys::kEnter},
      {EntryCommand::NextField, keys::kDown},
      {EntryCommand::NextField, keys::kTab},
      {EntryCommand::PreviousField, keys::kUp},
      {EntryCommand::PreviousField, keys::kShiftTab},
      {EntryCommand::Done, keys::kCtrlEnter},
      {EntryCommand::Quit, keys::kEsc},
  };
  // Bound pair by pair, since one command may have several keys: Enter, Down and Tab each get
  // their own entry for NextField.
  for (const auto& d : defaults) table.Bind(d.Command, d.Key);
  return table;
}

// Gives a reference, not a copy, so a change takes effect at the next key read, even in a running
// screen.
EntryKeyTable& EntryKeys() { return TheState().Components.EntryKeys; }

bool BindEntryKey(EntryCommand command, platform::KeyWord key) {
  return EntryKeys().Bind(command, key);
}

}  // namespace toolkit
