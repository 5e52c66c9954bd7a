// The watch mode of the real program on a real folder: files copied, moved and written
// slowly into it, a restart with files that arrived meanwhile, a rewrite, SIGTERM in the
// middle of a hatch, two watchers of one folder, archives with and without a description.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock_host.h"
#include "platform/control_characters.h"
#include "platform/output_host.h"
#include "platform/services.h"
#include "testkit/bbs_config_builder.h"
#include "testkit/failing_host_calls.h"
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
  // The program run in-process in a child of this one: its exit code ends the child.
  explicit WatchProcess(const std::function<int()>& program) {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      dup2(out[1], STDERR_FILENO);
      close(out[0]);
      _exit(program());
    }
    close(out[1]);
    out_ = out[0];
  }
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
  // The exit code after the signal (or none); -1 when it ended by a signal.
  int End(int signal) {
    if (signal != 0) kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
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

TEST_F(WatchModeTest, FilesCopiedMovedAndWrittenSlowlyAreHatchedOnceWhole) {
  auto watcher = StartWatching({"/D", "weekly", "/R", "OLD.*", "files"});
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
  // Written in two parts with a pause longer than the two seconds a whole file stands still.
  const std::string first(3000, 'a'), second(3000, 'b');
  {
    std::ofstream slow(platform_.HostPath("IN/SLOW.ZIP"), std::ios::binary);
    slow << first << std::flush;
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    slow << second;
  }
  ASSERT_TRUE(watcher->WaitFor("SLOW.ZIP hatched")) << ::testing::PrintToString(watcher->Output());
  ASSERT_TRUE(watcher->WaitFor("MOVED.ZIP hatched"));
  ASSERT_TRUE(watcher->WaitFor("COPIED.ZIP hatched"));
  ASSERT_TRUE(watcher->WaitFor(" ! V:\\IN\\BAD .ZIP not hatched: file name holds a control character"));
  EXPECT_EQ(watcher->End(SIGTERM), 0);
  EXPECT_EQ(Hatched(), (Hatches{{"V:\\IN\\COPIED.ZIP", {CrcText(copied)}},
                                {"V:\\IN\\MOVED.ZIP", {CrcText("moved in")}},
                                {"V:\\IN\\SLOW.ZIP", {CrcText(first + second)}}}));
  EXPECT_EQ(ControlFileLine(ControlFileOf("V:\\IN\\MOVED.ZIP"), "Desc "), "weekly files");
  EXPECT_EQ(ControlFileLine(ControlFileOf("V:\\IN\\MOVED.ZIP"), "Replaces "), "OLD.*");
  const Lines& out = watcher->Output();
  EXPECT_EQ(std::count_if(out.begin(), out.end(), [](const std::string& l) { return l.starts_with(" ! "); }), 4)
      << ::testing::PrintToString(out);
}

// Uploads whose names would make the tosser send another file: the node's configuration,
// a file of a subfolder, one outside the suite.  Each is refused; the control files that are
// written name exactly the file that arrived and carry its own CRC.
TEST_F(WatchModeTest, ANameIsNeverTakenForAPath) {
  platform_.WriteFile("IN/SUB/B.ZIP", "a file of a subfolder");
  platform_.WriteFile("SECRET", "outside the suite");
  const std::string climb = "X\\..\\..\\SECRET";  // from IN\X up to the test's directory
  struct Upload {
    std::string name;
    std::string reason;
  };
  const Upload refused[] = {
      {"X\\..\\..\\SYSTEM\\VRCFG1.DAT", "file name holds a path separator"},
      {"SUB\\B.ZIP", "file name holds a path separator"},
      {"C:B.ZIP", "file name holds a drive colon"},
      {"*.ZIP", "file name holds a wildcard"},
      {"TWO WORDS.ZIP", "file name holds a blank"},
      {"NEL\xc2\x85.ZIP", "file name holds a control character"},
      {"CON.ZIP", "file name is a DOS device name"},
      {"COM3", "file name is a DOS device name"},
  };
  auto watcher = StartWatching();
  for (const Upload& upload : refused) platform_.WriteFile("IN/" + upload.name, "upload " + upload.name);
  platform_.WriteFile("IN/NULL.ZIP", "plain");
  ASSERT_TRUE(watcher->WaitFor("NULL.ZIP hatched")) << ::testing::PrintToString(watcher->Output());
  for (const Upload& upload : refused) {
    const std::string shown = platform::BlankTerminalControls("V:\\IN\\" + upload.name);
    EXPECT_TRUE(watcher->WaitFor(" ! " + shown + " not hatched: " + upload.reason)) << upload.name;
  }
  EXPECT_EQ(watcher->End(SIGTERM), 0);
  EXPECT_EQ(Hatched(), (Hatches{{"V:\\IN\\NULL.ZIP", {CrcText("plain")}}}));

  // A folder given as a host path, and a name that climbs out of it.
  auto host = Start({"/T", "AREA", "/D", "d", "/W", platform_.HostPath("IN")});
  ASSERT_TRUE(host->WaitFor("Watching"));
  ASSERT_TRUE(platform_.WriteFile("IN/" + climb, "upload"));
  ASSERT_TRUE(host->WaitFor(" not hatched: file name holds a path separator")) << ::testing::PrintToString(host->Output());
  EXPECT_EQ(host->End(SIGTERM), 0);
  EXPECT_EQ(Hatched().size(), 1u);
}

TEST_F(WatchModeTest, ARestartHatchesWhatArrivedOrChangedMeanwhileAndARewriteHatchesAgain) {
  platform_.WriteFile("IN/OLD.ZIP", "old");
  platform_.WriteFile("IN/KEPT.ZIP", "kept");
  auto first = StartWatching();
  ASSERT_TRUE(first->WaitFor("OLD.ZIP hatched"));
  ASSERT_TRUE(first->WaitFor("KEPT.ZIP hatched"));
  EXPECT_EQ(first->End(SIGINT), 0);

  platform_.WriteFile("IN/NEW.ZIP", "new");
  platform_.WriteFile("IN/OLD.ZIP", "old, written again");
  auto second = StartWatching();
  ASSERT_TRUE(second->WaitFor("NEW.ZIP hatched"));
  ASSERT_TRUE(second->WaitFor("OLD.ZIP hatched"));
  platform_.WriteFile("IN/KEPT.ZIP", "kept, written again while watched");
  ASSERT_TRUE(second->WaitFor("KEPT.ZIP hatched"));
  EXPECT_EQ(second->End(SIGTERM), 0);
  EXPECT_EQ(Hatched(), (Hatches{{"V:\\IN\\KEPT.ZIP", {CrcText("kept"), CrcText("kept, written again while watched")}},
                                {"V:\\IN\\NEW.ZIP", {CrcText("new")}},
                                {"V:\\IN\\OLD.ZIP", {CrcText("old"), CrcText("old, written again")}}}));
}

// An upload still open for writing when the watcher starts (its listing finds it, no close
// seen) is hatched once, whole, after its close: never half-way because it stood still.
TEST_F(WatchModeTest, AnUploadStillBeingWrittenAtTheStartIsHatchedOnceWholeAfterItsClose) {
  const std::string first_half(50000, 'a');
  const std::string second_half(50000, 'b');
  // Close-on-exec: the watcher, started from this process, must not hold the upload open too.
  const int upload = open(platform_.HostPath("IN/UP.ZIP").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(upload, 0);
  ASSERT_EQ(write(upload, first_half.data(), first_half.size()), static_cast<ssize_t>(first_half.size()));
  auto watcher = StartWatching();
  // Well past the 2 s a file that stands still waits.
  poll(nullptr, 0, 4000);
  EXPECT_EQ(Hatched(), Hatches{});
  ASSERT_EQ(write(upload, second_half.data(), second_half.size()), static_cast<ssize_t>(second_half.size()));
  ASSERT_EQ(close(upload), 0);
  ASSERT_TRUE(watcher->WaitFor("UP.ZIP hatched")) << ::testing::PrintToString(watcher->Output());
  EXPECT_EQ(watcher->End(SIGTERM), 0);
  EXPECT_EQ(Hatched(), (Hatches{{"V:\\IN\\UP.ZIP", {CrcText(first_half + second_half)}}}));
}

TEST_F(WatchModeTest, AFileThatCouldNotBeHatchedIsTriedAgainWhenItChanges) {
  fs::remove(platform_.HostPath("TIC"));
  auto watcher = StartWatching();
  platform_.WriteFile("IN/A.ZIP", "first");
  ASSERT_TRUE(watcher->WaitFor(" ! V:\\IN\\A.ZIP not hatched: cannot create the control file"));
  fs::create_directory(platform_.HostPath("TIC"));
  platform_.WriteFile("IN/A.ZIP", "second");
  ASSERT_TRUE(watcher->WaitFor(" ! V:\\IN\\A.ZIP hatched to AREA"));
  EXPECT_EQ(watcher->End(SIGTERM), 0);
  EXPECT_EQ(Hatched(), (Hatches{{"V:\\IN\\A.ZIP", {CrcText("second")}}}));
}

// SIGTERM in the CRC pass of a large file ends the mode at once, the file not hatched and
// not in the state: the next run hatches it.
TEST_F(WatchModeTest, SigtermDuringTheCrcPassEndsTheModeAndTheNextRunHatchesTheFile) {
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

  // The next run hatches it, and the state then holds it: the run after does not read it again.
  fs::resize_file(platform_.HostPath("IN/BIG.BIN"), std::uintmax_t{1} << 30);
  auto next = StartWatching();
  ASSERT_TRUE(next->WaitFor("BIG.BIN hatched")) << ::testing::PrintToString(next->Output());
  EXPECT_EQ(next->End(SIGTERM), 0);
  platform_.WriteFile("IN/SMALL.ZIP", "small");
  auto last = StartWatching();
  ASSERT_TRUE(last->WaitFor("SMALL.ZIP hatched"));
  EXPECT_EQ(last->End(SIGTERM), 0);
  EXPECT_EQ(Hatched().at("V:\\IN\\BIG.BIN").size(), 1u);
}

// An archive that unpacks to a gigabyte of zeros before its FILE_ID.DIZ is described by its
// name once the search has read its share, and the files after it are hatched.
TEST_F(WatchModeTest, ADecompressionBombIsDescribedByItsName) {
  if (std::system("command -v zstd >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "zstd is not installed (scripts/install-deps.sh installs it)";
  platform_.WriteFile("MAKE/FILE_ID.DIZ", "Not to be read\r\n");
  ASSERT_EQ(std::system(("cd '" + platform_.HostPath("MAKE") + "' && truncate -s 1G A.BIN && tar --zstd -cf ../BOMB.TZS " +
                         "A.BIN FILE_ID.DIZ && rm A.BIN").c_str()), 0);
  const std::string bomb = platform_.ReadFile("BOMB.TZS");
  ASSERT_LT(bomb.size(), 1u << 20);
  auto watcher = StartWatching({});
  platform_.WriteFile("IN/BOMB.TZS", bomb);
  ASSERT_TRUE(watcher->WaitFor("BOMB.TZS hatched")) << ::testing::PrintToString(watcher->Output());
  platform_.WriteFile("IN/AFTER.TXT", "after");
  ASSERT_TRUE(watcher->WaitFor("AFTER.TXT hatched"));
  EXPECT_EQ(watcher->End(SIGTERM), 0);
  EXPECT_EQ(ControlFileLine(ControlFileOf("V:\\IN\\BOMB.TZS"), "Desc "), "BOMB.TZS");
}

TEST_F(WatchModeTest, ASecondWatcherOfTheFolderIsRefused) {
  auto first = StartWatching();
  // The same folder as a host path.
  auto second = Start({"/W", platform_.HostPath("IN") + "/", "/T", "OTHER", "/D", "d"});
  EXPECT_EQ(second->End(0), 3);
  EXPECT_EQ(second->Output(), Lines{"Watch folder " + platform_.HostPath("IN") + "/ is watched by another watcher already"});
  platform_.WriteFile("IN/ONE.ZIP", "one");
  ASSERT_TRUE(first->WaitFor("ONE.ZIP hatched to AREA"));
  EXPECT_EQ(first->End(SIGTERM), 0);

  // Once the first has ended, the folder is free; what was hatched stays hatched.
  auto third = Start({"/W", platform_.HostPath("IN"), "/T", "OTHER", "/D", "d"});
  ASSERT_TRUE(third->WaitFor("Watching"));
  platform_.WriteFile("IN/TWO.ZIP", "two");
  ASSERT_TRUE(third->WaitFor(" ! " + platform_.HostPath("IN") + "/TWO.ZIP hatched to OTHER"));
  EXPECT_EQ(third->End(SIGTERM), 0);
  EXPECT_EQ(Hatched().size(), 2u);
}

// The claim is the folder's own, not its path's: the same folder under a second system
// directory, or through a bind mount, gets no second watcher (which would hatch every file
// twice).
TEST_F(WatchModeTest, TheSameFolderByAnotherWayIsRefusedToo) {
  platform_.WriteFile("SYSTEM2/VRCFG1.DAT", platform_.ReadFile("SYSTEM/VRCFG1.DAT"));
  // The exit code of a watcher that should refuse at once; -2 when it watches instead.
  const auto refused = [](WatchProcess& watcher) {
    if (!watcher.WaitFor("Watching")) return watcher.End(0);
    watcher.End(SIGTERM);
    return -2;
  };
  auto first = StartWatching();
  auto other_system = Start({"/W", "V:\\IN", "/T", "AREA"}, {{"VRSYS", "V:\\SYSTEM2"}});
  EXPECT_EQ(refused(*other_system), 3);
  EXPECT_EQ(other_system->Output(), Lines{"Watch folder V:\\IN is watched by another watcher already"});
  if (geteuid() == 0) {
    fs::create_directory(platform_.HostPath("BOUND"));
    if (std::system(("mount --bind '" + platform_.HostPath("IN") + "' '" + platform_.HostPath("BOUND") + "' 2>/dev/null")
                        .c_str()) == 0) {
      auto bound = Start({"/W", "V:\\BOUND", "/T", "AREA"});
      const int code = refused(*bound);
      static_cast<void>(std::system(("umount '" + platform_.HostPath("BOUND") + "'").c_str()));
      EXPECT_EQ(code, 3);
      EXPECT_EQ(bound->Output(), Lines{"Watch folder V:\\BOUND is watched by another watcher already"});
    }
  }
  platform_.WriteFile("IN/ONE.ZIP", "one");
  ASSERT_TRUE(first->WaitFor("ONE.ZIP hatched to AREA"));
  EXPECT_EQ(first->End(SIGTERM), 0);
  EXPECT_EQ(Hatched().size(), 1u);
}

// Four bytes that, after prefix, make the CRC-32 target: the reflected CRC run back from the
// target, each step's table entry found by its top byte, which no two entries share.
std::string CrcForgingSuffix(const std::string& prefix, std::uint32_t target) {
  std::uint32_t table[256];
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    table[n] = c;
  }
  std::uint32_t reg = ~target;
  for (int step = 0; step < 4; ++step) {
    std::uint32_t j = 0;
    while ((table[j] >> 24) != (reg >> 24)) ++j;
    reg = ((reg ^ table[j]) << 8) | j;
  }
  const std::uint32_t bytes = reg ^ ~ZlibCrc(prefix);
  std::string suffix;
  for (int i = 0; i < 4; ++i) suffix += static_cast<char>((bytes >> (8 * i)) & 0xFF);
  return suffix;
}

// Two folders whose host paths share the CRC-32 that names their state: each gets a name of
// its own, and neither is told to remove the other's state.
TEST_F(WatchModeTest, FoldersWhosePathsShareTheStateNameAreToldApart) {
  const std::string first = platform_.HostPath("IN");
  std::string second;
  for (char c = 'A'; c <= 'Z' && second.empty(); ++c) {
    for (char d = 'A'; d <= 'Z' && second.empty(); ++d) {
      const std::string prefix = platform_.HostPath(std::string("B") + c + d);
      const std::string suffix = CrcForgingSuffix(prefix, ZlibCrc(first));
      // Plain characters only: the name is given as a word of the command line.
      if (std::all_of(suffix.begin(), suffix.end(), [](char b) { return b > ' ' && b < 0x7F && b != '/' && b != '\\'; }))
        second = prefix + suffix;
    }
  }
  ASSERT_FALSE(second.empty()) << "no plain colliding name found";
  ASSERT_EQ(ZlibCrc(second), ZlibCrc(first));
  fs::create_directory(second);
  platform_.WriteFile("IN/ONE.ZIP", "one");
  platform_.WriteFile(second.substr(platform_.Directory().size() + 1) + "/TWO.ZIP", "two");
  for (int run = 0; run < 2; ++run) {  // the second run finds both states, and hatches nothing again
    auto a = Start({"/T", "AREA", "/D", "d", "/W", first});
    ASSERT_TRUE(a->WaitFor("Watching")) << ::testing::PrintToString(a->Output());
    auto b = Start({"/T", "AREA", "/D", "d", "/W", second});
    ASSERT_TRUE(b->WaitFor("Watching")) << ::testing::PrintToString(b->Output());
    if (run == 0) {
      ASSERT_TRUE(a->WaitFor("ONE.ZIP hatched"));
      ASSERT_TRUE(b->WaitFor("TWO.ZIP hatched"));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // past the settle time
    }
    EXPECT_EQ(a->End(SIGTERM), 0);
    EXPECT_EQ(b->End(SIGTERM), 0);
    EXPECT_EQ(a->Output().size(), run == 0 ? 2u : 1u) << ::testing::PrintToString(a->Output());
    EXPECT_EQ(b->Output().size(), run == 0 ? 2u : 1u) << ::testing::PrintToString(b->Output());
  }
  EXPECT_EQ(Hatched().size(), 2u);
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

TEST_F(WatchModeTest, ArchivesAreDescribedByTheirDizAndOtherFilesByTheirName) {
  if (std::system("command -v zip >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "zip is not installed (scripts/install-deps.sh installs it)";
  platform_.WriteFile("MAKE/FILE_ID.DIZ", "\r\n  Nodelist tools\x01 v2 " + std::string(100, 'x') + "\r\nline two\r\n");
  platform_.WriteFile("MAKE/TOOL.EXE", "tool");
  ASSERT_EQ(std::system(("cd '" + platform_.HostPath("MAKE") + "' && zip -q ../TOOLS.ZIP FILE_ID.DIZ TOOL.EXE").c_str()), 0);
  const std::string archive = platform_.ReadFile("TOOLS.ZIP");
  auto watcher = StartWatching({"/R", "TOOLS.*", "/NU"});
  platform_.WriteFile("IN/TOOLS.ZIP", archive);
  platform_.WriteFile("IN/BROKEN.ZIP", archive.substr(0, 40) + std::string(200, '\0'));
  platform_.WriteFile("IN/NOTES.TXT", "just text");
  ASSERT_TRUE(watcher->WaitFor("TOOLS.ZIP hatched"));
  ASSERT_TRUE(watcher->WaitFor("BROKEN.ZIP hatched"));
  ASSERT_TRUE(watcher->WaitFor("NOTES.TXT hatched"));
  EXPECT_EQ(watcher->End(SIGTERM), 0);
  const std::string tools = ControlFileOf("V:\\IN\\TOOLS.ZIP");
  EXPECT_EQ(ControlFileLine(tools, "Desc "), ("Nodelist tools  v2 " + std::string(100, 'x')).substr(0, 80));
  EXPECT_EQ(ControlFileLine(tools, "Replaces "), "TOOLS.*");
  EXPECT_TRUE(tools.ends_with("\r\nNoUpdate\r\n"));
  EXPECT_EQ(ControlFileLine(ControlFileOf("V:\\IN\\BROKEN.ZIP"), "Desc "), "BROKEN.ZIP");
  EXPECT_EQ(ControlFileLine(ControlFileOf("V:\\IN\\NOTES.TXT"), "Desc "), "NOTES.TXT");
}

// Files that begin as the archives of outside decompressors do: the archive library would
// start lrzip, lzop or grzip from PATH for them.  Programs of those names put first in PATH
// never run, and each file is described by its name.
TEST_F(WatchModeTest, AnUploadNeverStartsAProgram) {
  const std::string trap = "#!/bin/sh\necho \"$0 $*\" >> '" + platform_.HostPath("RAN") + "'\ncat >/dev/null\n";
  for (const std::string program : {"lrzip", "lzop", "grzip", "lz4", "zstd", "xz", "gzip", "bzip2", "lzip", "unzip"}) {
    platform_.WriteFile("TRAPS/" + program, trap);
    fs::permissions(platform_.HostPath("TRAPS/" + program), fs::perms::owner_all);
  }
  const std::pair<std::string, std::string> uploads[] = {
      {"A.LRZ", std::string("LRZI\x00\x06", 6) + std::string(200, '\x01')},
      {"B.LZO", std::string("\x89LZO\x00\r\n\x1a\n", 9) + std::string(200, '\x02')},
      {"C.GRZ", std::string("GRZipII\x00\x02\x04:)", 12) + std::string(200, '\x03')},
  };
  auto watcher = StartWatching({}, {{"PATH", platform_.HostPath("TRAPS") + ":" + std::getenv("PATH")}});
  for (const auto& [name, bytes] : uploads) platform_.WriteFile("IN/" + name, bytes);
  for (const auto& [name, bytes] : uploads) ASSERT_TRUE(watcher->WaitFor(name + " hatched")) << name;
  EXPECT_EQ(watcher->End(SIGTERM), 0);
  EXPECT_FALSE(platform_.Exists("RAN")) << platform_.ReadFile("RAN");
  for (const auto& [name, bytes] : uploads) {
    EXPECT_EQ(ControlFileLine(ControlFileOf("V:\\IN\\" + name), "Desc "), name);
    EXPECT_EQ(ControlFileLine(ControlFileOf("V:\\IN\\" + name), "Crc "), CrcText(bytes));
  }
}

// A DIZ is code page 437 unless it is UTF-8 beyond ASCII, whatever the locale; a name that
// describes its file is read in the locale's character set, and the File line keeps its bytes.
TEST_F(WatchModeTest, DescriptionsAreCodePage437UnderEitherLocale) {
  if (std::system("command -v zip >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "zip is not installed (scripts/install-deps.sh installs it)";
  const auto zip_with_diz = [&](const std::string& name, const std::string& diz) {
    platform_.WriteFile("MAKE/FILE_ID.DIZ", diz);
    EXPECT_EQ(std::system(("cd '" + platform_.HostPath("MAKE") + "' && zip -q ../" + name + " FILE_ID.DIZ").c_str()), 0);
    return platform_.ReadFile(name);
  };
  const std::string utf8_diz = zip_with_diz("UTF8.ZIP", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x95\x90\r\n");
  const std::string dos_diz = zip_with_diz("DOS.ZIP", "Gr\x81\xE1" "e \xCD\r\n");
  const struct {
    const char* locale;
    std::string name;  // of a file without a DIZ, in the locale's character set
  } cases[] = {{"C.UTF-8", "Gr\xC3\xBC\xC3\x9F" "e.txt"}, {"de_DE.ISO-8859-1", "Gr\xFC\xDF" "e.txt"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    locale_ = c.locale;
    fs::remove_all(platform_.HostPath("IN"));
    fs::remove_all(platform_.HostPath("TIC"));
    fs::remove_all(platform_.HostPath("SYSTEM"));
    SetUp();
    auto watcher = StartWatching({});
    platform_.WriteFile("IN/UTF8.ZIP", utf8_diz);
    platform_.WriteFile("IN/DOS.ZIP", dos_diz);
    platform_.WriteFile("IN/" + c.name, "text");
    ASSERT_TRUE(watcher->WaitFor("UTF8.ZIP hatched"));
    ASSERT_TRUE(watcher->WaitFor("DOS.ZIP hatched"));
    ASSERT_TRUE(watcher->WaitFor(".txt hatched"));
    EXPECT_EQ(watcher->End(SIGTERM), 0);
    EXPECT_EQ(ControlFileLine(ControlFileOf("V:\\IN\\UTF8.ZIP"), "Desc "), "Gr\x81\xE1" "e \xCD");
    EXPECT_EQ(ControlFileLine(ControlFileOf("V:\\IN\\DOS.ZIP"), "Desc "), "Gr\x81\xE1" "e \xCD");
    EXPECT_EQ(ControlFileLine(ControlFileOf("V:\\IN\\" + c.name), "Desc "), "Gr\x81\xE1" "e.txt");
  }
}

// SIGHUP ends the watcher as SIGTERM does; any other signal that ends it is said first.
TEST_F(WatchModeTest, EverySignalThatEndsTheWatcherIsSaidOrEndsItCleanly) {
  struct Case {
    int signal;
    int exit_code;  // -1: ended by the signal
    std::string last_line;
  };
  const Case cases[] = {
      {SIGHUP, 0, " ! V:\\IN\\A.ZIP hatched to AREA"},
      {SIGQUIT, -1, "Watch folder V:\\IN no longer watched: ended by SIGQUIT"},
      {SIGUSR1, -1, "Watch folder V:\\IN no longer watched: ended by SIGUSR1"},
      {SIGALRM, -1, "Watch folder V:\\IN no longer watched: ended by SIGALRM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(strsignal(c.signal));
    fs::remove_all(platform_.HostPath("TIC"));
    fs::create_directory(platform_.HostPath("TIC"));
    platform_.WriteFile("IN/A.ZIP", "data " + std::to_string(c.signal));  // hatched anew each time
    auto watcher = StartWatching();
    ASSERT_TRUE(watcher->WaitFor("A.ZIP hatched"));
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

// A control file the host fails to close (a write-back refused at close) is no hatch: the
// state does not record it, the watcher tries it again after a pause, and a restart hatches
// it.  The watcher runs in-process in a child, so that the failing close goes through the
// host call table.
TEST_F(WatchModeTest, AControlFileTheHostFailsToCloseIsTriedAgainAndNeverRecorded) {
  const auto watch = [this](bool closes_fail) {
    return std::make_unique<WatchProcess>([this, closes_fail] {
      platform::HostOutput output;
      platform::HostClock clock;  // the watcher's pauses in real time
      platform::Active().output = &output;
      platform::Active().clock = &clock;
      testkit::SampleSuite suite(platform_);  // drive C:, the TIC directory C:\TIC
      testkit::FailingHostCalls calls;
      if (closes_fail) calls.Fail(testkit::HostCall::Close, 1, ENOSPC, true, ".TMP");
      return suite.Run({"/T", "AREA", "/D", "weekly", "/W", "C:\\IN"});
    });
  };
  platform_.WriteFile("IN/A.ZIP", "first");
  const std::string failed = " ! C:\\IN\\A.ZIP not hatched: cannot write the control file (No space left on device)";
  {
    auto watcher = watch(true);
    ASSERT_TRUE(watcher->WaitFor(failed)) << ::testing::PrintToString(watcher->Output());
    const std::map<std::string, std::string> files = platform_.Files();
    for (const auto& [name, bytes] : files) {
      EXPECT_FALSE(name.starts_with("TIC/")) << name;
      if (name.ends_with(".VRW")) {
        EXPECT_EQ(bytes.find("A.ZIP"), std::string::npos) << bytes;
      }
    }
    // Tried again, unchanged.
    ASSERT_TRUE(watcher->WaitFor(failed, 2)) << ::testing::PrintToString(watcher->Output());
    EXPECT_EQ(watcher->End(SIGTERM), 0);
    EXPECT_EQ(std::count(watcher->Output().begin(), watcher->Output().end(), failed), 2)
        << ::testing::PrintToString(watcher->Output());
  }
  EXPECT_EQ(Hatched(), Hatches{});
  auto watcher = watch(false);
  ASSERT_TRUE(watcher->WaitFor(" ! C:\\IN\\A.ZIP hatched to AREA")) << ::testing::PrintToString(watcher->Output());
  EXPECT_EQ(watcher->End(SIGTERM), 0);
  EXPECT_EQ(Hatched(), (Hatches{{"C:\\IN\\A.ZIP", {CrcText("first")}}}));
}

}  // namespace
