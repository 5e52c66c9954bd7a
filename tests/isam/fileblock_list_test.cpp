// tools/fileblock_list as a sysop runs it: on a database the nodes share (--network 2) and
// after a node crashed in the middle of an update (--repair).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "isam/engine.h"
#include "testkit/changing_area_database.h"
#include "testkit/dialog_file_writer.h"
#include "testkit/other_user.h"
#include "testkit/sample_area_database.h"
#include "testkit/scoped_platform.h"
#include "testkit/tmux_session.h"
#include "testkit/writer_station.h"

namespace isam {
namespace {

using Region = testkit::WriterStation::Region;

class FileblockListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* build = std::getenv("VRHATCH_BUILD");
    if (build == nullptr || *build == '\0') GTEST_SKIP() << "VRHATCH_BUILD is not set (run through ctest)";
    tool_ = std::string(build) + "/tools/fileblock_list";
    ASSERT_TRUE(testkit::ChangingAreaDatabase(12, 0).WriteTo(platform.HostPath("AREAS")));
  }
  // Runs the tool with the arguments (shell words); its exit code, output in out and err.
  int Run(const std::string& arguments) {
    const std::string command = (locale_.empty() ? "" : "LC_ALL=" + locale_ + " ") + testkit::ShellQuote(tool_) + " " + arguments + " > " +
                                testkit::ShellQuote(platform.HostPath("OUT")) + " 2> " +
                                testkit::ShellQuote(platform.HostPath("ERR"));
    int status = std::system(command.c_str());
    out = platform.ReadFile("OUT");
    err = platform.ReadFile("ERR");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Name() const { return testkit::ShellQuote(platform.HostPath("AREAS.DAT")); }

  testkit::ScopedPlatform platform;
  std::string tool_;
  std::string locale_;  // the tool's LC_ALL; the caller's locale when empty
  std::string out;
  std::string err;
};

TEST_F(FileblockListTest, TheUsageShowsTheOptions) {
  for (const char* wrong : {"", "--network", "--network 3 X", "--network x X", "--fast X", "X 1 2"}) {
    EXPECT_EQ(Run(wrong), 2) << wrong;
    EXPECT_TRUE(err.starts_with("usage: fileblock_list [--network TYPE] [--repair] FILEBLOCK [KEY]\n")) << err;
    EXPECT_NE(err.find("refused while another\n                  station has the fileblock open"), std::string::npos)
        << err;
  }
}

TEST_F(FileblockListTest, AsAStationOfASharedDatabase) {
  // A node has used the database: its dialog file holds the change sets.
  Engine node;
  node.EngineInit(2, kMinimalPageBuffers, 0);
  Fileblock* fileblock = nullptr;
  node.OpenFileblock(fileblock, "AREAS", {.Network = true});
  ASSERT_TRUE(node.EngineOk) << node.EngineError;
  ASSERT_EQ(Run("--network 2 " + Name()), 0) << err;
  EXPECT_NE(out.find("AREA00011"), std::string::npos) << out;
  EXPECT_NE(out.find("12 entries"), std::string::npos) << out;
  node.CloseFileblock(fileblock);
  node.EngineDone();

  // Another station inside a change: the walk meets the lock and says so.
  testkit::WriterStation rival(platform.HostDos(), "AREAS", 2);
  ASSERT_TRUE(rival.Join());
  ASSERT_TRUE(rival.Hold(Region::Sets));
  EXPECT_EQ(Run("--network 2 " + Name()), 1);
  EXPECT_NE(err.find("engine error 10399: A lock prevents the operation"), std::string::npos) << err;
  rival.Release(Region::Sets);
  testkit::WriterStation crowd(platform.HostDos(), "AREAS", 2);  // the other 250 nodes
  rival.Leave();
  ASSERT_TRUE(crowd.Open() && crowd.Hold(Region::AllSlots));
  EXPECT_EQ(Run("--network 2 " + Name()), 1);
  EXPECT_NE(err.find("engine error 10306: Too many Fileblock accesses"), std::string::npos) << err;
}

// Alone (network type 0) on a database the nodes of network type 2 share, one of them in the
// middle of a change (its journal in the dialog file, its slot locked): the tool cannot read it
// alone and says how to list it, in one line.
TEST_F(FileblockListTest, AloneOnADatabaseTheNodesShareSaysHowToListIt) {
  testkit::Journal::Header data;
  data.PageSize = testkit::area_record::kSize;
  data.RootPage = 2;
  data.AllocatedCount = 4242;
  ASSERT_TRUE(platform.WriteFile("AREAS.DIA", testkit::Journal().HeaderEntry(data).End()));
  const std::string dialog = platform.ReadFile("AREAS.DIA");
  testkit::WriterStation node(platform.HostDos(), "AREAS", 2);
  ASSERT_TRUE(node.Join());
  EXPECT_EQ(Run(Name()), 1);
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "fileblock_list: the nodes of network type 2 share " + platform.HostPath("AREAS.DAT") +
                     " (they hold locks in " + platform.HostPath("AREAS.DIA") +
                     "): --network 2 lists it as one more node\n");
  EXPECT_EQ(platform.ReadFile("AREAS.DIA"), dialog);
  node.Leave();
  EXPECT_EQ(Run(Name()), 1) << "no node left: the journal of a crashed one";
  EXPECT_NE(err.find("engine error 10440"), std::string::npos) << err;
}

