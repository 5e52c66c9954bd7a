// What the watch mode hatches and how it describes it, and what its state keeps from one run
// to the next: in the program's own process on the fake clock, the folder's news scripted,
// the files real.
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/control_characters.h"
#include "testkit/failing_host_calls.h"
#include "tests/hatch/in_process_watch.h"

namespace {

namespace fs = std::filesystem;
using testkit::Written;

class WatchedFilesTest : public InProcessWatchTest {
 protected:
  // News that these files were written, the files written first.
  void Arrive(std::int64_t ms, const std::vector<std::pair<std::string, std::string>>& files,
              const std::string& folder = "IN") {
    platform::WatchNews news;
    for (const auto& [name, bytes] : files) news.Written.push_back(name);
    watches_.At(ms, news, [this, files, folder] {
      for (const auto& [name, bytes] : files) EXPECT_TRUE(platform_.WriteFile(folder + "/" + name, bytes)) << name;
    });
  }
  // Whether a line of the last run's output begins with this text.
  bool Said(const std::string& start) {
    const Lines& lines = platform_.Output().Lines();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(start); });
  }
};

// Uploads whose names would make the tosser send another file: the node's configuration,
// a file of a subfolder, one outside the suite.  Each is refused; the control files that are
// written name exactly the file that arrived and carry its own CRC.
TEST_F(WatchedFilesTest, ANameIsNeverTakenForAPath) {
  platform_.WriteFile("IN/SUB/B.ZIP", "a file of a subfolder");
  platform_.WriteFile("SECRET", "outside the suite");
  struct Upload {
    std::string name;
    std::string reason;
  };
  const Upload refused[] = {
      {"X\\..\\..\\SYSTEM\\VRCFG1.DAT", "file name holds a path separator"},
      {"SUB\\B.ZIP", "file name holds a path separator"},
      {"C:B.ZIP", "file name holds a drive colon"},
      {"*.ZIP", "file name holds a wildcard"},
      {"TWO WORDS.ZIP", "file name holds a blank"},
      {"NEL\xc2\x85.ZIP", "file name holds a control character"},
      {"CON.ZIP", "file name is a DOS device name"},
      {"COM3", "file name is a DOS device name"},
  };
  std::vector<std::pair<std::string, std::string>> uploads{{"NULL.ZIP", "plain"}};
  for (const Upload& upload : refused) uploads.emplace_back(upload.name, "upload " + upload.name);
  Arrive(0, uploads);
  watches_.At(3000, {});
  EXPECT_EQ(Watch(), 0);
  EXPECT_TRUE(Said(" ! C:\\IN\\NULL.ZIP hatched to AREA")) << ::testing::PrintToString(platform_.Output().Lines());
  for (const Upload& upload : refused)
    EXPECT_TRUE(Said(" ! " + platform::BlankTerminalControls("C:\\IN\\" + upload.name) + " not hatched: " + upload.reason))
        << upload.name;
  EXPECT_EQ(platform_.Output().Lines().size(), 2 + std::size(refused));
  EXPECT_EQ(Hatched(), (Hatches{{"C:\\IN\\NULL.ZIP", {CrcText("plain")}}}));

  // A folder given as a host path, and a name that climbs out of it.
  const std::string climb = "X\\..\\..\\SECRET";  // from IN\X up to the test's directory
  Arrive(0, {{climb, "upload"}});
  watches_.At(3000, {});
  EXPECT_EQ(Watch({"/D", "d"}, platform_.HostPath("IN")), 0);
  EXPECT_TRUE(Said(" ! " + platform_.HostPath("IN") + "/" + climb + " not hatched: file name holds a path separator"))
      << ::testing::PrintToString(platform_.Output().Lines());
  EXPECT_EQ(Hatched().size(), 1u);
}

