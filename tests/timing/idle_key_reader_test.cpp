/*
 * Checks which typed keys the idle key reader swallows, translates or passes on. It pulls keys
 * from the headless terminal, handles hooked Alt keys itself and, in button mode, drops keys the
 * prompt does not use. The tests steer it through the state behind KeyReader(), which holds the
 * hooks and the filter and also receives LastKey and HotKeyIndex.
 */
#include "timing/idle_key_reader.h"

#include <gtest/gtest.h>

#include "toolkit/keyboard.h"
#include "testkit/interactive_screen.h"

namespace timing {
namespace {

namespace keys = platform::keys;

constexpr KeyWord kAltH = 0x2300;
constexpr KeyWord kAltP = 0x1900;
constexpr KeyWord kAltX = 0x2D00;  // no hook of its own
// A key word holds the scan code in its high byte and the character in its low byte: 0x6E is 'n'.
// The Alt keys above have a low byte of 0.
constexpr KeyWord kLowerN = 0x316E;
constexpr KeyWord kLowerY = 0x1579;
constexpr KeyWord kLowerQ = 0x1071;
constexpr KeyWord kGuard = keys::kHome;  // delivered once the script is used up, in any mode

class IdleKeyReaderTest : public ::testing::Test {
 protected:
  // A swallowed key would otherwise leave the reader waiting; getting kGuard back proves that the
  // typed key was dropped.
  void SetUp() override { Terminal().DeliverWhenEmpty(kGuard); }
  testkit::HeadlessTerminal& Terminal() { return screen_.Terminal(); }
  testkit::InteractiveScreen screen_;
};

TEST_F(IdleKeyReaderTest, SwallowsTheHookedAltKeys) {
  int alt_p_calls = 0;
  // The action is attached to the Alt-P entry already in the table; no hook is added.
  for (AltKeyHook& hook : KeyReader().AltHooks) {
    if (hook.Key == kAltP) hook.Action = [&alt_p_calls] { ++alt_p_calls; };
  }
  // The first call swallows seven hooked keys and returns at Alt-X. The last Alt-H is left for the
  // second call, which drops it and gets the guard.
  Terminal().PushKeys({kAltH, 0x2400, 0x1200, 0x2E00, 0x2F00, 0x3000, kAltP, kAltX, kAltH});
  EXPECT_EQ(IdleKeyReader(), kAltX);
  EXPECT_EQ(alt_p_calls, 1);
  EXPECT_EQ(KeyReader().LastKey, kAltX);
  EXPECT_EQ(IdleKeyReader(), kGuard);
}

TEST_F(IdleKeyReaderTest, DeliversEveryOtherKeyOutsideButtonMode) {
  const KeyWord delivered[] = {kLowerQ, keys::kLeft, keys::kRight, keys::kF2, keys::kEnter};
  for (KeyWord key : delivered) Terminal().PushKey(key);
  for (KeyWord key : delivered) EXPECT_EQ(IdleKeyReader(), key) << std::hex << key;
}

TEST_F(IdleKeyReaderTest, ButtonModeLetsOnlyThePromptsKeysThrough) {
  KeyFilterState& filter = KeyReader().Filter;
  filter.ButtonMode = true;
  filter.ExtraKeyCount = 1;
  filter.ExtraKeys = {keys::kF2, keys::kIns};  // only the first one counts

  struct Case { KeyWord typed, delivered; };
  // The arrows come back as Shift-Tab and Tab; the other accepted keys are unchanged. Ins is
  // dropped although it stands in ExtraKeys, because ExtraKeyCount is 1.
  const Case cases[] = {
      {keys::kLeft, keys::kShiftTab}, {keys::kRight, keys::kTab},  {keys::kEsc, keys::kEsc},
      {keys::kF10, keys::kF10},       {keys::kF3, keys::kF3},      {keys::kF1, keys::kF1},
      {keys::kCtrlEnter, keys::kCtrlEnter}, {keys::kPgDn, keys::kPgDn},
      {keys::kF2, keys::kF2},         {keys::kGreyEnter, keys::kGreyEnter},
      {kLowerQ, kGuard},              {keys::kIns, kGuard},        {keys::kF12, kGuard},
      {kLowerY, kGuard},  // no hot keys set
  };
  for (const Case& c : cases) {
    Terminal().PushKey(c.typed);
    EXPECT_EQ(IdleKeyReader(), c.delivered) << std::hex << c.typed;
    // A key left in the queue would be read by the next case and spoil its result.
    ASSERT_EQ(Terminal().KeysLeft(), 0u);
  }
}

TEST_F(IdleKeyReaderTest, HotKeysAnswerWithTheSubstituteAndNoteTheirPlace) {
  KeyFilterState& filter = KeyReader().Filter;
  filter.ButtonMode = true;
  filter.HotKeyLetters = "YN";
  Terminal().PushKeys({kLowerQ, kLowerN});
  EXPECT_EQ(IdleKeyReader(), keys::kEnter);
  // Places count from 1, so N in "YN" is 2. The q before it is no hot key and is dropped on the
  // way.
  EXPECT_EQ(KeyReader().HotKeyIndex, 2);
  EXPECT_EQ(KeyReader().LastKey, keys::kEnter);

  filter.HotKeySubstitute = keys::kF10;
  Terminal().PushText("Y");
  EXPECT_EQ(IdleKeyReader(), keys::kF10);
  EXPECT_EQ(KeyReader().HotKeyIndex, 1);
}

TEST_F(IdleKeyReaderTest, BecomesTheKeySourceOfTheComponents) {
  InstallIdleKeyReader();
  // An Alt-H goes before each letter: a component still reading the terminal directly would return
  // the Alt-H.
  Terminal().PushKeys({kAltH, kLowerQ, kAltH, kLowerY, kAltH, kLowerN});
  toolkit::ToolkitHooks& hooks = toolkit::Hooks();
  EXPECT_EQ(toolkit::ReadKeyFrom(hooks.EntryScreen.KeySource), kLowerQ);
  EXPECT_EQ(toolkit::ReadKeyFrom(hooks.PickList.KeySource), kLowerY);
  EXPECT_EQ(toolkit::ReadKeyFrom(hooks.HelpWindow.KeySource), kLowerN);
}

TEST(IdleKeyReaderWithoutTerminalTest, GivesNoKeyInsteadOfWaitingForEver) {
  testkit::ScopedPlatform platform;
  EXPECT_EQ(IdleKeyReader(), platform::kNoKey);
}

}  // namespace
}  // namespace timing
