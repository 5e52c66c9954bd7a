// Stations sharing a fileblock: engines of one process (each open its own open file
// description, so their locks are real rivals) and writer stations of the suite's other
// programs, over the host's byte-range locks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "isam/engine.h"
#include "platform/dos_wrapper.h"
#include "platform/host_calls.h"
#include "tests/isam/engine_fixture.h"
#include "testkit/changing_area_database.h"
#include "testkit/dialog_file_writer.h"
#include "testkit/failing_host_calls.h"
#include "testkit/faulty_dos.h"
#include "testkit/fileblock_writer.h"
#include "testkit/locking_process.h"
#include "testkit/writer_station.h"

namespace isam {
namespace {

using Region = testkit::WriterStation::Region;
using Entries = std::vector<std::pair<std::string, std::int32_t>>;

constexpr int kKeys = 2;
constexpr std::size_t kDialogSize = 3 + 251;  // marker and 251 sets of one byte

// Records of 40 bytes with the tag at byte 4; key 1 the tag, key 2 its first letter (duplicates).
testkit::FileblockImage Areas(const std::vector<std::string>& tags, int items_per_page = 62) {
  testkit::FileblockWriter writer(40);
  writer.AddKey(10, false, items_per_page).AddKey(3, true, items_per_page);
  for (const std::string& tag : tags) {
    std::string record(40, '\0');
    record.replace(4, tag.size(), tag);
    std::int32_t n = writer.AddRecord(record);
    writer.AddEntry(1, tag, n).AddEntry(2, tag.substr(0, 1), n);
  }
  return writer.Build();
}

std::vector<std::string> Tags(const std::string& prefix, int count) {
  std::vector<std::string> tags;
  for (int i = 0; i < count; ++i) tags.push_back(prefix + std::to_string(100 + i));
  return tags;
}

// Up to most entries of key k from where the position is.
Entries Next(Engine& engine, Fileblock* fileblock, std::int16_t k, std::int32_t& record, KeyText& key, int most) {
  Entries entries;
  while (static_cast<int>(entries.size()) < most) {
    engine.NextKeyInOrder(fileblock, k, record, key);
    if (!engine.EngineOk) break;
    entries.emplace_back(key.Str(), record);
  }
  return entries;
}

Entries Walk(Engine& engine, Fileblock* fileblock, std::int16_t k) {
  std::int32_t record = 0;
  KeyText key;
  engine.ResetKeyPosition(fileblock, k);
  return Next(engine, fileblock, k, record, key, 1 << 20);
}

class NetworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (Engine* station : {&a, &b}) {
      station->EngineInit(2, kMinimalPageBuffers, 0);
      ASSERT_TRUE(station->EngineOk) << station->EngineError;
    }
    Install(Areas(Tags("A", 40)));
  }
  void TearDown() override {
    for (Engine* station : {&a, &b}) {
      if (station->Initialized()) station->EngineDone();
    }
  }
  void Install(const testkit::FileblockImage& image) { ASSERT_TRUE(image.WriteTo(platform.HostPath("AREAS"))); }
  Fileblock* OpenShared(Engine& station, bool all_read_only = false) {
    Fileblock* fileblock = nullptr;
    station.OpenFileblock(fileblock, "AREAS", {.AllReadOnly = all_read_only, .Network = true});
    return fileblock;
  }
  std::string Dialog() const { return platform.ReadFile("AREAS.DIA"); }

  testkit::ScopedPlatform platform;
  Engine a;
  Engine b;
};

TEST_F(NetworkTest, StationsTakeDistinctSlotsAndTheFirstInitialisesTheChangeSets) {
  Fileblock* first = OpenShared(a);
  ASSERT_TRUE(a.EngineOk) << a.EngineError;
  ASSERT_NE(first->Network, nullptr);
  const int s = first->Network->Slot;
  EXPECT_GE(s, 1);
  EXPECT_LE(s, 250);
  std::string dialog = Dialog();
  ASSERT_EQ(dialog.size(), kDialogSize);
  EXPECT_EQ(static_cast<std::uint8_t>(dialog[1]) | static_cast<std::uint8_t>(dialog[2]) << 8, 2000);
  for (int slot = 1; slot <= 250; ++slot) {
    EXPECT_EQ(static_cast<std::uint8_t>(dialog[3 + slot]), slot == s ? 0 : 0xFF) << "set " << slot;
  }

  // The second finds the sets clean and leaves them; its slot is another.
  testkit::SetChangeBits(dialog, kKeys, s, {1});
  ASSERT_TRUE(platform.WriteFile("AREAS.DIA", dialog));
  Fileblock* second = OpenShared(b);
  ASSERT_TRUE(b.EngineOk) << b.EngineError;
  EXPECT_NE(second->Network->Slot, s);
  EXPECT_EQ(Dialog(), dialog);
  EXPECT_EQ(Walk(a, first, 1).size(), 40u);
  EXPECT_EQ(Walk(b, second, 1).size(), 40u);

  // The slot is held from open to close: a rival cannot take it meanwhile.
  testkit::WriterStation rival(platform.HostDos(), "AREAS", kKeys);
  ASSERT_TRUE(rival.Join());
  EXPECT_NE(rival.Slot(), s);
  EXPECT_NE(rival.Slot(), second->Network->Slot);
  a.CloseFileblock(first);
  b.CloseFileblock(second);
  EXPECT_TRUE(a.EngineOk && b.EngineOk);
  EXPECT_EQ(platform.HostDos().LockedRegions(), 1u) << "only the rival's slot";
  EXPECT_TRUE(platform.Exists("AREAS.DIA")) << "a shared fileblock keeps its dialog file";
}

// A station whose open made the dialog file and then gave up (another station held the open
// lock past the wait) leaves the file to the station that opened it meanwhile and holds locks
// in it: deleted, those locks would be in a file no newcomer sees.
std::function<void()> at_first_write;
ssize_t WriteAfterHook(int fd, const void* buffer, size_t count) {
  if (at_first_write) std::exchange(at_first_write, nullptr)();
  return ::write(fd, buffer, count);
}
ssize_t PwriteAfterHook(int fd, const void* buffer, size_t count, off_t offset) {
  if (at_first_write) std::exchange(at_first_write, nullptr)();
  return ::pwrite(fd, buffer, count, offset);
}

TEST_F(NetworkTest, AFailedOpenLeavesTheDialogFileItMadeToAStationHoldingLocksInIt) {
  testkit::WriterStation rival(platform.HostDos(), "AREAS", kKeys);
  const platform::HostCalls saved = platform::Syscalls();
  // The rival opens the new dialog file just as the station writes its first byte.
  at_first_write = [&] { ASSERT_TRUE(rival.Open() && rival.Hold(Region::Open)); };
  platform::Syscalls().write = WriteAfterHook;
  platform::Syscalls().pwrite = PwriteAfterHook;
  Fileblock* given_up = OpenShared(a);
  platform::Syscalls() = saved;
  at_first_write = nullptr;
  EXPECT_EQ(a.EngineError, error::kLockPrevents);
  EXPECT_EQ(given_up, nullptr);
  EXPECT_TRUE(platform.Exists("AREAS.DIA")) << "the rival's locks are in it";
  rival.Release(Region::Open);
  ASSERT_TRUE(rival.Join());
  Fileblock* next = OpenShared(b);
  ASSERT_TRUE(b.EngineOk) << b.EngineError;
  EXPECT_NE(next->Network->Slot, rival.Slot()) << "the newcomer meets the rival's slot lock";
  EXPECT_EQ(Walk(b, next, 1).size(), 40u);
  b.CloseFileblock(next);
}

