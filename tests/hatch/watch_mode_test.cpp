// The watch mode of the real program on a real folder, for what only the host shows: what
// the kernel tells of files copied, moved and written slowly, an upload another process holds
// open, signals, one watcher per folder, the folder gone or mounted over.  What the mode
// hatches and when is tested in its own process on the fake clock (watched_files_test.cpp,
// watch_timers_test.cpp).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "testkit/bbs_config_builder.h"
#include "testkit/sample_suite.h"
#include "testkit/scoped_platform.h"
#include "testkit/system_config_builder.h"
#include "tests/tic/control_file_text.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// One watcher: the real program in a process of its own, its standard output read line by
// line.  A wait for a line gives up after a minute, so that a fault fails instead of hanging.
class WatchProcess {
 public:
  using Environment = std::vector<std::pair<std::string, std::string>>;
  WatchProcess(const std::string& binary, const std::string& directory, const std::vector<std::string>& words,
               const std::string& locale, const Environment& environment = {}) {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      dup2(out[1], STDERR_FILENO);
      close(out[0]);
      if (chdir(directory.c_str()) != 0) _exit(126);
      const rlimit no_core{0, 0};  // a signal that dumps core leaves none behind
      setrlimit(RLIMIT_CORE, &no_core);
      setenv("VRDRIVES", ("V=" + directory).c_str(), 1);
      setenv("VRSYS", "V:\\SYSTEM", 1);
      setenv("LC_ALL", locale.c_str(), 1);
      for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
      // The watcher starts as a service would: every signal at its default and none blocked,
      // whatever the test program began with (a job started with & has SIGINT and SIGQUIT
      // ignored, nohup SIGHUP, and the watcher rightly keeps a signal it was given ignored).
      for (const int number : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGALRM}) ::signal(number, SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      std::vector<char*> argv{const_cast<char*>(binary.c_str())};
      for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
      argv.push_back(nullptr);
      execv(binary.c_str(), argv.data());
      _exit(127);
    }
    close(out[1]);
    out_ = out[0];
  }
  ~WatchProcess() {
    if (pid_ > 0 && status_ < 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }

  // Reads until so many lines hold the text; false at the end of the output or after a minute.
  bool WaitFor(const std::string& text, int times = 1) {
    for (int waited = 0; waited < 600; ++waited) {
      int seen = 0;
      for (const std::string& line : lines_) seen += line.find(text) != std::string::npos;
      if (seen >= times) return true;
      if (!ReadSome(100)) return false;
    }
    return false;
  }
  // The exit code after the signal (or none); -1 when it ended by a signal.  A watcher that
  // has not ended a minute later is a fault: it is killed, and the end is -2.
  int End(int signal) {
    if (signal != 0) kill(pid_, signal);
    int status = 0;
    pid_t ended = 0;
    for (int waited = 0; waited < 600 && (ended = waitpid(pid_, &status, WNOHANG)) == 0; ++waited)
      if (!ReadSome(100)) poll(nullptr, 0, 100);
    if (ended == 0) {
      ADD_FAILURE() << "the watcher had not ended a minute after " << (signal != 0 ? strsignal(signal) : "its end");
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      ended_by_ = SIGKILL;
      return status_ = -2;
    }
    while (ReadSome(100)) {
    }
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ended_by_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return status_;
  }
  pid_t Pid() const { return pid_; }
  // The signal that ended the program, 0 when it exited.
  int EndedBy() const { return ended_by_; }
  const Lines& Output() const { return lines_; }

 private:
  // False at the end of the output.
  bool ReadSome(int timeout_ms) {
    pollfd ready{out_, POLLIN, 0};
    if (poll(&ready, 1, timeout_ms) <= 0) return true;
    char bytes[4096];
    const ssize_t got = read(out_, bytes, sizeof bytes);
    if (got <= 0) return false;
    partial_.append(bytes, static_cast<std::size_t>(got));
    for (std::size_t end; (end = partial_.find('\n')) != std::string::npos; partial_.erase(0, end + 1))
      lines_.push_back(partial_.substr(0, end > 0 && partial_[end - 1] == '\r' ? end - 1 : end));
    return true;
  }

  pid_t pid_ = -1;
  int out_ = -1;
  int status_ = -1;
  int ended_by_ = 0;
  std::string partial_;
  Lines lines_;
};

