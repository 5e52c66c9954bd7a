// The real program with closed, full and broken standard streams, and what reaches them.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/control_characters.h"
#include "testkit/sample_suite.h"
#include "testkit/tmux_session.h"

extern char** environ;

namespace {

// Where one of the program's descriptors 0, 1 and 2 leads.
struct Stream {
  enum class Kind { Closed, File, BrokenPipe };
  Kind kind = Kind::File;
  std::string path = "/dev/null";  // host path of a File
};

const Stream kClosed{Stream::Kind::Closed, ""};
const Stream kBrokenPipe{Stream::Kind::BrokenPipe, ""};
Stream File(std::string path) { return {Stream::Kind::File, std::move(path)}; }

class ProgramStreamsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* binary = std::getenv("VRHATCH_BINARY");
    if (binary == nullptr || *binary == '\0') GTEST_SKIP() << "VRHATCH_BINARY is not set (run through ctest)";
    binary_ = binary;
  }

  // Runs vrhatch on the suite (drive C: is the platform's directory) with the streams;
  // the exit code, or -1 when it did not exit normally.
  int Run(const std::vector<std::string>& words, const Stream& in, const Stream& out, const Stream& err) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int pipe_ends[2] = {-1, -1};
    const Stream* streams[] = {&in, &out, &err};
    for (int fd = 0; fd < 3; ++fd) {
      switch (streams[fd]->kind) {
        case Stream::Kind::Closed: posix_spawn_file_actions_addclose(&actions, fd); break;
        case Stream::Kind::File:
          posix_spawn_file_actions_addopen(&actions, fd, streams[fd]->path.c_str(),
                                           fd == 0 ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC, 0644);
          break;
        case Stream::Kind::BrokenPipe:
          if (pipe_ends[0] < 0 && pipe(pipe_ends) != 0) ADD_FAILURE() << "pipe";
          posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], fd);
          break;
      }
    }
    if (pipe_ends[0] >= 0) close(pipe_ends[0]);  // nobody reads: every write fails with EPIPE

    std::vector<std::string> arguments{binary_};
    arguments.insert(arguments.end(), words.begin(), words.end());
    std::vector<std::string> variables{"VRDRIVES=C=" + platform_.Directory(), "VRSYS=C:\\SYSTEM"};
    for (char** variable = environ; *variable != nullptr; ++variable) {
      const std::string_view entry = *variable;
      if (!entry.starts_with("VRDRIVES=") && !entry.starts_with("VRSYS=") && !entry.starts_with("KVNODEID="))
        variables.emplace_back(entry);
    }
    std::vector<char*> argv, envp;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    for (std::string& variable : variables) envp.push_back(variable.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, binary_.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (pipe_ends[1] >= 0) close(pipe_ends[1]);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }

  std::string binary_;
  testkit::ScopedPlatform platform_;
  testkit::SampleSuite suite_{platform_};
};

TEST_F(ProgramStreamsTest, AReportThatCannotBeWrittenFailsTheRunAndTouchesNoInput) {
  std::string list, report;
  for (int i = 0; i < 300; ++i) {
    const std::string name = "F" + std::to_string(i) + ".DAT";
    platform_.WriteFile(name, "file " + std::to_string(i));
    list += "C:\\" + name + " TAG file " + std::to_string(i) + "\r\n";
    report += " ! C:\\" + name + " hatched to TAG\n";
  }
  platform_.WriteFile("BIG.LST", list);
  const std::string config = platform_.ReadFile("SYSTEM/VRCFG1.DAT");
  struct Case {
    const char* what;
    Stream in, out, err;
    int exit_code;
  };
  const std::string out_file = platform_.HostPath("OUT");
  const Case cases[] = {
      {"standard output closed", Stream(), kClosed, Stream(), 3},
      {"all three closed", kClosed, kClosed, kClosed, 3},
      {"standard output full", Stream(), File("/dev/full"), Stream(), 3},
      {"a pipe nobody reads", Stream(), kBrokenPipe, Stream(), 3},
      {"standard error closed", Stream(), File(out_file), kClosed, 0},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(platform_.HostPath("TIC"));
    std::filesystem::create_directory(platform_.HostPath("TIC"));
    EXPECT_EQ(Run({"@C:\\BIG.LST"}, c.in, c.out, c.err), c.exit_code) << c.what;
    // Every hatch was done, and no input received a byte.
    EXPECT_EQ(suite_.TicFiles().size(), 300u) << c.what;
    EXPECT_TRUE(platform_.ReadFile("BIG.LST") == list) << c.what;
    EXPECT_EQ(platform_.ReadFile("SYSTEM/VRCFG1.DAT"), config) << c.what;
    EXPECT_EQ(platform_.ReadFile("F0.DAT"), "file 0") << c.what;
  }
  EXPECT_EQ(platform_.ReadFile("OUT"), report);

  platform_.WriteFile("X.ZIP", "x");
  EXPECT_EQ(Run({"/F", "X.ZIP", "/T", "ABC", "/D", "d"}, Stream(), File("/dev/full"), Stream()), 3);
  EXPECT_EQ(Run({"/?"}, Stream(), File("/dev/full"), Stream()), 3);
}

