// The real program in tmux on the sample system: the frame and status line appear, a file
// is hatched, Esc or a signal ends the program, and the terminal is back as it was; Ctrl-Z
// and fg, a terminal made too small and what a terminal sends besides keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/crc32.h"
#include "testkit/interactive_run.h"

namespace screens {
namespace {

std::vector<std::string> Rows(const std::string& screen) {
  std::vector<std::string> rows;
  std::istringstream text(screen);
  for (std::string row; std::getline(text, row);) rows.push_back(row);
  return rows;
}

// Free memory from column 1, the separators at 9 and 61, the help hint in 23 to 31, the
// date and time from 62, which the first idle pass draws.
const std::regex& StatusLine() {
  static const std::regex pattern(
      R"((^|\n) *[0-9]+[KM]? +│ +│F1 Help│ +│[0-9]{2}/[0-9]{2}/[0-9]{2} [ 1][0-9]:[0-5][0-9]:[0-5][0-9][ap]m($|\n))");
  return pattern;
}

std::string FrameTop() {
  std::string double_line;
  for (int i = 0; i < 78; ++i) double_line += "═";
  return "╔" + double_line + "╗";
}

bool WaitForMatch(testkit::TmuxSession& tmux, const std::regex& pattern) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!std::regex_search(tmux.Capture(), pattern)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// Polls the pane until check holds; false when ten seconds passed without it.
template <typename Check>
bool WaitUntil(testkit::TmuxSession& tmux, Check check) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!check(tmux.Capture())) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// Polls until the terminal's cursor shows at "row,column" (from 0); false after ten seconds.
// The cursor is placed and shown after the rows of a screen update are written.
bool WaitForCursor(testkit::TmuxSession& tmux, const std::string& at) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (tmux.Format("#{cursor_flag} #{cursor_y},#{cursor_x}") != "1 " + at) {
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
  ASSERT_TRUE(WaitForMatch(tmux, StatusLine())) << tmux.Capture();

  const std::vector<std::string> rows = Rows(tmux.Capture());
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[0], FrameTop());
  EXPECT_NE(rows[1].find("Vantrel TIC Hatcher V1.0TD"), std::string::npos);
  EXPECT_TRUE(rows[4].starts_with("▒▒▒▒")) << rows[4];
  EXPECT_NE(rows[24].find("│F1 Help│"), std::string::npos);
  EXPECT_NE(rows[7].find("[ Hatch a File ]"), std::string::npos);
  EXPECT_EQ(tmux.Format("#{alternate_on}"), "1");
  EXPECT_TRUE(WaitForCursor(tmux, "8,30")) << tmux.Format("#{cursor_flag} #{cursor_y},#{cursor_x}");  // the file name field

  tmux.SendKeys("Escape");
  ExpectTerminalRestored(tmux, 0);
}

// What the run's TIC directory holds.
std::vector<std::filesystem::path> ControlFiles(const std::string& folder) {
  std::vector<std::filesystem::path> tics;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(folder) / "TIC")) {
    tics.push_back(entry.path());
  }
  return tics;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