// A system on drive V: whose TIC directory is V:\TIC\, with the folder V:\IN to watch.
class WatchModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* binary = std::getenv("VRHATCH_BINARY");
    if (binary == nullptr || *binary == '\0') GTEST_SKIP() << "VRHATCH_BINARY is not set (run through ctest)";
    binary_ = binary;
    // What the test expects of the watcher's lines, it works out in the watcher's locale.
    platform_.Environment().SetVariable("LC_ALL", locale_);
    platform_.WriteFile("SYSTEM/VRCFG1.DAT",
                        testkit::SystemConfigBuilder().BbsDir("V:\\BBS\\").TicDir("V:\\TIC\\").Bytes());
    platform_.WriteFile("BBS/MAKEKELV.DAT", testkit::BbsConfigBuilder().Bytes());
    fs::create_directory(platform_.HostPath("TIC"));
    fs::create_directory(platform_.HostPath("IN"));
  }
  std::unique_ptr<WatchProcess> Start(const std::vector<std::string>& words,
                                      const WatchProcess::Environment& environment = {}) {
    auto watcher = std::make_unique<WatchProcess>(binary_, platform_.Directory(), words, locale_, environment);
    return watcher;
  }
  std::unique_ptr<WatchProcess> StartWatching(const std::vector<std::string>& more = {"/D", "weekly", "files"},
                                              const WatchProcess::Environment& environment = {}) {
    // The folder last: neither "/W" nor its value is part of a description.
    std::vector<std::string> words{"/T", "AREA"};
    words.insert(words.end(), more.begin(), more.end());
    words.insert(words.end(), {"/W", "V:\\IN"});
    auto watcher = Start(words, environment);
    EXPECT_TRUE(watcher->WaitFor("Watching V:\\IN for AREA")) << ::testing::PrintToString(watcher->Output());
    return watcher;
  }
  // The control files by the file they name: the CRC each carries, in order of their names.
  std::map<std::string, std::vector<std::string>> Hatched() const {
    std::map<std::string, std::vector<std::string>> hatched;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(platform_.HostPath("TIC"))) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      const std::string tic = platform_.ReadFile("TIC/" + name);
      EXPECT_TRUE(name.ends_with(".TIC") && tic.starts_with("Hatch\r\n") && tic.ends_with("\r\n")) << name << tic;
      hatched[ControlFileLine(tic, "File ")].push_back(ControlFileLine(tic, "Crc "));
    }
    return hatched;
  }
  std::string ControlFileOf(const std::string& file) const {
    for (const auto& entry : fs::directory_iterator(platform_.HostPath("TIC"))) {
      const std::string tic = platform_.ReadFile("TIC/" + entry.path().filename().string());
      if (ControlFileLine(tic, "File ") == file) return tic;
    }
    return std::string();
  }

  testkit::ScopedPlatform platform_;
  std::string locale_ = "C.UTF-8";  // the watcher's (LC_ALL)
  std::string binary_;
};

using Hatches = std::map<std::string, std::vector<std::string>>;

