// A test's interactive screen: its own platform (fake clock, heap budget, temporary drive
// C:), a snapshot terminal of the given size as the active terminal, the toolkit fresh, and
// the program-wide state of the screens and the idle routine (colour set, key reader,
// multitasker, shown clock) back at its start, before and after.
//
//   testkit::InteractiveScreen screen;
//   screen.SetUpLikeTheProgram();
//   screen.Terminal().PushKeys({platform::keys::kEsc});
//   ... code under test draws and reads keys ...
#pragma once

#include "testkit/scoped_platform.h"
#include "testkit/snapshot_terminal.h"

namespace testkit {

class InteractiveScreen {
 public:
  explicit InteractiveScreen(int rows = 25, int columns = 80);
  ~InteractiveScreen();
  InteractiveScreen(const InteractiveScreen&) = delete;
  InteractiveScreen& operator=(const InteractiveScreen&) = delete;

  // What the interactive mode does before its first screen: the multitasker found (so
  // every idle pass moves the fake clock on by a time slice), the screen settings, the
  // idle key reader as every component's key source.
  void SetUpLikeTheProgram();

  SnapshotTerminal& Terminal() { return terminal_; }
  ScopedPlatform& Platform() { return platform_; }

 private:
  ScopedPlatform platform_;
  SnapshotTerminal terminal_;
};

}  // namespace testkit
