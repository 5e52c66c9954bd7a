// The interactive mode on a headless terminal: the run's screen, and how it ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/interactive_screen.h"
#include "testkit/sample_suite.h"
#include "timing/idle_key_reader.h"

namespace hatch {
namespace {

namespace keys = platform::keys;

constexpr platform::KeyWord kAltJ = 0x2400;

class InteractiveModeTest : public ::testing::Test {
 protected:
  // Alt+J, which the key reader swallows, takes a picture of the screen as it is then.
  void SnapshotOnAltJ() {
    for (timing::AltKeyHook& hook : timing::KeyReader().AltHooks) {
      if (hook.Key == kAltJ) hook.Action = [this] { snapshot_ = Terminal().Lines(); };
    }
  }
  testkit::HeadlessTerminal& Terminal() { return screen_.Terminal(); }

  testkit::InteractiveScreen screen_;
  testkit::SampleSuite suite_{screen_.Platform()};
  std::vector<std::string> snapshot_;
};

TEST_F(InteractiveModeTest, NoParametersShowsTheFrameUntilEsc) {
  SnapshotOnAltJ();
  Terminal().PushKeys({0x1E61, kAltJ, keys::kEnter, keys::kEsc});
  EXPECT_EQ(suite_.Run({}), 0);
  EXPECT_TRUE(suite_.Lines().empty());
  EXPECT_EQ(Terminal().KeysLeft(), 0u);

  ASSERT_EQ(snapshot_.size(), 25u);
  EXPECT_NE(snapshot_[1].find("Vantrel TIC Hatcher V1.0TD"), std::string::npos);
  EXPECT_EQ(snapshot_[4].substr(0, 3), "\xB1\xB1\xB1");
  EXPECT_EQ(snapshot_[24].substr(22, 9), "\xB3" "F1 Help\xB3");
  EXPECT_EQ(snapshot_[24].substr(61, 19), "01/05/26 12:00:00pm");  // the fake clock's start
  // What is left of the test heap's 64 MiB, in eight digits.
  const std::string figure = snapshot_[24].substr(0, 8);
  EXPECT_EQ(figure.find_first_not_of("0123456789"), std::string::npos) << figure;
  EXPECT_GT(std::stoul(figure), 60'000'000u);
  EXPECT_LE(std::stoul(figure), 67'108'864u);

  for (const std::string& row : Terminal().Lines()) EXPECT_EQ(row, std::string(80, ' '));
}

}  // namespace
}  // namespace hatch
