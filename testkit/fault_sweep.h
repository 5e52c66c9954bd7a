// Countdown sweeps over a FaultyDos: an operation runs with DOS call N of one kind failing, for
// N = 1, 2, 3, ... until a run makes fewer than N calls of that kind, then the next kind; or
// with the disk full after each byte count in turn.  The operation checks its own outcome.
//
//   int runs = testkit::SweepFailingCalls(faulty, [&](const testkit::SweepFault& fault) { ... });
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "testkit/faulty_dos.h"

namespace testkit {

// The fault of one run: what fails, for messages, and whether every later call of the kind
// fails too (then even the clean-up meets it).
struct SweepFault {
  std::string Text;
  bool ForGood = false;
};
using SweepRun = std::function<void(const SweepFault& fault)>;

// Every kind in turn with a DOS error (access denied) and with a device fault through the
// critical-error handler, each once and for good.  Returns the number of runs.
int SweepFailingCalls(FaultyDos& faulty, const SweepRun& operation);
// The disk full after 0, 1, ..., last_limit bytes.  Returns the number of runs.
int SweepFullDisk(FaultyDos& faulty, std::uint64_t last_limit, const SweepRun& operation);

// What differs between two sets of files (as ScopedPlatform::Files gives them): "+NAME" for a
// file that came, "-NAME" for one that went, "~NAME" for one whose bytes changed; empty when
// they are the same.
std::string FileChanges(const std::map<std::string, std::string>& before,
                        const std::map<std::string, std::string>& after);

}  // namespace testkit