// A station's request for the open lock: its dialog file is open, the lock not yet taken.
std::function<void()> at_open_lock;
bool at_every_open_lock = false;
int FcntlAfterHook(int fd, int command, struct flock* lock) {
  static bool acting = false;
  const bool open_lock = command == F_OFD_SETLK && lock->l_type != F_UNLCK &&
                         lock->l_start == testkit::kChangeSetsOffset && lock->l_len == 1;
  if (open_lock && at_open_lock && !acting) {
    const std::function<void()> act = at_every_open_lock ? at_open_lock : std::exchange(at_open_lock, nullptr);
    acting = true;
    act();
    acting = false;
  }
  return ::fcntl(fd, command, lock);
}

class OpenLockHook {
 public:
  OpenLockHook(std::function<void()> act, bool every) : saved_(platform::Syscalls()) {
    at_open_lock = std::move(act);
    at_every_open_lock = every;
    platform::Syscalls().fcntl = FcntlAfterHook;
  }
  ~OpenLockHook() {
    platform::Syscalls() = saved_;
    at_open_lock = nullptr;
    at_every_open_lock = false;
  }
  OpenLockHook(const OpenLockHook&) = delete;
  OpenLockHook& operator=(const OpenLockHook&) = delete;

 private:
  platform::HostCalls saved_;
};

// Another station puts a dialog file of its own under the name, as a create does.
bool ReplaceDialog(const testkit::ScopedPlatform& platform, const std::string& bytes) {
  return platform.WriteFile("AREAS.DI-", bytes) &&
         std::rename(platform.HostPath("AREAS.DI-").c_str(), platform.HostPath("AREAS.DIA").c_str()) == 0;
}

// A station that got its open lock in a dialog file another station removed or replaced
// meanwhile would hold locks no other station sees: it opens the file that is there now.
TEST_F(NetworkTest, AnOpenWhoseDialogFileGoesBeforeItsOpenLockStartsOverOnTheFileThereNow) {
  struct Case {
    const char* What;
    bool Replaced;
  };
  for (const Case& c : {Case{"removed", false}, Case{"replaced", true}}) {
    SCOPED_TRACE(c.What);
    (void)std::remove(platform.HostPath("AREAS.DIA").c_str());
    testkit::WriterStation rival(platform.HostDos(), "AREAS", kKeys);
    Fileblock* opened = nullptr;
    {
      OpenLockHook hook(
          [&] {
            if (!c.Replaced) {
              ASSERT_EQ(std::remove(platform.HostPath("AREAS.DIA").c_str()), 0);
              return;
            }
            ASSERT_TRUE(ReplaceDialog(platform, testkit::ChangeSets(kKeys)));
            ASSERT_TRUE(rival.Join());
          },
          false);
      opened = OpenShared(a);
    }
    ASSERT_TRUE(a.EngineOk) << a.EngineError;
    EXPECT_TRUE(platform.HostDos().StillNamed(opened->DialogFile.Handle, opened->DialogFile.GetFileName()))
        << "its locks are in the file under the name";
    if (!c.Replaced) {
      EXPECT_TRUE(rival.Join());
    }
    EXPECT_NE(opened->Network->Slot, rival.Slot()) << "each meets the other's slot lock";
    EXPECT_EQ(Walk(a, opened, 1).size(), 40u);
    a.CloseFileblock(opened);
    EXPECT_TRUE(a.EngineOk) << a.EngineError;
  }
}

// A name that changes at every open lock is not chased for ever; the file there is left.
TEST_F(NetworkTest, AnOpenWhoseDialogFileIsReplacedAtEveryOpenLockGivesUpWith10355) {
  const std::string rivals = testkit::ChangeSets(kKeys);
  Fileblock* given_up = nullptr;
  {
    OpenLockHook hook([&] { ASSERT_TRUE(ReplaceDialog(platform, rivals)); }, true);
    given_up = OpenShared(a);
  }
  EXPECT_EQ(a.EngineError, error::kLockPrevents);
  EXPECT_EQ(given_up, nullptr);
  EXPECT_EQ(Dialog(), rivals) << "the file another station put there";
  EXPECT_EQ(platform.HostDos().LockedRegions(), 0u);
  Fileblock* next = OpenShared(a);
  ASSERT_TRUE(a.EngineOk) << a.EngineError;
  EXPECT_EQ(Walk(a, next, 1).size(), 40u);
  a.CloseFileblock(next);
}

// A failed open deletes the dialog file it made only while that file is under the name.
std::function<void()> at_data_open;
int OpenAfterHook(const char* path, int flags, mode_t mode) {
  if (at_data_open && std::string_view(path).ends_with("AREAS.DAT")) std::exchange(at_data_open, nullptr)();
  return ::open(path, flags, mode);
}

TEST_F(NetworkTest, AFailedOpenLeavesTheDialogFileAnotherStationPutUnderTheName) {
  ASSERT_TRUE(platform.WriteFile("AREAS.DAT", "short"));
  const std::string rivals = testkit::ChangeSets(kKeys);
  const platform::HostCalls saved = platform::Syscalls();
  at_data_open = [&] { ASSERT_TRUE(ReplaceDialog(platform, rivals)); };
  platform::Syscalls().open = OpenAfterHook;
  Fileblock* failed = OpenShared(a);
  platform::Syscalls() = saved;
  at_data_open = nullptr;
  EXPECT_FALSE(a.EngineOk);
  EXPECT_EQ(failed, nullptr);
  EXPECT_EQ(Dialog(), rivals);
}

// A station alone deletes a leftover dialog file, but looks for other stations' locks just
// before: a node that opened the file while that station opened the fileblock keeps it.
TEST_F(NetworkTest, AStationAloneLeavesADialogFileANodeTookALockInDuringItsOpen) {
  const std::string made(1, '\0');  // as the first node makes it
  ASSERT_TRUE(platform.WriteFile("AREAS.DIA", made));
  Engine alone;
  alone.EngineInit(0, kMinimalPageBuffers, 0);
  ASSERT_TRUE(alone.EngineOk) << alone.EngineError;
  testkit::WriterStation rival(platform.HostDos(), "AREAS", kKeys);
  const platform::HostCalls saved = platform::Syscalls();
  at_data_open = [&] { ASSERT_TRUE(rival.Join()); };
  platform::Syscalls().open = OpenAfterHook;
  Fileblock* single = nullptr;
  alone.OpenFileblock(single, "AREAS");
  platform::Syscalls() = saved;
  at_data_open = nullptr;
  ASSERT_TRUE(alone.EngineOk) << alone.EngineError;
  EXPECT_EQ(Dialog(), made) << "the node's slot is in it";
  alone.CloseFileblock(single);
  alone.EngineDone();
}

KeySpecs AreasKeys() {
  KeySpecs keys{};
  keys[0] = {10, false};
  keys[1] = {3, true};
  return keys;
}

