// The screen the entry screen, pick list and picker tests run on: a headless 25 x 80
// terminal over the test platform, with the toolkit and its key tables fresh before and
// after each test.
#pragma once

#include <gtest/gtest.h>

#include "platform/toolkit/directory_picker.h"
#include "platform/toolkit/entry_keys.h"
#include "platform/toolkit/pick_list.h"
#include "platform/toolkit/settings.h"
#include "testkit/headless_terminal.h"
#include "testkit/toolkit_screen.h"

class ComponentTest : public ::testing::Test {
 protected:
  ComponentTest() { ResetComponents(); }
  ~ComponentTest() override { ResetComponents(); }

  testkit::HeadlessTerminal& Term() { return screen_.Terminal(); }
  testkit::ScopedPlatform& Platform() { return screen_.Platform(); }

 private:
  static void ResetComponents() {
    toolkit::EntryKeys() = toolkit::DefaultEntryKeys();
    toolkit::PickKeys() = toolkit::DefaultPickKeys();
    toolkit::SelectPickLayout(1);
    toolkit::PickSearchMode(0);
    toolkit::PickerDateDisplay(false);
  }

  testkit::ToolkitScreen screen_;
};