TEST_F(FileblockListTest, RepairReplaysTheJournalOfACrashedNode) {
  testkit::Journal::Header data;
  data.PageSize = testkit::area_record::kSize;
  data.RootPage = 2;
  data.AllocatedCount = 4242;
  ASSERT_TRUE(platform.WriteFile("AREAS.DIA", testkit::Journal().HeaderEntry(data).End()));
  EXPECT_EQ(Run(Name()), 1) << "read-only, the journal cannot be replayed";
  EXPECT_NE(err.find("engine error 10440"), std::string::npos) << err;
  EXPECT_NE(err.find("left its journal in the dialog file: the next station opening the database for writing, "
                     "or fileblock_list --repair, replays it\n"),
            std::string::npos)
      << err;
  ASSERT_EQ(Run("--repair " + Name()), 0) << err;
  EXPECT_NE(out.find("12 entries"), std::string::npos) << out;
  EXPECT_EQ(testkit::GetInt32(platform.ReadFile("AREAS.DAT"), 8), 4242);
  EXPECT_FALSE(platform.Exists("AREAS.DIA")) << "alone, the repaired database keeps no dialog file";
  EXPECT_EQ(Run(Name()), 0) << err;
}

// While a node has the database open its dialog file holds the node's locks and change sets:
// a repair would take them for a journal and delete the file under the node.
TEST_F(FileblockListTest, RepairIsRefusedWhileAnotherStationHasTheFileblockOpen) {
  Engine node;
  node.EngineInit(2, kMinimalPageBuffers, 0);
  Fileblock* fileblock = nullptr;
  node.OpenFileblock(fileblock, "AREAS", {.Network = true});
  ASSERT_TRUE(node.EngineOk) << node.EngineError;
  const std::string dialog = platform.ReadFile("AREAS.DIA");
  const std::string data = platform.ReadFile("AREAS.DAT");
  for (const char* options : {"--repair ", "--repair --network 2 "}) {
    EXPECT_EQ(Run(options + Name()), 1) << options;
    EXPECT_EQ(out, "") << options;
    EXPECT_NE(err.find("--repair refused: another station has " + platform.HostPath("AREAS.DAT") + " open"),
              std::string::npos)
        << err;
    EXPECT_EQ(platform.ReadFile("AREAS.DIA"), dialog);
    EXPECT_EQ(platform.ReadFile("AREAS.DAT"), data);
  }
  node.CloseFileblock(fileblock);
  node.EngineDone();
  EXPECT_EQ(Run("--repair " + Name()), 0) << "every node has closed it: " << err;
}

// The listing is in the locale's character set: keys and tags of code page 437 as the PC shows
// them (a character the set lacks as '?'), the fileblock's name as given; no control reaches
// the terminal.
TEST_F(FileblockListTest, TheListingIsInTheLocalesCharacterSet) {
  const std::string folder = "Gr\xC3\xBC\xC3\x9F" "e";  // as the command line gives it, in UTF-8
  std::filesystem::create_directory(platform.HostPath(folder));
  // \x8E is the A with dots, \x9B the cent sign (a CSI were it raw), \xCD a double line.
  const testkit::SampleArea area{"\x8ERA\x9B", "G", "d\xCD\x1B[2J", false};
  ASSERT_TRUE(testkit::AreaDatabase({area}).WriteTo(platform.HostPath(folder + "/CHARS")));
  struct Case {
    std::string locale;
    std::string name;  // of the fileblock, as the first line shows it
    std::string tag;   // as the key and the record's text show it
    std::string description;
  };
  const Case cases[] = {
      {"C.UTF-8", folder, "\xC3\x84RA\xC2\xA2", "d\xE2\x95\x90\xE2\x86\x90[2J"},
      {"de_DE.ISO-8859-1", "Gr\xC3\xBC\xC3 e", "\xC4RA\xA2", "d??[2J"},
      {"C", "Gr\xC3\xBC\xC3 e", "?RA?", "d??[2J"},
  };
  // The record's text: the tag, blanks to the description's column, the description.
  const std::string blanks(testkit::AreaTagText(area).size() - area.Tag.size() - area.Description.size(), ' ');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    locale_ = c.locale;
    ASSERT_EQ(Run(testkit::ShellQuote(platform.HostPath(folder + "/CHARS.DAT"))), 0) << err;
    EXPECT_TRUE(out.starts_with(platform.HostPath(c.name + "/CHARS.DAT") + ": records of 113 bytes")) << out;
    const std::size_t entry = out.find("\n       1  " + c.tag + " ");
    ASSERT_NE(entry, std::string::npos) << out;
    const std::size_t end = out.find('\n', entry + 1);
    EXPECT_TRUE(out.substr(0, end).ends_with("          " + c.tag + blanks + c.description)) << out;
    for (char ch : out) {
      const auto byte = static_cast<unsigned char>(ch);
      EXPECT_FALSE((byte < 0x20 && ch != '\n') || byte == 0x7F) << out;
      if (c.locale != "C.UTF-8") {
        EXPECT_FALSE(byte >= 0x80 && byte <= 0x9F) << out;
      }
    }
  }
}