// A create moves a fileblock's old files aside and deletes them: a dialog file other stations
// hold locks in it leaves where it is, the create refused (10355) with every file as it was.
TEST_F(NetworkTest, ACreateOverADialogFileOtherStationsHoldLocksInIsRefusedAndLosesNothing) {
  struct Case {
    const char* What;
    const char* RivalsFile;  // where the rival's locks are when the create starts
  };
  for (const Case& c : {Case{"the fileblock's", "AREAS.DIA"}, Case{"one an interrupted create left aside", "AREAS.DI~"}}) {
    SCOPED_TRACE(c.What);
    Install(Areas(Tags("A", 40)));
    ASSERT_TRUE(platform.WriteFile("AREAS.DIA", testkit::ChangeSets(kKeys)));
    testkit::WriterStation rival(platform.HostDos(), "AREAS", kKeys);
    ASSERT_TRUE(rival.Join());
    if (std::string_view(c.RivalsFile) != "AREAS.DIA") {
      ASSERT_EQ(std::rename(platform.HostPath("AREAS.DIA").c_str(), platform.HostPath(c.RivalsFile).c_str()), 0);
    }
    const std::string data = platform.ReadFile("AREAS.DAT");
    const std::string index = platform.ReadFile("AREAS.IX");
    a.CreateFileblock("AREAS", 40, 2, AreasKeys());
    EXPECT_EQ(a.EngineError, error::kLockPrevents);
    EXPECT_EQ(platform.ReadFile("AREAS.DAT"), data);
    EXPECT_EQ(platform.ReadFile("AREAS.IX"), index);
    EXPECT_EQ(platform.ReadFile(c.RivalsFile), testkit::ChangeSets(kKeys));
    for (const char* aside : {"AREAS.DA~", "AREAS.I~"}) EXPECT_FALSE(platform.Exists(aside)) << aside;
    rival.Leave();
    a.CreateFileblock("AREAS", 40, 2, AreasKeys());
    EXPECT_TRUE(a.EngineOk) << a.EngineError;
    EXPECT_EQ(platform.ReadFile("AREAS.DAT").size(), 40u) << "once no station uses it";
    (void)std::remove(platform.HostPath(c.RivalsFile).c_str());
  }
}

// A station that takes a lock in the old dialog file once the create has looked, as it moves
// the files aside (the index first), keeps that file: it finds the name gone and opens over.
std::function<void()> at_moving_aside;
int RenameAfterHook(const char* from, const char* to, unsigned int flags) {
  if (at_moving_aside && std::string_view(to).ends_with("AREAS.I~")) std::exchange(at_moving_aside, nullptr)();
  return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, flags);
}

TEST_F(NetworkTest, ACreateLeavesTheOldDialogFileAStationTookALockInWhileItWasMovedAside) {
  ASSERT_TRUE(platform.WriteFile("AREAS.DIA", testkit::ChangeSets(kKeys)));
  testkit::WriterStation rival(platform.HostDos(), "AREAS", kKeys);
  const platform::HostCalls saved = platform::Syscalls();
  at_moving_aside = [&] { ASSERT_TRUE(rival.Open() && rival.Hold(Region::Open)); };
  platform::Syscalls().rename = RenameAfterHook;
  a.CreateFileblock("AREAS", 40, 2, AreasKeys());
  platform::Syscalls() = saved;
  at_moving_aside = nullptr;
  ASSERT_TRUE(a.EngineOk) << a.EngineError;
  EXPECT_EQ(platform.ReadFile("AREAS.DAT").size(), 40u);
  EXPECT_FALSE(platform.Exists("AREAS.DIA"));
  EXPECT_EQ(platform.ReadFile("AREAS.DI~"), testkit::ChangeSets(kKeys)) << "the rival's lock is in it";
  rival.Leave();
  a.CreateFileblock("AREAS", 40, 2, AreasKeys());
  EXPECT_TRUE(a.EngineOk) << a.EngineError;
  EXPECT_FALSE(platform.Exists("AREAS.DI~")) << "the next create deletes it";
}

TEST_F(NetworkTest, TheStationAfterTheLastSlotFailsWith10306) {
  std::vector<std::unique_ptr<Engine>> stations;
  std::set<int> slots;
  for (int i = 0; i < 250; ++i) {
    stations.push_back(std::make_unique<Engine>());
    Engine& station = *stations.back();
    station.EngineInit(2, kMinimalPageBuffers, 0);
    Fileblock* fileblock = OpenShared(station);
    ASSERT_TRUE(station.EngineOk) << i << ": " << station.EngineError;
    slots.insert(fileblock->Network->Slot);
  }
  EXPECT_EQ(slots.size(), 250u);
  int descriptors = OpenDescriptors();
  Fileblock* fileblock = OpenShared(a);
  EXPECT_EQ(a.EngineError, error::kTooManyAccesses);
  EXPECT_EQ(a.ErrorClass(), 2);
  EXPECT_EQ(fileblock, nullptr);
  EXPECT_EQ(OpenDescriptors(), descriptors);
  // An AllReadOnly station takes no slot and still reads.
  fileblock = OpenShared(a, true);
  ASSERT_TRUE(a.EngineOk) << a.EngineError;
  EXPECT_EQ(fileblock->Network->Slot, 0);
  EXPECT_EQ(Walk(a, fileblock, 1).size(), 40u);
  a.CloseFileblock(fileblock);
  for (auto& station : stations) station->EngineDone();
}

TEST_F(NetworkTest, LocksOfOtherStationsMakeOperationsWaitAndFail) {
  Fileblock* fileblock = OpenShared(a);
  ASSERT_TRUE(a.EngineOk);
  testkit::WriterStation rival(platform.HostDos(), "AREAS", kKeys);
  ASSERT_TRUE(rival.Join());
  std::int32_t record = 0;
  KeyText key;

  // Another station's read lock is no obstacle.
  ASSERT_TRUE(rival.Hold(Region::Read));
  a.NextKeyInOrder(fileblock, 1, record, key);
  EXPECT_TRUE(a.EngineOk) << a.EngineError;
  rival.Release(Region::Read);

  // The sets lock of an opening station and the exclusive lock of a changing one cover this
  // station's set: its read lock waits kLockWaitMs and gives up with 10399 (class 2).
  for (Region held : {Region::Sets, Region::Exclusive}) {
    ASSERT_TRUE(rival.Hold(held));
    std::uint64_t slept = platform.Clock().SleptMs();
    a.NextKeyInOrder(fileblock, 1, record, key);
    EXPECT_EQ(a.EngineError, error::kReadLockFailed);
    EXPECT_EQ(a.ErrorClass(), 2);
    EXPECT_GE(platform.Clock().SleptMs() - slept, 11u * 64u) << "12 attempts, 11 pauses";
    EXPECT_LT(platform.Clock().SleptMs() - slept, 1000u);
    a.ResetKeyPosition(fileblock, 1);
    EXPECT_EQ(a.EngineError, error::kReadLockFailed);
    rival.Release(held);
  }
  a.NextKeyInOrder(fileblock, 1, record, key);
  EXPECT_TRUE(a.EngineOk) << "goes on once the rival is done";
  EXPECT_EQ(key.Str(), "A101");

  // An open waits kLockWaitMs x 4 for the open lock while the exclusive lock covers it: 10355.
  ASSERT_TRUE(rival.Hold(Region::Exclusive));
  int descriptors = OpenDescriptors();
  std::uint64_t slept = platform.Clock().SleptMs();
  Fileblock* other = OpenShared(b);
  EXPECT_EQ(b.EngineError, error::kLockPrevents);
  EXPECT_EQ(other, nullptr);
  EXPECT_GE(platform.Clock().SleptMs() - slept, 47u * 64u);
  EXPECT_LT(platform.Clock().SleptMs() - slept, 4000u);
  EXPECT_EQ(OpenDescriptors(), descriptors);
  // An AllReadOnly station takes no lock, so nothing stops it.
  other = OpenShared(b, true);
  ASSERT_TRUE(b.EngineOk) << b.EngineError;
  EXPECT_EQ(Walk(b, other, 1).size(), 40u);
  b.CloseFileblock(other);
  rival.Release(Region::Exclusive);
  a.CloseFileblock(fileblock);
}

