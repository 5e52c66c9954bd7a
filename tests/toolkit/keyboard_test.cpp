/*
 * Checks key reading, waiting, the Ctrl-C note, the bell and upper-casing against a scripted
 * terminal and a counted clock. Most tests first make a ToolkitScreen, which the toolkit's free
 * functions then work on, push keys or bytes, and read them back in order.
 */
#include "toolkit/keyboard.h"

#include <gtest/gtest.h>

#include "toolkit/screen_write.h"
#include "toolkit/settings.h"
#include "testkit/toolkit_screen.h"

namespace toolkit {
namespace {

using platform::kNoKey;
namespace keys = platform::keys;

TEST(Keyboard, KeysComeFromTheTerminalAndTheScreenIsFlushedFirst) {
  testkit::ToolkitScreen screen;
  EXPECT_FALSE(KeyWaiting());
  screen.Terminal().PushKeys({keys::kF2, keys::kEnter});
  WriteAt("x", 1, 1, 0x07);
  // Counted after the write, so the rise below can come only from KeyWaiting.
  const int presents = screen.Terminal().Presents();
  EXPECT_TRUE(KeyWaiting());
  EXPECT_GT(screen.Terminal().Presents(), presents);
  EXPECT_EQ(ReadKeyCode(), keys::kF2);
  EXPECT_EQ(ReadKeyCode(), keys::kEnter);
  EXPECT_EQ(ReadKeyCode(), kNoKey);  // the script has run out: no wait
}

TEST(Keyboard, ComponentsReadThroughTheirHooks) {
  testkit::ToolkitScreen screen;
  screen.Terminal().PushText("ab");
  // A key word holds the character in its low byte: 0x61 is 'a'.
  EXPECT_EQ(ReadKeyFrom(Hooks().EntryScreen.KeySource), 0x1E61);  // empty hook: ReadKeyCode
  int calls = 0;
  Hooks().PickList.KeySource = [&calls] {
    ++calls;
    return ReadKeyCode();
  };
  EXPECT_EQ(ReadKeyFrom(Hooks().PickList.KeySource), 0x3062);
  EXPECT_EQ(calls, 1);
  // Also drops the hook before calls, which it holds by reference, goes out of scope.
  ResetToolkit();
  EXPECT_FALSE(Hooks().PickList.KeySource);
}

TEST(Keyboard, ScriptedBytesAreDecodedAsTheHostTerminalDoes) {
  testkit::ToolkitScreen screen;
  // The last Esc has nothing after it, so it is a key and not the start of a sequence.
  screen.Terminal().PushBytes("\x1b[1;5C\x1b");
  EXPECT_EQ(ReadKeyCode(), keys::kCtrlRight);
  EXPECT_EQ(ReadKeyCode(), keys::kEsc);
}

TEST(Keyboard, WaitingPassesTimeOnTheClockWithoutAKey) {
  testkit::ToolkitScreen screen;
  EXPECT_FALSE(WaitForKey(30));
  WaitMilliseconds(150);
  EXPECT_EQ(screen.Platform().Clock().SleptMs(), 180u);
  screen.Terminal().PushKey(keys::kEsc);
  EXPECT_TRUE(WaitForKey(30));
  // Still 30 + 150: a waiting key ends the wait at once.
  EXPECT_EQ(screen.Platform().Clock().SleptMs(), 180u);
}

TEST(Keyboard, CtrlCIsNotedOnlyWhenAsked) {
  testkit::ToolkitScreen screen;
  screen.Terminal().PushBytes("\x03\x03");
  // Both bytes are the same; only the setting differs between the reads.
  NoteCtrlBreak(false);
  EXPECT_EQ(ReadKeyCode(), 0x2E03);
  EXPECT_FALSE(CtrlBreakNoted());
  NoteCtrlBreak(true);
  EXPECT_EQ(ReadKeyCode(), 0x2E03);
  EXPECT_TRUE(CtrlBreakNoted());
  EXPECT_FALSE(CtrlBreakNoted());  // reading it clears it
}

TEST(Keyboard, SpeakerRingsTheBellOncePerTone) {
  testkit::ToolkitScreen screen;
  SpeakerOn(2000);
  SpeakerOn(2000);
  SpeakerOff();
  SpeakerOn(440);
  // Repeating a tone already sounding adds no bell.
  EXPECT_EQ(screen.Terminal().Bells(), 2);
}

TEST(Keyboard, UpcaseChar) {
  // '`' and '{' are the neighbours of 'a' and 'z', to catch a range one too wide.
  const std::pair<std::uint8_t, std::uint8_t> cases[] = {
      {'a', 'A'}, {'z', 'Z'}, {'A', 'A'}, {'1', '1'}, {'{', '{'},  {'`', '`'},
      {0x84, 0x8E}, {0x81, 0x9A}, {0x82, 0x90}, {0xA4, 0xA5}, {0xE1, 0xE1}, {0x00, 0x00},
  };
  for (auto [in, out] : cases) EXPECT_EQ(UpcaseChar(in), out) << int(in);
}

}  // namespace
}  // namespace toolkit
