// Stations in processes of their own: tools/writer_station, a station of another program of
// the suite, beside this process's engine over the same files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "isam/engine.h"
#include "platform/clock_host.h"
#include "platform/host_calls.h"
#include "testkit/changing_area_database.h"
#include "testkit/sample_area_database.h"
#include "testkit/scoped_platform.h"

namespace isam {
namespace {

// A station running as a process of its own: tools/writer_station, or work in a forked
// child of this process; its standard output comes back line by line.
class StationProcess {
 public:
  explicit StationProcess(std::vector<std::string> arguments) {
    const char* build = std::getenv("VRHATCH_BUILD");
    if (build == nullptr || *build == '\0') return;
    arguments.insert(arguments.begin(), std::string(build) + "/tools/writer_station");
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    output_ = ends[0];
  }
  // work runs in the child, writing its lines to the descriptor it is given; the child ends
  // when work returns, touching nothing of this process's.
  explicit StationProcess(const std::function<void(int output)>& work) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ends[0]);
      work(ends[1]);
      _exit(0);
    }
    close(ends[1]);
    output_ = ends[0];
  }
  ~StationProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      Wait();
    }
    if (output_ >= 0) close(output_);
  }

  bool Started() const { return pid_ > 0; }
  // The next line of its output; empty when none came within timeout_ms or it ended.
  std::string ReadLine(int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      std::size_t end = buffered_.find('\n');
      if (end != std::string::npos) {
        std::string line = buffered_.substr(0, end);
        buffered_.erase(0, end + 1);
        return line;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd waiting{output_, POLLIN, 0};
      if (left.count() <= 0 || poll(&waiting, 1, static_cast<int>(left.count())) <= 0) return "";
      char bytes[256];
      ssize_t got = read(output_, bytes, sizeof bytes);
      if (got <= 0) return "";
      buffered_.append(bytes, static_cast<std::size_t>(got));
    }
  }
  void Kill() { kill(pid_, SIGKILL); }
  // Its exit code, or -1 when a signal ended it.
  int Wait() {
    int status = 0;
    pid_t waited = waitpid(pid_, &status, 0);
    pid_ = -1;
    return waited > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  std::string buffered_;
};

// One walk of key 1 the pick list's way: the entries of a run under its read lock, then, with
// the run ended, their records.  sound is false once an entry comes out of order or its record
// holds another tag.  The engine's status afterwards is the walk's end: 10250, or a failure.
struct RunWalk {
  std::vector<std::string> Tags;
  bool Sound = true;
};

RunWalk WalkInRuns(Engine& engine, Fileblock* fileblock) {
  RunWalk walk;
  std::vector<std::uint8_t> records(kKeyRunSteps * testkit::area_record::kSize);
  std::vector<std::int32_t> numbers;
  std::vector<std::string> keys;
  std::vector<ErrorCode> outcomes(kKeyRunSteps);
  std::int32_t number = 0;
  KeyText key;
  engine.ResetKeyPosition(fileblock, 1);
  while (engine.EngineOk && walk.Sound) {
    numbers.clear();
    keys.clear();
    while (numbers.size() < kKeyRunSteps) {
      engine.NextKeyInRun(fileblock, 1, number, key);
      if (!engine.EngineOk) break;
      numbers.push_back(number);
      keys.push_back(key.Str());
    }
    const EngineStatus steps = engine;
    if (steps.EngineOk) {
      engine.EndKeyRun(fileblock);
      if (!engine.EngineOk) break;
    }
    if (!numbers.empty() && engine.ReadRecords(fileblock, numbers, records, outcomes) != numbers.size()) break;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      const auto text = records.begin() + static_cast<long>(i * testkit::area_record::kSize) +
                        testkit::area_record::kTagTextOffset + 1;
      if (std::string(text, text + static_cast<long>(keys[i].size())) != keys[i] ||
          (!walk.Tags.empty() && walk.Tags.back() >= keys[i])) {
        walk.Sound = false;
      }
      walk.Tags.push_back(keys[i]);
    }
    static_cast<EngineStatus&>(engine) = steps;
  }
  return walk;
}

class NetworkProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("VRHATCH_BUILD")) GTEST_SKIP() << "VRHATCH_BUILD is not set (run through ctest)";
    engine.EngineInit(2, kMinimalPageBuffers, 0);
    ASSERT_TRUE(engine.EngineOk);
  }
  void TearDown() override {
    if (engine.Initialized()) engine.EngineDone();
  }
  Fileblock* OpenShared() {
    Fileblock* fileblock = nullptr;
    engine.OpenFileblock(fileblock, "AREAS", {.Network = true});
    return fileblock;
  }

  testkit::ScopedPlatform platform;
  Engine engine;
};

TEST_F(NetworkProcessTest, AKilledStationLeavesNoLockBehind) {
  ASSERT_TRUE(testkit::ChangingAreaDatabase(20, 0).WriteTo(platform.HostPath("AREAS")));
  Fileblock* fileblock = OpenShared();
  ASSERT_TRUE(engine.EngineOk);
  engine.CloseFileblock(fileblock);

  StationProcess holder({platform.HostPath("AREAS"), "2", "hold-slots"});
  ASSERT_TRUE(holder.Started());
  ASSERT_EQ(holder.ReadLine(10000), "held");
  EXPECT_EQ(OpenShared(), nullptr);
  EXPECT_EQ(engine.EngineError, error::kTooManyAccesses) << "every slot is the other process's";
  holder.Kill();
  EXPECT_EQ(holder.Wait(), -1);
  fileblock = OpenShared();
  ASSERT_TRUE(engine.EngineOk) << engine.EngineError << ": the host released the killed process's locks";
  engine.CloseFileblock(fileblock);

  // Killed while it holds the exclusive lock, inside a change.
  StationProcess changer({platform.HostPath("AREAS"), "2", "hold-exclusive", "600000"});
  ASSERT_EQ(changer.ReadLine(10000), "held");
  EXPECT_EQ(OpenShared(), nullptr);
  EXPECT_EQ(engine.EngineError, error::kLockPrevents);
  changer.Kill();
  changer.Wait();
  fileblock = OpenShared();
  EXPECT_TRUE(engine.EngineOk) << engine.EngineError;
  engine.CloseFileblock(fileblock);
}

// A station alone (network type 0, no save mode) replays and deletes a dialog file it finds,
// but not one that stations of another process hold locks in: they would go on in a deleted
// file, and the next node would lock a new one.
TEST_F(NetworkProcessTest, AStationAloneLeavesTheDialogFileOfStationsThatHoldLocksInIt) {
  ASSERT_TRUE(testkit::ChangingAreaDatabase(20, 0).WriteTo(platform.HostPath("AREAS")));
  Fileblock* fileblock = OpenShared();
  ASSERT_TRUE(engine.EngineOk);
  engine.CloseFileblock(fileblock);
  Engine alone;
  alone.EngineInit(0, kMinimalPageBuffers, 0);
  ASSERT_TRUE(alone.EngineOk);
  auto open_alone = [&] {
    Fileblock* single = nullptr;
    alone.OpenFileblock(single, "AREAS");
    EXPECT_TRUE(alone.EngineOk) << alone.EngineError;
    if (single) alone.CloseFileblock(single);
  };

  StationProcess changer({platform.HostPath("AREAS"), "2", "hold-exclusive", "600000"});
  ASSERT_EQ(changer.ReadLine(10000), "held");
  const std::string dialog = platform.ReadFile("AREAS.DIA");
  const std::string data = platform.ReadFile("AREAS.DAT");
  open_alone();
  EXPECT_EQ(platform.ReadFile("AREAS.DIA"), dialog) << "neither deleted nor replayed";
  EXPECT_EQ(platform.ReadFile("AREAS.DAT"), data);
  EXPECT_EQ(OpenShared(), nullptr);
  EXPECT_EQ(engine.EngineError, error::kLockPrevents) << "the next node still meets the other one's lock";

  changer.Kill();
  changer.Wait();
  open_alone();
  EXPECT_FALSE(platform.Exists("AREAS.DIA")) << "left by every station, it goes";
  alone.EngineDone();
}