TEST_F(NetworkTest, ARecordLockedByAnotherStationReadsAsAllButItsLock) {
  Fileblock* fileblock = OpenShared(a);
  ASSERT_TRUE(a.EngineOk);
  int rival = -1;
  ASSERT_EQ(platform.HostDos().Open("AREAS.DAT", platform::dos::kReadWrite | platform::dos::kDenyNone, rival),
            platform::dos::kOk);
  ASSERT_EQ(platform.HostDos().LockRegion(rival, 3 * 40, 4), platform::dos::kOk);
  std::vector<std::uint8_t> record(40, 0xAA);
  a.ReadRecord(fileblock, 3, record);
  EXPECT_EQ(a.EngineError, error::kRecordLocked);
  EXPECT_EQ(record[0], 0xAA);
  EXPECT_EQ(std::string(record.begin() + 4, record.begin() + 8), "A102");
  a.ReadRecord(fileblock, 4, record);
  EXPECT_TRUE(a.EngineOk) << "the next record is free";
  EXPECT_EQ(platform.HostDos().Close(rival), platform::dos::kOk);
  a.ReadRecord(fileblock, 3, record);
  EXPECT_TRUE(a.EngineOk);
  EXPECT_EQ(record[0], 0);
  a.CloseFileblock(fileblock);
}

TEST_F(NetworkTest, AChangeToKey2IsSeenAtTheNextStepOfKey2) {
  Fileblock* fileblock = OpenShared(a);
  ASSERT_TRUE(a.EngineOk);
  const int s = fileblock->Network->Slot;
  std::int32_t record = 0;
  KeyText key;
  a.ResetKeyPosition(fileblock, 2);
  Entries seen = Next(a, fileblock, 2, record, key, 5);
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen.back(), std::make_pair(std::string("A"), 5));

  // Another program adds B-areas and removes record 6, packing pages differently, and tells
  // this station that the data header and key 2 changed.
  std::vector<std::string> tags = Tags("A", 40);
  tags.erase(tags.begin() + 5);
  for (const std::string& tag : Tags("B", 30)) tags.push_back(tag);
  testkit::FileblockImage next = Areas(tags, 3);
  ASSERT_GT(next.KeyOf(2).Height, Areas(Tags("A", 40)).KeyOf(2).Height);
  ASSERT_TRUE(platform.WriteFile("AREAS.DAT", next.Data));
  ASSERT_TRUE(platform.WriteFile("AREAS.IX", next.Index));
  std::string dialog = Dialog();
  testkit::SetChangeBits(dialog, kKeys, s, {2});
  ASSERT_TRUE(platform.WriteFile("AREAS.DIA", dialog));

  // Without the "changed" bit the set means nothing yet: the cached pages still serve.
  a.NextKeyInOrder(fileblock, 2, record, key);
  ASSERT_TRUE(a.EngineOk);
  EXPECT_EQ(record, 6);
  EXPECT_TRUE(testkit::ChangeBit(Dialog(), kKeys, s, 2));

  testkit::SetChangeBits(dialog, kKeys, s, {0, 3});
  ASSERT_TRUE(platform.WriteFile("AREAS.DIA", dialog));
  Entries rest = Next(a, fileblock, 2, record, key, 1000);
  EXPECT_EQ(a.EngineError, error::kNoLargerKey);
  EXPECT_EQ(fileblock->Keys[2].RootPage, next.KeyOf(2).RootPage) << "key 2's header re-read";
  // After (A, 6) of the old tree: the A-areas from the next record on, then every B-area.
  Entries expected;
  for (std::int32_t n = 7; n <= 39; ++n) expected.emplace_back("A", n);
  for (std::int32_t n = 40; n <= 69; ++n) expected.emplace_back("B", n);
  EXPECT_EQ(rest, expected);
  for (int bit = 0; bit <= 3; ++bit) EXPECT_FALSE(testkit::ChangeBit(Dialog(), kKeys, s, bit)) << bit;
  a.CloseFileblock(fileblock);
}

// A run keeps the read lock from one step to the next, so a writer's exclusive lock is refused
// between them; every way a run ends gives the lock up.
TEST_F(NetworkTest, ARunHoldsTheReadLockBetweenItsStepsUntilItEnds) {
  Fileblock* fileblock = OpenShared(a);
  ASSERT_TRUE(a.EngineOk);
  testkit::WriterStation writer(platform.HostDos(), "AREAS", kKeys);
  ASSERT_TRUE(writer.Join());
  std::int32_t record = 0;
  KeyText key;
  std::vector<std::uint8_t> buffer(40);
  auto steps = [&](int count, std::int16_t k = 1) {
    for (int i = 0; i < count; ++i) a.NextKeyInRun(fileblock, k, record, key);
  };
  auto writer_gets_in = [&] {
    const bool got = writer.Hold(Region::Exclusive);
    if (got) writer.Release(Region::Exclusive);
    return got;
  };
  const struct {
    const char* how;
    std::function<void()> end;
  } endings[] = {
      {"EndKeyRun", [&] { a.EndKeyRun(fileblock); }},
      {"ReadRecord", [&] { a.ReadRecord(fileblock, 1, buffer); }},
      {"ResetKeyPosition", [&] { a.ResetKeyPosition(fileblock, 1); }},
      {"NextKeyInOrder", [&] { a.NextKeyInOrder(fileblock, 1, record, key); }},
      {"an invalid key number", [&] { steps(1, 9); }},
      {"its last step", [&] { steps(kKeyRunSteps - 1); }},
  };
  for (const auto& ending : endings) {
    a.ResetKeyPosition(fileblock, 1);
    steps(1);
    ASSERT_TRUE(a.EngineOk) << ending.how;
    EXPECT_FALSE(writer_gets_in()) << ending.how << ": the run holds the read lock";
    ending.end();
    EXPECT_TRUE(writer_gets_in()) << "after " << ending.how;
    if (std::string(ending.how) == "its last step") {
      // ... and not a step before it.
      a.ResetKeyPosition(fileblock, 1);
      steps(kKeyRunSteps - 1);
      EXPECT_FALSE(writer_gets_in());
      steps(1);
      EXPECT_TRUE(writer_gets_in());
    }
  }
  // The end of the key is a failing step: 40 entries are one run of 32, then one of 8 and the end.
  a.ResetKeyPosition(fileblock, 1);
  steps(40);
  EXPECT_TRUE(a.EngineOk);
  EXPECT_FALSE(writer_gets_in());
  steps(1);
  EXPECT_EQ(a.EngineError, error::kNoLargerKey);
  EXPECT_TRUE(writer_gets_in());
  EXPECT_EQ(platform.HostDos().LockedRegions(), 2u) << "the two slots, nothing else";
  a.CloseFileblock(fileblock);
  EXPECT_TRUE(a.EngineOk);
}

