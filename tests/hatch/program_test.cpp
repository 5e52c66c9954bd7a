// Start-up: the usage text, the version, and the runs that end before any mode.
#include "hatch/program.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

#include "testkit/bbs_config_builder.h"
#include "testkit/sample_suite.h"
#include "testkit/system_config_builder.h"

namespace hatch {
namespace {

// Runs the program's start-up inside the test process, through RunProgram or the sample suite's
// Run, and checks the exit code and the reported lines. The tests cover the ways a run can end
// early: usage, version, an unknown switch, a configuration that is missing, damaged or out of
// reach, and lost output. Runs stopped by a switch or by the configuration tables must also leave
// no control file. The list below is the whole usage text, compared line by line with its empty
// lines.
const std::vector<std::string> kUsage = {
    "Vantrel TIC Hatcher V1.0TD",
    "(C) Vantrel Software. Hatches files into FidoNet file echoes.",
    "",
    "Usage:  VRHATCH [@list] [/F <filename>] [/D <desc>] [/T <echotag>] [/NU]",
    "",
    "",
    "Running VRHATCH by itself will start the interactive mode.",
    "",
    "BATCH MODE:",
    "",
    "@<list filename>    Process a batch of files, Batch format:",
    "                    filename echotag description",
    "",
    "COMMAND LINE MODE:",
    "",
    "/F <filename>       filename of file to hatch",
    "/D <description>    description of hatch",
    "/T <echotag>        echo tag",
    "/NU                 Do not update kelvane file base system.",
    "",
    "WATCH MODE:",
    "",
    "/W <folder>         hatch each file that arrives in the folder, with /T and",
    "                    /D (else its FILE_ID.DIZ), /R and /NU",
    "/R <name>           the file the hatch replaces (also in command line mode)",
    "",
};

// There is no sample suite here, so no configuration exists. The usage text still has to come with
// exit code 0, which means that the words are looked at before any file is.
TEST(ProgramTest, UsageInAnyPositionEvenWithoutConfiguration) {
  testkit::ScopedPlatform platform;
  testkit::ResetProgramState();
  for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
           {"/?"}, {"/F", "X.ZIP", "/?"}, {"@LIST", "/?"}, {"-h"}, {"-H"}, {"--help"}, {"--HELP"}}) {
    // One platform serves all the rounds, so the lines of the round before have to go or the
    // comparison would see both.
    platform.Output().Clear();
    platform.Environment().SetParameters(words);
    EXPECT_EQ(RunProgram(), 0) << words[0];
    EXPECT_EQ(platform.Output().Lines(), kUsage) << words[0];
  }
  // Nothing was read or created: not even the system directory.
  EXPECT_FALSE(platform.Exists("SYSTEM"));
}

TEST(ProgramTest, Version) {
  testkit::ScopedPlatform platform;
  for (const char* word : {"--version", "--VERSION"}) {
    platform.Output().Clear();
    platform.Environment().SetParameters({word});
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(platform.Output().Lines(), std::vector<std::string>{"vrhatch (Vantrel TIC Hatcher) 1.0TD"});
  }
}

// A misspelt switch has to stop the run with 3 before a hatch is made. The cases with an empty
// unknown show where a word starting with a dash or slash is not taken for a switch.
TEST(ProgramTest, AnUnknownSwitchEndsTheRunBeforeAnythingIsRead) {
  struct Case {
    std::vector<std::string> words;
    std::string unknown;  // empty: none, the run goes on
  };
  // Position decides: "/Q" before /D is an unknown switch, but "-f" and "/X" after /D belong to
  // the description. "-TAG" follows /T and is its value, and "/srv/x" is seen as a path.
  const Case cases[] = {
      {{"-f"}, "-f"},
      {{"/X"}, "/X"},
      {{"/F", "X.ZIP", "/T", "ABC", "/Q", "/D", "d"}, "/Q"},
      {{"--force", "/F", "X.ZIP"}, "--force"},
      {{"@LIST", "-v"}, "-v"},
      {{"/W", "V:\\IN", "/T", "ABC", "/QX"}, "/QX"},
      {{"/F", "X.ZIP", "/T", "ABC", "/FX.ZIP", "--version", "-H", "/D", "d"}, ""},  // words passed over
      {{"/F", "X.ZIP", "/T", "ABC", "/D", "adds", "a", "-f", "switch", "/X"}, ""},  // the description's words
      {{"/F", "/srv/x.zip", "/T", "-TAG", "/D", "d"}, ""},  // values
      {{"/F", "X.ZIP", "/T", "ABC", "-", "/D", "d"}, ""},  // a dash alone is no switch
      {{"/F", "X.ZIP", "/T", "ABC", "/srv/x", "/D", "d"}, ""},  // nor a host path
  };
  for (const Case& c : cases) {
    // A new platform and suite for each case, so neither files nor lines carry over from the one
    // before.
    testkit::ScopedPlatform platform;
    testkit::SampleSuite suite(platform);
    platform.WriteFile("X.ZIP", "x");
    const int exit_code = suite.Run(c.words);
    if (c.unknown.empty()) {
      // How these runs end is not the point, so just the first line is checked. The test for an
      // empty list comes first because a run may report nothing, and [0] would then be out of
      // range.
      EXPECT_TRUE(suite.Lines().empty() || !suite.Lines()[0].starts_with("unknown switch")) << c.words[0];
      continue;
    }
    EXPECT_EQ(exit_code, 3) << c.unknown;
    EXPECT_EQ(suite.Lines(), std::vector<std::string>{"unknown switch " + c.unknown + ": vrhatch /? lists the switches"});
    EXPECT_TRUE(suite.TicFiles().empty()) << c.unknown;
  }
}