// Node A's hold: just after its first write of the dialog file it says "held" and sleeps in a
// read until it is let go.
int hold_output = -1;
int hold_release = -1;
void HoldAfterDialogWrite(int fd) {
  if (hold_output < 0) return;
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  char target[4096];
  const ssize_t length = readlink(self.c_str(), target, sizeof target);
  if (length <= 0 || !std::string_view(target, static_cast<std::size_t>(length)).ends_with(".DIA")) return;
  const int output = std::exchange(hold_output, -1);
  (void)!write(output, "held\n", 5);
  char go = 0;
  (void)!read(hold_release, &go, 1);
}
ssize_t WriteThenHold(int fd, const void* buffer, size_t count) {
  const ssize_t written = write(fd, buffer, count);
  HoldAfterDialogWrite(fd);
  return written;
}
ssize_t PwriteThenHold(int fd, const void* buffer, size_t count, off_t offset) {
  const ssize_t written = pwrite(fd, buffer, count, offset);
  HoldAfterDialogWrite(fd);
  return written;
}

// Three nodes, each a process: node A's first open makes the dialog file and is held just
// after its first write there; node B opens meanwhile and holds the exclusive lock; node A
// gives up (10355).  Node C then meets node B's lock in that same file: had node A deleted
// it, node C would make a new one and walk the database while node B changes it.
TEST_F(NetworkProcessTest, ANodeThatGaveUpItsFirstOpenLeavesTheDialogFileToTheNodeThatOpenedMeanwhile) {
  ASSERT_TRUE(testkit::ChangingAreaDatabase(20, 0).WriteTo(platform.HostPath("AREAS")));
  int release[2];
  ASSERT_EQ(pipe2(release, O_CLOEXEC), 0);
  StationProcess node_a([&](int output) {
    close(release[1]);
    hold_output = output;
    hold_release = release[0];
    platform::Syscalls().write = WriteThenHold;
    platform::Syscalls().pwrite = PwriteThenHold;
    Engine node;
    node.EngineInit(2, kMinimalPageBuffers, 0);
    Fileblock* fileblock = nullptr;
    node.OpenFileblock(fileblock, "AREAS", {.Network = true});
    const std::string said = std::to_string(node.EngineError) + "\n";
    (void)!write(output, said.data(), said.size());
  });
  close(release[0]);
  ASSERT_EQ(node_a.ReadLine(10000), "held");
  EXPECT_EQ(platform.ReadFile("AREAS.DIA").size(), 1u) << "node A made the dialog file";
  StationProcess node_b({platform.HostPath("AREAS"), "2", "hold-exclusive", "600000"});
  ASSERT_EQ(node_b.ReadLine(10000), "held");
  ASSERT_EQ(write(release[1], "g", 1), 1);
  close(release[1]);
  EXPECT_EQ(node_a.ReadLine(10000), std::to_string(error::kLockPrevents)) << "node A gives up";
  EXPECT_EQ(node_a.Wait(), 0);

  EXPECT_EQ(OpenShared(), nullptr) << "node C walks a dialog file of its own";
  EXPECT_EQ(engine.EngineError, error::kLockPrevents) << "node C meets node B's exclusive lock";
  node_b.Kill();
  node_b.Wait();
  Fileblock* fileblock = OpenShared();
  ASSERT_TRUE(engine.EngineOk) << engine.EngineError;
  const RunWalk walk = WalkInRuns(engine, fileblock);
  EXPECT_TRUE(walk.Sound);
  EXPECT_EQ(walk.Tags, testkit::LastingAreaTags(20));
  engine.CloseFileblock(fileblock);
}