TEST_F(InteractiveModeEndToEnd, HatchesAFileTypedIntoTheEntryScreen) {
  ASSERT_TRUE(run_.Start());
  testkit::TmuxSession& tmux = run_.Tmux();
  ASSERT_TRUE(tmux.WaitFor("[ Hatch a File ]")) << tmux.Capture();
  tmux.SendText("v:\\files\\nodediff.a23");
  tmux.SendKeys("Enter");
  tmux.SendText("nodediff");
  tmux.SendKeys("Tab");
  tmux.SendText("Weekly nodelist difference");
  tmux.SendKeys("Down Space");  // the update field: no
  ASSERT_TRUE(tmux.WaitFor("Update Kelvane Database : NO ")) << tmux.Capture();
  tmux.SendKeys("F10");
  ASSERT_TRUE(tmux.WaitFor("Create Another Hatch?")) << tmux.Capture();
  tmux.SendKeys("N");
  ExpectTerminalRestored(tmux, 0);

  const std::vector<std::filesystem::path> tics = ControlFiles(run_.Folder());
  ASSERT_EQ(tics.size(), 1u);
  const std::string name = tics[0].filename().string();
  EXPECT_TRUE(std::regex_match(name, std::regex(R"(VR[0-9]{6}\.TIC)"))) << name;

  const std::string hatched = ReadFile(std::filesystem::path(run_.Folder()) / "FILES" / "NODEDIFF.A23");
  ASSERT_FALSE(hatched.empty());
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08X", platform::Crc32(0, hatched.data(), hatched.size()));
  const std::string tic = ReadFile(tics[0]);
  EXPECT_TRUE(tic.starts_with("Hatch\r\nCreated by Vantrel TIC Hatcher v1.0TD ")) << tic;
  EXPECT_NE(tic.find("\r\nArea NODEDIFF\r\nFile V:\\FILES\\NODEDIFF.A23\r\nDesc Weekly nodelist difference\r\n"
                     "Crc " + std::string(crc) + "\r\nNoUpdate\r\n"),
            std::string::npos)
      << tic;
  EXPECT_TRUE(tic.ends_with("NoUpdate\r\n")) << tic;
}

TEST_F(InteractiveModeEndToEnd, CtrlCInTheFormEndsItWithNothingHatched) {
  ASSERT_TRUE(run_.Start());
  testkit::TmuxSession& tmux = run_.Tmux();
  ASSERT_TRUE(tmux.WaitFor("[ Hatch a File ]")) << tmux.Capture();
  tmux.SendText("v:\\files\\nodediff.a23");
  tmux.SendKeys("Enter");
  tmux.SendText("nodediff");
  ASSERT_TRUE(tmux.WaitFor("NODEDIFF")) << tmux.Capture();
  tmux.SendKeys("C-c");
  ExpectTerminalRestored(tmux, 0);
  EXPECT_TRUE(ControlFiles(run_.Folder()).empty());
}

TEST_F(InteractiveModeEndToEnd, SavingWithoutATagSaysSoAndGoesBackToTheTag) {
  ASSERT_TRUE(run_.Start());
  testkit::TmuxSession& tmux = run_.Tmux();
  ASSERT_TRUE(tmux.WaitFor("[ Hatch a File ]")) << tmux.Capture();
  tmux.SendText("x.zip");
  tmux.SendKeys("F10");
  ASSERT_TRUE(tmux.WaitFor("No File Echo Area Tag Defined.")) << tmux.Capture();
  tmux.SendKeys("Space");  // ends the message at once
  ASSERT_TRUE(WaitUntil(tmux, [](const std::string& screen) {
    return screen.find("No File Echo Area Tag Defined.") == std::string::npos;
  })) << tmux.Capture();
  EXPECT_NE(tmux.Capture().find("Complete File Name      : X.ZIP"), std::string::npos) << tmux.Capture();
  EXPECT_TRUE(WaitForCursor(tmux, "9,30")) << tmux.Format("#{cursor_flag} #{cursor_y},#{cursor_x}");  // the tag field
  tmux.SendKeys("Escape");
  ExpectTerminalRestored(tmux, 0);
  EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::path(run_.Folder()) / "TIC"));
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
  for (const auto& [columns, rows] : {std::pair{79, 25}, std::pair{80, 23}}) {
    testkit::InteractiveRun run;
    ASSERT_TRUE(run.Start(columns, rows));
    ASSERT_TRUE(run.Tmux().WaitFor("[exited 3]")) << run.Tmux().Capture();
    const std::string screen = run.Tmux().Capture();
    EXPECT_NE(screen.find("NEEDS 80 X 24 OR MORE"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("╔"), std::string::npos) << screen;
  }
}