// Replaces one of the two configuration files at a time and compares the complete output. A bad
// VRCFG1.DAT or an unmapped drive ends with 3, a bad MAKEKELV.DAT with 1.
TEST(ProgramTest, StartUpFailuresEndTheRunWithTheirLine) {
  struct Case {
    const char* what;
    std::string config;       // VRCFG1.DAT; "-" for none
    std::string bbs;          // MAKEKELV.DAT; "-" for none
    int exit_code;
    std::vector<std::string> lines;
    const char* file = "";  // the file named on the last line: "SYSTEM" or "BBS" for the file there
    std::string why;        // what the line naming it says of it after its host path
    const char* after = nullptr;  // a line after that one
  };
  const char* hint = "No suite here yet? vrhatch-setup FOLDER writes a new system; vrhatch --check shows the set-up";
  // A valid configuration; the case that is too short uses its first 5000 bytes, and the
  // MAKEKELV.DAT cases use it whole so that start-up gets past it.
  const std::string good = testkit::SystemConfigBuilder().BbsDir("C:\\BBS\\").TicDir("C:\\TIC\\").Bytes();
  const std::string bbs = testkit::BbsConfigBuilder().Bytes();
  const std::string missing = "MISSING CONTROL FILE. C:\\SYSTEM\\VRCFG1.DAT PLEASE RUN VRSETUP";
  const std::string makekelv = "ERROR READING MAKEKELV.DAT";
  // The order of the checks shows in the lines: a file of 5000 bytes is refused for its length,
  // while one of version 4 first gets the version line and then the same "missing" line, with no
  // reason after its path.
  const Case cases[] = {
      {"no configuration", "-", bbs, 3, {missing}, "SYSTEM", ": missing", hint},
      {"empty configuration", "", bbs, 3, {missing}, "SYSTEM", ": damaged or too short: 0 bytes, at least 5858 expected"},
      {"short configuration", good.substr(0, 5000), bbs, 3, {missing}, "SYSTEM",
       ": damaged or too short: 5000 bytes, at least 5858 expected"},
      {"version 4", testkit::SystemConfigBuilder().Version(4).Bytes(), bbs, 3,
       {"Version MisMatch. Please Run Update Program", missing}, "SYSTEM", ""},
      {"no MAKEKELV.DAT", good, "-", 1, {makekelv}, "BBS", ": missing"},
      {"short MAKEKELV.DAT", good, bbs.substr(0, 689), 1, {makekelv}, "BBS",
       ": damaged or too short: 689 bytes, at least 4561 expected"},
      {"TIC directory on an unmapped drive", testkit::SystemConfigBuilder().BbsDir("C:\\BBS\\").TicDir("V:\\TIC\\").Bytes(),
       bbs, 3,
       {"The TIC directory of C:\\SYSTEM\\VRCFG1.DAT is V:\\TIC\\, on drive V:, which VRDRIVES does not map "
        "(VRDRIVES is not set)"},
       "", "", nullptr},
      {"BBS directory on an unmapped drive", testkit::SystemConfigBuilder().BbsDir("Q:\\BBS\\").TicDir("C:\\TIC\\").Bytes(),
       bbs, 3,
       {"The BBS directory of C:\\SYSTEM\\VRCFG1.DAT is Q:\\BBS\\, on drive Q:, which VRDRIVES does not map "
        "(VRDRIVES is not set)"},
       "", "", nullptr},
  };
  for (const Case& c : cases) {
    testkit::ScopedPlatform platform;
    testkit::SampleSuite suite(platform);
    // Both files are removed first, so "-" leaves a true gap and not the suite's own file. An
    // empty string is different: it writes a file of 0 bytes.
    std::filesystem::remove(platform.HostPath("SYSTEM/VRCFG1.DAT"));
    std::filesystem::remove(platform.HostPath("BBS/MAKEKELV.DAT"));
    if (c.config != "-") platform.WriteFile("SYSTEM/VRCFG1.DAT", c.config);
    if (c.bbs != "-") platform.WriteFile("BBS/MAKEKELV.DAT", c.bbs);
    platform.WriteFile("X.ZIP", "x");
    // The host path differs for each platform, so the line naming the file is put together here
    // and not in the table. With no configuration the result is three lines: the message, the path
    // with ": missing", and the hint.
    std::vector<std::string> lines = c.lines;
    const std::string file = c.file;
    if (file == "SYSTEM") lines.push_back("C:\\SYSTEM\\VRCFG1.DAT -> " + platform.HostPath("SYSTEM/VRCFG1.DAT") + c.why);
    if (file == "BBS") lines.push_back("C:\\BBS\\MAKEKELV.DAT -> " + platform.HostPath("BBS/MAKEKELV.DAT") + c.why);
    if (c.after != nullptr) lines.push_back(c.after);
    EXPECT_EQ(suite.Run({"/F", "X.ZIP", "/T", "ABC", "/D", "d"}), c.exit_code) << c.what;
    EXPECT_EQ(suite.Lines(), lines) << c.what;
    EXPECT_TRUE(suite.TicFiles().empty()) << c.what;
  }
}