// The change set is looked at when a run takes the lock; a run that has lasted kKeyRunMs ends
// at the next step that looks at the clock, which takes the lock afresh and looks again.
TEST_F(NetworkTest, ARunLooksAtTheChangesOnceAndEndsWhenItsTimeIsUp) {
  Fileblock* fileblock = OpenShared(a);
  ASSERT_TRUE(a.EngineOk);
  const int s = fileblock->Network->Slot;
  std::int32_t record = 0;
  KeyText key;
  a.ResetKeyPosition(fileblock, 1);
  a.NextKeyInRun(fileblock, 1, record, key);
  ASSERT_TRUE(a.EngineOk);
  std::string dialog = Dialog();
  testkit::SetChangeBits(dialog, kKeys, s, {1, 3});
  ASSERT_TRUE(platform.WriteFile("AREAS.DIA", dialog));
  for (int step = 2; step <= kKeyRunClockSteps; ++step) a.NextKeyInRun(fileblock, 1, record, key);
  EXPECT_TRUE(testkit::ChangeBit(Dialog(), kKeys, s, 3)) << "inside the run the set is not read again";
  platform.Clock().Advance(kKeyRunMs);
  a.NextKeyInRun(fileblock, 1, record, key);
  ASSERT_TRUE(a.EngineOk);
  EXPECT_FALSE(testkit::ChangeBit(Dialog(), kKeys, s, 3)) << "a new run applied the changes";
  EXPECT_EQ(key.Str(), "A" + std::to_string(100 + kKeyRunClockSteps)) << "and found its position again";
  a.CloseFileblock(fileblock);
}

// A share serves a step in about a millisecond: a run there covers all its steps under one
// lock, as on a local disk, and only a medium far slower ends its runs by their time.
TEST_F(NetworkTest, ARunOfMillisecondStepsEndsByItsSteps) {
  Fileblock* fileblock = OpenShared(a);
  ASSERT_TRUE(a.EngineOk);
  testkit::WriterStation writer(platform.HostDos(), "AREAS", kKeys);
  ASSERT_TRUE(writer.Join());
  auto writer_gets_in = [&] {
    const bool got = writer.Hold(Region::Exclusive);
    if (got) writer.Release(Region::Exclusive);
    return got;
  };
  std::int32_t record = 0;
  KeyText key;
  a.ResetKeyPosition(fileblock, 1);
  for (int step = 1; step < kKeyRunSteps; ++step) {
    a.NextKeyInRun(fileblock, 1, record, key);
    ASSERT_TRUE(a.EngineOk) << step;
    platform.Clock().Advance(1);
    EXPECT_FALSE(writer_gets_in()) << "step " << step << " of one run";
  }
  a.NextKeyInRun(fileblock, 1, record, key);
  EXPECT_TRUE(writer_gets_in()) << "after the run's last step";
  a.CloseFileblock(fileblock);
}

// One look answers for a run's records; where it finds a lock, each record is looked at alone,
// so exactly the locked ones read as 10205.
TEST_F(NetworkTest, RecordsReadTogetherNameExactlyTheLockedOnes) {
  Fileblock* fileblock = OpenShared(a);
  ASSERT_TRUE(a.EngineOk);
  int rival = -1;
  ASSERT_EQ(platform.HostDos().Open("AREAS.DAT", platform::dos::kReadWrite | platform::dos::kDenyNone, rival),
            platform::dos::kOk);
  const std::vector<std::int32_t> numbers = {7, 2, 30, 5};
  struct Lock {
    std::uint32_t Offset, Length;
  };
  const struct {
    const char* rival_locks;
    std::vector<Lock> locks;
    std::vector<ErrorCode> outcomes;
  } cases[] = {
      {"nothing", {}, {0, 0, 0, 0}},
      {"record 30's lock", {{30 * 40, 4}}, {0, 0, error::kRecordLocked, 0}},
      {"record 6, between the records read", {{6 * 40, 40}}, {0, 0, 0, 0}},
      {"the locks of records 2 and 5", {{2 * 40, 4}, {5 * 40, 4}}, {0, error::kRecordLocked, 0, error::kRecordLocked}},
  };
  for (const auto& c : cases) {
    for (const Lock& lock : c.locks) {
      ASSERT_EQ(platform.HostDos().LockRegion(rival, lock.Offset, lock.Length), platform::dos::kOk);
    }
    std::vector<std::uint8_t> buffer(numbers.size() * 40, 0xAA);
    std::vector<ErrorCode> outcomes(numbers.size(), 1);
    EXPECT_EQ(a.ReadRecords(fileblock, numbers, buffer, outcomes), numbers.size()) << c.rival_locks;
    EXPECT_TRUE(a.EngineOk) << c.rival_locks;
    EXPECT_EQ(outcomes, c.outcomes) << c.rival_locks;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      const auto at = static_cast<long>(i * 40);
      EXPECT_EQ(std::string(buffer.begin() + at + 4, buffer.begin() + at + 8), "A" + std::to_string(99 + numbers[i]))
          << c.rival_locks << ", record " << numbers[i];
      EXPECT_EQ(buffer[i * 40], c.outcomes[i] ? 0xAA : 0) << "the lock bytes are read only when free";
    }
    for (const Lock& lock : c.locks) {
      ASSERT_EQ(platform.HostDos().UnlockRegion(rival, lock.Offset, lock.Length), platform::dos::kOk);
    }
  }
  // A record past the end stops the reading there, with ReadRecord's error.
  std::vector<std::uint8_t> buffer(3 * 40);
  std::vector<ErrorCode> outcomes(3);
  const std::vector<std::int32_t> past_end = {4, 41, 6};
  EXPECT_EQ(a.ReadRecords(fileblock, past_end, buffer, outcomes), 1u);
  EXPECT_EQ(a.EngineError, error::kReadError);
  EXPECT_EQ(platform.HostDos().Close(rival), platform::dos::kOk);
  a.CloseFileblock(fileblock);
}

// No station locks the index file's pages: a walk reads them without a look for locks (on a
// network file system a lock taken and given back at the server, which also makes the client
// drop what it kept of the file).  A record keeps its look, its first bytes being its lock;
// a run's records that lie together are one look and, on a network file system, one read.
TEST_F(NetworkTest, IndexPagesAreReadWithoutALookAndNeighbouringRecordsInOneRead) {
  Install(Areas(Tags("A", 40), 3));
  Fileblock* fileblock = OpenShared(a);
  ASSERT_TRUE(a.EngineOk) << a.EngineError;
  {
    testkit::FailingHostCalls calls;
    EXPECT_EQ(Walk(a, fileblock, 1).size(), 40u);
    EXPECT_GT(calls.Calls(testkit::HostCall::Pread), 41 * 2) << "the dialog file's two reads a step, and pages";
    EXPECT_EQ(calls.Calls(testkit::HostCall::Fcntl), 42 * 2) << "the read lock of the reset and of each step taken and given back, no look";
  }
  {
    testkit::FailingHostCalls calls;
    std::vector<std::uint8_t> record(40);
    a.ReadRecord(fileblock, 5, record);
    ASSERT_TRUE(a.EngineOk) << a.EngineError;
    EXPECT_EQ(calls.Calls(testkit::HostCall::Fcntl), 1) << "a record is looked at for its lock";
  }
  std::vector<std::int32_t> numbers;
  for (std::int32_t n = 1; n <= 32; ++n) numbers.push_back(n);
  std::vector<std::uint8_t> buffer(numbers.size() * 40);
  std::vector<ErrorCode> outcomes(numbers.size());
  platform.HostDos().ActAsNetworkFileSystem(true);
  testkit::FailingHostCalls calls;
  EXPECT_EQ(a.ReadRecords(fileblock, numbers, buffer, outcomes), numbers.size());
  EXPECT_EQ(calls.Calls(testkit::HostCall::Fcntl), 2) << "one look, taking the lock and giving it back";
  EXPECT_EQ(calls.Calls(testkit::HostCall::Pread), 1) << "on a network file system";
  EXPECT_EQ(std::string(buffer.begin() + 31 * 40 + 4, buffer.begin() + 31 * 40 + 8), "A131");
  a.CloseFileblock(fileblock);
}

