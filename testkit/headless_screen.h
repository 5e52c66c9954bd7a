// A test's interactive screen: its own platform (fake clock, heap budget, temporary drive
// C:), a headless terminal of the given size as the active terminal, the toolkit fresh and
// bound to it, and the program-wide state of the screens and the idle routine back at its
// start.  Everything is put back when the object goes.
//
//   testkit::HeadlessScreen screen;
//   screen.Terminal().PushKeys({platform::keys::kEsc});
//   ... code under test draws and reads keys ...
//   EXPECT_EQ(screen.Terminal().TextAt(25, 62, 19), "01/05/26 12:00:00pm");
#pragma once

#include "testkit/headless_terminal.h"
#include "testkit/scoped_platform.h"

namespace testkit {

class HeadlessScreen {
 public:
  explicit HeadlessScreen(int rows = 25, int columns = 80);
  ~HeadlessScreen();
  HeadlessScreen(const HeadlessScreen&) = delete;
  HeadlessScreen& operator=(const HeadlessScreen&) = delete;

  ScopedPlatform& Platform() { return platform_; }
  HeadlessTerminal& Terminal() { return terminal_; }

 private:
  ScopedPlatform platform_;
  HeadlessTerminal terminal_;
};

}  // namespace testkit
