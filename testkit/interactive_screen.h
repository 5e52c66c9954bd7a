// A test's interactive screen: the toolkit screen of ToolkitScreen (headless terminal, test
// platform, fresh toolkit) with the program-wide state of the screens and the idle routine
// (colour set, key reader, multitasker, shown clock) back at its start, before and after.
//
//   testkit::InteractiveScreen screen;
//   screen.Terminal().PushKeys({platform::keys::kEsc});
//   ... code under test draws and reads keys ...
#pragma once

#include "testkit/toolkit_screen.h"

namespace testkit {

class InteractiveScreen {
 public:
  explicit InteractiveScreen(int rows = 25, int columns = 80);
  ~InteractiveScreen();
  InteractiveScreen(const InteractiveScreen&) = delete;
  InteractiveScreen& operator=(const InteractiveScreen&) = delete;

  HeadlessTerminal& Terminal() { return screen_.Terminal(); }
  ScopedPlatform& Platform() { return screen_.Platform(); }

 private:
  ToolkitScreen screen_;
};

}  // namespace testkit