// The default size of xterm, PuTTY, GNOME Terminal and tmux: the desktop a row shorter, the
// status line on row 24, the help window a row higher, and nothing lost.
TEST_F(InteractiveModeEndToEnd, WorksInTheDefaultTerminalOf80x24) {
  ASSERT_TRUE(run_.Start(80, 24));
  testkit::TmuxSession& tmux = run_.Tmux();
  ASSERT_TRUE(WaitForMatch(tmux, StatusLine())) << tmux.Capture();
  std::vector<std::string> rows = Rows(tmux.Capture());
  ASSERT_EQ(rows.size(), 24u);
  EXPECT_EQ(rows[0], FrameTop());
  EXPECT_NE(rows[23].find("│F1 Help│"), std::string::npos) << rows[23];
  EXPECT_TRUE(rows[22].starts_with("▒▒▒▒")) << rows[22];
  EXPECT_NE(rows[7].find("[ Hatch a File ]"), std::string::npos);

  tmux.SendKeys("F1");
  ASSERT_TRUE(tmux.WaitFor("The file to hatch")) << tmux.Capture();
  rows = Rows(tmux.Capture());
  EXPECT_NE(rows[1].find("╔"), std::string::npos) << "the help window a row higher: " << rows[1];
  EXPECT_NE(rows[21].find("╚"), std::string::npos) << "and whole: " << rows[21];
  EXPECT_NE(rows[23].find("│F1 Help│"), std::string::npos) << "the status line stays: " << rows[23];
  tmux.SendKeys("Escape");
  ASSERT_TRUE(tmux.WaitFor("[ Hatch a File ]")) << tmux.Capture();

  tmux.SendKeys("F10");  // a box in the middle of the shorter screen
  ASSERT_TRUE(tmux.WaitFor("No File Name Defined.")) << tmux.Capture();
  tmux.SendKeys("Escape");
  ASSERT_TRUE(WaitForCursor(tmux, "8,30")) << tmux.Capture();
  tmux.SendKeys("Escape");
  ExpectTerminalRestored(tmux, 0);
}


TEST_F(InteractiveModeEndToEnd, AHostPathKeepsItsCaseInTheControlFile) {
  const std::filesystem::path file = std::filesystem::path(run_.Folder()) / "lower" / "New.zip";
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << "a file of a Linux user";
  ASSERT_TRUE(run_.Start());
  testkit::TmuxSession& tmux = run_.Tmux();
  ASSERT_TRUE(tmux.WaitFor("[ Hatch a File ]")) << tmux.Capture();
  tmux.SendText(file.string());
  tmux.SendKeys("Enter");
  tmux.SendText("nodediff");
  tmux.SendKeys("Tab");
  tmux.SendText("Host path");
  tmux.SendKeys("F10");
  ASSERT_TRUE(tmux.WaitFor("Create Another Hatch?")) << tmux.Capture();
  tmux.SendKeys("N");
  ExpectTerminalRestored(tmux, 0);

  const std::vector<std::filesystem::path> tics = ControlFiles(run_.Folder());
  ASSERT_EQ(tics.size(), 1u);
  const std::string content = ReadFile(file);
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08X", platform::Crc32(0, content.data(), content.size()));
  const std::string tic = ReadFile(tics[0]);
  EXPECT_NE(tic.find("\r\nArea NODEDIFF\r\nFile " + file.string() + "\r\nDesc Host path\r\nCrc " + crc + "\r\n"),
            std::string::npos)
      << tic;
}

// The whole screen is back: frame, window and status line, nothing of the shell.
void ExpectWholeScreen(testkit::TmuxSession& tmux) {
  const std::string screen = tmux.Capture();
  const std::vector<std::string> rows = Rows(screen);
  ASSERT_EQ(rows.size(), 25u) << screen;
  EXPECT_EQ(rows[0], FrameTop());
  EXPECT_NE(rows[7].find("[ Hatch a File ]"), std::string::npos) << screen;
  EXPECT_TRUE(std::regex_search(rows[24], StatusLine())) << rows[24];
  EXPECT_EQ(screen.find(testkit::InteractiveRun::kShellPrompt), std::string::npos) << screen;
  EXPECT_EQ(tmux.Format("#{alternate_on}"), "1");
}

