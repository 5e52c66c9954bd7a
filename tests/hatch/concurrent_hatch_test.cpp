// The real program hatching while other things happen to it: eight copies hatching into one
// TIC directory at the same time, one killed (SIGKILL) at many moments of a batch, one
// interrupted in the middle of a long CRC pass, and other programs holding locks on the files
// it reads.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "tic/tic_name.h"
#include "testkit/bbs_config_builder.h"
#include "testkit/locking_process.h"
#include "testkit/scoped_platform.h"
#include "testkit/system_config_builder.h"
#include "tests/tic/control_file_text.h"

namespace {

namespace fs = std::filesystem;

// A system on drive V: whose TIC directory is V:\TIC\, and the program to run on it.
class RealProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* binary = std::getenv("VRHATCH_BINARY");
    if (binary == nullptr || *binary == '\0') GTEST_SKIP() << "VRHATCH_BINARY is not set (run through ctest)";
    binary_ = binary;
    platform_.WriteFile("SYSTEM/VRCFG1.DAT",
                        testkit::SystemConfigBuilder().BbsDir("V:\\BBS\\").TicDir("V:\\TIC\\").Bytes());
    platform_.WriteFile("BBS/MAKEKELV.DAT", testkit::BbsConfigBuilder().Bytes());
    fs::create_directory(platform_.HostPath("TIC"));
  }
  // The shell words that run the program on the system, after prefix (such as "timeout").
  std::string Command(const std::string& prefix, const std::string& list) const {
    return "cd '" + platform_.Directory() + "' && VRDRIVES='V=" + platform_.Directory() + "' VRSYS='V:\\SYSTEM' " +
           prefix + " '" + binary_ + "' '@" + list + "'";
  }

  testkit::ScopedPlatform platform_;  // for its temporary directory
  std::string binary_;
};

constexpr int kProcesses = 8;
constexpr int kHatchesEach = 100;

std::string FileName(int process, int index) {
  return "V:\\P" + std::to_string(process) + "\\F" + std::to_string(index) + ".DAT";
}

TEST_F(RealProgramTest, EightProcessesWriteEightHundredDistinctCompleteControlFiles) {
  std::map<std::string, std::string> contents;  // file name -> its bytes
  for (int p = 0; p < kProcesses; ++p) {
    std::string list;
    for (int i = 0; i < kHatchesEach; ++i) {
      const std::string bytes = "process " + std::to_string(p) + " file " + std::to_string(i) + std::string(i * 37, 'x');
      platform_.WriteFile("P" + std::to_string(p) + "/F" + std::to_string(i) + ".DAT", bytes);
      contents[FileName(p, i)] = bytes;
      list += FileName(p, i) + " TAG" + std::to_string(p) + " file " + std::to_string(i) + "\r\n";
    }
    platform_.WriteFile("L" + std::to_string(p) + ".LST", list);
  }

  std::string script;
  for (int p = 0; p < kProcesses; ++p) {
    const std::string n = std::to_string(p);
    script += "(" + Command("", "V:\\L" + n + ".LST") + " > OUT" + n + " 2>&1; echo $? > RC" + n + ") & ";
  }
  script += "wait";
  ASSERT_EQ(std::system(script.c_str()), 0);

  for (int p = 0; p < kProcesses; ++p) {
    const std::string n = std::to_string(p);
    EXPECT_EQ(platform_.ReadFile("RC" + n), "0\n") << platform_.ReadFile("OUT" + n);
    const std::string out = platform_.ReadFile("OUT" + n);
    std::size_t hatched = 0;
    for (std::size_t at = out.find(" hatched to "); at != std::string::npos; at = out.find(" hatched to ", at + 1))
      ++hatched;
    EXPECT_EQ(hatched, static_cast<std::size_t>(kHatchesEach)) << out;
  }

  std::set<std::string> seen;
  int control_files = 0;
  for (const auto& entry : fs::directory_iterator(platform_.HostPath("TIC"))) {
    ++control_files;
    const std::string name = entry.path().filename();
    const std::string tic = platform_.ReadFile("TIC/" + name);
    const std::string file = ControlFileLine(tic, "File ");
    ASSERT_TRUE(contents.count(file)) << name << ": " << tic;
    EXPECT_TRUE(seen.insert(file).second) << file << " hatched twice";
    const std::string crc = CrcText(contents[file]);
    EXPECT_EQ(ControlFileLine(tic, "Crc "), crc) << name;
    EXPECT_EQ(ControlFileLine(tic, "Area "), "TAG" + file.substr(4, file.find('\\', 3) - 4)) << name;
    EXPECT_TRUE(tic.starts_with("Hatch\r\n")) << name;
    EXPECT_TRUE(tic.ends_with("\r\nCrc " + crc + "\r\n")) << name;  // complete
  }
  EXPECT_EQ(control_files, kProcesses * kHatchesEach);
  EXPECT_EQ(seen.size(), contents.size());
}

