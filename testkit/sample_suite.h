// A suite installed in a test's platform: drive C: holds SYSTEM\VRCFG1.DAT (version 3, BBS
// directory C:\BBS\, TIC directory C:\TIC\), BBS\MAKEKELV.DAT and an empty TIC directory,
// and the program-wide state starts afresh.  The program runs in-process on given words.
//
//   testkit::ScopedPlatform platform;
//   testkit::SampleSuite suite(platform);
//   platform.WriteFile("X.ZIP", "data");
//   EXPECT_EQ(suite.Run({"/F", "X.ZIP", "/T", "ABC", "/D", "new"}), 0);
#pragma once

#include <string>
#include <vector>

#include "testkit/program_state.h"
#include "testkit/scoped_platform.h"

namespace testkit {

class SampleSuite {
 public:
  // REQUIRES: platform outlives this object.
  explicit SampleSuite(ScopedPlatform& platform);

  // Runs the program on the words with the output cleared first; the exit code.
  int Run(std::vector<std::string> words);
  // Runs the program on the words the host makes of these arguments (split at blanks and
  // control characters).
  int RunHostArguments(const std::vector<std::string>& arguments);
  const std::vector<std::string>& Lines() const { return platform_.Output().Lines(); }

  // The names of the files in TIC/, sorted, and the bytes of one of them.
  std::vector<std::string> TicFiles() const;
  std::string TicFile(const std::string& name) const { return platform_.ReadFile("TIC/" + name); }

 private:
  ScopedPlatform& platform_;
};

}  // namespace testkit