// What the host tells of uploads: files copied, moved and written slowly into the folder
// while it is watched, one that another process still holds open for writing when the
// watcher starts (its listing finds it, no close seen), and files the watcher leaves alone.
// Each upload is hatched once, whole: never half-way because it stood still.
TEST_F(WatchModeTest, UploadsCopiedMovedOrStillBeingWrittenAreHatchedOnceWhole) {
  const std::string first(50000, 'a'), second(50000, 'b');
  // Close-on-exec: the watcher, started from this process, must not hold the upload open too.
  const int held = open(platform_.HostPath("IN/HELD.ZIP").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(held, 0);
  ASSERT_EQ(write(held, first.data(), first.size()), static_cast<ssize_t>(first.size()));
  auto watcher = StartWatching({"/D", "weekly", "/R", "OLD.*", "files"});
  std::ofstream slow(platform_.HostPath("IN/BIT_BY_BIT.ZIP"), std::ios::binary);
  slow << first << std::flush;
  const std::string copied(100000, 'c');
  platform_.WriteFile("IN/COPIED.ZIP", copied);
  platform_.WriteFile("OUTSIDE/MOVED.ZIP", "moved in");
  fs::rename(platform_.HostPath("OUTSIDE/MOVED.ZIP"), platform_.HostPath("IN/MOVED.ZIP"));
  // Left alone: a dot name, a subfolder's file, a control-file temporary.
  platform_.WriteFile("IN/.PARTIAL.ZIP", "hidden");
  platform_.WriteFile("IN/SUB/INNER.ZIP", "inner");
  platform_.WriteFile("IN/VR123456.TMP", "temporary");
  // No control file can name this one: it is reported, and the mode goes on.
  platform_.WriteFile("IN/BAD\x7f.ZIP", "bad");
  ASSERT_TRUE(watcher->WaitFor("MOVED.ZIP hatched")) << ::testing::PrintToString(watcher->Output());
  ASSERT_TRUE(watcher->WaitFor("COPIED.ZIP hatched"));
  ASSERT_TRUE(watcher->WaitFor(" ! V:\\IN\\BAD .ZIP not hatched: file name holds a control character"));
  // The two open uploads have stood still longer than the files after them, and had their
  // turn first (due at once, files are taken in the order of their names).  Now they end.
  slow << second;
  slow.close();
  ASSERT_EQ(write(held, second.data(), second.size()), static_cast<ssize_t>(second.size()));
  ASSERT_EQ(close(held), 0);
  ASSERT_TRUE(watcher->WaitFor("BIT_BY_BIT.ZIP hatched")) << ::testing::PrintToString(watcher->Output());
  ASSERT_TRUE(watcher->WaitFor("HELD.ZIP hatched")) << ::testing::PrintToString(watcher->Output());
  EXPECT_EQ(watcher->End(SIGTERM), 0);
  EXPECT_EQ(Hatched(), (Hatches{{"V:\\IN\\BIT_BY_BIT.ZIP", {CrcText(first + second)}},
                                {"V:\\IN\\COPIED.ZIP", {CrcText(copied)}},
                                {"V:\\IN\\HELD.ZIP", {CrcText(first + second)}},
                                {"V:\\IN\\MOVED.ZIP", {CrcText("moved in")}}}));
  EXPECT_EQ(ControlFileLine(ControlFileOf("V:\\IN\\MOVED.ZIP"), "Desc "), "weekly files");
  EXPECT_EQ(ControlFileLine(ControlFileOf("V:\\IN\\MOVED.ZIP"), "Replaces "), "OLD.*");
  const Lines& out = watcher->Output();
  EXPECT_EQ(std::count_if(out.begin(), out.end(), [](const std::string& l) { return l.starts_with(" ! "); }), 5)
      << ::testing::PrintToString(out);
}

// SIGTERM in the CRC pass of a large file ends the program at once, the file not hatched.
TEST_F(WatchModeTest, SigtermDuringTheCrcPassEndsTheProgramAtOnce) {
  // Sparse: gigabytes of holes, read for a while, and no disk taken.
  { std::ofstream file(platform_.HostPath("IN/BIG.BIN")); }
  fs::resize_file(platform_.HostPath("IN/BIG.BIN"), std::uintmax_t{16} << 30);
  auto watcher = StartWatching();
  // The hatch is in progress while the program has the file open.
  bool open = false;
  for (int i = 0; i < 3000 && !open; ++i) {
    std::error_code error;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(watcher->Pid()) + "/fd", error))
      open = open || fs::read_symlink(fd.path(), error).filename() == "BIG.BIN";
    if (!open) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(open) << ::testing::PrintToString(watcher->Output());
  EXPECT_EQ(watcher->End(SIGTERM), 0);
  EXPECT_EQ(watcher->Output().back(), " ! V:\\IN\\BIG.BIN not hatched: the program was asked to end first");
  EXPECT_TRUE(Hatched().empty());
}