TEST_F(ProgramStreamsTest, NoControlByteOfAListReachesTheTerminal) {
  platform_.WriteFile("A.ZIP", "a");
  std::string junk = "\x1b]0;retitled\x07 TAG d\r\nA.ZIP \x1b[2J\x1b[31mTAG d\n\x7f\x9b" "6n TAG d\nA.ZIP T\tG d\n";
  for (int byte = 0; byte < 256; ++byte)
    if (byte != '\n' && byte != '\r' && byte != 0x1A) junk += static_cast<char>(byte);  // no line end, no Ctrl-Z
  junk += " TAG d\n";
  platform_.WriteFile("JUNK.LST", junk);
  const std::string out = platform_.HostPath("OUT");
  EXPECT_EQ(Run({"@C:\\JUNK.LST"}, Stream(), File(out), File(out + ".ERR")), 3);
  const std::string shown = platform_.ReadFile("OUT");
  EXPECT_NE(shown.find(" ! A.ZIP not hatched: area tag holds a control character"), std::string::npos) << shown;
  for (char c : shown) EXPECT_TRUE(c == '\n' || !platform::IsControlCharacter(c)) << static_cast<int>(c);
  EXPECT_EQ(platform_.ReadFile("OUT.ERR"), "");
}

TEST_F(ProgramStreamsTest, AnAtAloneReadsStandardInputWhateverFollows) {
  platform_.WriteFile("A.ZIP", "a");
  platform_.WriteFile("IN.LST", "C:\\A.ZIP FROMSTDIN d\r\n");
  platform_.WriteFile("OTHER.LST", "C:\\A.ZIP FROMFILE d\r\n");
  const std::string out = platform_.HostPath("OUT");
  const std::string err = platform_.HostPath("ERR");
  struct Case {
    std::vector<std::string> words;
    std::string in;
    std::string report;
  };
  const Case cases[] = {
      {{"@"}, platform_.HostPath("IN.LST"), " ! C:\\A.ZIP hatched to FROMSTDIN\n"},
      {{"@", "C:\\OTHER.LST"}, platform_.HostPath("IN.LST"), " ! C:\\A.ZIP hatched to FROMSTDIN\n"},
      {{"@"}, "/dev/null", ""},  // a device, but the user's own choice
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.words, File(c.in), File(out), File(err)), 0) << c.words.size() << c.in;
    EXPECT_EQ(platform_.ReadFile("OUT"), c.report);
    EXPECT_EQ(platform_.ReadFile("ERR"), "");  // no terminal: nobody to tell
  }
}

TEST_F(ProgramStreamsTest, AListFromATerminalSaysHowItEnds) {
  if (!testkit::TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  platform_.WriteFile("A.ZIP", "a");
  const std::string command = "cd " + testkit::ShellQuote(platform_.Directory()) + " && VRDRIVES=" +
                              testkit::ShellQuote("C=" + platform_.Directory()) + " VRSYS='C:\\SYSTEM' " +
                              testkit::ShellQuote(binary_) + " @ 'C:\\HATCH.LST'";
  testkit::TmuxSession session(command);
  ASSERT_TRUE(session.Started());
  ASSERT_TRUE(session.WaitFor("Reading the list from standard input until Ctrl-D")) << session.Capture();
  session.SendText("C:\\A.ZIP TYPED d\r");
  ASSERT_TRUE(session.WaitFor(" ! C:\\A.ZIP hatched to TYPED")) << session.Capture();
  session.SendKeys("C-d");
  EXPECT_TRUE(session.WaitFor("[exited 0]")) << session.Capture();
  EXPECT_EQ(suite_.TicFiles().size(), 1u);
}

}  // namespace