TEST_F(WatchedFilesTest, ARestartHatchesWhatArrivedOrChangedMeanwhileAndARewriteHatchesAgain) {
  platform_.WriteFile("IN/OLD.ZIP", "old");
  platform_.WriteFile("IN/KEPT.ZIP", "kept");
  watches_.At(3000, {});
  EXPECT_EQ(Watch(), 0);
  EXPECT_EQ(platform_.Output().Lines().size(), 3u) << ::testing::PrintToString(platform_.Output().Lines());

  platform_.WriteFile("IN/NEW.ZIP", "new");
  platform_.WriteFile("IN/OLD.ZIP", "old, written again");
  Arrive(3000, {{"KEPT.ZIP", "kept, written again while watched"}});
  watches_.At(6000, {});
  EXPECT_EQ(Watch(), 0);
  EXPECT_EQ(platform_.Output().Lines().size(), 4u) << ::testing::PrintToString(platform_.Output().Lines());
  EXPECT_EQ(Hatched(), (Hatches{{"C:\\IN\\KEPT.ZIP", {CrcText("kept"), CrcText("kept, written again while watched")}},
                                {"C:\\IN\\NEW.ZIP", {CrcText("new")}},
                                {"C:\\IN\\OLD.ZIP", {CrcText("old"), CrcText("old, written again")}}}));

  // Nothing changed: nothing hatched again.
  watches_.At(3000, {});
  EXPECT_EQ(Watch(), 0);
  EXPECT_EQ(platform_.Output().Lines(), Lines{"Watching C:\\IN for AREA"});
}

TEST_F(WatchedFilesTest, AFileThatCouldNotBeHatchedIsTriedAgainWhenItChanges) {
  fs::remove(platform_.HostPath("TIC"));
  Arrive(0, {{"A.ZIP", "first"}});
  // Changed well before the pause after the failure ends.
  watches_.At(2500, Written("A.ZIP"), [&] {
    EXPECT_TRUE(Said(" ! C:\\IN\\A.ZIP not hatched: cannot create the control file"))
        << ::testing::PrintToString(platform_.Output().Lines());
    fs::create_directory(platform_.HostPath("TIC"));
    platform_.WriteFile("IN/A.ZIP", "second");
  });
  watches_.At(4600, {});
  EXPECT_EQ(Watch(), 0);
  EXPECT_EQ(platform_.Output().Lines().back(), " ! C:\\IN\\A.ZIP hatched to AREA");
  EXPECT_EQ(Hatched(), (Hatches{{"C:\\IN\\A.ZIP", {CrcText("second")}}}));
}

// A control file the host fails to close (a write-back refused at close) is no hatch: the
// state does not record it, the watcher tries it again after a pause, and a restart hatches
// it.
TEST_F(WatchedFilesTest, AControlFileTheHostFailsToCloseIsTriedAgainAndNeverRecorded) {
  platform_.WriteFile("IN/A.ZIP", "first");
  const std::string failed = " ! C:\\IN\\A.ZIP not hatched: cannot write the control file (No space left on device)";
  {
    testkit::FailingHostCalls calls;
    calls.Fail(testkit::HostCall::Close, 1, ENOSPC, true, ".TMP");
    watches_.At(2001, {}, [&] {
      EXPECT_TRUE(Said(failed)) << ::testing::PrintToString(platform_.Output().Lines());
      for (const auto& [name, bytes] : platform_.Files()) {
        EXPECT_FALSE(name.starts_with("TIC/")) << name;
        if (name.ends_with(".VRW")) {
          EXPECT_EQ(bytes.find("A.ZIP"), std::string::npos) << bytes;
        }
      }
    });
    watches_.At(8000, {});
    EXPECT_EQ(Watch(), 0);
    // Tried again, unchanged, once the pause was over.
    EXPECT_EQ(platform_.Output().Lines(), (Lines{"Watching C:\\IN for AREA", failed, failed}));
  }
  EXPECT_EQ(Hatched(), Hatches{});
  watches_.At(3000, {});
  EXPECT_EQ(Watch(), 0);
  EXPECT_EQ(platform_.Output().Lines().back(), " ! C:\\IN\\A.ZIP hatched to AREA");
  EXPECT_EQ(Hatched(), (Hatches{{"C:\\IN\\A.ZIP", {CrcText("first")}}}));
}