// One watcher per folder, whatever the way to it: a host path, a second system directory
// or a bind mount gets no second watcher (which would hatch every file twice), and the
// first goes on watching.  Once it has ended, the folder is free.
TEST_F(WatchModeTest, ASecondWatcherOfTheFolderIsRefusedByAnyWay) {
  platform_.WriteFile("SYSTEM2/VRCFG1.DAT", platform_.ReadFile("SYSTEM/VRCFG1.DAT"));
  // The output of a watcher that should refuse at once; its exit code 3.
  const auto refused = [this](const std::vector<std::string>& words, const WatchProcess::Environment& environment) {
    auto watcher = Start(words, environment);
    if (watcher->WaitFor("Watching")) {
      watcher->End(SIGTERM);
      return Lines{"watches"};
    }
    EXPECT_EQ(watcher->End(0), 3);
    return watcher->Output();
  };
  auto first = StartWatching();
  EXPECT_EQ(refused({"/W", platform_.HostPath("IN") + "/", "/T", "OTHER", "/D", "d"}, {}),
            Lines{"Watch folder " + platform_.HostPath("IN") + "/ is watched by another watcher already"});
  EXPECT_EQ(refused({"/W", "V:\\IN", "/T", "AREA"}, {{"VRSYS", "V:\\SYSTEM2"}}),
            Lines{"Watch folder V:\\IN is watched by another watcher already"});
  if (geteuid() == 0) {
    fs::create_directory(platform_.HostPath("BOUND"));
    if (std::system(("mount --bind '" + platform_.HostPath("IN") + "' '" + platform_.HostPath("BOUND") + "' 2>/dev/null")
                        .c_str()) == 0) {
      const Lines bound = refused({"/W", "V:\\BOUND", "/T", "AREA"}, {});
      static_cast<void>(std::system(("umount '" + platform_.HostPath("BOUND") + "'").c_str()));
      EXPECT_EQ(bound, Lines{"Watch folder V:\\BOUND is watched by another watcher already"});
    }
  }
  platform_.WriteFile("IN/ONE.ZIP", "one");
  ASSERT_TRUE(first->WaitFor("ONE.ZIP hatched to AREA"));
  EXPECT_EQ(first->End(SIGTERM), 0);
  EXPECT_EQ(Hatched().size(), 1u);

  auto third = Start({"/W", platform_.HostPath("IN"), "/T", "OTHER", "/D", "d"});
  ASSERT_TRUE(third->WaitFor("Watching")) << ::testing::PrintToString(third->Output());
  EXPECT_EQ(third->End(SIGTERM), 0);
}

TEST_F(WatchModeTest, AFolderMissingAtTheStartOrRemovedWhileWatched) {
  auto missing = Start({"/W", "V:\\NOPE", "/T", "AREA"});
  EXPECT_EQ(missing->End(0), 3);
  EXPECT_EQ(missing->Output(), Lines{"Watch folder V:\\NOPE is missing"});

  auto watcher = StartWatching();
  fs::remove_all(platform_.HostPath("IN"));
  EXPECT_EQ(watcher->End(0), 3);
  EXPECT_EQ(watcher->Output().back(), "Watch folder V:\\IN is gone");
}

