// The real program in tmux: the frame and status line appear, Esc or a signal ends the
// program, and the terminal is back as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testkit/interactive_run.h"

namespace screens {
namespace {

std::vector<std::string> Rows(const std::string& screen) {
  std::vector<std::string> rows;
  std::istringstream text(screen);
  for (std::string row; std::getline(text, row);) rows.push_back(row);
  return rows;
}

bool WaitForMatch(testkit::TmuxSession& tmux, const std::regex& pattern) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!std::regex_search(tmux.Capture(), pattern)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// What the shell reports after the program: the terminal's line modes and the exit code.
void ExpectTerminalRestored(testkit::TmuxSession& tmux, int exit_code) {
  const std::string exit_line = "[exited " + std::to_string(exit_code) + "]";
  ASSERT_TRUE(tmux.WaitFor(exit_line)) << tmux.Capture();
  const std::string screen = tmux.Capture();
  EXPECT_NE(screen.find("MODES: icrnl opost isig icanon echo END"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Vantrel TIC Hatcher"), std::string::npos) << "the main screen is back";
  EXPECT_EQ(tmux.Format("#{alternate_on}"), "0");
  EXPECT_EQ(tmux.Format("#{cursor_flag}"), "1");
  EXPECT_EQ(tmux.Format("#{keypad_flag}"), "0");
}

class InteractiveModeEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!run_.Unavailable().empty()) GTEST_SKIP() << run_.Unavailable();
  }
  testkit::InteractiveRun run_;
};

TEST_F(InteractiveModeEndToEnd, ShowsTheFrameAndEndsOnEsc) {
  ASSERT_TRUE(run_.Start());
  testkit::TmuxSession& tmux = run_.Tmux();
  // Free memory from column 1, the separators at 9 (under a long figure) and 61, the help
  // hint in 23 to 31, the date and time from 62, which the first idle pass draws.
  const std::regex status_line(
      R"((^|\n) *[0-9]+ +(│ +)?│F1 Help│ +│[0-9]{2}/[0-9]{2}/[0-9]{2} [ 1][0-9]:[0-5][0-9]:[0-5][0-9][ap]m($|\n))");
  ASSERT_TRUE(WaitForMatch(tmux, status_line)) << tmux.Capture();

  const std::vector<std::string> rows = Rows(tmux.Capture());
  ASSERT_EQ(rows.size(), 25u);
  std::string double_line;
  for (int i = 0; i < 78; ++i) double_line += "═";
  EXPECT_EQ(rows[0], "╔" + double_line + "╗");
  EXPECT_NE(rows[1].find("Vantrel TIC Hatcher V1.0TD"), std::string::npos);
  EXPECT_TRUE(rows[4].starts_with("▒▒▒▒")) << rows[4];
  EXPECT_NE(rows[24].find("│F1 Help│"), std::string::npos);
  EXPECT_EQ(tmux.Format("#{alternate_on}"), "1");
  EXPECT_EQ(tmux.Format("#{cursor_flag}"), "0");

  tmux.SendKeys("Escape");
  ExpectTerminalRestored(tmux, 0);
}

TEST_F(InteractiveModeEndToEnd, RestoresTheTerminalWhenEndedBySignals) {
  struct Case { int signal_number; const char* name; };
  for (Case c : {Case{SIGTERM, "TERM"}, Case{SIGHUP, "HUP"}, Case{SIGINT, "INT"}}) {
    SCOPED_TRACE(c.name);
    testkit::InteractiveRun run;
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.Tmux().WaitFor("F1 Help")) << run.Tmux().Capture();
    const int pid = run.ProgramPid();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(std::system(("kill -" + std::string(c.name) + " " + std::to_string(pid)).c_str()), 0);
    ExpectTerminalRestored(run.Tmux(), 128 + c.signal_number);
  }
}

TEST_F(InteractiveModeEndToEnd, RefusesASmallTerminalBeforeDrawing) {
  ASSERT_TRUE(run_.Start(79, 25));
  ASSERT_TRUE(run_.Tmux().WaitFor("[exited 3]")) << run_.Tmux().Capture();
  const std::string screen = run_.Tmux().Capture();
  EXPECT_NE(screen.find("80 X 25"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("╔"), std::string::npos) << screen;
}

}  // namespace
}  // namespace screens