// Exit code 3 for a lost line replaces success alone. The hatch is not undone, and a run that
// fails for another reason keeps the code of that reason.
TEST(ProgramTest, ALostReportLineFailsARunThatOtherwiseSucceeded) {
  testkit::ScopedPlatform platform;
  testkit::SampleSuite suite(platform);
  platform.WriteFile("X.ZIP", "x");
  platform.Output().LoseLines();
  EXPECT_EQ(suite.Run({"/F", "X.ZIP", "/T", "ABC", "/D", "d"}), 3);
  EXPECT_EQ(suite.TicFiles().size(), 1u);  // the hatch stands
  EXPECT_EQ(suite.Run({"/?"}), 3);
  // Without this file start-up ends with 1, as in the table above, so the next run has both a
  // failure of its own and a lost report.
  std::filesystem::remove(platform.HostPath("BBS/MAKEKELV.DAT"));
  EXPECT_EQ(suite.Run({"/F", "X.ZIP", "/T", "ABC", "/D", "d"}), 1);  // a failure keeps its own code
}

TEST(ProgramTest, AConfigurationNamedLongerThanTheHostTakesSaysSoAndNotThatItIsMissing) {
  testkit::ScopedPlatform platform;
  testkit::SampleSuite suite(platform);
  // NAME_MAX is the longest single name that the host accepts. One character more plus ".DAT" goes
  // over it, so opening the file fails for its length and not because it is absent.
  const std::string name = platform.HostPath("SYSTEM") + "/" + std::string(NAME_MAX + 1, 'c') + ".DAT";
  EXPECT_EQ(suite.Run({"/C", name, "/F", "X.ZIP", "/T", "ABC", "/D", "d"}), 3);
  EXPECT_EQ(suite.Lines(), std::vector<std::string>{"NAME LONGER THAN THE HOST TAKES : " + name});
}

TEST(ProgramTest, ConfigurationThatIsADirectoryIsMissing) {
  testkit::ScopedPlatform platform;
  testkit::SampleSuite suite(platform);
  std::filesystem::remove(platform.HostPath("SYSTEM/VRCFG1.DAT"));
  // The file had to be removed first, as create_directory does not replace one. A directory has a
  // name that exists, so a check for existence alone would let it pass.
  std::filesystem::create_directory(platform.HostPath("SYSTEM/VRCFG1.DAT"));
  // "/NU" names nothing to hatch, yet the lines are about the configuration, so that is checked
  // first.
  EXPECT_EQ(suite.Run({"/NU"}), 3);
  EXPECT_EQ(suite.Lines(),
            (std::vector<std::string>{"MISSING CONTROL FILE. C:\\SYSTEM\\VRCFG1.DAT PLEASE RUN VRSETUP",
                                      "C:\\SYSTEM\\VRCFG1.DAT -> " + platform.HostPath("SYSTEM/VRCFG1.DAT") +
                                          ": a folder, not a file"}));
}

}  // namespace
}  // namespace hatch