// Lines of text that hold part.
int LinesWith(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Eight batches and a late ninth into a TIC directory whose window has only 40 names left
// for 97 requests: the rest wait for the next window, and none is refused.  The programs'
// local clock is set through TZ so that the window ends a few seconds after they start.
// While they wait, every temporary in the directory is made an hour old and the ninth run's
// read of the directory removes what it takes for a crash's leftovers: no waiting batch may
// lose its control file to that.
TEST_F(RealProgramTest, BatchesThatRunOutOfNamesWaitForTheNextWindowAndRefuseNone) {
  constexpr int kBatches = 8;
  constexpr int kHatchesEach = 12;
  constexpr unsigned kFreeNames = 40;
  // Of the window when the programs start: room for starting nine programs on a slow, loaded
  // machine before the window ends.
  constexpr std::int64_t kSecondsLeft = 8;

  // A window of the future, whose names are written first; the programs' clock is put in it
  // right before they start, however long the writing took.
  const std::int64_t window_start = (std::time(nullptr) / 100 + 1) * 100;
  const std::string window = tic::TicNameDigits(static_cast<std::int32_t>(window_start)).Str();
  const std::string next = tic::TicNameDigits(static_cast<std::int32_t>(window_start + 100)).Str();
  ASSERT_NE(window, next);

  std::set<std::string> others;  // names that were there before
  for (unsigned counter = 0; counter < tic::kNamesPerWindow; ++counter) {
    if (counter % (tic::kNamesPerWindow / kFreeNames) == 7 && counter / (tic::kNamesPerWindow / kFreeNames) < kFreeNames)
      continue;
    others.insert(tic::TicFileName("", window, static_cast<std::uint16_t>(counter)));
  }
  ASSERT_EQ(others.size(), tic::kNamesPerWindow - kFreeNames);
  for (const std::string& name : others) platform_.WriteFile("TIC/" + name, "another node's");

  std::map<std::string, int> batch_of;  // file name -> the batch that hatches it
  const auto write_list = [&](int batch, int hatches) {
    std::string list;
    for (int i = 0; i < hatches; ++i) {
      platform_.WriteFile("P" + std::to_string(batch) + "/F" + std::to_string(i) + ".DAT", "file " + std::to_string(i));
      batch_of[FileName(batch, i)] = batch;
      list += FileName(batch, i) + " TAG" + std::to_string(batch) + " file " + std::to_string(i) + "\r\n";
    }
    platform_.WriteFile("L" + std::to_string(batch) + ".LST", list);
  };
  for (int b = 0; b <= kBatches; ++b) write_list(b, b < kBatches ? kHatchesEach : 1);
  const std::int64_t shift = window_start + 100 - kSecondsLeft - std::time(nullptr);
  ASSERT_GT(shift, 0) << "writing the names took longer than a window";
  char zone[32];
  std::snprintf(zone, sizeof zone, "TZ=VRT-0:%02d:%02d", static_cast<int>(shift / 60), static_cast<int>(shift % 60));
  const auto start = [&](int batch) {
    const std::string n = std::to_string(batch);
    const std::string script =
        "(" + Command(zone, "V:\\L" + n + ".LST") + " > OUT" + n + " 2> ERR" + n + "; echo $? > RC.TMP" + n +
        "; mv RC.TMP" + n + " RC" + n + ") &";
    ASSERT_EQ(std::system(script.c_str()), 0);
  };
  const auto sleep_a_little = [] { poll(nullptr, 0, 20); };

  for (int b = 0; b < kBatches; ++b) start(b);
  // Until a batch says that it waits (at most the seconds left of the window and a few more).
  bool waiting = false;
  for (int round = 0; !waiting && round < 50 * (kSecondsLeft + 5); ++round) {
    for (int b = 0; b < kBatches && !waiting; ++b)
      waiting = platform_.ReadFile("ERR" + std::to_string(b)).find("are taken; waiting") != std::string::npos;
    if (!waiting) sleep_a_little();
  }
  ASSERT_TRUE(waiting) << "no batch ran out of names";
  // The batches that still have names go on meanwhile: a temporary listed here may be linked
  // and gone before its time is set.
  for (const auto& entry : fs::directory_iterator(platform_.HostPath("TIC"))) {
    std::error_code gone;
    if (entry.path().extension() == ".TMP")
      fs::last_write_time(entry.path(), fs::file_time_type::clock::now() - std::chrono::hours(1), gone);
  }
  start(kBatches);

  for (int b = 0; b <= kBatches; ++b) {
    const std::string rc = "RC" + std::to_string(b);
    for (int round = 0; !platform_.Exists(rc) && round < 50 * 200; ++round) sleep_a_little();
    ASSERT_TRUE(platform_.Exists(rc)) << "batch " << b << " did not end";
  }

  std::map<int, int> in_next_window;  // batch -> its control files in the next window
  std::set<std::string> hatched;
  int in_window = 0;
  for (const auto& entry : fs::directory_iterator(platform_.HostPath("TIC"))) {
    const std::string name = entry.path().filename();
    if (others.count(name)) continue;
    const std::string file = ControlFileLine(platform_.ReadFile("TIC/" + name), "File ");
    ASSERT_TRUE(batch_of.count(file)) << name << " is no control file of the batches";
    EXPECT_TRUE(hatched.insert(file).second) << file << " hatched twice";
    ASSERT_TRUE(name.starts_with("VR" + window) || name.starts_with("VR" + next)) << name;
    if (name.starts_with("VR" + window)) ++in_window;
    else ++in_next_window[batch_of[file]];
  }
  EXPECT_EQ(hatched.size(), batch_of.size());
  // At most the names the window had left: not all of them, since a temporary aged above
  // while a batch still held it in its group is another batch's to remove, and its claimant
  // then goes on to the next name.
  EXPECT_LE(in_window, static_cast<int>(kFreeNames));

  for (int b = 0; b <= kBatches; ++b) {
    const std::string n = std::to_string(b);
    const std::string out = platform_.ReadFile("OUT" + n);
    const std::string err = platform_.ReadFile("ERR" + n);
    EXPECT_EQ(platform_.ReadFile("RC" + n), "0\n") << out << err;
    EXPECT_EQ(LinesWith(out, " hatched to "), b < kBatches ? kHatchesEach : 1) << out;
    EXPECT_EQ(LinesWith(out, "not hatched"), 0) << out;
    // A batch that went on in the next window said so once; one that did not, never.
    EXPECT_EQ(LinesWith(err, "all 1296 control file names of this 100-second window are taken; waiting "),
              in_next_window[b] > 0 ? 1 : 0)
        << "batch " << b << ": " << err;
  }
}

// Killed at any moment of a batch of small hatches, every control file the program leaves in
// the TIC directory is whole.
TEST_F(RealProgramTest, ASigkillAtAnyMomentLeavesOnlyWholeControlFiles) {
  constexpr int kHatches = 300;
  std::map<std::string, std::string> crcs;  // file name -> its CRC as the control file writes it
  std::string list;
  for (int i = 0; i < kHatches; ++i) {
    const std::string name = "V:\\FILES\\F" + std::to_string(i) + ".DAT";
    const std::string bytes = "file " + std::to_string(i) + std::string(static_cast<std::size_t>(i) * 13, 'k');
    platform_.WriteFile("FILES/F" + std::to_string(i) + ".DAT", bytes);
    crcs[name] = CrcText(bytes);
    list += name + " KILLED file " + std::to_string(i) + "\r\n";
  }
  platform_.WriteFile("HATCH.LST", list);

  int killed_part_way = 0;
  // From the start to past the first flush of a group of control files: at least 1.5 s, and
  // on a machine too slow to flush by then, on until a kill has met the program part-way.  A
  // run that ends before its kill ends the sweep: no later moment is left to meet.
  for (int delay_ms = 2; delay_ms <= 1500 || killed_part_way == 0; delay_ms += 2 + delay_ms / 4) {
    ASSERT_LT(delay_ms, 30000) << "no kill met the program part-way";
    const std::string timeout = "timeout -s KILL " + std::to_string(delay_ms / 1000.0);
    const int status = std::system((Command(timeout, "V:\\HATCH.LST") + " >/dev/null 2>&1").c_str());
    int whole = 0;
    for (const auto& entry : fs::directory_iterator(platform_.HostPath("TIC"))) {
      const std::string name = entry.path().filename();
      if (!name.ends_with(".TIC")) {
        // A temporary of the killed run: made old, so that the next run removes it and the
        // names it holds do not fill the window (the runs would then wait for the next).
        std::error_code gone;
        fs::last_write_time(entry.path(), fs::file_time_type::clock::now() - std::chrono::hours(1), gone);
        continue;
      }
      const std::string tic = platform_.ReadFile("TIC/" + name);
      const std::string file = ControlFileLine(tic, "File ");
      ASSERT_TRUE(crcs.count(file)) << "after " << delay_ms << " ms, " << name << " is not whole: \"" << tic << "\"";
      EXPECT_TRUE(tic.starts_with("Hatch\r\n")) << name;
      EXPECT_TRUE(tic.ends_with("\r\nCrc " + crcs[file] + "\r\n")) << name << ": " << tic;
      ++whole;
      fs::remove(entry.path());  // room in the names of the window for the next run
    }
    if (status != 0 && whole > 0 && whole < kHatches) ++killed_part_way;
    if (status == 0) break;
  }
  // The sweep has met the program in the middle of its work.
  EXPECT_GT(killed_part_way, 0);
}

// Ctrl-C while the CRC progress line of a large file is on the terminal: the line is
// cleared before the program ends, whichever of its threads the signal meets.
TEST_F(RealProgramTest, AnInterruptedCrcPassClearsItsProgressLine) {
  // Sparse: 64 GiB of holes, read for long enough, and no disk taken.
  { std::ofstream file(platform_.HostPath("HUGE.BIN")); }
  fs::resize_file(platform_.HostPath("HUGE.BIN"), std::uintmax_t{64} << 30);
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string terminal = ptsname(master);
  const pid_t child = fork();
  if (child == 0) {
    const int slave = open(terminal.c_str(), O_RDWR | O_NOCTTY);
    const int null = open("/dev/null", O_WRONLY);
    if (slave < 0 || null < 0 || dup2(slave, STDERR_FILENO) < 0 || dup2(null, STDOUT_FILENO) < 0 ||
        chdir(platform_.Directory().c_str()) != 0)
      _exit(126);
    setenv("VRDRIVES", ("V=" + platform_.Directory()).c_str(), 1);
    setenv("VRSYS", "V:\\SYSTEM", 1);
    execl(binary_.c_str(), binary_.c_str(), "/F", "V:\\HUGE.BIN", "/T", "HUGE", "/D", "interrupted", nullptr);
    _exit(127);
  }
  std::string received;
  char bytes[512];
  for (int waited = 0; received.find("CRC") == std::string::npos && waited < 200; ++waited) {
    pollfd ready{master, POLLIN, 0};
    if (poll(&ready, 1, 50) <= 0) continue;
    const ssize_t n = read(master, bytes, sizeof bytes);
    if (n > 0) received.append(bytes, static_cast<std::size_t>(n));
  }
  ASSERT_NE(received.find("CRC"), std::string::npos) << "no progress line: \"" << received << "\"";
  kill(child, SIGINT);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  fcntl(master, F_SETFL, O_NONBLOCK);
  for (ssize_t n; (n = read(master, bytes, sizeof bytes)) > 0;) received.append(bytes, static_cast<std::size_t>(n));
  close(master);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "status " << status;
  EXPECT_TRUE(received.ends_with("\r\x1b[K")) << "the terminal is left with \"" << received.substr(received.rfind('\r')) << "\"";
  EXPECT_TRUE(fs::is_empty(platform_.HostPath("TIC")));
}

// Another program's lock on a file the run reads, held in a process of its own: a shared lock
// (fcntl F_RDLCK) lets the read through, as it lets other readers through; an exclusive one
// (lockf, or a station's lock) stops it, as a station's lock under DOS does.
TEST_F(RealProgramTest, OnlyAnExclusiveLockOfAnotherProgramStopsTheReadsOfARun) {
  platform_.WriteFile("FILES/HATCHME.ZIP", "the file to hatch");
  platform_.WriteFile("HATCH.LST", "V:\\FILES\\HATCHME.ZIP LOCKS a description\r\n");
  const char* files[] = {"BBS/MAKEKELV.DAT", "SYSTEM/VRCFG1.DAT", "HATCH.LST", "FILES/HATCHME.ZIP"};
  for (const char* file : files) {
    for (const auto kind : {testkit::LockingProcess::Kind::Shared, testkit::LockingProcess::Kind::Exclusive}) {
      const bool shared = kind == testkit::LockingProcess::Kind::Shared;
      SCOPED_TRACE(testing::Message() << file << (shared ? ", shared lock" : ", exclusive lock"));
      std::string out;
      int status;
      {
        testkit::LockingProcess other(platform_.HostPath(file), kind);
        ASSERT_TRUE(other.Held());
        status = std::system((Command("", "V:\\HATCH.LST") + " > OUT 2>&1").c_str());
        out = platform_.ReadFile("OUT");
      }
      int control_files = 0;
      for (const auto& entry : fs::directory_iterator(platform_.HostPath("TIC"))) {
        ++control_files;
        fs::remove(entry.path());
      }
      if (shared) {
        EXPECT_EQ(status, 0) << out;
        EXPECT_EQ(control_files, 1) << out;
      } else {
        EXPECT_NE(status, 0) << out;
        EXPECT_EQ(control_files, 0) << out;
      }
    }
  }
}

}  // namespace
