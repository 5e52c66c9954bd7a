// A test's screen: the test platform of ScopedPlatform with a headless terminal in force and
// the toolkit freshly reset, before and after.
//
//   testkit::ToolkitScreen screen;            // 25 x 80
//   toolkit::WriteAt("Hello", 2, 3, 0x1F);
//   EXPECT_EQ(screen.Terminal().TextAt(2, 3, 5), "Hello");
#pragma once

#include "testkit/headless_terminal.h"
#include "testkit/scoped_platform.h"

namespace testkit {

class ToolkitScreen {
 public:
  explicit ToolkitScreen(int rows = 25, int columns = 80);
  ~ToolkitScreen();
  ToolkitScreen(const ToolkitScreen&) = delete;
  ToolkitScreen& operator=(const ToolkitScreen&) = delete;

  HeadlessTerminal& Terminal() { return terminal_; }
  ScopedPlatform& Platform() { return platform_; }

 private:
  ScopedPlatform platform_;
  HeadlessTerminal terminal_;
};

}  // namespace testkit