// A read-only station may not clear its own set, so a later change sets no bit that is not on
// already: it keeps in memory what it has applied, tells a change by the files, and reads the
// headers and pages again once per change, as a station that clears its set does, writing
// nothing to the dialog file.
TEST_F(NetworkTest, AReadOnlyStationRefreshesOncePerChange) {
  Fileblock* writer = OpenShared(b);
  ASSERT_TRUE(b.EngineOk) << b.EngineError;
  Fileblock* reader = nullptr;
  a.OpenFileblock(reader, "AREAS", {.ReadOnly = true, .Network = true});
  ASSERT_TRUE(a.EngineOk) << a.EngineError;
  const int s = reader->Network->Slot;
  std::size_t entries = 0;
  auto walk_reads = [&](Engine& station, Fileblock* fileblock) {
    testkit::FailingHostCalls calls;
    entries = Walk(station, fileblock, 1).size();
    return calls.Calls(testkit::HostCall::Pread);
  };
  walk_reads(b, writer);
  const int clean = walk_reads(b, writer);
  ASSERT_TRUE(testkit::ChangeBit(Dialog(), kKeys, s, 3)) << "the first station marked the reader's set";
  walk_reads(a, reader);
  EXPECT_EQ(entries, 40u);
  EXPECT_EQ(walk_reads(a, reader), clean) << "the marks applied, a walk reads what a clean station's does";

  const struct {
    const char* change;
    int tags;
  } changes[] = {{"a change", 45}, {"the next change", 50}};
  for (const auto& c : changes) {
    Install(Areas(Tags("A", c.tags)));
    std::string dialog = Dialog();
    for (int slot : {s, static_cast<int>(writer->Network->Slot)}) testkit::SetChangeBits(dialog, kKeys, slot, {0, 1, 2, 3});
    ASSERT_TRUE(platform.WriteFile("AREAS.DIA", dialog));
    walk_reads(b, writer);
    const int clean_now = walk_reads(b, writer);
    dialog = Dialog();
    const int first = walk_reads(a, reader);
    EXPECT_EQ(entries, static_cast<std::size_t>(c.tags)) << c.change;
    EXPECT_LE(first - clean_now, 4) << c.change << ": the three headers and the page, once";
    EXPECT_EQ(walk_reads(a, reader), clean_now) << c.change;
    EXPECT_EQ(Dialog(), dialog) << c.change << ": the reader writes nothing there";
  }
  a.CloseFileblock(reader);
  b.CloseFileblock(writer);
}

TEST_F(NetworkTest, AMissingMarkerMakesTheNextReadLockRebuildTheChangeSets) {
  Fileblock* fileblock = OpenShared(a);
  ASSERT_TRUE(a.EngineOk);
  const int s = fileblock->Network->Slot;
  testkit::WriterStation rival(platform.HostDos(), "AREAS", kKeys);
  ASSERT_TRUE(rival.Join());
  // A station of another program broke off in save mode: a journal where the sets were.
  testkit::Journal::Header data;
  data.PageSize = 40;
  data.RootPage = kKeys;
  data.AllocatedCount = 77;
  std::string dialog = testkit::Journal().HeaderEntry(data).End();
  ASSERT_TRUE(platform.WriteFile("AREAS.DIA", dialog));

  // Not while another station is inside a key operation: the exclusive lock is refused (10330).
  ASSERT_TRUE(rival.Hold(Region::Read));
  std::int32_t record = 0;
  KeyText key;
  a.NextKeyInOrder(fileblock, 1, record, key);
  EXPECT_EQ(a.EngineError, error::kLockFailed);
  EXPECT_EQ(a.ErrorClass(), 2);
  rival.Release(Region::Read);

  a.NextKeyInOrder(fileblock, 1, record, key);
  ASSERT_TRUE(a.EngineOk) << a.EngineError;
  EXPECT_EQ(key.Str(), "A100");
  EXPECT_EQ(testkit::GetInt32(platform.ReadFile("AREAS.DAT"), 8), 77) << "the journal was replayed";
  EXPECT_EQ(fileblock->Keys[0].AllocatedCount, 77) << "and every header re-read";
  dialog = Dialog();
  ASSERT_EQ(dialog.size(), kDialogSize);
  EXPECT_EQ(static_cast<std::uint8_t>(dialog[1]) | static_cast<std::uint8_t>(dialog[2]) << 8, 2000);
  for (int slot = 1; slot <= 250; ++slot) {
    EXPECT_EQ(static_cast<std::uint8_t>(dialog[3 + slot]), slot == s ? 0 : 0xFF) << "set " << slot;
  }
  EXPECT_EQ(platform.HostDos().LockedRegions(), 2u) << "the two slots, no lock left behind";
  a.CloseFileblock(fileblock);
}

TEST_F(NetworkTest, AnOpenRepairsAJournalUnlessAnotherStationIsInsideAKeyOperation) {
  testkit::Journal::Header data;
  data.PageSize = 40;
  data.RootPage = kKeys;
  data.AllocatedCount = 99;
  const std::string journal = testkit::Journal().HeaderEntry(data).End();
  ASSERT_TRUE(platform.WriteFile("AREAS.DIA", journal));
  testkit::WriterStation rival(platform.HostDos(), "AREAS", kKeys);
  ASSERT_TRUE(rival.Join());
  ASSERT_TRUE(rival.Hold(Region::Read));
  int descriptors = OpenDescriptors();
  Fileblock* fileblock = OpenShared(a);
  EXPECT_EQ(a.EngineError, error::kLockPrevents) << "the sets lock is refused";
  EXPECT_EQ(fileblock, nullptr);
  EXPECT_EQ(OpenDescriptors(), descriptors);
  EXPECT_EQ(Dialog(), journal) << "the journal waits for the next open";
  rival.Release(Region::Read);

  fileblock = OpenShared(a);
  ASSERT_TRUE(a.EngineOk) << a.EngineError;
  EXPECT_EQ(testkit::GetInt32(platform.ReadFile("AREAS.DAT"), 8), 99);
  std::string dialog = Dialog();
  ASSERT_EQ(dialog.size(), kDialogSize) << "repaired, then the change sets written afresh";
  EXPECT_EQ(static_cast<std::uint8_t>(dialog[3 + rival.Slot()]), 0xFF);
  EXPECT_EQ(static_cast<std::uint8_t>(dialog[3 + fileblock->Network->Slot]), 0);
  a.CloseFileblock(fileblock);
}

