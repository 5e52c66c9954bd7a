// An engine station of a shared fileblock with each use of each host call failing once with
// each errno a file system gives: it opens, walks, meets a writer station's change (a station
// of another program, its own open file descriptions, whose calls are none of the sweep's) and
// walks again.  Each step ends as in a clean run or with an engine error, never with entries
// that are not there; the files stay whole, and a fresh station afterwards sees the change.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "isam/engine.h"
#include "isam/error_codes.h"
#include "testkit/failing_host_calls.h"
#include "testkit/fileblock_writer.h"
#include "testkit/scoped_platform.h"
#include "testkit/writer_station.h"
#include "tests/host_fault_sweep.h"

namespace isam {
namespace {

using Entries = std::vector<std::pair<std::string, std::int32_t>>;

constexpr int kKeys = 2;

// Records of 40 bytes with the tag at byte 4; key 1 the tag, key 2 its first letter.
testkit::FileblockImage Areas(int count) {
  testkit::FileblockWriter writer(40);
  writer.AddKey(10, false, 8).AddKey(3, true, 8);  // small pages: a walk crosses several
  for (int i = 0; i < count; ++i) {
    const std::string tag = std::string(1, static_cast<char>('A' + i % 3)) + std::to_string(100 + i);
    std::string record(40, '\0');
    record.replace(4, tag.size(), tag);
    const std::int32_t n = writer.AddRecord(record);
    writer.AddEntry(1, tag, n).AddEntry(2, tag.substr(0, 1), n);
  }
  return writer.Build();
}

// A walk of key k: its entries and the error it ended with (kNoLargerKey at the end).
struct Walked {
  Entries Found;
  ErrorCode Ended = 0;
  bool operator==(const Walked&) const = default;
  friend void PrintTo(const Walked& walked, std::ostream* out) {
    *out << walked.Found.size() << " entries";
    if (!walked.Found.empty()) *out << " " << walked.Found.front().first << ".." << walked.Found.back().first;
    *out << ", ended with " << walked.Ended;
  }
};

Walked Walk(Engine& engine, Fileblock* fileblock, std::int16_t k) {
  Walked walked;
  engine.ResetKeyPosition(fileblock, k);
  if (!engine.EngineOk) {
    walked.Ended = engine.EngineError;
    return walked;
  }
  std::int32_t record = 0;
  KeyText key;
  for (;;) {
    engine.NextKeyInOrder(fileblock, k, record, key);
    if (!engine.EngineOk) break;
    walked.Found.emplace_back(key.Str(), record);
  }
  walked.Ended = engine.EngineError;
  return walked;
}

// What the station met at each step: the engine's error (0: done), and the walks.
struct Outcome {
  ErrorCode Started = 0;
  ErrorCode Opened = 0;
  Walked Before;  // key 1 before the change, then key 1 and key 2 after it
  Walked BeforeByLetter;
  Walked After;
  Walked AfterByLetter;
  ErrorCode Closed = 0;
  bool Changed = false;  // the writer station's change went through
  Walked Fresh;          // a fresh station's walks afterwards
  Walked FreshByLetter;
  std::size_t OpenHandles = 0;
  int Uses = 0;
};

struct Fault {
  int Nth;
  int Error;
};

Outcome RunStation(testkit::HostCall call, const Fault* fault) {
  testkit::ScopedPlatform platform;
  EXPECT_TRUE(Areas(40).WriteTo(platform.HostPath("AREAS")));
  {
    // The nodes' dialog file, as a station that opened and closed before leaves it.
    Engine first;
    first.EngineInit(2, kMinimalPageBuffers, 0);
    Fileblock* fileblock = nullptr;
    first.OpenFileblock(fileblock, "AREAS", {.Network = true});
    first.CloseFileblock(fileblock);
    EXPECT_TRUE(first.EngineOk && platform.Exists("AREAS.DIA"));
    first.EngineDone();
  }
  Outcome outcome;
  {
    testkit::FailingHostCalls calls;
    if (fault) calls.Fail(call, fault->Nth, fault->Error);
    Engine station;
    station.EngineInit(2, kMinimalPageBuffers, 0);
    outcome.Started = station.EngineOk ? 0 : station.EngineError;
    Fileblock* fileblock = nullptr;
    if (station.EngineOk) {
      station.OpenFileblock(fileblock, "AREAS", {.Network = true});
      outcome.Opened = station.EngineOk ? 0 : station.EngineError;
    }
    if (station.EngineOk) {
      outcome.Before = Walk(station, fileblock, 1);
      outcome.BeforeByLetter = Walk(station, fileblock, 2);
    }
    {
      calls.SetAside(true);
      testkit::WriterStation writer(platform.HostDos(), "AREAS", kKeys);
      outcome.Changed = writer.Join() && writer.Change(Areas(45), 5000);
      writer.Leave();
      calls.SetAside(false);
    }
    if (fileblock != nullptr) {
      outcome.After = Walk(station, fileblock, 1);
      outcome.AfterByLetter = Walk(station, fileblock, 2);
      station.CloseFileblock(fileblock);
      outcome.Closed = station.EngineOk ? 0 : station.EngineError;
    }
    if (station.Initialized()) station.EngineDone();
    outcome.Uses = calls.Calls(call);
  }
  Engine fresh;
  fresh.EngineInit(2, kMinimalPageBuffers, 0);
  Fileblock* fileblock = nullptr;
  fresh.OpenFileblock(fileblock, "AREAS", {.Network = true});
  if (fresh.EngineOk) {
    outcome.Fresh = Walk(fresh, fileblock, 1);
    outcome.FreshByLetter = Walk(fresh, fileblock, 2);
    fresh.CloseFileblock(fileblock);
  } else {
    outcome.Fresh.Ended = fresh.EngineError;
  }
  if (fresh.Initialized()) fresh.EngineDone();
  outcome.OpenHandles = platform.HostDos().OpenHandles();
  return outcome;
}

// A step that failed says so with an engine error; one that ended as a walk does found what
// the clean walk found, and one cut short by an error found the clean walk's first entries.
void ExpectCleanOrFailed(const Walked& walk, const Walked& clean, const std::string& what) {
  if (walk.Ended == error::kNoLargerKey) {
    EXPECT_EQ(walk.Found, clean.Found) << what;
    return;
  }
  EXPECT_NE(walk.Ended, error::kNone) << what;
  ASSERT_LE(walk.Found.size(), clean.Found.size()) << what;
  EXPECT_TRUE(std::equal(walk.Found.begin(), walk.Found.end(), clean.Found.begin())) << what;
}

class EngineFaultSweep : public ::testing::TestWithParam<CallAndError> {};

TEST_P(EngineFaultSweep, EachStepEndsAsInACleanRunOrWithAnErrorAndTheFilesStayWhole) {
  const auto [call, error] = GetParam();
  const Outcome clean = RunStation(call, nullptr);
  ASSERT_EQ(clean.Opened, 0);
  ASSERT_EQ(clean.Before.Found.size(), 40u);
  ASSERT_TRUE(clean.Changed);
  ASSERT_EQ(clean.After.Found.size(), 45u) << "the change seen";
  ASSERT_EQ(clean.Fresh, clean.After);
  for (const int nth : SweptUses(clean.Uses)) {
    const std::string what = FaultText(call, nth, error);
    const Fault fault{nth, error};
    const Outcome run = RunStation(call, &fault);
    if (RetriedByTheHost(call, error)) {
      EXPECT_EQ(run.Opened, 0) << what << ": retried by the host";
      EXPECT_EQ(run.Before, clean.Before) << what;
      EXPECT_EQ(run.BeforeByLetter, clean.BeforeByLetter) << what;
      EXPECT_EQ(run.After, clean.After) << what;
      EXPECT_EQ(run.AfterByLetter, clean.AfterByLetter) << what;
      EXPECT_EQ(run.Closed, 0) << what;
    } else if (run.Started == 0 && run.Opened == 0) {
      ExpectCleanOrFailed(run.Before, clean.Before, what + ", the first walk");
      ExpectCleanOrFailed(run.BeforeByLetter, clean.BeforeByLetter, what + ", the first walk of the second key");
      ExpectCleanOrFailed(run.After, clean.After, what + ", the walk after the change");
      ExpectCleanOrFailed(run.AfterByLetter, clean.AfterByLetter, what + ", the walk of the second key");
    }
    // The other station is never stopped by this one's failure, and nothing is lost.
    EXPECT_TRUE(run.Changed) << what;
    EXPECT_EQ(run.Fresh, clean.Fresh) << what << ": a fresh station's walk";
    EXPECT_EQ(run.FreshByLetter, clean.FreshByLetter) << what;
    EXPECT_EQ(run.OpenHandles, 0u) << what;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryCallAndError, EngineFaultSweep, EveryCallAndError(), CallAndErrorName);

}  // namespace
}  // namespace isam