// A BBS menu that sends the output elsewhere, or a list piped in: the screen is drawn on the
// session's terminal and the keys come from it; the pipe types nothing.
TEST_F(InteractiveModeEndToEnd, UsesTheSessionsTerminalWhateverTheStandardStreamsAre) {
  struct Case {
    const char* Name;
    std::string Before;
    std::string After;
  };
  const Case cases[] = {
      {"output redirected", "", " >OUT.TXT"},
      {"input from a pipe", "echo piped-words | ", ""},
      {"neither a terminal", "echo piped-words | ", " >OUT.TXT 2>&1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    testkit::InteractiveRun run;
    ASSERT_TRUE(run.StartWith(c.Before, c.After));
    testkit::TmuxSession& tmux = run.Tmux();
    ASSERT_TRUE(WaitForMatch(tmux, StatusLine())) << tmux.Capture();
    ExpectWholeScreen(tmux);
    tmux.SendText("abc");
    ASSERT_TRUE(tmux.WaitFor("Complete File Name      : ABC ")) << tmux.Capture();
    EXPECT_EQ(tmux.Capture().find("PIPED"), std::string::npos) << tmux.Capture();
    tmux.SendKeys("Escape");
    ExpectTerminalRestored(tmux, 0);
    const std::filesystem::path output = std::filesystem::path(run.Folder()) / "OUT.TXT";
    if (!c.After.empty()) {
      EXPECT_EQ(ReadFile(output), "") << "nothing on standard output or error";
    }
  }
}

// Only a session without a terminal (and none on standard input) is refused, before anything
// is drawn.
TEST_F(InteractiveModeEndToEnd, RefusesASessionWithoutATerminal) {
  const std::pair<const char*, const char*> runs[] = {{"setsid -w ", " </dev/null"},
                                                      {"echo piped-words | setsid -w ", ""}};
  for (const auto& [before, after] : runs) {
    SCOPED_TRACE(before);
    testkit::InteractiveRun run;
    ASSERT_TRUE(run.StartWith(before, after));
    ASSERT_TRUE(run.Tmux().WaitFor("[exited 3]")) << run.Tmux().Capture();
    const std::string screen = run.Tmux().Capture();
    EXPECT_NE(screen.find("THE INTERACTIVE MODE NEEDS A TERMINAL, AND THIS SESSION HAS NONE."), std::string::npos)
        << screen;
    EXPECT_EQ(screen.find("╔"), std::string::npos) << screen;
  }
}

// The line modes the shell of the run shows: line mode and echo, as before the program.
void ExpectShellModes(testkit::InteractiveRun& run) {
  const std::string label = run.ShowModes();
  // The answer, not the command line typed for it (which holds "$(").
  ASSERT_TRUE(WaitForMatch(run.Tmux(), std::regex(label + " [-a-z ]*END"))) << run.Tmux().Capture();
  EXPECT_NE(run.Tmux().Capture().find(label + " icrnl opost isig icanon echo END"), std::string::npos)
      << run.Tmux().Capture();
}

bool ShowsThePromptAfterTheStop(const std::string& screen) {
  const std::size_t stopped = screen.find("Stopped");
  return stopped != std::string::npos && screen.find(testkit::InteractiveRun::kShellPrompt, stopped) != std::string::npos;
}

// The last row that shows anything is the shell's prompt with nothing typed after it: what
// ran from the shell has ended.
bool EndsWithABarePrompt(const std::string& screen) {
  std::vector<std::string> rows = Rows(screen);
  while (!rows.empty() && rows.back().find_first_not_of(' ') == std::string::npos) rows.pop_back();
  if (rows.empty()) return false;
  const std::string& last = rows.back();
  return last.substr(0, last.find_last_not_of(' ') + 1) == testkit::InteractiveRun::kShellPrompt;
}

TEST_F(InteractiveModeEndToEnd, StopsWithTheTerminalPutBackAndRedrawsOnFg) {
  struct Case {
    const char* Name;
    bool CtrlZ;  // else SIGSTOP from outside, which the program cannot see coming
  };
  for (Case c : {Case{"Ctrl-Z", true}, Case{"SIGSTOP", false}}) {
    SCOPED_TRACE(c.Name);
    testkit::InteractiveRun run;
    const bool started = run.StartUnderJobControl();
    if (!run.Unavailable().empty()) GTEST_SKIP() << run.Unavailable();
    ASSERT_TRUE(started) << run.Tmux().Capture();
    testkit::TmuxSession& tmux = run.Tmux();
    ASSERT_TRUE(WaitForMatch(tmux, StatusLine())) << tmux.Capture();
    if (c.CtrlZ) {
      tmux.SendKeys("C-z");
    } else {
      ASSERT_GT(run.ProgramPid(), 0);
      ASSERT_EQ(std::system(("kill -STOP " + std::to_string(run.ProgramPid())).c_str()), 0);
    }
    // The shell's prompt after the stop: from SIGSTOP it stands over the program's screen,
    // and only the program's redraw takes it away again.
    ASSERT_TRUE(WaitUntil(tmux, ShowsThePromptAfterTheStop)) << tmux.Capture();
    if (c.CtrlZ) {
      ExpectShellModes(run);
      EXPECT_EQ(tmux.Format("#{alternate_on}"), "0");
    }

    run.TypeShellLine("fg");
    ASSERT_TRUE(WaitUntil(tmux, [](const std::string& screen) {
      return screen.find("[ Hatch a File ]") != std::string::npos &&
             screen.find(testkit::InteractiveRun::kShellPrompt) == std::string::npos &&
             std::regex_search(screen, StatusLine());
    })) << tmux.Capture();
    ExpectWholeScreen(tmux);
    // Typing goes into the field, and nothing echoes over the form.
    tmux.SendText("abc");
    ASSERT_TRUE(tmux.WaitFor("Complete File Name      : ABC ")) << tmux.Capture();
    EXPECT_EQ(tmux.Capture().find("abc"), std::string::npos) << tmux.Capture();

    tmux.SendKeys("Escape");
    // Typed only once the shell prompts again: the program's last act, after its screen is
    // gone, puts the line modes back and drops what was typed meanwhile.
    ASSERT_TRUE(WaitUntil(tmux, EndsWithABarePrompt)) << tmux.Capture();
    ExpectShellModes(run);
  }
}

TEST_F(InteractiveModeEndToEnd, ATooSmallTerminalShowsWhatItNeedsUntilItIsLargeEnough) {
  ASSERT_TRUE(run_.Start());
  testkit::TmuxSession& tmux = run_.Tmux();
  ASSERT_TRUE(WaitForMatch(tmux, StatusLine())) << tmux.Capture();

  tmux.Resize(60, 20);
  ASSERT_TRUE(tmux.WaitFor("The terminal is 60 x 20; the screen needs 80 x 24 or more.")) << tmux.Capture();
  // The clock goes on while the terminal is small; none of it may reach the terminal.
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  std::string small = tmux.Capture();
  EXPECT_EQ(small.find("╔"), std::string::npos) << small;
  EXPECT_FALSE(std::regex_search(small, std::regex("[0-9]:[0-9]"))) << small;
  // Keys typed at the hidden screen are not taken.
  tmux.SendText("xyz");
  tmux.Resize(70, 22);
  ASSERT_TRUE(tmux.WaitFor("The terminal is 70 x 22;")) << tmux.Capture();

  tmux.Resize(80, 25);
  ASSERT_TRUE(WaitForMatch(tmux, StatusLine())) << tmux.Capture();
  ExpectWholeScreen(tmux);
  EXPECT_TRUE(std::regex_search(tmux.Capture(), std::regex("Complete File Name      : +║"))) << tmux.Capture();
  tmux.SendKeys("Escape");
  ExpectTerminalRestored(tmux, 0);
}

// A terminal resized while open is used whole: the status line on its new bottom row, the
// desktop down to it, an open message box in the middle of the new size.
TEST_F(InteractiveModeEndToEnd, AResizedTerminalIsUsedWhole) {
  ASSERT_TRUE(run_.Start(80, 24));
  testkit::TmuxSession& tmux = run_.Tmux();
  ASSERT_TRUE(WaitForMatch(tmux, StatusLine())) << tmux.Capture();

  tmux.Resize(80, 40);
  ASSERT_TRUE(WaitUntil(tmux, [](const std::string& screen) {
    const std::vector<std::string> rows = Rows(screen);
    return rows.size() == 40 && std::regex_search(rows[39], StatusLine());
  })) << tmux.Capture();
  std::vector<std::string> rows = Rows(tmux.Capture());
  EXPECT_EQ(rows[0], FrameTop());
  for (int row : {23, 30, 38}) EXPECT_TRUE(rows[row].starts_with("▒▒▒▒")) << row << ": " << rows[row];
  EXPECT_NE(rows[7].find("[ Hatch a File ]"), std::string::npos);

  tmux.SendKeys("F10");
  ASSERT_TRUE(tmux.WaitFor("No File Name Defined.")) << tmux.Capture();
  // Once the screen is drawn again, the box's one line is on row (rows - 1) / 2 + 1 of a fresh
  // start, 15 of 30 (waited for whole: a capture may fall between the status line and the box).
  tmux.Resize(80, 30);
  EXPECT_TRUE(WaitUntil(tmux, [](const std::string& screen) {
    const std::vector<std::string> rows = Rows(screen);
    return rows.size() == 30 && std::regex_search(rows[29], StatusLine()) &&
           rows[14].find("No File Name Defined.") != std::string::npos;
  })) << tmux.Capture();

  tmux.Resize(70, 20);
  ASSERT_TRUE(tmux.WaitFor("The terminal is 70 x 20; the screen needs 80 x 24 or more.")) << tmux.Capture();
  tmux.Resize(80, 26);
  EXPECT_TRUE(WaitUntil(tmux, [](const std::string& screen) {
    const std::vector<std::string> rows = Rows(screen);
    return rows.size() == 26 && std::regex_search(rows[25], StatusLine()) &&
           rows[12].find("No File Name Defined.") != std::string::npos;
  })) << tmux.Capture();
  tmux.SendKeys("Escape");
  ASSERT_TRUE(WaitForCursor(tmux, "8,30")) << tmux.Capture();
  tmux.SendKeys("Escape");
  ExpectTerminalRestored(tmux, 0);
}

// A help window open while the terminal is resized stands where a fresh start of that size
// opens it: rows 3 to 23 from 25 rows on, 2 to 22 on 24, the help request line above the
// status line.
TEST_F(InteractiveModeEndToEnd, AnOpenHelpWindowFollowsTheResizedTerminal) {
  ASSERT_TRUE(run_.Start(80, 24));
  testkit::TmuxSession& tmux = run_.Tmux();
  ASSERT_TRUE(WaitForMatch(tmux, StatusLine())) << tmux.Capture();
  tmux.SendKeys("F1");
  ASSERT_TRUE(tmux.WaitFor("The file to hatch")) << tmux.Capture();
  struct Step {
    int rows;
    int top;  // the help window's top row, from 1
  };
  for (const Step& step : {Step{30, 3}, Step{24, 2}, Step{25, 3}}) {
    SCOPED_TRACE(step.rows);
    tmux.Resize(80, step.rows);
    EXPECT_TRUE(WaitUntil(tmux, [&step](const std::string& screen) {
      const std::vector<std::string> rows = Rows(screen);
      const auto size = static_cast<std::size_t>(step.rows);
      return rows.size() == size && std::regex_search(rows[size - 1], StatusLine()) &&
             rows[size - 2].starts_with("help sect:") && rows[step.top - 1].find("╔") != std::string::npos &&
             rows[step.top + 19].find("╚") != std::string::npos && rows[step.top].find("The file to hatch") != std::string::npos;
    })) << tmux.Capture();
  }
  tmux.SendKeys("Escape");
  ASSERT_TRUE(WaitForCursor(tmux, "8,30")) << tmux.Capture();
  tmux.SendKeys("Escape");
  ExpectTerminalRestored(tmux, 0);
}

TEST_F(InteractiveModeEndToEnd, WhatATerminalSendsBesidesKeysTypesNothing) {
  ASSERT_TRUE(run_.Start());
  testkit::TmuxSession& tmux = run_.Tmux();
  ASSERT_TRUE(tmux.WaitFor("[ Hatch a File ]")) << tmux.Capture();
  for (const std::string& noise : {std::string("\x1b]0;a title\x07"), std::string("\x1b]11;rgb:00/00/00\x1b\\"),
                                   "\x1b[" + std::string(100, '7') + "A", std::string("\x1b[M !!"),
                                   std::string("\x1b[M\xff\xfe\xfd"), std::string("\xff"),
                                   std::string("\x1bP1$r0m\x1b\\")}) {
    tmux.SendText(noise);
  }
  tmux.SendText("ok");
  tmux.SendText("\x9b");  // a lone 8-bit CSI, ended by the Enter after it
  tmux.SendKeys("Enter");
  tmux.SendText("tag");
  ASSERT_TRUE(tmux.WaitFor("File Echo Area Tag      : TAG ")) << tmux.Capture();
  EXPECT_TRUE(std::regex_search(tmux.Capture(), std::regex("Complete File Name      : OK +║"))) << tmux.Capture();
  tmux.SendKeys("Escape");
  ExpectTerminalRestored(tmux, 0);
}

bool RowHas(const std::vector<std::string>& rows, std::size_t row, std::string_view text) {
  return rows.size() > row && rows[row].find(text) != std::string::npos;
}

// Polls until a row (from 0) of the pane shows the text or, with shows false, no longer does.
bool WaitForRow(testkit::TmuxSession& tmux, std::size_t row, std::string_view text, bool shows = true) {
  return WaitUntil(tmux, [&](const std::string& screen) { return RowHas(Rows(screen), row, text) == shows; });
}

TEST_F(InteractiveModeEndToEnd, F1ShowsHelpThatPagesFollowsGoesBackAndLists) {
  ASSERT_TRUE(run_.Start());
  testkit::TmuxSession& tmux = run_.Tmux();
  // The first screen is whole once the status line shows the time.
  ASSERT_TRUE(WaitForMatch(tmux, StatusLine())) << tmux.Capture();
  const std::vector<std::string> before = Rows(tmux.Capture());

  // The help window's title is on row 3, its page piece on row 23; the request on row 24.
  tmux.SendKeys("F1");
  EXPECT_TRUE(WaitUntil(tmux, [](const std::string& screen) {
    const std::vector<std::string> rows = Rows(screen);
    return RowHas(rows, 2, " Complete File Name ") && RowHas(rows, 22, " PgDn ") &&
           RowHas(rows, 23, "help sect:     0 idx:     1");
  })) << tmux.Capture();
  tmux.SendKeys("PgDn");
  ASSERT_TRUE(WaitForRow(tmux, 22, " PgUp ")) << tmux.Capture();
  tmux.SendKeys("Enter");
  ASSERT_TRUE(WaitForRow(tmux, 2, " Complete File Name ", false)) << tmux.Capture();
  tmux.SendKeys("F2");  // back, to the page it came from
  ASSERT_TRUE(WaitUntil(tmux, [](const std::string& screen) {
    return RowHas(Rows(screen), 2, " Complete File Name ") && RowHas(Rows(screen), 22, " PgUp ");
  })) << tmux.Capture();
  tmux.SendKeys("F1");
  EXPECT_TRUE(WaitUntil(tmux, [](const std::string& screen) {
    return RowHas(Rows(screen), 2, " Topics ") && RowHas(Rows(screen), 3, "Complete File Name");
  })) << tmux.Capture();
  tmux.SendKeys("Escape");
  ASSERT_TRUE(WaitForRow(tmux, 2, " Topics ", false)) << tmux.Capture();

  // The screen is as it was above the status rows, and the cursor is back in the field.  The
  // rows are written from the top, the cursor last.
  EXPECT_TRUE(WaitForCursor(tmux, "8,30")) << tmux.Format("#{cursor_flag} #{cursor_y},#{cursor_x}");
  const std::vector<std::string> after = Rows(tmux.Capture());
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t row = 0; row < 23; ++row) EXPECT_EQ(after[row], before[row]) << "row " << row + 1;
  tmux.SendKeys("Escape");
  ExpectTerminalRestored(tmux, 0);
}