TEST_F(NetworkTest, AReadOnlyStationCannotRepair) {
  Fileblock* writer = OpenShared(a);
  ASSERT_TRUE(a.EngineOk);
  Fileblock* reader = nullptr;
  b.OpenFileblock(reader, "AREAS", {.ReadOnly = true, .Network = true});
  ASSERT_TRUE(b.EngineOk) << b.EngineError;
  ASSERT_TRUE(platform.WriteFile("AREAS.DIA", testkit::Journal().Word(500).End()));
  std::int32_t record = 0;
  KeyText key;
  b.NextKeyInOrder(reader, 1, record, key);
  EXPECT_EQ(b.EngineError, error::kNoRepairReadOnly);
  EXPECT_TRUE(b.JournalLeft);
  a.NextKeyInOrder(writer, 1, record, key);
  EXPECT_EQ(a.EngineError, error::kRepairFailed) << "type word 500";
  b.CloseFileblock(reader);
  a.CloseFileblock(writer);
}

TEST_F(NetworkTest, ARefreshThatFailsPartWayRereadsEverythingNextTime) {
  Fileblock* fileblock = OpenShared(a);
  ASSERT_TRUE(a.EngineOk);
  const int s = fileblock->Network->Slot;
  std::string dialog = Dialog();
  testkit::SetChangeBits(dialog, kKeys, s, {1, 3});
  ASSERT_TRUE(platform.WriteFile("AREAS.DIA", dialog));
  // Key 1's header no longer fits the open (another page size): the refresh fails, 10010.
  testkit::FileblockImage image = Areas(Tags("A", 40));
  std::string index = image.Index;
  testkit::PutInt32(index, 12, 2237);
  ASSERT_TRUE(platform.WriteFile("AREAS.IX", index));
  std::int32_t record = 0;
  KeyText key;
  a.NextKeyInOrder(fileblock, 1, record, key);
  EXPECT_EQ(a.EngineError, error::kFileDefect);
  EXPECT_TRUE(fileblock->Network->RefreshAll);
  EXPECT_EQ(fileblock->Keys[1].PageSize, 62 * 10 + 564) << "the open's page size stays";
  EXPECT_EQ(platform.HostDos().LockedRegions(), 1u) << "the read lock is given back";

  ASSERT_TRUE(platform.WriteFile("AREAS.IX", image.Index));
  a.NextKeyInOrder(fileblock, 1, record, key);
  EXPECT_TRUE(a.EngineOk) << a.EngineError;
  EXPECT_FALSE(fileblock->Network->RefreshAll);
  a.CloseFileblock(fileblock);
}

// Under its exclusive lock a writer can meet only a look of another station for locks, which
// on a network file system takes a lock for a moment: the write waits that out.  A lock that
// stays fails the change after a second, leaving the exclusive lock free.
TEST_F(NetworkTest, AWriterWaitsOutAMomentaryLockOnItsFilesButNotALastingOne) {
  ASSERT_TRUE(platform.WriteFile("AREAS.DIA", testkit::ChangeSets(kKeys)));
  testkit::WriterStation writer(platform.HostDos(), "AREAS", kKeys);
  ASSERT_TRUE(writer.Join());
  const testkit::FileblockImage next = Areas(Tags("B", 30));
  auto looker = std::make_unique<testkit::LockingProcess>(
      platform.HostPath("AREAS.DAT"), testkit::LockingProcess::Kind::Shared, testkit::LockingProcess::Owner::OpenFile,
      40, 40);
  ASSERT_TRUE(looker->Held());
  std::thread goes([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    looker.reset();
  });
  EXPECT_TRUE(writer.Change(next, 1000));
  goes.join();
  EXPECT_EQ(platform.ReadFile("AREAS.DAT"), next.Data);

  testkit::LockingProcess stays(platform.HostPath("AREAS.IX"), testkit::LockingProcess::Kind::Shared,
                                testkit::LockingProcess::Owner::OpenFile, 0, 10);
  ASSERT_TRUE(stays.Held());
  EXPECT_FALSE(writer.Change(Areas(Tags("C", 30)), 1000));
  EXPECT_TRUE(writer.Hold(Region::Exclusive)) << "given back";
  writer.Release(Region::Exclusive);
}

// A network client that lost the open (a reconnect, a server restart) fails every lock call on
// it with something other than a rival's lock: the operation says so at once and waits for
// nothing, whichever lock met it.  The station's next open gets a new handle and goes on.
TEST_F(NetworkTest, AnOpenTheNetworkLostIsReportedAtOnceNotWaitedForAsARivalsLock) {
  struct Case {
    const char* What;
    int LockCall;  // the lock and unlock calls of the station's life that find the open lost
    int UnlockCall;
    platform::DosError Error;
  };
  for (const Case& c : {Case{"the open lock", 1, 1, platform::dos::kNetworkNameDeleted},
                        Case{"the slot", 2, 1, platform::dos::kInvalidHandle},
                        Case{"the read lock of a walk", 3, 2, platform::dos::kNetworkNameDeleted}}) {
    SCOPED_TRACE(c.What);
    testkit::FaultyDos faulty(platform.HostDos());
    platform.UseDos(faulty);
    Engine station;
    station.EngineInit(2, kMinimalPageBuffers, 0);
    ASSERT_TRUE(station.EngineOk);
    faulty.FailCall(testkit::DosCall::LockRegion, c.LockCall, c.Error, true);
    faulty.FailCall(testkit::DosCall::UnlockRegion, c.UnlockCall, c.Error, true);
    const std::uint64_t slept = platform.Clock().SleptMs();
    Fileblock* fileblock = OpenShared(station);
    if (fileblock != nullptr) station.ResetKeyPosition(fileblock, 1);
    EXPECT_EQ(station.EngineError, error::kInvalidHandle);
    EXPECT_EQ(station.ErrorClass(), 4) << "no lock class: the program does not retry";
    EXPECT_TRUE(station.HandleLost);
    EXPECT_EQ(station.FailedFile.Str(), "AREAS.DIA");
    EXPECT_EQ(station.FirstDosError, c.Error);
    EXPECT_EQ(faulty.Calls(testkit::DosCall::LockRegion), c.LockCall) << "one attempt, no slot after slot";
    EXPECT_EQ(platform.Clock().SleptMs(), slept) << "nothing waited for";

    if (fileblock != nullptr) {
      station.CloseFileblock(fileblock);
      EXPECT_EQ(station.EngineError, error::kInvalidHandle) << "the slot's unlock meets the lost open too";
      EXPECT_EQ(fileblock, nullptr) << "the fileblock is given up all the same";
    }
    faulty.ClearFaults();
    fileblock = OpenShared(station);
    ASSERT_TRUE(station.EngineOk) << station.EngineError;
    EXPECT_EQ(Walk(station, fileblock, 1).size(), 40u) << "opened again, the station goes on";
    station.CloseFileblock(fileblock);
    EXPECT_TRUE(station.EngineOk) << station.EngineError;
    station.EngineDone();
    platform.UseDos(platform.HostDos());
  }
}