// Four bytes that, after prefix, make the CRC-32 target: the reflected CRC run back from the
// target, each step's table entry found by its top byte, which no two entries share.
std::string CrcForgingSuffix(const std::string& prefix, std::uint32_t target) {
  std::uint32_t table[256];
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    table[n] = c;
  }
  std::uint32_t reg = ~target;
  for (int step = 0; step < 4; ++step) {
    std::uint32_t j = 0;
    while ((table[j] >> 24) != (reg >> 24)) ++j;
    reg = ((reg ^ table[j]) << 8) | j;
  }
  const std::uint32_t bytes = reg ^ ~ZlibCrc(prefix);
  std::string suffix;
  for (int i = 0; i < 4; ++i) suffix += static_cast<char>((bytes >> (8 * i)) & 0xFF);
  return suffix;
}

// One byte through a pipe, to let two watchers take turns; false after a minute without it.
void Tell(int pipe) { EXPECT_EQ(write(pipe, "x", 1), 1); }
bool Heard(int pipe) {
  pollfd ready{pipe, POLLIN, 0};
  char byte = 0;
  return poll(&ready, 1, 60000) == 1 && read(pipe, &byte, 1) == 1;
}

// Two folders whose host paths share the CRC-32 that names their state, watched at once:
// each gets a name of its own, and neither is told to remove the other's state.
TEST_F(WatchedFilesTest, FoldersWhosePathsShareTheStateNameAreToldApart) {
  const std::string first = platform_.HostPath("IN");
  std::string second;
  for (char c = 'A'; c <= 'Z' && second.empty(); ++c) {
    for (char d = 'A'; d <= 'Z' && second.empty(); ++d) {
      const std::string prefix = platform_.HostPath(std::string("B") + c + d);
      const std::string suffix = CrcForgingSuffix(prefix, ZlibCrc(first));
      // Plain characters only: the name is given as a word of the command line.
      if (std::all_of(suffix.begin(), suffix.end(), [](char b) { return b > ' ' && b < 0x7F && b != '/' && b != '\\'; }))
        second = prefix + suffix;
    }
  }
  ASSERT_FALSE(second.empty()) << "no plain colliding name found";
  ASSERT_EQ(ZlibCrc(second), ZlibCrc(first));
  fs::create_directory(second);
  platform_.WriteFile("IN/ONE.ZIP", "one");
  platform_.WriteFile(second.substr(platform_.Directory().size() + 1) + "/TWO.ZIP", "two");
  for (int run = 0; run < 2; ++run) {  // the second run finds both states, and hatches nothing again
    SCOPED_TRACE(run);
    const std::size_t lines = run == 0 ? 2 : 1;
    // The second folder's watcher in a process of its own: it watches until the first does.
    int second_watches[2], first_watches[2];
    ASSERT_EQ(pipe(second_watches), 0);
    ASSERT_EQ(pipe(first_watches), 0);
    const pid_t other = fork();
    if (other == 0) {
      watches_.At(0, {}, [&] {
        Tell(second_watches[1]);
        if (!Heard(first_watches[0])) _exit(20);
      });
      watches_.At(3000, {});
      const int code = Watch({"/D", "d"}, second);
      _exit(code == 0 && platform_.Output().Lines().size() == lines ? 0 : 10 + code);
    }
    ASSERT_TRUE(Heard(second_watches[0]));
    watches_.At(0, {}, [&] { Tell(first_watches[1]); });
    watches_.At(3000, {});
    EXPECT_EQ(Watch({"/D", "d"}, first), 0);
    Tell(first_watches[1]);  // should the first never have watched: the second need not wait
    int status = -1;
    EXPECT_EQ(waitpid(other, &status, 0), other);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    for (int fd : {second_watches[0], second_watches[1], first_watches[0], first_watches[1]}) close(fd);
    EXPECT_EQ(platform_.Output().Lines().size(), lines) << ::testing::PrintToString(platform_.Output().Lines());
    EXPECT_EQ(Hatched(), (Hatches{{first + "/ONE.ZIP", {CrcText("one")}}, {second + "/TWO.ZIP", {CrcText("two")}}}));
  }
}

