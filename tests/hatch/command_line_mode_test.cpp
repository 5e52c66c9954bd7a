/*
 * Runs the program with a single file to hatch given by switches, and compares the exit code, the
 * printed lines and the control file in the TIC folder. The fixture provides X.ZIP, and the tests
 * read single fields back from the one control file a good run leaves. They go from how words
 * become values and descriptions, through refused values, to failures of the host while the
 * control file is made. A refusal gives exit code 3, one or more lines that say why, and no
 * control file.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/environment_host.h"
#include "testkit/failing_host_calls.h"
#include "testkit/other_user.h"
#include "testkit/sample_suite.h"
#include "testkit/system_config_builder.h"
#include "tests/tic/control_file_text.h"

namespace {

using Lines = std::vector<std::string>;

class CommandLineModeTest : public ::testing::Test {
 protected:
  // The CRC-32 of these nine digits is CBF43926, the value the tests expect in the Crc line.
  void SetUp() override { platform_.WriteFile("X.ZIP", "123456789"); }
  // The one control file the run wrote.
  std::string OnlyControlFile() {
    const std::vector<std::string> files = suite_.TicFiles();
    EXPECT_EQ(files.size(), 1u);
    // ASSERT_EQ cannot be used in a function that returns a string, so the test goes on after a
    // wrong count; the check for empty keeps files[0] from being read when there is none.
    return files.empty() ? std::string() : suite_.TicFile(files[0]);
  }

  testkit::ScopedPlatform platform_;
  testkit::SampleSuite suite_{platform_};
};

TEST_F(CommandLineModeTest, HatchesOneFile) {
  EXPECT_EQ(suite_.Run({"/F", "X.ZIP", "/T", "ABC", "/D", "big", "file"}), 0);
  EXPECT_EQ(suite_.Lines(), Lines{" ! X.ZIP hatched to ABC"});
  EXPECT_EQ(suite_.TicFiles(), std::vector<std::string>{"VR614401.TIC"});  // 2026-01-05 12:00:00
  const std::string tic = OnlyControlFile();
  EXPECT_EQ(ControlFileLine(tic, "Crc "), "CBF43926");
  EXPECT_EQ(ControlFileLine(tic, "File "), "X.ZIP");
  EXPECT_EQ(tic.find("NoUpdate"), std::string::npos);
}

TEST_F(CommandLineModeTest, DescriptionLeavesOutTheOtherSwitchesAndTheirValues) {
  struct Case {
    std::vector<std::string> words;
    std::string description;
  };
  // The description is made of the words after /D, less the other switches and their values. In
  // the second case /f X.ZIP, /nu, /t ABC and /c with its path drop out, which leaves "new tools
  // here". In the third, 50 a's, a blank and 29 b's make the 80 that fit. A second /D is a word of
  // the text.
  const Case cases[] = {
      {{"/F", "X.ZIP", "/D", "big", "file", "/T", "ABC"}, "big file"},
      {{"/d", "new", "/f", "X.ZIP", "tools", "/nu", "/t", "ABC", "/c", "C:\\SYSTEM\\VRCFG1.DAT", "here"},
       "new tools here"},
      {{"/T", "ABC", "/D", std::string(50, 'a'), std::string(50, 'b'), "/F", "X.ZIP"},
       std::string(50, 'a') + " " + std::string(29, 'b')},  // cut at 80
      {{"/F", "X.ZIP", "/T", "ABC", "/D", "/D", "twice"}, "/D twice"},
      {{"/F", "X.ZIP", "/T", "ABC", "/D", "weekly", "/r", "NODEDIFF.A*", "diff"}, "weekly diff"},
  };
  for (const Case& c : cases) {
    // OnlyControlFile expects exactly one file, so the one from the case before has to go.
    std::filesystem::remove_all(platform_.HostPath("TIC"));
    std::filesystem::create_directory(platform_.HostPath("TIC"));
    EXPECT_EQ(suite_.Run(c.words), 0) << c.description;
    EXPECT_EQ(ControlFileLine(OnlyControlFile(), "Desc "), c.description);
  }
}

TEST_F(CommandLineModeTest, NoUpdateAndLowerCaseSwitches) {
  // The file was written as X.ZIP and is still found by its lower-case name, while the control
  // file keeps the spelling of the command line.
  EXPECT_EQ(suite_.Run({"/nu", "/f", "x.zip", "/t", "abc", "/d", "d"}), 0);
  const std::string tic = OnlyControlFile();
  EXPECT_EQ(ControlFileLine(tic, "File "), "x.zip");  // as typed
  EXPECT_EQ(ControlFileLine(tic, "Area "), "abc");
  EXPECT_TRUE(tic.ends_with("\r\nNoUpdate\r\n"));
}

TEST_F(CommandLineModeTest, MissingValuesAreNamed) {
  struct Case {
    std::vector<std::string> words;
    std::string line;
  };
  // Missing values are named in the order /F, /T, /D, /R, whatever order was typed; /R is optional
  // and is named only if the switch is there. /FX.ZIP does not count as /F with a value, which has
  // to be a word of its own. After /D, another switch such as /T is not text, so /F X.ZIP /D /T
  // lacks both.
  const Case cases[] = {
      {{"/NU"}, "Nothing hatched: /F <filename>, /T <echotag> and /D <description> are missing"},
      {{"/F", "X.ZIP", "/T", "ABC"}, "Nothing hatched: /D <description> is missing"},
      {{"/FX.ZIP", "/T", "ABC", "/D", "d"}, "Nothing hatched: /F <filename> is missing"},
      {{"/T", "ABC", "/D", "d", "/F"}, "Nothing hatched: /F <filename> is missing"},
      {{"/F", "X.ZIP", "/D", "/T"}, "Nothing hatched: /T <echotag> and /D <description> are missing"},
      // A switch is no value: an empty value vanished from the words before the next switch.
      {{"/F", "X.ZIP", "/T", "/D", "text"}, "Nothing hatched: /T <echotag> is missing"},
      {{"/F", "/T", "ABC", "/D", "d"}, "Nothing hatched: /F <filename> is missing"},
      {{"/F", "X.ZIP", "/T", "/nu", "/D", "d"}, "Nothing hatched: /T <echotag> is missing"},
      {{"/F", "/c", "C:\\SYSTEM\\VRCFG1.DAT", "/T", "ABC", "/D", "d"}, "Nothing hatched: /F <filename> is missing"},
      {{"/F", "X.ZIP", "/T", "ABC", "/D", "/NU"}, "Nothing hatched: /D <description> is missing"},
      {{"/F", "X.ZIP", "/T", "ABC", "/D", "d", "/R"}, "Nothing hatched: /R <name> is missing"},
      {{"/F", "X.ZIP", "/R", "/T", "ABC", "/D", "d"}, "Nothing hatched: /R <name> is missing"},
      {{"/F", "X.ZIP", "/D", "d", "/R", "/NU"}, "Nothing hatched: /T <echotag> and /R <name> are missing"},
      {{"/F", "X.ZIP", "/T", "ABC", "/D", "d", "/R", std::string(81, 'R')},
       "Nothing hatched: /R <name> is longer than 80 characters"},
      {{"/F", "X.ZIP", "/T", "ABC", "/D", "d", "/R", "X\x7f.ZIP"}, "Nothing hatched: /R <name> holds a control character"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(suite_.Run(c.words), 3) << c.line;
    EXPECT_EQ(suite_.Lines(), Lines{c.line});
  }
  EXPECT_TRUE(suite_.TicFiles().empty());
}

TEST_F(CommandLineModeTest, ReplacesLineFollowsTheDescription) {
  EXPECT_EQ(suite_.Run({"/F", "X.ZIP", "/T", "ABC", "/R", "nodediff.a*", "/D", "diff", "/NU"}), 0);
  EXPECT_EQ(suite_.Lines(), Lines{" ! X.ZIP hatched to ABC"});
  const std::string tic = OnlyControlFile();
  // The order of the lines is fixed: /R was typed before /D, yet Replaces follows Desc, and
  // NoUpdate comes last. The name keeps its lower case.
  EXPECT_NE(tic.find("\r\nDesc diff\r\nReplaces nodediff.a*\r\nCrc CBF43926\r\nNoUpdate\r\n"), std::string::npos) << tic;

  // 80 characters still fit.
  std::filesystem::remove_all(platform_.HostPath("TIC"));
  std::filesystem::create_directory(platform_.HostPath("TIC"));
  EXPECT_EQ(suite_.Run({"/F", "X.ZIP", "/T", "ABC", "/D", "d", "/R", std::string(80, 'R')}), 0);
  EXPECT_EQ(ControlFileLine(OnlyControlFile(), "Replaces "), std::string(80, 'R'));
}

TEST_F(CommandLineModeTest, AnEmptyArgumentLeavesItsSwitchWithoutValue) {
  // The count of 7 takes in the program's name but not the closing nullptr. The empty argument
  // yields no word, so /T is followed directly by /D, which is a switch and not a value.
  const char* argv[] = {"vrhatch", "/F", "X.ZIP", "/T", "", "/D", "text", nullptr};
  EXPECT_EQ(suite_.Run(platform::SplitCommandTail(7, argv).Words), 3);
  EXPECT_EQ(suite_.Lines(), Lines{"Nothing hatched: /T <echotag> is missing"});
  EXPECT_TRUE(suite_.TicFiles().empty());
}

TEST_F(CommandLineModeTest, RefusalsGetTheirReason) {
  // Creates the folder DIR, which one case below tries to hatch.
  platform_.WriteFile("DIR/ONE", "");
  struct Case {
    std::vector<std::string> words;
    std::string line;
  };
  const std::string long_name = std::string(76, 'n') + ".ZIP";
  // The long name has 76 + 4 = 80 characters, one too many, and the tag of 31 is also one over.
  // For a file that cannot be read, the text in brackets tells a missing file from a missing
  // folder and from a folder given as the file.
  const Case cases[] = {
      {{"/F", long_name, "/T", "ABC", "/D", "d"}, " ! " + long_name + " not hatched: file name longer than 79 characters"},
      {{"/F", "X.ZIP", "/T", std::string(31, 'T'), "/D", "d"},
       " ! X.ZIP not hatched: area tag longer than 30 characters"},
      // The host's path and reason after the line of the program's own words.
      {{"/F", "MISSING.ZIP", "/T", "ABC", "/D", "d"},
       " ! MISSING.ZIP not hatched: cannot read the file (" + platform_.HostPath("MISSING.ZIP") + ": missing)"},
      {{"/F", "NO\\MISSING.ZIP", "/T", "ABC", "/D", "d"},
       " ! NO\\MISSING.ZIP not hatched: cannot read the file (" + platform_.HostPath("NO/MISSING.ZIP") +
           ": its folder " + platform_.HostPath("NO") + " is missing)"},
      {{"/F", "DIR", "/T", "ABC", "/D", "d"},
       " ! DIR not hatched: cannot read the file (" + platform_.HostPath("DIR") + ": a folder, not a file)"},
      {{"/F", "X.ZIP", "/T", "A\x7f" "B", "/D", "d"}, " ! X.ZIP not hatched: area tag holds a control character"},
      {{"/F", "X\x7f.ZIP", "/T", "ABC", "/D", "d"}, " ! X .ZIP not hatched: file name holds a control character"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(suite_.Run(c.words), 3) << c.line;
    EXPECT_EQ(suite_.Lines(), Lines{c.line});
  }
  EXPECT_TRUE(suite_.TicFiles().empty());

  // A tag of exactly 30 and a name of exactly 79 characters still fit.
  const std::string name79 = std::string(75, 'm') + ".ZIP";
  platform_.WriteFile(name79, "m");
  EXPECT_EQ(suite_.Run({"/F", name79, "/T", std::string(30, 'T'), "/D", "d"}), 0);
  EXPECT_EQ(suite_.TicFiles().size(), 1u);
}

// The name to replace is one argument as it stands: one that a blank, a tab or an ESC would
// split, the rest becoming words of the description, is refused, in the command-line and the
// watch modes alike.
TEST_F(CommandLineModeTest, AReplacesValueIsOneWordWithoutControls) {
  // Makes the folder IN, which the watch mode is pointed at below.
  platform_.WriteFile("IN/.keep", "");
  const std::string split = "Nothing hatched: /R <name> is not one word (it holds a blank or a control character)";
  const std::string control = "Nothing hatched: /R <name> holds a control character";
  struct Case {
    std::string value;
    std::string line;
  };
  // ESC, tab and blank all split an argument, so a value with one of them, even in front, is not
  // one word. \x7f does not split, so that value arrives whole and is refused for the character
  // itself.
  const Case cases[] = {
      {"NODE\x1b[2J.*", split},
      {"NODE\t.*", split},
      {"NODE DIFF", split},
      {" NODE", split},
      {"NODE\x7f", control},
  };
  for (const Case& c : cases) {
    for (const std::vector<std::string>& mode : {std::vector<std::string>{"/F", "X.ZIP"}, {"/W", "C:\\IN"}}) {
      std::vector<std::string> arguments = mode;
      arguments.insert(arguments.end(), {"/T", "ABC", "/R", c.value, "/D", "desc"});
      // The value has to go in as one host argument, before any splitting; given as ready-made
      // words it could not show that a split is noticed.
      EXPECT_EQ(suite_.RunHostArguments(arguments), 3) << c.value;
      EXPECT_EQ(suite_.Lines(), Lines{c.line}) << c.value;
    }
  }
  EXPECT_TRUE(suite_.TicFiles().empty());
  EXPECT_EQ(suite_.RunHostArguments({"/F", "X.ZIP", "/T", "ABC", "/R", "NODEDIFF.A*", "/D", "desc"}), 0);
  EXPECT_EQ(ControlFileLine(OnlyControlFile(), "Replaces "), "NODEDIFF.A*");
}

TEST_F(CommandLineModeTest, ControlCharactersInArgumentsSeparateWords) {
  // As the host hands the arguments over: each is split at characters up to 20 hexadecimal.
  const char* argv[] = {"vrhatch", "/F", "X.ZIP", "/T", "A\x01" "B", "/D", "x\ty\r\nCrc 0", nullptr};
  EXPECT_EQ(suite_.Run(platform::SplitCommandTail(7, argv).Words), 0);
  const std::string tic = OnlyControlFile();
  EXPECT_EQ(ControlFileLine(tic, "Area "), "A");
  EXPECT_EQ(ControlFileLine(tic, "Desc "), "x y Crc 0");
  // The line end inside the description argument only separates words, so its "Crc 0" stays text
  // in the Desc line and cannot start a second Crc line. The tag was split at \x01 too: A is the
  // value, and B, standing before /D, is left out.
  EXPECT_EQ(ControlFileLine(tic, "Crc "), "CBF43926");
}

TEST_F(CommandLineModeTest, ATicDirectoryWithoutItsBackslashReceivesTheControlFile) {
  // Neither folder ends in a backslash. Simply joining folder and name would give
  // C:\TICVR614401.TIC, a file beside the TIC folder, which the last check rules out.
  platform_.WriteFile("SYSTEM/VRCFG1.DAT", testkit::SystemConfigBuilder().BbsDir("C:\\BBS").TicDir("C:\\TIC").Bytes());
  EXPECT_EQ(suite_.Run({"/F", "X.ZIP", "/T", "ABC", "/D", "d"}), 0);
  EXPECT_EQ(suite_.TicFiles(), std::vector<std::string>{"VR614401.TIC"});
  EXPECT_FALSE(platform_.Exists("TICVR614401.TIC"));
}

TEST_F(CommandLineModeTest, TicDirectoryMissingOrNotCreatable) {
  const std::string tic = platform_.HostPath("TIC");
  const std::string line = " ! X.ZIP not hatched: cannot create the control file (TIC directory C:\\TIC\\ -> ";
  std::filesystem::remove_all(tic);
  EXPECT_EQ(suite_.Run({"/F", "X.ZIP", "/T", "ABC", "/D", "d"}), 3);
  EXPECT_EQ(suite_.Lines(), Lines{line + tic + ": missing)"});

  // The name is free since the folder was removed, so a plain file can take its place.
  platform_.WriteFile("TIC", "a file");
  EXPECT_EQ(suite_.Run({"/F", "X.ZIP", "/T", "ABC", "/D", "d"}), 3);
  EXPECT_EQ(suite_.Lines(), Lines{line + tic + ": not a folder)"});
}

// As a user whose rights count, the host's refusal is named with the place: a TIC folder the
// node may not write in, a configuration it may not read.
TEST_F(CommandLineModeTest, WhatTheHostDeniesAnotherUserIsNamedWithItsPlace) {
  testkit::OpenToOtherUsers(platform_.Directory());
  std::filesystem::permissions(platform_.HostPath("TIC"), testkit::kNoWritingForAll);
  const std::string tic = platform_.HostPath("TIC");
  // File permissions do not hold back the superuser, so the run is made as another user. Exit code
  // and first line come back as one string, joined by a bar.
  testkit::OtherUserRun run = testkit::RunAsOtherUser([this] {
    const int exit_code = suite_.Run({"/F", "X.ZIP", "/T", "ABC", "/D", "d"});
    return std::to_string(exit_code) + "|" + (suite_.Lines().empty() ? std::string() : suite_.Lines()[0]);
  });
  if (!run.Unavailable.empty()) GTEST_SKIP() << run.Unavailable;
  ASSERT_TRUE(run.Ended);
  EXPECT_EQ(run.Answer, "3| ! X.ZIP not hatched: cannot create the control file (TIC directory C:\\TIC\\ -> " + tic +
                            ": access denied)");

  // Only the owner may read the configuration now, so the other user's run fails earlier than
  // before, at its settings instead of at the control file.
  std::filesystem::permissions(platform_.HostPath("SYSTEM/VRCFG1.DAT"), std::filesystem::perms::owner_read);
  run = testkit::RunAsOtherUser([this] {
    const int exit_code = suite_.Run({"/F", "X.ZIP", "/T", "ABC", "/D", "d"});
    std::string answer = std::to_string(exit_code);
    for (const std::string& line : suite_.Lines()) answer += "|" + line;
    return answer;
  });
  ASSERT_TRUE(run.Ended);
  // The first line alone would suggest that the file is missing; the second adds the host path and
  // the real reason.
  EXPECT_EQ(run.Answer, "3|MISSING CONTROL FILE. C:\\SYSTEM\\VRCFG1.DAT PLEASE RUN VRSETUP|C:\\SYSTEM\\VRCFG1.DAT -> " +
                            platform_.HostPath("SYSTEM/VRCFG1.DAT") + ": access denied");
}

// Whatever fails at the host while the control file is written, flushed, closed or named (a
// network client reports a write-back that failed at close), the hatch is not reported:
// nothing stays in the TIC directory, under either name, and the host's words are shown.
TEST_F(CommandLineModeTest, AControlFileTheHostFailsToWriteFlushCloseOrNameIsNoHatch) {
  using testkit::HostCall;
  struct Case {
    HostCall call;
    int error;
    const char* path_text;  // the temporary, or the TIC directory itself
    std::string line;
  };
  const std::string cannot = " ! X.ZIP not hatched: cannot write the control file ";
  // The cases follow the control file through its making: the temporary is written, flushed and
  // closed, and then the TIC directory is flushed, which concerns the file's name. That last
  // failure comes latest of all, and even then no control file may be left behind.
  const Case cases[] = {
      {HostCall::Pwrite, ENOSPC, ".TMP", cannot + "(No space left on device)"},
      {HostCall::Pwrite, EIO, ".TMP", cannot + "(Input/output error)"},
      {HostCall::Fdatasync, EIO, ".TMP", cannot + "(Input/output error)"},
      {HostCall::Fdatasync, ENOSPC, ".TMP", cannot + "(No space left on device)"},
      {HostCall::Close, ENOSPC, ".TMP", cannot + "(No space left on device)"},
      {HostCall::Close, EDQUOT, ".TMP", cannot + "(Disk quota exceeded)"},
      {HostCall::Close, EIO, ".TMP", cannot + "(Input/output error)"},
      {HostCall::Close, ESTALE, ".TMP", cannot + "(Stale file handle)"},
      {HostCall::Fsync, EIO, "/TIC", cannot + "(Input/output error)"},
  };
  for (const Case& c : cases) {
    // Several cases expect the same line, so the call and the error are needed to tell which one
    // failed.
    const std::string what = std::string(testkit::HostCallName(c.call)) + " " + testkit::ErrnoName(c.error);
    testkit::FailingHostCalls calls;
    calls.Fail(c.call, 1, c.error, false, c.path_text);
    EXPECT_EQ(suite_.Run({"/F", "X.ZIP", "/T", "ABC", "/D", "d"}), 3) << what;
    EXPECT_EQ(suite_.Lines(), Lines{c.line}) << what;
    EXPECT_EQ(suite_.TicFiles(), std::vector<std::string>{}) << what;
    // The handle must be given up on each of these paths, also when closing it is the very call
    // that fails.
    EXPECT_EQ(platform_.HostDos().OpenHandles(), 0u) << what;
  }
}

}  // namespace