// A writer of the suite records its journal before it touches a page, so that wherever it
// stops (here: its disk full at every point of the change, each write cut short there) the
// next station that opens for writing puts the fileblock back as it was, or finds the change
// whole; a read-only station is told that a journal waits.  Never a damaged walk.
TEST_F(NetworkTest, AWriterStoppedAnywhereInAChangeLeavesAJournalThatPutsItBack) {
  const testkit::FileblockImage before = testkit::ChangingAreaDatabase(40, 1);
  const testkit::FileblockImage after = testkit::ChangingAreaDatabase(40, 2);
  // What the writer writes: the journal's entries, its first three bytes over the marker, the
  // data and index files, the end word (the marker again) and the sets after it.  The writes
  // of three and two bytes at the start of the dialog file are ones no disk tears.
  const std::size_t journal_size = testkit::JournalOf(before.Data, before.Index).size();
  const std::size_t files = journal_size + before.Data.size() + after.Index.size();
  const std::size_t end_word = files + 2;
  const std::size_t total = files + testkit::ChangeSets(kKeys).size() - 1;
  auto torn_small_write = [&](std::size_t cut) {
    return (cut > journal_size - 3 && cut < journal_size) || (cut > files && cut < end_word);
  };
  std::vector<std::uint64_t> cuts = {0, 1, journal_size - 3, journal_size, files - 1, files, end_word, total - 1, total};
  for (std::size_t step = 1; step < 24; ++step) {
    if (!torn_small_write(total * step / 24)) cuts.push_back(total * step / 24);
  }
  Entries old_entries;
  Entries new_entries;
  for (const auto& [image, entries] : {std::pair{&before, &old_entries}, std::pair{&after, &new_entries}}) {
    Install(*image);
    ASSERT_TRUE(platform.WriteFile("AREAS.DIA", testkit::ChangeSets(kKeys)));
    Fileblock* fileblock = OpenShared(a);
    *entries = Walk(a, fileblock, 1);
    a.CloseFileblock(fileblock);
  }
  ASSERT_NE(old_entries, new_entries);
  for (const std::uint64_t cut : cuts) {
    SCOPED_TRACE("disk full after " + std::to_string(cut) + " of " + std::to_string(total) + " bytes");
    Install(before);
    ASSERT_TRUE(platform.WriteFile("AREAS.DIA", testkit::ChangeSets(kKeys)));
    testkit::FaultyDos faulty(platform.HostDos());
    testkit::WriterStation writer(faulty, "AREAS", kKeys);
    ASSERT_TRUE(writer.Join());
    faulty.FillDiskAfter(cut);
    const bool changed = writer.Change(after, 0);
    writer.Leave();
    EXPECT_EQ(changed, cut >= total);
    const bool whole = cut >= end_word;

    Fileblock* reader = nullptr;
    b.OpenFileblock(reader, "AREAS", {.ReadOnly = true, .Network = true});
    if (b.EngineOk) {
      EXPECT_TRUE(cut < journal_size || whole) << "a whole journal is never passed over";
      b.CloseFileblock(reader);
    } else {
      EXPECT_EQ(b.EngineError, error::kNoDialogReadOnly);
      EXPECT_TRUE(b.JournalLeft);
    }
    Fileblock* fileblock = OpenShared(a);
    ASSERT_TRUE(a.EngineOk) << a.EngineError;
    EXPECT_EQ(Walk(a, fileblock, 1), whole ? new_entries : old_entries);
    EXPECT_EQ(a.EngineError, error::kNoLargerKey);
    EXPECT_EQ(Walk(a, fileblock, 2).size(), whole ? 40u : 41u);
    a.CloseFileblock(fileblock);
    EXPECT_EQ(Dialog().size(), kDialogSize) << "the change sets are back";
  }
}

// A DOS whose every drive is or is not a network drive, and which notes each lock and unlock.
class LockNotingDos final : public platform::DosWrapper {
 public:
  LockNotingDos(platform::Dos& target, bool remote) : DosWrapper(target), remote_(remote) {}
  bool IsRemote(std::string_view) override { return remote_; }
  platform::DosError LockRegion(int handle, std::uint32_t offset, std::uint32_t length) override {
    noted.push_back({handle, offset, length, true});
    return DosWrapper::LockRegion(handle, offset, length);
  }
  platform::DosError UnlockRegion(int handle, std::uint32_t offset, std::uint32_t length) override {
    noted.push_back({handle, offset, length, false});
    return DosWrapper::UnlockRegion(handle, offset, length);
  }
  struct Noted {
    int Handle;
    std::uint32_t Offset;
    std::uint32_t Length;
    bool Lock;
    bool operator==(const Noted&) const = default;
  };
  std::vector<Noted> noted;

 private:
  bool remote_;
};

// On a network drive a read lock that finds another station's change takes and gives back the
// station's slot byte of the data and index files, so that the host's client drops pages read
// before; without a change, and on a local drive, it locks nothing but the dialog file.
TEST_F(NetworkTest, AChangeSeenOnANetworkDriveLocksAByteOfTheDataAndIndexFiles) {
  for (const bool remote : {true, false}) {
    SCOPED_TRACE(remote ? "network drive" : "local drive");
    LockNotingDos noting(platform.HostDos(), remote);
    platform.UseDos(noting);
    Engine station;
    station.EngineInit(2, kMinimalPageBuffers, 0);
    ASSERT_TRUE(station.EngineOk);
    Fileblock* fileblock = OpenShared(station);
    ASSERT_TRUE(station.EngineOk) << station.EngineError;
    const int s = fileblock->Network->Slot;
    const int data = fileblock->DataFile.Handle;
    const int index = fileblock->IndexFile.Handle;
    auto other_files = [&] {
      std::vector<LockNotingDos::Noted> found;
      for (const auto& n : noting.noted)
        if (n.Handle == data || n.Handle == index) found.push_back(n);
      noting.noted.clear();
      return found;
    };
    std::int32_t record = 0;
    KeyText key;
    station.ResetKeyPosition(fileblock, 1);
    station.NextKeyInOrder(fileblock, 1, record, key);
    ASSERT_TRUE(station.EngineOk);
    EXPECT_TRUE(other_files().empty()) << "no change seen";

    std::string dialog = Dialog();
    testkit::SetChangeBits(dialog, kKeys, s, {0, 1, 3});
    ASSERT_TRUE(platform.WriteFile("AREAS.DIA", dialog));
    station.NextKeyInOrder(fileblock, 1, record, key);
    ASSERT_TRUE(station.EngineOk) << station.EngineError;
    const auto byte = static_cast<std::uint32_t>(SlotLockOffset(s));
    const std::vector<LockNotingDos::Noted> expected = {
        {data, byte, 1, true}, {data, byte, 1, false}, {index, byte, 1, true}, {index, byte, 1, false}};
    EXPECT_EQ(other_files(), remote ? expected : std::vector<LockNotingDos::Noted>{});
    station.CloseFileblock(fileblock);
    station.EngineDone();
    platform.UseDos(platform.HostDos());
  }
}

TEST_F(NetworkTest, NetworkOnTypeZeroKeepsAStateWithoutLocks) {
  Engine alone;
  alone.EngineInit(0, kMinimalPageBuffers, 0);
  ASSERT_TRUE(alone.EngineOk);
  EXPECT_EQ(alone.Workstations(), 0);
  testkit::WriterStation rival(platform.HostDos(), "AREAS", kKeys);
  Fileblock* fileblock = OpenShared(alone);
  ASSERT_TRUE(alone.EngineOk) << alone.EngineError;
  ASSERT_NE(fileblock->Network, nullptr);
  EXPECT_EQ(fileblock->Network->Slot, 0);
  EXPECT_EQ(Dialog(), std::string("\0\xD0\x07\0", 4)) << "the marker and set 0";
  ASSERT_TRUE(rival.Open());
  ASSERT_TRUE(rival.Hold(Region::AllSlots));
  ASSERT_TRUE(rival.Hold(Region::Exclusive));
  EXPECT_EQ(Walk(alone, fileblock, 1).size(), 40u) << "no lock is asked for";
  alone.CloseFileblock(fileblock);
  EXPECT_TRUE(alone.EngineOk);
  alone.EngineDone();
}

}  // namespace
}  // namespace isam
