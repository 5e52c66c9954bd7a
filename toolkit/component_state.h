// The state of the entry screens, pick lists, the directory picker and the help window:
// part of the toolkit's one state, so that ResetToolkit puts it back to its start as well.
#pragma once

#include "toolkit/entry_keys.h"
#include "toolkit/help_window.h"
#include "toolkit/pick_list.h"

namespace toolkit {

struct ComponentState {
  EntryKeyTable EntryKeys = DefaultEntryKeys();
  PickKeyTable PickKeys = DefaultPickKeys();
  HelpKeyTable HelpKeys = DefaultHelpKeys();
  int PickLayout = 1;
  int PickSearch = 0;
  bool PickerDates = false;
};

}  // namespace toolkit
