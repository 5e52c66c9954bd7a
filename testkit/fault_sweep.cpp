/*
 * Runs an operation again and again, arming one fault in the FaultyDos before each run and
 * clearing it afterwards. The call sweep finds its own end by comparing call counts around a run,
 * while the disk sweep goes up to a given limit. FileChanges compares two snapshots of files by
 * name and content.
 */
#include "testkit/fault_sweep.h"

#include <array>
#include <string_view>

namespace testkit {
namespace {

// Indexed by DosCall value, so the names must keep the order of the enumerators.
constexpr std::array<std::string_view, static_cast<std::size_t>(DosCall::kCount)> kCallNames = {
    "Create", "CreateNew", "Open", "Close", "Read", "Write", "Seek", "Delete", "Duplicate", "Commit",
    "GetAttributes", "MakeDirectory", "FindFirst", "FindNext", "LockRegion", "UnlockRegion", "Rename", "LinkNew"};

}  // namespace

int SweepFailingCalls(FaultyDos& faulty, const SweepRun& operation) {
  int runs = 0;
  for (int k = 0; k < static_cast<int>(DosCall::kCount); ++k) {
    const auto kind = static_cast<DosCall>(k);
    for (bool for_good : {false, true}) {
      for (bool device : {false, true}) {
        for (int nth = 1;; ++nth) {
          faulty.ClearFaults();
          // ClearFaults keeps the counts, so the difference after the run is that run's calls. The
          // operation must not reset the counts, or the sweep of this kind could stop early.
          const int before = faulty.Calls(kind);
          if (device)
            faulty.RaiseCritical(kind, nth, for_good);
          else
            faulty.FailCall(kind, nth, platform::dos::kAccessDenied, for_good);
          operation({std::string(kCallNames[static_cast<std::size_t>(k)]) + " " + std::to_string(nth) +
                         (device ? " raises a device fault" : " fails") + (for_good ? " for good" : ""),
                     for_good});
          faulty.ClearFaults();
          ++runs;
          // An operation that makes 2 reads gets runs for nth 1, 2 and 3; the third never meets
          // its fault and ends the loop. A kind that is not called at all still costs one run per
          // variant.
          if (faulty.Calls(kind) - before < nth) break;
        }
      }
    }
  }
  return runs;
}

int SweepFullDisk(FaultyDos& faulty, std::uint64_t last_limit, const SweepRun& operation) {
  int runs = 0;
  // Both ends are included: a last_limit of 10 gives 11 runs.
  for (std::uint64_t bytes = 0; bytes <= last_limit; ++bytes) {
    faulty.ClearFaults();
    faulty.FillDiskAfter(bytes);
    operation({"disk full after " + std::to_string(bytes) + " bytes"});
    faulty.ClearFaults();
    ++runs;
  }
  return runs;
}

std::string FileChanges(const std::map<std::string, std::string>& before,
                        const std::map<std::string, std::string>& after) {
  // Gone and changed files come first in name order, then new ones, each after a space: {A, B}
  // against {B changed, C} gives " -A ~B +C".
  std::string changes;
  for (const auto& [name, bytes] : before) {
    auto now = after.find(name);
    if (now == after.end()) changes += " -" + name;
    else if (now->second != bytes) changes += " ~" + name;
  }
  for (const auto& [name, bytes] : after)
    if (!before.contains(name)) changes += " +" + name;
  return changes;
}

}  // namespace testkit