// From the moment it says it watches, SIGHUP ends the watcher as SIGTERM does, and any other
// signal that ends it is said first.
TEST_F(WatchModeTest, EverySignalThatEndsTheWatcherIsSaidOrEndsItCleanly) {
  struct Case {
    int signal;
    int exit_code;  // -1: ended by the signal
    std::string last_line;
  };
  const Case cases[] = {
      {SIGHUP, 0, "Watching V:\\IN for AREA"},
      {SIGQUIT, -1, "Watch folder V:\\IN no longer watched: ended by SIGQUIT"},
      {SIGUSR1, -1, "Watch folder V:\\IN no longer watched: ended by SIGUSR1"},
      {SIGALRM, -1, "Watch folder V:\\IN no longer watched: ended by SIGALRM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(strsignal(c.signal));
    auto watcher = StartWatching();
    EXPECT_EQ(watcher->End(c.signal), c.exit_code);
    EXPECT_EQ(watcher->EndedBy(), c.exit_code < 0 ? c.signal : 0);
    EXPECT_EQ(watcher->Output().back(), c.last_line);
  }
}

// A network share mounted late over the watched folder: the watcher does not stay alive and
// blind on the folder underneath, it ends with exit code 3 so that systemd starts it anew.
TEST_F(WatchModeTest, AFileSystemMountedOverTheFolderEndsTheWatcher) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a file system needs root";
  auto watcher = StartWatching();
  const std::string folder = platform_.HostPath("IN");
  if (std::system(("mount -t tmpfs vrhatch-test '" + folder + "' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "this host lets no tmpfs be mounted";
  struct Unmount {
    std::string folder;
    ~Unmount() { static_cast<void>(std::system(("umount '" + folder + "'").c_str())); }
  } unmount{folder};
  ASSERT_TRUE(watcher->WaitFor("Watch folder V:\\IN is another folder now")) << ::testing::PrintToString(watcher->Output());
  EXPECT_EQ(watcher->End(0), 3);
}

// What stops the mode before it watches, in the program's own process.
TEST(WatchModeStartTest, MissingValuesAndFoldersThatCannotBeWatched) {
  testkit::ScopedPlatform platform;
  testkit::SampleSuite suite(platform);
  fs::create_directory(platform.HostPath("IN"));
  struct Case {
    std::vector<std::string> words;
    std::string line;
  };
  const Case cases[] = {
      {{"/W", "C:\\IN"}, "Nothing hatched: /T <echotag> is missing"},
      {{"/T", "AREA", "/W"}, "Nothing hatched: /W <folder> is missing"},
      {{"/W", "C:\\IN", "/T", "AREA", "/R"}, "Nothing hatched: /R <name> is missing"},
      {{"/W", "C:\\IN", "/T", "AREA", "/D"}, "Nothing hatched: /D <description> is missing"},
      {{"/W", "C:\\IN", "/T", std::string(31, 'T')}, "Nothing hatched: area tag longer than 30 characters"},
      {{"/W", "C:\\IN", "/T", "AREA", "/R", std::string(81, 'R')},
       "Nothing hatched: /R <name> is longer than 80 characters"},
      {{"/W", "C:\\TIC", "/T", "AREA"},
       "Watch folder C:\\TIC is the TIC or system directory, which cannot be watched"},
      {{"/W", "C:\\SYSTEM\\", "/T", "AREA"},
       "Watch folder C:\\SYSTEM\\ is the TIC or system directory, which cannot be watched"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(suite.Run(c.words), 3) << c.line;
    EXPECT_EQ(suite.Lines(), Lines{c.line});
  }
}

// The service unit's command line gives the program the switches of its configuration,
// each value one word and none globbed; the optional switches only when they are set.
TEST(WatchServiceUnitTest, CommandLineFromTheConfiguration) {
  const char* build = std::getenv("VRHATCH_BUILD");
  if (build == nullptr || *build == '\0') GTEST_SKIP() << "VRHATCH_BUILD is not set (run through ctest)";
  std::ifstream unit(std::string(build) + "/vrhatch-watch@.service");
  std::string line, script;
  while (std::getline(unit, line))
    if (line.starts_with("ExecStart=/bin/sh -c '")) script = line.substr(22, line.rfind('\'') - 22);
  ASSERT_FALSE(script.empty()) << "no ExecStart through /bin/sh";
  for (std::size_t at; (at = script.find("$$")) != std::string::npos;) script.replace(at, 2, "$");  // as systemd does
  testkit::ScopedPlatform platform;
  platform.WriteFile("ARGS", "#!/bin/sh\nfor a; do printf '[%s]' \"$a\"; done\n");
  fs::permissions(platform.HostPath("ARGS"), fs::perms::owner_all);
  platform.WriteFile("NODEDIFF.A23", "a file the pattern would match");
  const auto run = [&](const std::string& environment) {
    const std::string command = "cd '" + platform.Directory() + "' && env " + environment + " /bin/sh -c '" + script +
                                "' ./ARGS > OUT";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return platform.ReadFile("OUT");
  };
  EXPECT_EQ(run("VRWATCH_FOLDER='V:\\IN' VRWATCH_TAG=NODEDIFF"), "[/W][V:\\IN][/T][NODEDIFF]");
  EXPECT_EQ(run("VRWATCH_FOLDER='V:\\IN' VRWATCH_TAG=NODEDIFF VRWATCH_DESCRIPTION='Weekly  diff *' "
                "VRWATCH_REPLACES='NODEDIFF.A*' VRWATCH_NOUPDATE=yes"),
            "[/W][V:\\IN][/T][NODEDIFF][/D][Weekly][diff][*][/R][NODEDIFF.A*][/NU]");
}

}  // namespace
