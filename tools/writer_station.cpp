// A station of another program of the suite, for tests and benchmarks that need a rival in a
// process of its own: it shares a fileblock through its dialog file's locks as the engine's
// stations do.
//
//   writer_station NAME KEYS hold-slots
//       takes every workstation slot, says "held" and waits to be killed;
//   writer_station NAME KEYS hold-exclusive MS
//       takes a slot and the exclusive lock, says "held", keeps it MS milliseconds;
//   writer_station NAME 2 soak SECONDS AREAS
//       changes the area database NAME (see testkit/changing_area_database.h) again and again
//       for SECONDS, every 50th change keeping the lock for a second; says "changes N long M
//       failed F" at the end;
//   writer_station NAME 2 tally SECONDS AREAS
//       as soak, and counts each change in the tally file NAME.TLY (a 4-byte count): read as
//       the change begins, written one higher once it is done, so that two stations changing
//       at the same moment lose a count; says "... tallied T" at the end;
//   writer_station NAME 2 poll SECONDS AREAS
//       tries for the exclusive lock once every 20 ms for SECONDS, as a writer of the suite
//       that polls; each time it gets it, changes the area database NAME and releases it;
//       says "tries N got M" at the end;
//   writer_station NAME 2 hang AREAS
//       takes a slot and the exclusive lock and starts a change of the area database NAME:
//       writes its journal and half of the index, says "hung" and waits to be killed there;
//   writer_station NAME 2 create AREAS
//       writes the area database NAME as the soak starts from, with a clean dialog file (host
//       files NAME.DAT, NAME.IX, NAME.DIA).
//
// NAME is the fileblock's DOS name without extension.  Exit code 0 when done, 1 when the files
// cannot be opened or a slot cannot be had, 2 on a usage error.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/services.h"
#include "testkit/changing_area_database.h"
#include "testkit/dialog_file_writer.h"
#include "testkit/writer_station.h"

