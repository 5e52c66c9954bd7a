// Hatches with each use of each host call failing once with each errno a file system gives:
// a run either ends as a clean one does (the layer retried, or the failure did not matter) or
// says what it could not do and why, leaving nothing half-written and reporting no hatch that
// is not on the disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "hatch/watch_state.h"
#include "testkit/failing_host_calls.h"
#include "testkit/fault_sweep.h"
#include "testkit/sample_suite.h"
#include "testkit/scoped_platform.h"
#include "testkit/scripted_folder_watch.h"
#include "tests/host_fault_sweep.h"
#include "tests/tic/control_file_text.h"

namespace {

using Lines = std::vector<std::string>;
using Files = std::map<std::string, std::string>;

// A kind of run: its words and the files it hatches (each to ABC).
struct RunKind {
  std::vector<std::string> Words;
  std::map<std::string, std::string> Extra;  // other files it needs (a list)
  std::vector<std::string> Hatches;
};

const RunKind kCommandLine{{"/F", "X.ZIP", "/T", "ABC", "/D", "new", "file"}, {}, {"X.ZIP"}};
const RunKind kBatch{{"@HATCH.LST"}, {{"HATCH.LST", "A.ZIP ABC one\r\nB.ZIP ABC two\r\nC.ZIP ABC three\r\n"}},
                     {"A.ZIP", "B.ZIP", "C.ZIP"}};

struct Outcome {
  int ExitCode = 0;
  Lines Output;
  Files Before;
  Files After;
  std::size_t OpenHandles = 0;
  int Uses = 0;  // of the swept call
};

struct Fault {
  int Nth;
  int Error;
};

Outcome Hatch(const RunKind& kind, testkit::HostCall call, std::optional<Fault> fault) {
  testkit::ScopedPlatform platform;
  testkit::SampleSuite suite(platform);
  for (const std::string& name : kind.Hatches) platform.WriteFile(name, "bytes of " + name);
  for (const auto& [name, bytes] : kind.Extra) platform.WriteFile(name, bytes);
  Outcome outcome;
  outcome.Before = platform.Files();
  {
    testkit::FailingHostCalls calls;
    if (fault) calls.Fail(call, fault->Nth, fault->Error);
    outcome.ExitCode = suite.Run(kind.Words);
    outcome.Uses = calls.Calls(call);
  }
  outcome.Output = suite.Lines();
  outcome.After = platform.Files();
  outcome.OpenHandles = platform.HostDos().OpenHandles();
  return outcome;
}

// The control files a run left, by the file each hatches.
std::map<std::string, Lines> ControlFilesByFile(const Files& files) {
  std::map<std::string, Lines> by_file;
  for (const auto& [name, bytes] : files)
    if (name.starts_with("TIC/") && name.ends_with(".TIC")) by_file[ControlFileLine(bytes, "File ")].push_back(bytes);
  return by_file;
}

// The files without the temporaries that are a second name of a control file: once linked to
// its name, a temporary that will not go is harmless (the tosser takes only .TIC files), and a
// later run removes it once the control file is gone.  Only a failed removal leaves one.
Files WithoutSecondNames(Files files, testkit::HostCall call) {
  if (call != testkit::HostCall::Unlink) return files;
  std::erase_if(files, [&](const auto& file) {
    if (!file.first.ends_with(".TMP")) return false;
    const auto named = files.find(file.first.substr(0, file.first.size() - 4) + ".TIC");
    return named != files.end() && named->second == file.second;
  });
  return files;
}

// The exit code of a run that stopped at the line, when the line is one that stops a run.
std::optional<int> StoppingLine(const std::string& line) {
  const struct {
    std::string_view start;
    int exit_code;
  } stops[] = {
      {"MISSING CONTROL FILE. C:\\SYSTEM\\VRCFG1.DAT PLEASE RUN VRSETUP", 3},
      {"ERROR READING MAKEKELV.DAT", 1},
      {"ERROR OPENING HATCH.LST", 3},
      {"ACCESS DENIED : HATCH.LST", 3},
      {"Cannot lock C:\\SYSTEM\\", 3},
      {"Watch state C:\\SYSTEM\\", 3},
      {"Watch folder C:\\IN is watched by another watcher already", 3},
      {"ERROR READING HATCH.LST", 3},
  };
  for (const auto& stop : stops)
    if (line.starts_with(stop.start)) return stop.exit_code;
  return std::nullopt;
}

// Runs the kind clean, counting the uses of the call, then with each swept use failing once.
void Sweep(const RunKind& kind, testkit::HostCall call, int error) {
  const Outcome clean = Hatch(kind, call, std::nullopt);
  ASSERT_EQ(clean.ExitCode, 0);
  const std::map<std::string, Lines> clean_control_files = ControlFilesByFile(clean.After);
  ASSERT_EQ(clean_control_files.size(), kind.Hatches.size());
  for (const int nth : SweptUses(clean.Uses)) {
    const std::string what = FaultText(call, nth, error);
    const Outcome run = Hatch(kind, call, Fault{nth, error});
    const std::string output = ::testing::PrintToString(run.Output);
    EXPECT_EQ(run.OpenHandles, 0u) << what;
    if (RetriedByTheHost(call, error)) {
      EXPECT_EQ(run.ExitCode, 0) << what << ": retried by the host, " << output;
      EXPECT_EQ(run.Output, clean.Output) << what;
      EXPECT_EQ(testkit::FileChanges(clean.After, run.After), "") << what;
      continue;
    }
    // Each line a hatch's, or one that stops the run; every hatch reported is whole on the
    // disk, and no other.
    std::set<std::string> hatched;
    std::optional<int> stopped;
    bool line_of_failure = false;
    for (const std::string& line : run.Output) {
      const std::string file = line.substr(3, line.find(' ', 3) - 3);
      if (line == " ! " + file + " hatched to ABC") {
        hatched.insert(file);
        continue;
      }
      if (!stopped) stopped = StoppingLine(line);
      const bool hatch_failed = line.starts_with(" ! " + file + " not hatched: ");
      EXPECT_TRUE(stopped || hatch_failed) << what << ": " << output;
      line_of_failure = true;
      // The host's reason.
      if (!line.starts_with("C:\\") && !stopped) {
        EXPECT_NE(line.find(std::strerror(error)), std::string::npos) << what << ": " << output;
      }
    }
    if (stopped) {
      EXPECT_NE(output.find(std::strerror(error)), std::string::npos) << what << ": " << output;
    }
    std::map<std::string, Lines> expected;
    for (const std::string& file : hatched) expected[file] = clean_control_files.at(file);
    EXPECT_EQ(ControlFilesByFile(run.After), expected) << what << ": " << output;
    // Exit code 0 only when every control file is whole on the disk.
    const int exit_code = hatched.size() == kind.Hatches.size() && !line_of_failure ? 0 : stopped.value_or(3);
    EXPECT_EQ(run.ExitCode, exit_code) << what << ": " << output;
    // Nothing half-written: the suite as before, but for the control files reported.
    Files left = WithoutSecondNames(run.After, call);
    std::erase_if(left, [](const auto& file) { return file.first.starts_with("TIC/") && file.first.ends_with(".TIC"); });
    EXPECT_EQ(testkit::FileChanges(run.Before, left), "") << what << ": " << output;
  }
}

// A watch of C:\IN on the fake clock: A.ZIP is there at its start, B.ZIP arrives a second
// later, and it runs for a minute, time for a failed hatch's tries after 5, 10 and 20 s, before
// it is asked to stop.  Then a watch without faults starts where it ended.
struct WatchOutcome {
  Outcome Run;
  std::set<std::string> Recorded;  // by the state the watch left
  Lines RestartOutput;
  Files AfterRestart;
};

const std::vector<std::string> kWatchWords{"/T", "ABC", "/D", "weekly", "/W", "C:\\IN"};
const std::vector<std::string> kUploads{"C:\\IN\\A.ZIP", "C:\\IN\\B.ZIP"};

// The files the state of the watch holds.
std::set<std::string> RecordedFiles(const Files& files) {
  std::set<std::string> recorded;
  for (const auto& [name, bytes] : files) {
    hatch::WatchState state;
    if (!name.starts_with("SYSTEM/") || !name.ends_with(".VRW")) continue;
    EXPECT_TRUE(hatch::ParseWatchState(bytes, state)) << name << " whole and readable";
    for (const auto& [file, hatched] : state.Files) recorded.insert("C:\\IN\\" + file);
  }
  return recorded;
}

// The files but the uploads, the control files and the watch's state and lock.
Files WithoutHatchesAndState(Files files) {
  std::erase_if(files, [](const auto& file) {
    const std::string& name = file.first;
    return name.starts_with("IN/") || (name.starts_with("TIC/") && name.ends_with(".TIC")) ||
           (name.starts_with("SYSTEM/") && (name.ends_with(".VRW") || name.ends_with(".VRL")));
  });
  return files;
}

WatchOutcome Watch(testkit::HostCall call, std::optional<Fault> fault) {
  testkit::ScopedPlatform platform;
  testkit::SampleSuite suite(platform);
  platform.WriteFile("IN/A.ZIP", "bytes of A");
  WatchOutcome outcome;
  outcome.Run.Before = platform.Files();
  {
    testkit::ScriptedFolderWatches watches(platform.Clock());
    platform.UseFolderWatches(watches);
    watches.At(1000, testkit::Written("B.ZIP"), [&] { platform.WriteFile("IN/B.ZIP", "bytes of B"); });
    watches.At(60000, {});
    testkit::FailingHostCalls calls;
    if (fault) calls.Fail(call, fault->Nth, fault->Error);
    outcome.Run.ExitCode = suite.Run(kWatchWords);
    outcome.Run.Uses = calls.Calls(call);
  }
  outcome.Run.Output = suite.Lines();
  outcome.Run.After = platform.Files();
  outcome.Run.OpenHandles = platform.HostDos().OpenHandles();
  outcome.Recorded = RecordedFiles(outcome.Run.After);
  testkit::ScriptedFolderWatches again(platform.Clock());
  platform.UseFolderWatches(again);
  again.At(10000, {});
  EXPECT_EQ(suite.Run(kWatchWords), 0);
  outcome.RestartOutput = suite.Lines();
  outcome.AfterRestart = platform.Files();
  return outcome;
}

void SweepWatch(testkit::HostCall call, int error) {
  const WatchOutcome clean = Watch(call, std::nullopt);
  ASSERT_EQ(clean.Run.ExitCode, 0);
  const std::map<std::string, Lines> clean_control_files = ControlFilesByFile(clean.Run.After);
  ASSERT_EQ(clean_control_files.size(), kUploads.size()) << ::testing::PrintToString(clean.Run.Output);
  ASSERT_EQ(clean.Recorded, std::set<std::string>(kUploads.begin(), kUploads.end()));
  ASSERT_EQ(ControlFilesByFile(clean.AfterRestart), clean_control_files) << "hatched once";
  for (const int nth : SweptUses(clean.Run.Uses)) {
    const std::string what = FaultText(call, nth, error);
    const WatchOutcome watch = Watch(call, Fault{nth, error});
    const Outcome& run = watch.Run;
    const std::string output = ::testing::PrintToString(run.Output);
    EXPECT_EQ(run.OpenHandles, 0u) << what;
    if (RetriedByTheHost(call, error)) {
      EXPECT_EQ(run.ExitCode, 0) << what << ": retried by the host, " << output;
      EXPECT_EQ(run.Output, clean.Run.Output) << what;
      // The state's name is of the folder's host path, another in each run.
      EXPECT_EQ(ControlFilesByFile(run.After), clean_control_files) << what;
      EXPECT_EQ(watch.Recorded, clean.Recorded) << what;
      EXPECT_EQ(testkit::FileChanges(WithoutHatchesAndState(clean.Run.After), WithoutHatchesAndState(run.After)), "")
          << what;
      continue;
    }
    std::set<std::string> hatched;
    std::optional<int> stopped;
    bool watching = false;
    for (const std::string& line : run.Output) {
      if (line == "Watching C:\\IN for ABC") {
        watching = true;
        continue;
      }
      const std::string file = line.substr(3, line.find(' ', 3) - 3);
      if (line == " ! " + file + " hatched to ABC") {
        hatched.insert(file);
        continue;
      }
      if (!stopped) stopped = StoppingLine(line);
      const bool hatch_failed = line.starts_with(" ! " + file + " not hatched: ");
      const bool state_failed = line.starts_with("Cannot write the watch state ");
      EXPECT_TRUE(stopped || hatch_failed || state_failed) << what << ": " << output;
      if (hatch_failed) {
        EXPECT_NE(line.find(std::strerror(error)), std::string::npos) << what << ": " << output;
      }
    }
    // Every hatch reported is whole on the disk, once, and no other; the state records none
    // that is not.
    std::map<std::string, Lines> expected;
    for (const std::string& file : hatched) expected[file] = clean_control_files.at(file);
    EXPECT_EQ(ControlFilesByFile(run.After), expected) << what << ": " << output;
    for (const std::string& file : watch.Recorded) EXPECT_TRUE(hatched.contains(file)) << what << ": " << file;
    // A stop says why, but where the lock call's EAGAIN or EACCES is another's lock; a state
    // the host could not read may be whole, and is never to be removed.
    const bool lock_held = call == testkit::HostCall::Fcntl && (error == EAGAIN || error == EACCES);
    if (stopped && !lock_held) {
      EXPECT_NE(output.find(std::strerror(error)), std::string::npos) << what << ": " << output;
    }
    EXPECT_EQ(output.find("remove it"), std::string::npos) << what << ": " << output;
    if (watching) {
      // A failed hatch is tried again, and the state written again, before the stop.
      EXPECT_EQ(hatched.size(), kUploads.size()) << what << ": " << output;
      EXPECT_EQ(watch.Recorded, hatched) << what << ": " << output;
      EXPECT_EQ(run.ExitCode, 0) << what << ": " << output;
    } else {
      EXPECT_TRUE(stopped) << what << ": " << output;
      EXPECT_EQ(run.ExitCode, stopped.value_or(3)) << what << ": " << output;
    }
    EXPECT_EQ(testkit::FileChanges(WithoutHatchesAndState(clean.Run.After),
                                   WithoutHatchesAndState(WithoutSecondNames(run.After, call))),
              "")
        << what << ": nothing half-written left, " << output;
    // The watch that follows hatches what the state does not hold, and only that (of the
    // uploads there: a watch that did not start never saw the second arrive).
    std::map<std::string, Lines> after_restart = expected;
    for (const std::string& file : kUploads)
      if (!watch.Recorded.contains(file) && run.After.contains("IN/" + file.substr(6)))
        after_restart[file].push_back(clean_control_files.at(file)[0]);
    EXPECT_EQ(ControlFilesByFile(watch.AfterRestart), after_restart)
        << what << ": " << output << " then " << ::testing::PrintToString(watch.RestartOutput);
  }
}

class CommandLineFaultSweep : public ::testing::TestWithParam<CallAndError> {};
class BatchFaultSweep : public ::testing::TestWithParam<CallAndError> {};
class WatchFaultSweep : public ::testing::TestWithParam<CallAndError> {};

TEST_P(CommandLineFaultSweep, EndsAsACleanRunOrSaysWhatItCouldNotDoAndWhy) {
  Sweep(kCommandLine, std::get<0>(GetParam()), std::get<1>(GetParam()));
}

TEST_P(BatchFaultSweep, EndsAsACleanRunOrSaysWhatItCouldNotDoAndWhy) {
  Sweep(kBatch, std::get<0>(GetParam()), std::get<1>(GetParam()));
}

TEST_P(WatchFaultSweep, HatchesEachUploadOnceAndRecordsOnlyWhatIsOnTheDisk) {
  SweepWatch(std::get<0>(GetParam()), std::get<1>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(EveryCallAndError, CommandLineFaultSweep, EveryCallAndError(), CallAndErrorName);
INSTANTIATE_TEST_SUITE_P(EveryCallAndError, BatchFaultSweep, EveryCallAndError(), CallAndErrorName);
INSTANTIATE_TEST_SUITE_P(EveryCallAndError, WatchFaultSweep, EveryCallAndError(), CallAndErrorName);

}  // namespace
