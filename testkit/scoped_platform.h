// A test's own platform: a fresh temporary directory that is drive C: and the current
// directory, the host Dos over it, a fake clock, captured output, a fake environment and a
// heap with a budget, all installed as the active services for the object's lifetime.
// Afterwards the previous services, current directory and signal mask are back and the
// directory is gone.
//
//   testkit::ScopedPlatform platform;
//   platform.WriteFile("SYSTEM/VRCFG1.DAT", bytes);     // host path below the directory
//   ... code under test opens C:\SYSTEM\VRCFG1.DAT ...
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos_host.h"
#include "platform/folder_watch_host.h"
#include "platform/heap_budget.h"
#include "platform/services.h"
#include "testkit/captured_output.h"
#include "testkit/fake_clock.h"
#include "testkit/fake_environment.h"
#include "testkit/scoped_signal_mask.h"

namespace testkit {

class ScopedPlatform {
 public:
  // The program path is C:\VRHATCH.EXE; the heap's budget is 64 MiB.
  ScopedPlatform();
  ~ScopedPlatform();
  ScopedPlatform(const ScopedPlatform&) = delete;
  ScopedPlatform& operator=(const ScopedPlatform&) = delete;

  // The host path of the temporary directory (drive C:'s root), without a final slash.
  const std::string& Directory() const { return directory_; }
  // The host path of a path relative to the directory ("/" separators).
  std::string HostPath(std::string_view relative) const;
  // Writes a host file below the directory, creating its directories; false on failure.
  bool WriteFile(std::string_view relative, std::string_view bytes) const;
  // The bytes of a host file below the directory; empty when it cannot be read.
  std::string ReadFile(std::string_view relative) const;
  bool Exists(std::string_view relative) const;
  // Every regular file below the directory: its relative path ("/" separators) and its bytes.
  std::map<std::string, std::string> Files() const;

  platform::HostDos& HostDos() { return *dos_; }
  FakeClock& Clock() { return clock_; }
  CapturedOutput& Output() { return output_; }
  FakeEnvironment& Environment() { return environment_; }
  platform::HeapBudget& Heap() { return heap_; }
  // The services this object put in force, with what the Use calls changed: what a test
  // hands to the code it calls.
  const platform::Services& Services() const { return in_force_; }

  // Puts another Dos (a FaultyDos over HostDos(), say) or Heap in force until the end.
  // REQUIRES: it outlives this object or a later Use call.
  void UseDos(platform::Dos& dos) { platform::Active().dos = in_force_.dos = &dos; }
  void UseHeap(platform::Heap& heap) { platform::Active().heap = in_force_.heap = &heap; }
  // A terminal (a headless one) in force, or none again (nullptr).
  void UseTerminal(platform::Terminal* terminal) { platform::Active().terminal = in_force_.terminal = terminal; }
  // The kernel's folder watches are in force until a test puts scripted ones in.
  void UseFolderWatches(platform::FolderWatches& watches) {
    platform::Active().folder_watches = in_force_.folder_watches = &watches;
  }

 private:
  ScopedSignalMask signal_mask_;  // first made, last gone
  std::string previous_directory_;
  std::string directory_;
  std::optional<platform::HostDos> dos_;
  FakeClock clock_;
  CapturedOutput output_;
  FakeEnvironment environment_;
  platform::HeapBudget heap_{64u << 20};
  platform::HostFolderWatches folder_watches_;
  platform::Services in_force_;
  std::optional<platform::ScopedServices> services_;
};

// The one platform of a fuzz target: a ScopedPlatform made on first use that leaves the
// current directory as it was, because libFuzzer reads and writes its corpus by relative
// names.
ScopedPlatform& FuzzTargetPlatform();

}  // namespace testkit