namespace {

using Region = testkit::WriterStation::Region;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kLockWaitMs = 5000;
constexpr int kLongHoldEvery = 50;
constexpr auto kLongHold = std::chrono::seconds(1);
constexpr auto kBetweenChanges = std::chrono::milliseconds(20);
constexpr std::uint8_t kTallyMode = platform::dos::kReadWrite | platform::dos::kDenyNone;

int Usage() {
  std::fprintf(stderr,
               "usage: writer_station NAME KEYS hold-slots | hold-exclusive MS | soak SECONDS AREAS"
               " | tally SECONDS AREAS | poll SECONDS AREAS | hang AREAS | create AREAS\n");
  return 2;
}

void Say(const char* text) {
  std::printf("%s\n", text);
  std::fflush(stdout);
}

// Each access opens the file anew: a network client looks at the server's file at an open, so
// a count another host wrote is never read from a cache.  A missing file counts 0.
bool ReadTally(platform::Dos& dos, const std::string& name, std::uint32_t& count) {
  int handle = -1;
  count = 0;
  const platform::DosError opened = dos.Open(name, kTallyMode, handle);
  if (opened == platform::dos::kFileNotFound) return true;
  if (opened != platform::dos::kOk) return false;
  unsigned char bytes[4] = {};
  std::uint16_t moved = 0;
  const bool read = dos.Read(handle, bytes, sizeof bytes, moved) == platform::dos::kOk && moved == sizeof bytes;
  const bool closed = dos.Close(handle) == platform::dos::kOk;
  count = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
  return read && closed;
}

bool WriteTally(platform::Dos& dos, const std::string& name, std::uint32_t count) {
  int handle = -1;
  if (dos.Create(name, 0, handle) != platform::dos::kOk) return false;
  const unsigned char bytes[4] = {static_cast<unsigned char>(count), static_cast<unsigned char>(count >> 8),
                                  static_cast<unsigned char>(count >> 16), static_cast<unsigned char>(count >> 24)};
  std::uint16_t moved = 0;
  const bool written = dos.Write(handle, bytes, sizeof bytes, moved) == platform::dos::kOk && moved == sizeof bytes &&
                       dos.Commit(handle) == platform::dos::kOk;
  return dos.Close(handle) == platform::dos::kOk && written;
}

// tally: the tally file's name, or empty for none.
int Soak(testkit::WriterStation& station, long seconds, int areas, const std::string& tally) {
  const auto end = Clock::now() + std::chrono::seconds(seconds);
  int changes = 0;
  int long_holds = 0;
  int failed = 0;
  int not_granted = 0;
  int tallied = 0;
  Say("started");
  for (int change = 1; Clock::now() < end; ++change) {
    const testkit::FileblockImage image = testkit::ChangingAreaDatabase(areas, change);
    if (!station.HoldWaiting(Region::Exclusive, kLockWaitMs)) {
      ++failed;
      ++not_granted;
      continue;
    }
    std::uint32_t count = 0;
    if (!tally.empty() && !ReadTally(*platform::Host().dos, tally, count)) {
      ++failed;
    } else if (!station.Rewrite(image)) {
      ++failed;
    } else {
      ++changes;
      if (!tally.empty()) {
        if (WriteTally(*platform::Host().dos, tally, count + 1)) ++tallied; else ++failed;
      }
    }
    if (change % kLongHoldEvery == 0) {
      std::this_thread::sleep_for(kLongHold);
      ++long_holds;
    }
    station.Release(Region::Exclusive);
    std::this_thread::sleep_for(kBetweenChanges);
  }
  std::printf("changes %d long %d failed %d (%d without the lock in %u ms, %d refused)", changes, long_holds,
              failed, not_granted, kLockWaitMs, failed - not_granted);
  if (!tally.empty()) std::printf(" tallied %d", tallied);
  std::printf("\n");
  return failed == 0 ? 0 : 1;
}

// One attempt per poll, never a wait in the lock: what the walkers leave it is what it gets.
int Poll(testkit::WriterStation& station, long seconds, int areas) {
  const testkit::FileblockImage images[] = {testkit::ChangingAreaDatabase(areas, 1),
                                            testkit::ChangingAreaDatabase(areas, 2)};
  const auto end = Clock::now() + std::chrono::seconds(seconds);
  int tries = 0;
  int got = 0;
  int failed = 0;
  Say("started");
  while (Clock::now() < end) {
    ++tries;
    if (station.Hold(Region::Exclusive)) {
      if (station.Rewrite(images[got % 2])) ++got; else ++failed;
      station.Release(Region::Exclusive);
    }
    std::this_thread::sleep_for(kBetweenChanges);
  }
  std::printf("tries %d got %d\n", tries, got);
  return failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Usage();
  platform::SetHostArguments(argc, argv);
  const std::string name = argv[1];
  const int keys = std::atoi(argv[2]);
  const std::string command = argv[3];
  if (command == "create" && argc == 5) {
    const std::string dialog = testkit::ChangeSets(keys);
    std::FILE* file = std::fopen((name + ".DIA").c_str(), "wb");
    const bool written = file != nullptr && std::fwrite(dialog.data(), 1, dialog.size(), file) == dialog.size();
    if (file != nullptr && std::fclose(file) != 0) return 1;
    return written && testkit::ChangingAreaDatabase(std::atoi(argv[4]), 0).WriteTo(name) ? 0 : 1;
  }
  testkit::WriterStation station(*platform::Host().dos, name, keys);
  if (command == "hold-slots" && argc == 4) {
    if (!station.Open() || !station.Hold(Region::AllSlots)) return 1;
    Say("held");
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
  }
  if (command == "hold-exclusive" && argc == 5) {
    if (!station.Join() || !station.HoldWaiting(Region::Exclusive, kLockWaitMs)) return 1;
    Say("held");
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(argv[4])));
    station.Release(Region::Exclusive);
    return 0;
  }
  if (command == "hang" && argc == 5) {
    if (!station.Join() || !station.HoldWaiting(Region::Exclusive, kLockWaitMs) ||
        !station.RewriteHalf(testkit::ChangingAreaDatabase(std::atoi(argv[4]), 1))) {
      return 1;
    }
    Say("hung");
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
  }
  if ((command == "soak" || command == "tally") && argc == 6) {
    if (!station.Join()) return 1;
    return Soak(station, std::atol(argv[4]), std::atoi(argv[5]), command == "tally" ? name + ".TLY" : "");
  }
  if (command == "poll" && argc == 6) {
    if (!station.Join()) return 1;
    return Poll(station, std::atol(argv[4]), std::atoi(argv[5]));
  }
  return Usage();
}
