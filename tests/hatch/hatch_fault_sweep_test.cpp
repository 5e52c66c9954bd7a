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

#include "testkit/failing_host_calls.h"
#include "testkit/fault_sweep.h"
#include "testkit/sample_suite.h"
#include "testkit/scoped_platform.h"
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
std::map<std::string, std::string> ControlFilesByFile(const Files& files) {
  std::map<std::string, std::string> by_file;
  for (const auto& [name, bytes] : files)
    if (name.starts_with("TIC/") && name.ends_with(".TIC")) by_file[ControlFileLine(bytes, "File ")] += bytes;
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
  const std::map<std::string, std::string> clean_control_files = ControlFilesByFile(clean.After);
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
      // The host's reason, but where the checksum's readers met it: on threads of their own,
      // they keep none.
      if (!line.ends_with("not hatched: cannot read the file") && !line.starts_with("C:\\") && !stopped) {
        EXPECT_NE(line.find(std::strerror(error)), std::string::npos) << what << ": " << output;
      }
    }
    if (stopped) {
      EXPECT_NE(output.find(std::strerror(error)), std::string::npos) << what << ": " << output;
    }
    std::map<std::string, std::string> expected;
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

class CommandLineFaultSweep : public ::testing::TestWithParam<CallAndError> {};
class BatchFaultSweep : public ::testing::TestWithParam<CallAndError> {};

TEST_P(CommandLineFaultSweep, EndsAsACleanRunOrSaysWhatItCouldNotDoAndWhy) {
  Sweep(kCommandLine, std::get<0>(GetParam()), std::get<1>(GetParam()));
}

TEST_P(BatchFaultSweep, EndsAsACleanRunOrSaysWhatItCouldNotDoAndWhy) {
  Sweep(kBatch, std::get<0>(GetParam()), std::get<1>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(EveryCallAndError, CommandLineFaultSweep, EveryCallAndError(), CallAndErrorName);
INSTANTIATE_TEST_SUITE_P(EveryCallAndError, BatchFaultSweep, EveryCallAndError(), CallAndErrorName);

}  // namespace