// An archive that unpacks to a quarter of a gigabyte of zeros (four times what the search
// reads) before its FILE_ID.DIZ is described by its name once the search has read its share,
// and the files after it are hatched.
TEST_F(WatchedFilesTest, ADecompressionBombIsDescribedByItsName) {
  if (std::system("command -v zstd >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "zstd is not installed (scripts/install-deps.sh installs it)";
  platform_.WriteFile("MAKE/FILE_ID.DIZ", "Not to be read\r\n");
  ASSERT_EQ(std::system(("cd '" + platform_.HostPath("MAKE") + "' && truncate -s 256M A.BIN && tar --zstd -cf ../BOMB.TZS " +
                         "A.BIN FILE_ID.DIZ && rm A.BIN").c_str()), 0);
  const std::string bomb = platform_.ReadFile("BOMB.TZS");
  ASSERT_LT(bomb.size(), 1u << 20);
  Arrive(0, {{"BOMB.TZS", bomb}});
  Arrive(1000, {{"AFTER.TXT", "after"}});
  watches_.At(4000, {});
  EXPECT_EQ(Watch({}), 0);
  EXPECT_EQ(platform_.Output().Lines(),
            (Lines{"Watching C:\\IN for AREA", " ! C:\\IN\\BOMB.TZS hatched to AREA", " ! C:\\IN\\AFTER.TXT hatched to AREA"}));
  EXPECT_EQ(ControlFileLine(ControlFileOf("C:\\IN\\BOMB.TZS"), "Desc "), "BOMB.TZS");
  EXPECT_EQ(ControlFileLine(ControlFileOf("C:\\IN\\AFTER.TXT"), "Desc "), "AFTER.TXT");
}

TEST_F(WatchedFilesTest, ArchivesAreDescribedByTheirDizAndOtherFilesByTheirName) {
  if (std::system("command -v zip >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "zip is not installed (scripts/install-deps.sh installs it)";
  platform_.WriteFile("MAKE/FILE_ID.DIZ", "\r\n  Nodelist tools\x01 v2 " + std::string(100, 'x') + "\r\nline two\r\n");
  platform_.WriteFile("MAKE/TOOL.EXE", "tool");
  ASSERT_EQ(std::system(("cd '" + platform_.HostPath("MAKE") + "' && zip -q ../TOOLS.ZIP FILE_ID.DIZ TOOL.EXE").c_str()), 0);
  const std::string archive = platform_.ReadFile("TOOLS.ZIP");
  Arrive(0, {{"TOOLS.ZIP", archive},
             {"BROKEN.ZIP", archive.substr(0, 40) + std::string(200, '\0')},
             {"NOTES.TXT", "just text"}});
  watches_.At(3000, {});
  EXPECT_EQ(Watch({"/R", "TOOLS.*", "/NU"}), 0);
  EXPECT_EQ(Hatched().size(), 3u);
  const std::string tools = ControlFileOf("C:\\IN\\TOOLS.ZIP");
  EXPECT_EQ(ControlFileLine(tools, "Desc "), ("Nodelist tools  v2 " + std::string(100, 'x')).substr(0, 80));
  EXPECT_EQ(ControlFileLine(tools, "Replaces "), "TOOLS.*");
  EXPECT_TRUE(tools.ends_with("\r\nNoUpdate\r\n"));
  EXPECT_EQ(ControlFileLine(ControlFileOf("C:\\IN\\BROKEN.ZIP"), "Desc "), "BROKEN.ZIP");
  EXPECT_EQ(ControlFileLine(ControlFileOf("C:\\IN\\NOTES.TXT"), "Desc "), "NOTES.TXT");
}

// Files that begin as the archives of outside decompressors do: the archive library would
// start lrzip, lzop or grzip from PATH for them.  Programs of those names put first in PATH
// never run, and each file is described by its name.
TEST_F(WatchedFilesTest, AnUploadNeverStartsAProgram) {
  const std::string trap = "#!/bin/sh\necho \"$0 $*\" >> '" + platform_.HostPath("RAN") + "'\ncat >/dev/null\n";
  for (const std::string program : {"lrzip", "lzop", "grzip", "lz4", "zstd", "xz", "gzip", "bzip2", "lzip", "unzip"}) {
    platform_.WriteFile("TRAPS/" + program, trap);
    fs::permissions(platform_.HostPath("TRAPS/" + program), fs::perms::owner_all);
  }
  const std::vector<std::pair<std::string, std::string>> uploads = {
      {"A.LRZ", std::string("LRZI\x00\x06", 6) + std::string(200, '\x01')},
      {"B.LZO", std::string("\x89LZO\x00\r\n\x1a\n", 9) + std::string(200, '\x02')},
      {"C.GRZ", std::string("GRZipII\x00\x02\x04:)", 12) + std::string(200, '\x03')},
  };
  // The archive library starts programs from the process's own PATH.
  const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "/usr/bin:/bin";
  ASSERT_EQ(setenv("PATH", (platform_.HostPath("TRAPS") + ":" + path).c_str(), 1), 0);
  Arrive(0, uploads);
  watches_.At(3000, {});
  const int code = Watch({});
  setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(platform_.Exists("RAN")) << platform_.ReadFile("RAN");
  for (const auto& [name, bytes] : uploads) {
    EXPECT_EQ(ControlFileLine(ControlFileOf("C:\\IN\\" + name), "Desc "), name);
    EXPECT_EQ(ControlFileLine(ControlFileOf("C:\\IN\\" + name), "Crc "), CrcText(bytes));
  }
}

// A DIZ is code page 437 unless it is UTF-8 beyond ASCII, whatever the locale; a name that
// describes its file is read in the locale's character set, and the File line keeps its bytes.
TEST_F(WatchedFilesTest, DescriptionsAreCodePage437UnderEitherLocale) {
  if (std::system("command -v zip >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "zip is not installed (scripts/install-deps.sh installs it)";
  const auto zip_with_diz = [&](const std::string& name, const std::string& diz) {
    platform_.WriteFile("MAKE/FILE_ID.DIZ", diz);
    EXPECT_EQ(std::system(("cd '" + platform_.HostPath("MAKE") + "' && zip -q ../" + name + " FILE_ID.DIZ").c_str()), 0);
    return platform_.ReadFile(name);
  };
  const std::string utf8_diz = zip_with_diz("UTF8.ZIP", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x95\x90\r\n");
  const std::string dos_diz = zip_with_diz("DOS.ZIP", "Gr\x81\xE1" "e \xCD\r\n");
  const struct {
    const char* locale;
    std::string folder;
    std::string name;  // of a file without a DIZ, in the locale's character set
  } cases[] = {{"C.UTF-8", "UTF", "Gr\xC3\xBC\xC3\x9F" "e.txt"}, {"de_DE.ISO-8859-1", "LATIN", "Gr\xFC\xDF" "e.txt"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    platform_.Environment().SetVariable("LC_ALL", c.locale);
    fs::create_directory(platform_.HostPath(c.folder));
    Arrive(0, {{"UTF8.ZIP", utf8_diz}, {"DOS.ZIP", dos_diz}, {c.name, "text"}}, c.folder);
    watches_.At(3000, {});
    EXPECT_EQ(Watch({}, "C:\\" + c.folder), 0);
    const std::string in = "C:\\" + c.folder + "\\";
    EXPECT_EQ(ControlFileLine(ControlFileOf(in + "UTF8.ZIP"), "Desc "), "Gr\x81\xE1" "e \xCD");
    EXPECT_EQ(ControlFileLine(ControlFileOf(in + "DOS.ZIP"), "Desc "), "Gr\x81\xE1" "e \xCD");
    EXPECT_EQ(ControlFileLine(ControlFileOf(in + c.name), "Desc "), "Gr\x81\xE1" "e.txt");
  }
}

}  // namespace