// A file of the fileblock that is there but cannot be had is named beside the fileblock.
TEST_F(FileblockListTest, AFileThatCannotBeOpenedIsNamed) {
  struct Case {
    const char* File;
    bool Directory;  // else a link that leads nowhere
    const char* Options;
  };
  for (const Case& c : {Case{"AREAS.DIA", false, "--network 2 "}, Case{"AREAS.IX", true, ""}}) {
    SCOPED_TRACE(c.File);
    const std::string path = platform.HostPath(c.File);
    std::filesystem::remove(path);
    if (c.Directory) {
      std::filesystem::create_directory(path);
    } else {
      std::filesystem::create_symlink("/share-not-mounted/" + std::string(c.File), path);
    }
    EXPECT_EQ(Run(c.Options + Name()), 1);
    EXPECT_NE(err.find("engine error 10140: Access not possible, undefined error (" + path + ")\n"), std::string::npos)
        << err;
    std::filesystem::remove(path);
  }
}

// The first station to open a shared database makes its dialog file; a read-only open cannot,
// so the lister opens as a station that may write, and lists.
TEST_F(FileblockListTest, AsTheFirstStationItMakesTheDialogFile) {
  ASSERT_FALSE(platform.Exists("AREAS.DIA"));
  ASSERT_EQ(Run("--network 2 " + Name()), 0) << err;
  EXPECT_NE(out.find("12 entries"), std::string::npos) << out;
  EXPECT_EQ(platform.ReadFile("AREAS.DAT"), testkit::ChangingAreaDatabase(12, 0).Data) << "no record written";
  ASSERT_TRUE(platform.Exists("AREAS.DIA"));
  Engine node;
  node.EngineInit(2, kMinimalPageBuffers, 0);
  Fileblock* fileblock = nullptr;
  node.OpenFileblock(fileblock, "AREAS", {.ReadOnly = true, .Network = true});
  EXPECT_TRUE(node.EngineOk) << node.EngineError << ": a read-only node opens it as it is";
  if (fileblock) node.CloseFileblock(fileblock);
  node.EngineDone();
  std::filesystem::remove(platform.HostPath("AREAS.DIA"));

  // A user who may not make it there is told what to do.
  testkit::OpenToOtherUsers(platform.Directory());
  const testkit::OtherUserRun run = testkit::RunAsOtherUser([&] {
    // Its messages through a pipe: the user may write no file here.
    const std::string command = testkit::ShellQuote(tool_) + " --network 2 " + Name() + " 2>&1 >/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return std::string("popen failed");
    std::string said;
    char bytes[256];
    for (std::size_t got; (got = std::fread(bytes, 1, sizeof bytes, pipe)) > 0;) said.append(bytes, got);
    const int status = pclose(pipe);
    return std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + " " + said;
  });
  if (!run.Unavailable.empty()) GTEST_SKIP() << run.Unavailable;
  ASSERT_TRUE(run.Ended);
  EXPECT_TRUE(run.Answer.starts_with("1 ")) << run.Answer;
  EXPECT_NE(run.Answer.find("no station has opened it yet and this one cannot make "), std::string::npos) << run.Answer;
  EXPECT_NE(run.Answer.find("start a node first, or list it without --network\n"), std::string::npos) << run.Answer;
  EXPECT_FALSE(platform.Exists("AREAS.DIA"));
}

}  // namespace
}  // namespace isam
