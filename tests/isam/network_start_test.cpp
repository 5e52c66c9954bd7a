// Starting the network layer of each type, and NetWare's locks through a shell over the host's
// locks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "isam/engine.h"
#include "platform/dos_wrapper.h"
#include "tests/isam/engine_fixture.h"
#include "testkit/fake_netware_shell.h"
#include "testkit/fileblock_writer.h"
#include "testkit/writer_station.h"

namespace isam {
namespace {

namespace dos = platform::dos;

// A DOS whose sharing services answer as told.
class SharingDos final : public platform::DosWrapper {
 public:
  using DosWrapper::DosWrapper;
  bool ShareLoaded() override { return share; }
  // Each name is noted before it is compared, so asked shows both how many drives the engine tried
  // and in which order.
  bool IsRemote(std::string_view name) override {
    asked.emplace_back(name);
    return name == remote;
  }
  platform::DosError SetSharingRetry(std::uint16_t retries, std::uint16_t delay) override {
    retry_set = {retries, delay};
    return retry_result;
  }
  bool share = true;
  std::string remote;
  std::vector<std::string> asked;
  platform::DosError retry_result = dos::kOk;
  // The arguments of SetSharingRetry are unsigned 16-bit, so -1 can come from no call and marks
  // that none was made yet.
  std::pair<int, int> retry_set{-1, -1};
};

TEST(NetworkStartTest, DosFileSharingNeedsShareOrARemoteDriveAndTheRetryCount) {
  testkit::ScopedPlatform platform;
  SharingDos sharing(platform.HostDos());
  platform.UseDos(sharing);
  struct Case {
    const char* What;
    bool Share;
    std::string Remote;
    platform::DosError Retry;
    bool IgnoreRetry;
    bool CheckPresence;
    bool Starts;
    // Drives are tried in letter order and the search stops at a hit: M: is the 13th letter, so 13
    // names, while a search without a hit goes through all 26. It stays 0 where SHARE is loaded or
    // the presence check is off.
    std::size_t DrivesAsked;  // A: onwards, up to the first remote one
  };
  const std::vector<Case> cases = {
      {"SHARE loaded", true, "", dos::kOk, false, true, true, 0},
      {"no SHARE, drive M: remote", false, "M:\\", dos::kOk, false, true, true, 13},
      {"no SHARE, no remote drive", false, "", dos::kOk, false, true, false, 26},
      {"presence not checked", false, "", dos::kOk, false, false, true, 0},
      {"retry count refused", true, "", dos::kInvalidFunction, false, true, false, 0},
      {"retry count refused, ignored", true, "", dos::kInvalidFunction, true, true, true, 0},
  };
  for (const Case& c : cases) {
    sharing.share = c.Share;
    sharing.remote = c.Remote;
    sharing.retry_result = c.Retry;
    // One SharingDos serves all the cases, so without this the 13 names of one case would be added
    // to the 26 of the next.
    sharing.asked.clear();
    Engine engine;
    // Settings must be in place before EngineInit, which acts on them while it starts the network
    // layer.
    engine.Settings.IgnoreRetryCountFailure = c.IgnoreRetry;
    engine.Settings.CheckNetworkPresence = c.CheckPresence;
    engine.EngineInit(2, kMinimalPageBuffers, 0);
    EXPECT_EQ(engine.EngineOk, c.Starts) << c.What;
    EXPECT_EQ(engine.EngineError, c.Starts ? error::kNone : error::kNetworkInit) << c.What;
    EXPECT_EQ(sharing.retry_set, std::make_pair(1, 0)) << c.What << ": one retry, no delay";
    EXPECT_EQ(sharing.asked.size(), c.DrivesAsked) << c.What;
    if (c.DrivesAsked > 0) {
      EXPECT_EQ(sharing.asked.front(), "A:\\") << c.What;
    }
    if (c.Starts) {
      EXPECT_EQ(engine.Workstations(), 250) << c.What;
      engine.EngineDone();
    }
    // Checked for refused starts too, which get no EngineDone: a failing EngineInit has to give
    // back by itself whatever it took from the heap.
    EXPECT_EQ(platform.Heap().InUse(), 0u) << c.What;
  }
}

TEST(NetworkStartTest, EveryTypeInstallsTheCriticalErrorHandlerAndTheEndRemovesIt) {
  testkit::ScopedPlatform platform;
  testkit::FakeNetwareShell shell(platform.HostDos(), platform.Clock());
  platform.UseDos(shell);
  // Two std::function objects cannot be compared with each other, so the type of the stored
  // callable stands for the handler. The type_info lives as long as the program, so the reference
  // outlasts the handler's replacement.
  const std::type_info& original = platform.HostDos().GetCriticalErrorHandler().target_type();
  for (std::uint8_t type : {0, 1, 2}) {
    Engine engine;
    engine.EngineInit(type, kMinimalPageBuffers, 0);
    // The cast makes the message show a number; a std::uint8_t would be streamed as a character.
    ASSERT_TRUE(engine.EngineOk) << int(type);
    EXPECT_EQ(engine.Workstations(), type == 0 ? 0 : 250);
    // Read at the host DOS although the engine works through the shell, so the handler has to
    // arrive below the wrapper.
    EXPECT_NE(platform.HostDos().GetCriticalErrorHandler().target_type(), original) << int(type);
    engine.EngineDone();
    EXPECT_EQ(platform.HostDos().GetCriticalErrorHandler().target_type(), original) << int(type);
  }
}

TEST(NetworkStartTest, NetwareNeedsAFileServer) {
  testkit::ScopedPlatform platform;
  testkit::FakeNetwareShell attached(platform.HostDos(), platform.Clock(), "");
  platform.UseDos(attached);
  Engine engine;
  engine.EngineInit(1, kMinimalPageBuffers, 0);
  EXPECT_EQ(engine.EngineError, error::kNetworkInit) << "a shell not attached to a server";
  engine.Settings.CheckNetworkPresence = false;
  // The same Engine starts again without an EngineDone between: a refused start leaves it ready
  // for another EngineInit.
  engine.EngineInit(1, kMinimalPageBuffers, 0);
  EXPECT_TRUE(engine.EngineOk);
  engine.EngineDone();
  // The request area of the server request must be had from the heap.
  testkit::FakeNetwareShell shell(platform.HostDos(), platform.Clock());
  platform.UseDos(shell);
  // The budget replaces the heap only after the attached shell is in use, so the refusal below
  // comes from the 100 bytes and not from a missing server.
  platform::HeapBudget tiny(100);
  platform.UseHeap(tiny);
  Engine starved;
  starved.EngineInit(1, kMinimalPageBuffers, 0);
  EXPECT_EQ(starved.EngineError, error::kNetworkInit);
  EXPECT_EQ(tiny.InUse(), 0u);
}

// Stations of network type 1 lock through the shell: the first request waits its timeout in
// ticks, then the engine asks again without one at every step until kLockWaitMs.
TEST(NetworkStartTest, NetwareStationsAreRivalsThroughTheShell) {
  testkit::ScopedPlatform platform;
  testkit::FakeNetwareShell shell(platform.HostDos(), platform.Clock());
  platform.UseDos(shell);
  testkit::FileblockWriter writer(40);
  writer.AddKey(10, false);
  for (const char* tag : {"ONE", "TWO"}) writer.AddEntry(1, tag, writer.AddRecord(std::string(5, '.') + tag));
  ASSERT_TRUE(writer.Build().WriteTo(platform.HostPath("AREAS")));
  Engine a;
  Engine b;
  Fileblock* first = nullptr;
  Fileblock* second = nullptr;
  // The pairs hold the addresses of first and second, so each open stores its fileblock in the
  // outer variable and not in the loop's copy.
  for (auto [station, fileblock] : {std::pair{&a, &first}, std::pair{&b, &second}}) {
    station->EngineInit(1, kMinimalPageBuffers, 0);
    ASSERT_TRUE(station->EngineOk);
    station->OpenFileblock(*fileblock, "AREAS", {.Network = true});
    ASSERT_TRUE(station->EngineOk) << station->EngineError;
  }
  EXPECT_NE(first->Network->Slot, second->Network->Slot);

  // The rival locks at the host DOS directly, past the shell. It can stand in the stations' way
  // only because the shell turns their requests into locks of the same host. The 1 is the number
  // of keys, matching the single AddKey above.
  testkit::WriterStation rival(platform.HostDos(), "AREAS", 1);
  ASSERT_TRUE(rival.Join());
  ASSERT_TRUE(rival.Hold(testkit::WriterStation::Region::Exclusive));
  // The opens have already logged requests of their own; only those after this point belong to the
  // step under test.
  const std::size_t before = shell.LogTimeouts().size();
  std::uint64_t slept = platform.Clock().SleptMs();
  std::int32_t record = 0;
  KeyText key;
  a.NextKeyInOrder(first, 1, record, key);
  EXPECT_EQ(a.EngineError, error::kReadLockFailed);
  EXPECT_EQ(a.FirstDosError, 0xFF) << "the completion code";
  std::vector<std::uint16_t> timeouts(shell.LogTimeouts().begin() + static_cast<std::ptrdiff_t>(before),
                                      shell.LogTimeouts().end());
  std::vector<std::uint16_t> expected(12, 0);
  // Integer division: 768 / 55 is 13.96, cut to 13 ticks.
  expected[0] = 768 / 55;
  EXPECT_EQ(timeouts, expected) << "13 ticks, then 11 requests without a timeout";
  // A lower bound: 13 ticks of 55 ms are 715 ms, and the 11 requests without a timeout have 10
  // pauses of 64 ms between them, 640 ms more, so at least 1355 ms.
  EXPECT_GE(platform.Clock().SleptMs() - slept, 13u * 55u + 10u * 64u);
  rival.Release(testkit::WriterStation::Region::Exclusive);
  // The refused step did not move the key position, so this one still delivers the first entry,
  // ONE.
  a.NextKeyInOrder(first, 1, record, key);
  EXPECT_TRUE(a.EngineOk) << a.EngineError;
  EXPECT_EQ(key.Str(), "ONE");
  a.CloseFileblock(first);
  b.CloseFileblock(second);
  EXPECT_TRUE(a.EngineOk && b.EngineOk);
  // Counted at the host, so a lock the shell failed to pass back on either close would show here.
  // The rival has joined and not left, which accounts for the one.
  EXPECT_EQ(platform.HostDos().LockedRegions(), 1u) << "only the rival's slot";
  a.EngineDone();
  b.EngineDone();
}

}  // namespace
}  // namespace isam
