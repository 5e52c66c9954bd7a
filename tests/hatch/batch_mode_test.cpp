/*
 * Runs the program on list files, named on the command line as @file, and compares the exit code,
 * the printed lines and the control files left in the TIC folder. The fixture puts down two files
 * to hatch, writes a list as HATCH.LST and reads areas and descriptions back from the control
 * files. The first tests deal with how lines are split, skipped, cut or refused, the later ones
 * mostly with how the list is opened. A refused line makes the exit code 3 without stopping the
 * lines after it.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "testkit/faulty_dos.h"
#include "testkit/sample_suite.h"

namespace {

using Lines = std::vector<std::string>;
using namespace std::string_literals;

class BatchModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform_.WriteFile("A.ZIP", "123456789");
    platform_.WriteFile("B.ZIP", "");
  }
  // Overwrites HATCH.LST, so a test can call it again with another list. The list's name goes in
  // front of the extra words.
  int RunList(const std::string& list, std::vector<std::string> more = {}) {
    platform_.WriteFile("HATCH.LST", list);
    more.insert(more.begin(), "@HATCH.LST");
    return suite_.Run(more);
  }
  // The control files' "Area " and "Desc " lines, in the order of their names.
  Lines AreasAndDescriptions() {
    Lines fields;
    for (const std::string& name : suite_.TicFiles()) {
      const std::string tic = suite_.TicFile(name);
      for (const char* head : {"\r\nArea ", "\r\nDesc "}) {
        // Both heads are 7 characters long with their line end, so + 7 lands on the value. The
        // line end in front keeps an "Area " inside a description from being taken for the field.
        const std::size_t from = tic.find(head) + 7;
        fields.push_back(tic.substr(from, tic.find("\r\n", from) - from));
      }
    }
    return fields;
  }

  testkit::ScopedPlatform platform_;
  // Built from platform_, which therefore has to be declared first.
  testkit::SampleSuite suite_{platform_};
};

TEST_F(BatchModeTest, HatchesEveryLineAndSkipsComments) {
  const std::string list =
      "; a comment\r\n"
      "!another\r\n"
      ":and another\r\n"
      "\r\n"
      "A.ZIP FILES  new  tools \r\n"
      "B.ZIP   OTHER\r\n";
  EXPECT_EQ(RunList(list), 0);
  EXPECT_EQ(suite_.Lines(), (Lines{" ! A.ZIP hatched to FILES", " ! B.ZIP hatched to OTHER"}));
  EXPECT_EQ(suite_.TicFiles(), (Lines{"VR614401.TIC", "VR614402.TIC"}));
  // The description is the rest of the line without its outer blanks; the two blanks inside "new
  // tools" stay. B.ZIP has no description and is hatched all the same.
  EXPECT_EQ(AreasAndDescriptions(), (Lines{"FILES", "new  tools", "OTHER", ""}));
}

// One name to replace cannot stand for every file of a list: refused, nothing hatched.
TEST_F(BatchModeTest, AReplacesSwitchIsRefusedWithAList) {
  EXPECT_EQ(RunList("A.ZIP FILES new\r\n", {"/R", "OLD.*"}), 3);
  EXPECT_EQ(suite_.Lines(), Lines{"Nothing hatched: /R <name> is not taken with a list; give each file its own hatch"});
  EXPECT_TRUE(suite_.TicFiles().empty());
}

TEST_F(BatchModeTest, LinesThatHatchNothingSayWhy) {
  const std::string list =
      "  ;A.ZIP TAG text\r\n"  // a blank first: no comment, the file ;A.ZIP
      "   \r\n"
      "A.ZIP\r\n"
      "A.ZIP FILES ok\r\n";
  // One hatched line does not make up for the refused ones. A line of blanks is not skipped like
  // an empty one, but reported with an empty file name.
  EXPECT_EQ(RunList(list), 3);
  EXPECT_EQ(suite_.Lines(), (Lines{" ! ;A.ZIP not hatched: cannot read the file (" + platform_.HostPath(";A.ZIP") +
                                       ": missing)",
                                   " !  not hatched: no file name",
                                   " ! A.ZIP not hatched: no area tag", " ! A.ZIP hatched to FILES"}));
  EXPECT_EQ(suite_.TicFiles().size(), 1u);
}

TEST_F(BatchModeTest, OddListFiles) {
  struct Case {
    const char* what;
    std::string list;
    Lines lines;
    int exit_code;
  };
  const std::string long_line = "A.ZIP FILES " + std::string(10000, 'd');
  // Ctrl-Z ends the list, so the B.ZIP behind it is not read. A byte order mark is dropped before
  // the first line is judged, or the semicolon after it would not make a comment. The s suffix
  // keeps what follows a NUL, where a plain literal would end. In the last case the second line is
  // two NULs: they show as two blanks, and the missing tag is reported, not the control
  // characters.
  const Case cases[] = {
      {"LF line ends", "A.ZIP T1 one\nB.ZIP T2 two\n", {" ! A.ZIP hatched to T1", " ! B.ZIP hatched to T2"}, 0},
      {"CR line ends", "A.ZIP T1 one\rB.ZIP T2 two\r", {" ! A.ZIP hatched to T1", " ! B.ZIP hatched to T2"}, 0},
      {"no final line end", "A.ZIP T1 one\r\nB.ZIP T2 two", {" ! A.ZIP hatched to T1", " ! B.ZIP hatched to T2"}, 0},
      {"Ctrl-Z in the middle", "A.ZIP T1 one\r\n\x1a" "B.ZIP T2 two\r\n", {" ! A.ZIP hatched to T1"}, 0},
      {"10,000-character line", long_line + "\r\nB.ZIP T2 two\r\n", {" ! A.ZIP hatched to FILES", " ! B.ZIP hatched to T2"}, 0},
      {"empty list", "", {}, 0},
      {"byte order mark", "\xEF\xBB\xBF" "A.ZIP T1 one\r\n", {" ! A.ZIP hatched to T1"}, 0},
      {"byte order mark before a comment", "\xEF\xBB\xBF;A.ZIP T1 one\r\nB.ZIP T2 two", {" ! B.ZIP hatched to T2"}, 0},
      {"NUL in the file name", "A\0.ZIP T1 x\r\n"s, {" ! A .ZIP not hatched: file name holds a control character"}, 3},
      {"binary junk", "\x01\x02\xff\xfe \x80\x81 \x7f\r\n\x00\x00"s,
       {" !   \xff\xfe not hatched: file name holds a control character", " !    not hatched: no area tag"}, 3},
  };
  for (const Case& c : cases) {
    // Emptied so that the count below is this case's own, and made again because a hatch does not
    // create the folder.
    std::filesystem::remove_all(platform_.HostPath("TIC"));
    std::filesystem::create_directory(platform_.HostPath("TIC"));
    EXPECT_EQ(RunList(c.list), c.exit_code) << c.what;
    EXPECT_EQ(suite_.Lines(), c.lines) << c.what;
    std::size_t hatched = 0;
    for (const std::string& line : c.lines) hatched += line.find(" hatched to ") != std::string::npos;
    EXPECT_EQ(suite_.TicFiles().size(), hatched) << c.what;
  }
}

TEST_F(BatchModeTest, ControlCharactersInTagsAreRefusedAndShownAsBlanks) {
  struct Case {
    const char* what;
    std::string line;
    std::string report;
  };
  // Neither ESC nor tab ends a word in a list, so T, tab, G is one tag and is refused whole, while
  // on the command line these characters split words. The report shows a blank for each control
  // character of a file name.
  const Case cases[] = {
      {"ESC sequences", "A.ZIP \x1b[2J\x1b[31mTAG d", " ! A.ZIP not hatched: area tag holds a control character"},
      {"DEL", "A.ZIP T\x7fG d", " ! A.ZIP not hatched: area tag holds a control character"},
      {"tab", "A.ZIP T\tG d", " ! A.ZIP not hatched: area tag holds a control character"},
      {"NUL", "A.ZIP T\0G d"s, " ! A.ZIP not hatched: area tag holds a control character"},
      {"a title change in the file name", "\x1b]0;owned\x07 TAG d",
       " !  ]0;owned  not hatched: file name holds a control character"},
      {"DEL in the file name", "A\x7f.ZIP TAG d", " ! A .ZIP not hatched: file name holds a control character"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunList(c.line + "\r\n"), 3) << c.what;
    EXPECT_EQ(suite_.Lines(), Lines{c.report}) << c.what;
  }
  EXPECT_TRUE(suite_.TicFiles().empty());
}

TEST_F(BatchModeTest, DescriptionOfALongLineIsCutAt80) {
  EXPECT_EQ(RunList("A.ZIP FILES " + std::string(10000, 'd') + "\r\n"), 0);
  EXPECT_EQ(AreasAndDescriptions(), (Lines{"FILES", std::string(80, 'd')}));
}

TEST_F(BatchModeTest, ControlCharactersInADescriptionAreBlanks) {
  // Unlike a tag, a description may hold control characters; each becomes one blank. The literal
  // is broken after \x7f because the f of "four" would be read into the escape.
  EXPECT_EQ(RunList("A.ZIP FILES one\ttwo\x01three\x7f" "four\x1b[2J\r\n"), 0);
  EXPECT_EQ(AreasAndDescriptions(), (Lines{"FILES", "one two three four [2J"}));
}

TEST_F(BatchModeTest, NoUpdateMarksEveryHatchAndTheOtherSwitchesDoNothing) {
  EXPECT_EQ(RunList("A.ZIP T1 one\r\nB.ZIP T2 two\r\n", {"/NU", "/F", "B.ZIP", "/T", "X", "/D", "y"}), 0);
  const Lines files = suite_.TicFiles();
  ASSERT_EQ(files.size(), 2u);
  for (const std::string& name : files) EXPECT_TRUE(suite_.TicFile(name).ends_with("\r\nNoUpdate\r\n")) << name;
  EXPECT_EQ(AreasAndDescriptions(), (Lines{"T1", "one", "T2", "two"}));
}

TEST_F(BatchModeTest, AListThatIsADeviceIsNotRead) {
  // The first two devices have no end, so reading them through would not return. /dev/null would
  // read as an empty list, which gives exit code 0, so the 3 shows a refusal.
  for (const std::string device : {"/dev/zero", "/dev/urandom", "/dev/null"}) {
    EXPECT_EQ(suite_.Run({"@" + device}), 3) << device;
    EXPECT_EQ(suite_.Lines(), Lines{"ERROR READING " + device});
  }
  EXPECT_TRUE(suite_.TicFiles().empty());
  EXPECT_TRUE(platform_.Output().Prompts().empty());
}

TEST_F(BatchModeTest, TheFilesItOnlyReadsAreNeverOpenForWriting) {
  platform_.WriteFile("HATCH.LST", "A.ZIP FILES one\r\n");
  const int watcher = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watcher, 0);
  const char* read_only[] = {"A.ZIP", "HATCH.LST", "SYSTEM/VRCFG1.DAT", "BBS/MAKEKELV.DAT"};
  std::map<int, std::string> watched;
  // The watches must stand before the run, as inotify reports only later events. Closing a file
  // that was opened for writing gives IN_CLOSE_WRITE even if nothing was written, so the open mode
  // itself is tested.
  for (const char* file : read_only)
    watched[inotify_add_watch(watcher, platform_.HostPath(file).c_str(), IN_CLOSE_WRITE | IN_CLOSE_NOWRITE | IN_MODIFY)] = file;
  EXPECT_EQ(suite_.Run({"@HATCH.LST"}), 0);

  std::map<std::string, std::uint32_t> seen;
  alignas(inotify_event) char events[16384];
  for (ssize_t got; (got = read(watcher, events, sizeof events)) > 0;) {
    for (char* at = events; at < events + got; at += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(at)->len) {
      const auto* event = reinterpret_cast<inotify_event*>(at);
      seen[watched[event->wd]] |= event->mask;
    }
  }
  close(watcher);
  for (const char* file : read_only) {
    // Shows that the watch worked; without this the next check would also pass for a file that was
    // not opened.
    EXPECT_TRUE(seen[file] & IN_CLOSE_NOWRITE) << file << " was read";
    EXPECT_FALSE(seen[file] & (IN_CLOSE_WRITE | IN_MODIFY)) << file << " was open for writing";
  }
}

// A list below folders whose path is longer than the host takes in one call, made folder
// by folder; its host path.
std::string ListBeyondTheHostsPathLength(const std::string& folder) {
  std::filesystem::create_directories(folder);
  int at = open(folder.c_str(), O_DIRECTORY | O_RDONLY);
  std::string path = folder;
  const std::string name(250, 'p');
  // Each round adds 251 characters to the path but hands the host only the 250-character name,
  // relative to the folder opened last, so no call here meets the length limit.
  while (path.size() < PATH_MAX) {
    mkdirat(at, name.c_str(), 0755);
    const int below = openat(at, name.c_str(), O_DIRECTORY | O_RDONLY);
    close(at);
    at = below;
    path += "/" + name;
  }
  const int list = openat(at, "DEEP.LST", O_CREAT | O_WRONLY, 0644);
  EXPECT_EQ(write(list, "A.ZIP FILES deep\r\n", 18), 18);
  close(list);
  close(at);
  return path + "/DEEP.LST";
}

TEST_F(BatchModeTest, AListThatCannotBeOpenedSaysWhy) {
  const std::string long_dos_name = "C:\\" + std::string(78, 'L');
  // Here a single name is too long; in deep_list each name fits and only the whole path does not.
  const std::string too_long_a_name = platform_.HostPath("LISTS") + "/" + std::string(NAME_MAX + 1, 'n') + ".lst";
  const std::string deep_list = ListBeyondTheHostsPathLength(platform_.HostPath("LISTS"));
  struct Case {
    std::string list;
    std::string line;
  };
  const Case cases[] = {
      {"NOSUCH.LST", "FILE NOT FOUND : NOSUCH.LST"},
      {"C:\\NO\\SUCH.LST", "FILE NOT FOUND : C:\\NO\\SUCH.LST"},
      // A DOS name cut to fit would name another file.
      {long_dos_name, "FILE NAME LONGER THAN 80 CHARACTERS : " + long_dos_name},
      {"C:\\SYSTEM", "A DIRECTORY, NOT A LIST : C:\\SYSTEM"},
      {platform_.HostPath("TIC"), "A DIRECTORY, NOT A LIST : " + platform_.HostPath("TIC")},
      // A name the host cannot take is no proof that the list is missing.
      {too_long_a_name, "NAME LONGER THAN THE HOST TAKES : " + too_long_a_name},
      {deep_list, "NAME LONGER THAN THE HOST TAKES : " + deep_list},
  };
  platform_.WriteFile(long_dos_name.substr(3, 77), "A.ZIP FILES cut\r\n");
  for (const Case& c : cases) {
    EXPECT_EQ(suite_.Run({"@" + c.list}), 3) << c.list;
    EXPECT_EQ(suite_.Lines(), Lines{c.line});
  }
  EXPECT_TRUE(suite_.TicFiles().empty());

  testkit::FaultyDos faulty(platform_.HostDos());
  platform_.UseDos(faulty);
  platform_.WriteFile("HATCH.LST", "A.ZIP FILES one\r\n");
  // The third open is the list's own; the file exists and could otherwise be read.
  faulty.FailCall(testkit::DosCall::Open, 3, platform::dos::kAccessDenied);  // the configurations come first
  EXPECT_EQ(suite_.Run({"@HATCH.LST"}), 3);
  EXPECT_EQ(suite_.Lines(), Lines{"ACCESS DENIED : HATCH.LST"});
  EXPECT_TRUE(suite_.TicFiles().empty());
}

TEST_F(BatchModeTest, AHostPathToAListIsReadWhateverItsLength) {
  // Each part is short enough for the host, yet the path is well over 80 characters: that limit is
  // for DOS names.
  const std::string folder = std::string(70, 'f') + "/" + std::string(70, 'g');
  platform_.WriteFile(folder + "/" + std::string(70, 'l') + ".lst", "A.ZIP FILES one\r\n");
  EXPECT_EQ(suite_.Run({"@" + platform_.HostPath(folder + "/" + std::string(70, 'l') + ".lst")}), 0);
  EXPECT_EQ(suite_.Lines(), Lines{" ! A.ZIP hatched to FILES"});
}

}  // namespace
