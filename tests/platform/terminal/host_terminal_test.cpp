// The host terminal backend on a real terminal, through the keyview tool in tmux: keys
// decoded from what the terminal really sends, the glyphs and colours on the screen, a
// resize, and the terminal put back afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "testkit/tmux_session.h"

namespace {

std::string KeyviewCommand() {
  const char* build = std::getenv("VRHATCH_BUILD");
  return build ? std::string(build) + "/tools/keyview" : std::string();
}

TEST(HostTerminal, KeysGlyphsResizeAndRestoreInARealTerminal) {
  if (!testkit::TmuxSession::Available() || KeyviewCommand().empty()) GTEST_SKIP() << "needs tmux";
  // The line before the program and the terminal settings before and after it.
  testkit::TmuxSession session("echo main-screen-line; d=$(mktemp -d); stty -g >$d/before; " +
                               testkit::ShellQuote(KeyviewCommand()) + "; status=$?; stty -g >$d/after; " +
                               "cmp -s $d/before $d/after && echo settings-restored; rm -rf $d; " +
                               "exit $status", 80, 25);
  ASSERT_TRUE(session.Started());
  ASSERT_TRUE(session.WaitFor("[ Key words ]")) << session.Capture();
  EXPECT_NE(session.Capture().find("\u25BA \u25C4 \u2592 \u2580 \u2584 \u263A"), std::string::npos);
  // The frame in blue-on-cyan terms: DOS 0x1B frame is bright cyan on blue.
  EXPECT_NE(session.CaptureWithColours().find("\u2554"), std::string::npos);

  session.SendKeys("Up C-Left F1 F12 M-h");
  ASSERT_TRUE(session.WaitFor("key 0x2300")) << session.Capture();
  session.SendKeys("Escape");
  ASSERT_TRUE(session.WaitFor("key 0x011B")) << session.Capture();
  session.SendKeys("C-j C-Enter BTab");
  session.SendText("\xc3\xa4");
  ASSERT_TRUE(session.WaitFor("key 0x0084")) << session.Capture();
  const std::string screen = session.Capture();
  std::size_t from = 0;
  for (const char* key : {"0x4800", "0x7300", "0x3B00", "0x8600", "0x2300", "0x011B", "0x1C0A",
                          "0x1C0A", "0x0F00", "0x0084"}) {
    const std::size_t at = screen.find(std::string("key ") + key, from);
    ASSERT_NE(at, std::string::npos) << key << " in order\n" << screen;
    from = at + 1;
  }
  EXPECT_EQ(screen.find("main-screen-line"), std::string::npos);  // the alternate screen

  session.Resize(90, 30);
  session.SendKeys("Home");
  ASSERT_TRUE(session.WaitFor("key 0x4700")) << session.Capture();
  EXPECT_NE(session.Capture().find("[ Key words ]"), std::string::npos);

  session.SendKeys("F10");
  ASSERT_TRUE(session.WaitFor("[exited 0]")) << session.Capture();
  const std::string after = session.Capture();
  EXPECT_NE(after.find("settings-restored"), std::string::npos) << after;
  EXPECT_NE(after.find("main-screen-line"), std::string::npos) << after;
  EXPECT_EQ(after.find("Key words"), std::string::npos) << after;
}

TEST(HostTerminal, TerminalIsPutBackWhenTheProgramIsTerminated) {
  if (!testkit::TmuxSession::Available() || KeyviewCommand().empty()) GTEST_SKIP() << "needs tmux";
  std::random_device random;
  const auto folder = std::filesystem::temp_directory_path() / ("keyview-" + std::to_string(random()));
  std::filesystem::create_directories(folder);
  const std::string d = testkit::ShellQuote(folder.string());
  testkit::TmuxSession session("stty -g >" + d + "/before; " + testkit::ShellQuote(KeyviewCommand()) +
                               " </dev/tty & echo $! >" + d + "/pid; wait $!; status=$?; stty -g >" + d +
                               "/after; cmp -s " + d + "/before " + d + "/after && echo settings-restored; " +
                               "exit $status");
  ASSERT_TRUE(session.Started());
  ASSERT_TRUE(session.WaitFor("[ Key words ]")) << session.Capture();
  // The program runs with the terminal in raw mode; end it as a system shutdown would.
  EXPECT_EQ(std::system(("kill -TERM $(cat " + d + "/pid)").c_str()), 0);
  ASSERT_TRUE(session.WaitFor("[exited 143]")) << session.Capture();
  const std::string after = session.Capture();
  EXPECT_NE(after.find("settings-restored"), std::string::npos) << after;
  EXPECT_EQ(after.find("Key words"), std::string::npos) << after;
  std::filesystem::remove_all(folder);
}

// Without a controlling terminal the backend reads the terminal through standard input,
// whose open file (and so its non-blocking flag) it shares with the shell.
TEST(HostTerminal, TerminalOnStandardInputBlocksAgainAfterwards) {
  if (!testkit::TmuxSession::Available() || KeyviewCommand().empty()) GTEST_SKIP() << "needs tmux";
  testkit::TmuxSession session("setsid -w " + testkit::ShellQuote(KeyviewCommand()) + "; status=$?; " +
                               "[ $(( $(awk '/^flags/ {print $2}' /proc/self/fdinfo/0) & 04000 )) -eq 0 ] && " +
                               "echo input-blocks; exit $status");
  ASSERT_TRUE(session.Started());
  ASSERT_TRUE(session.WaitFor("[ Key words ]")) << session.Capture();
  session.SendKeys("F10");
  ASSERT_TRUE(session.WaitFor("[exited 0]")) << session.Capture();
  EXPECT_NE(session.Capture().find("input-blocks"), std::string::npos) << session.Capture();
}

TEST(HostTerminal, TooSmallATerminalGetsAMessage) {
  if (!testkit::TmuxSession::Available() || KeyviewCommand().empty()) GTEST_SKIP() << "needs tmux";
  testkit::TmuxSession session(testkit::ShellQuote(KeyviewCommand()), 70, 20);
  ASSERT_TRUE(session.Started());
  ASSERT_TRUE(session.WaitFor("[exited 3]")) << session.Capture();
  EXPECT_NE(session.Capture().find("THE TERMINAL IS 70 X 20; THE INTERACTIVE MODE NEEDS 80 X 24 OR MORE."), std::string::npos)
      << session.Capture();
}

}  // namespace