TEST_F(InteractiveModeEndToEnd, AProgramInAFolderTooDeepForADosNameRunsWithTheHelpBesideIt) {
  // V:\ and the folder pass 79 characters; VRSYS names the system folder.
  ASSERT_TRUE(run_.UseCopyWithHelpIn(std::string(60, 'd') + "/" + std::string(60, 'e')));
  ASSERT_TRUE(run_.Start());
  testkit::TmuxSession& tmux = run_.Tmux();
  ASSERT_TRUE(WaitForMatch(tmux, StatusLine())) << tmux.Capture();
  tmux.SendKeys("F1");
  EXPECT_TRUE(WaitForRow(tmux, 2, " Complete File Name ")) << tmux.Capture();
  tmux.SendKeys("Escape");
  ASSERT_TRUE(WaitForRow(tmux, 2, " Complete File Name ", false)) << tmux.Capture();
  tmux.SendKeys("Escape");
  ExpectTerminalRestored(tmux, 0);
}

TEST_F(InteractiveModeEndToEnd, WithoutItsHelpFileTheProgramSaysSoAndF1DoesNothing) {
  // The package may be installed on this machine meanwhile (its check does so), before or
  // while the program looks for its help.
  const auto help_installed = [] { return std::filesystem::exists(std::filesystem::path(VRHATCH_DATA_DIR) / "VRHATCH.HLP"); };
  if (help_installed()) GTEST_SKIP() << "an installed help file stands in for the missing one";
  ASSERT_TRUE(run_.UseCopyWithoutHelp());
  ASSERT_TRUE(run_.Start());
  testkit::TmuxSession& tmux = run_.Tmux();
  // Each place looked in on a line of its own as the host spells it (the end of a long
  // one), then the words, on a screen whose frame is wiped.
  const auto tail = [](const std::string& path) {
    return path.substr(path.size() - std::min<std::size_t>(path.size(), 68));
  };
  const std::string beside = tail(run_.Folder() + "/PROGRAM/VRHATCH.HLP");
  const std::string installed = tail(std::string(VRHATCH_DATA_DIR) + "/VRHATCH.HLP");
  bool said = false;
  ASSERT_TRUE(WaitUntil(tmux, [&](const std::string& screen) {
    const std::vector<std::string> rows = Rows(screen);
    for (std::size_t row = 0; row + 2 < rows.size() && !said; ++row) {
      said = RowHas(rows, row, beside) && RowHas(rows, row + 1, installed) &&
             RowHas(rows, row + 2, "Help File Not Found. Help Disabled");
    }
    return said || help_installed();
  })) << tmux.Capture();
  if (!said) GTEST_SKIP() << "the help file was installed while the program started";
  EXPECT_EQ(Rows(tmux.Capture()).at(0).find_first_not_of(' '), std::string::npos) << "the frame is wiped";
  tmux.SendKeys("Space");
  ASSERT_TRUE(tmux.WaitFor("[ Hatch a File ]")) << tmux.Capture();
  // F1, then a letter: once the letter shows, F1 was read and did nothing.
  tmux.SendKeys("F1");
  tmux.SendText("x");
  ASSERT_TRUE(tmux.WaitFor("Complete File Name      : X")) << tmux.Capture();
  const std::string screen = tmux.Capture();
  EXPECT_EQ(screen.find("Help File Not Found"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("help sect:"), std::string::npos) << screen;
  EXPECT_FALSE(RowHas(Rows(screen), 0, "╔═══")) << "the screen frame stays wiped: " << screen;
  tmux.SendKeys("Escape");
  ExpectTerminalRestored(tmux, 0);
}

}  // namespace
}  // namespace screens