// One process changes the area database as a writer station does, this one walks key 1 again
// and again in runs: every walk is a whole, ordered list of the areas as they were at some
// moment, or ends in a lock (class 2); never anything else.
TEST_F(NetworkProcessTest, SoakOfAWalkerBesideAChangingStation) {
  constexpr int kAreas = 300;
  platform::HostClock real_clock;  // the waits for locks are real ones here
  engine.EngineDone();
  platform::Active().clock = &real_clock;
  engine.EngineInit(2, kMinimalPageBuffers, 0);
  ASSERT_TRUE(testkit::ChangingAreaDatabase(kAreas, 0).WriteTo(platform.HostPath("AREAS")));
  Fileblock* fileblock = OpenShared();
  ASSERT_TRUE(engine.EngineOk);
  const std::vector<std::string> lasting = testkit::LastingAreaTags(kAreas);

  StationProcess writer({platform.HostPath("AREAS"), "2", "soak", "4", std::to_string(kAreas)});
  ASSERT_EQ(writer.ReadLine(10000), "started");
  int complete = 0, with_passing = 0, locked = 0, other = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(4);
  while (std::chrono::steady_clock::now() < end) {
    const RunWalk run_walk = WalkInRuns(engine, fileblock);
    const std::vector<std::string>& walk = run_walk.Tags;
    const bool sound = run_walk.Sound;
    if (engine.EngineError == error::kNoLargerKey && sound) {
      std::vector<std::string> without = walk;
      std::erase(without, std::string(testkit::kPassingAreaTag));
      bool whole = without == lasting && walk.size() - without.size() <= 1;
      EXPECT_TRUE(whole) << "a walk of " << walk.size() << " entries is no state of the database";
      ++complete;
      if (walk.size() != without.size()) ++with_passing;
    } else if (sound && engine.ErrorClass() == 2) {
      ++locked;
    } else {
      ++other;
      ADD_FAILURE() << "walk " << complete + locked + other << " ended with " << engine.EngineError
                    << (sound ? "" : " after an entry out of order or another record");
    }
  }
  const std::string summary = writer.ReadLine(20000);
  EXPECT_EQ(writer.Wait(), 0) << summary;
  std::cout << "[ soak     ] " << complete << " complete walks (" << with_passing << " with the passing area), "
            << locked << " met a lock, " << other << " failed otherwise; writer: " << summary << "\n";
  EXPECT_GT(complete, 0);
  EXPECT_EQ(other, 0);
  engine.CloseFileblock(fileblock);
  EXPECT_TRUE(engine.EngineOk);
  engine.EngineDone();
}

// A writer of the suite that tries for its exclusive lock every 20 ms, beside two stations that
// walk in runs one after the other: the runs leave it the lock between them, so it gets it in a
// good share of its tries and changes the database while the walks go on.
TEST_F(NetworkProcessTest, APollingWriterIsNotStarvedByTwoWalkingStations) {
  constexpr int kAreas = 2000;
  platform::HostClock real_clock;
  engine.EngineDone();
  platform::Active().clock = &real_clock;
  engine.EngineInit(2, kMinimalPageBuffers, 0);
  Engine second;
  second.EngineInit(2, kMinimalPageBuffers, 0);
  ASSERT_TRUE(testkit::ChangingAreaDatabase(kAreas, 0).WriteTo(platform.HostPath("AREAS")));
  Fileblock* first_walker = OpenShared();
  Fileblock* second_walker = nullptr;
  second.OpenFileblock(second_walker, "AREAS", {.Network = true});
  ASSERT_TRUE(engine.EngineOk && second.EngineOk);

  StationProcess writer({platform.HostPath("AREAS"), "2", "poll", "3", std::to_string(kAreas)});
  ASSERT_EQ(writer.ReadLine(10000), "started");
  int walks = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (std::chrono::steady_clock::now() < end) {
    for (auto [station, fileblock] : {std::pair{&engine, first_walker}, std::pair{&second, second_walker}}) {
      const RunWalk walk = WalkInRuns(*station, fileblock);
      EXPECT_TRUE(walk.Sound);
      if (station->EngineError == error::kNoLargerKey) ++walks;
    }
  }
  const std::string summary = writer.ReadLine(20000);
  EXPECT_EQ(writer.Wait(), 0) << summary;
  int tries = 0;
  int got = 0;
  ASSERT_EQ(std::sscanf(summary.c_str(), "tries %d got %d", &tries, &got), 2) << summary;
  std::cout << "[ writer   ] " << summary << " beside " << walks << " walks\n";
  EXPECT_GT(walks, 2);
  EXPECT_GE(tries, 20);
  EXPECT_GE(got * 4, tries) << "the writer got the lock in " << got << " of " << tries << " tries";
  engine.CloseFileblock(first_walker);
  second.CloseFileblock(second_walker);
  second.EngineDone();
}

}  // namespace
}  // namespace isam
