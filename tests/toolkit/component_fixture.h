// The screen the entry screen, pick list and picker tests run on: a headless 25 x 80
// terminal over the test platform, with the toolkit (key tables and pick settings
// included) fresh before and after each test.
#pragma once

#include <gtest/gtest.h>

#include "testkit/headless_terminal.h"
#include "testkit/toolkit_screen.h"

class ComponentTest : public ::testing::Test {
 protected:
  testkit::HeadlessTerminal& Term() { return screen_.Terminal(); }
  testkit::ScopedPlatform& Platform() { return screen_.Platform(); }

 private:
  testkit::ToolkitScreen screen_;
};
