// vrhatch-setup: a new system that the program and the engine read as the suite's own, and
// nothing overwritten.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "testkit/scoped_platform.h"
#include "testkit/tmux_session.h"

namespace {

// Runs the built setup tool, the program and a listing tool as real processes through the shell,
// and judges them by exit code and captured output. SetUp takes the tool paths from the
// environment and skips the test when either is unset or empty. Each Run works in the platform's
// folder and replaces out, so a test must check one command's output before it starts the next.
// Files made by one command stay there for the following ones, which is how a freshly set up
// system gets read back.
class SetupToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* build = std::getenv("VRHATCH_BUILD");
    const char* binary = std::getenv("VRHATCH_BINARY");
    if (build == nullptr || *build == '\0' || binary == nullptr || *binary == '\0')
      GTEST_SKIP() << "VRHATCH_BUILD or VRHATCH_BINARY is not set (run through ctest)";
    build_ = build;
    binary_ = binary;
  }
  // Runs a shell command line in the platform's folder with the suite's settings; its exit
  // code, its standard output in out.
  int Run(const std::string& command) {
    // The command goes in unquoted, so callers quote their own paths and the shell splits the rest
    // into words. Standard error joins OUT too, so error messages can be checked in out.
    const std::string line = "cd " + testkit::ShellQuote(platform_.Directory()) + " && env VRHATCH_CONF=/nonexistent " +
                             "VRDRIVES=" + testkit::ShellQuote("V=" + platform_.HostPath("SUITE")) +
                             " VRSYS='V:\\SYSTEM' KVNODEID=2 " + command + " > OUT 2>&1";
    const int status = std::system(line.c_str());
    out = platform_.ReadFile("OUT");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Setup() const { return testkit::ShellQuote(build_ + "/tools/vrhatch-setup"); }
  std::string Program() const { return testkit::ShellQuote(binary_); }

  testkit::ScopedPlatform platform_;
  std::string build_, binary_, out;
};

TEST_F(SetupToolTest, ANewSystemIsReadAsTheSuitesOwn) {
  // The list mixes a comment, a blank line, both line endings and a lower-case tag, with the tags
  // out of order.
  platform_.WriteFile("AREAS.TXT", "; tag and description\r\nNODEDIFF Weekly nodelist difference\r\n\r\nfnews  FidoNews\n");
  ASSERT_EQ(Run(Setup() + " --node 2 --network 2 --areas AREAS.TXT SUITE"), 0) << out;
  // The settings printed for the user must be the same ones Run passes to the later commands.
  EXPECT_NE(out.find("VRDRIVES='V=" + platform_.HostPath("SUITE") + "'\nVRSYS='V:\\SYSTEM'\nKVNODEID=2\n"),
            std::string::npos)
      << out;

  ASSERT_EQ(Run(Program() + " --check"), 0) << out;
  EXPECT_NE(out.find("(record version 3)"), std::string::npos) << out;
  EXPECT_NE(out.find("(network type 2: DOS file sharing"), std::string::npos) << out;

  // The area database through the engine, in tag order, as F2 lists it.
  ASSERT_EQ(Run(testkit::ShellQuote(build_ + "/tools/fileblock_list") + " 'V:\\SYSTEM\\VRFECHO.DAT'"), 0) << out;
  // Offsets in the listing stand for its order: FNEWS comes second in AREAS.TXT but must be listed
  // first.
  const std::size_t fnews = out.find("FNEWS      "), nodediff = out.find("NODEDIFF   ");
  EXPECT_NE(fnews, std::string::npos) << out;
  EXPECT_LT(fnews, nodediff) << out;
  EXPECT_NE(out.find("Weekly nodelist difference"), std::string::npos) << out;
  EXPECT_NE(out.find("2 entries"), std::string::npos) << out;

  platform_.WriteFile("SUITE/FILES/NEW.ZIP", "new");
  EXPECT_EQ(Run(Program() + " /F 'V:\\FILES\\NEW.ZIP' /T FNEWS /D new"), 0) << out;
  EXPECT_EQ(out, " ! V:\\FILES\\NEW.ZIP hatched to FNEWS\n");
}

TEST_F(SetupToolTest, NothingThatExistsIsOverwrittenAndWrongOptionsSaySo) {
  ASSERT_EQ(Run(Setup() + " SUITE"), 0) << out;  // node 1, no areas: an empty database
  // OUT is left out because each Run rewrites it, which would make the snapshots differ.
  const auto suite = [this] {
    auto files = platform_.Files();
    files.erase("OUT");
    return files;
  };
  const auto before = suite();
  EXPECT_EQ(Run(Setup() + " SUITE"), 1);
  EXPECT_NE(out.find("VRCFG1.DAT exists: nothing was written"), std::string::npos) << out;
  EXPECT_EQ(Run(Setup() + " --node 2 SUITE"), 1) << "MAKEKELV.DAT and the database are there";
  EXPECT_TRUE(suite() == before) << "a file was written over";

  // Unquoted, the empty case passes no folder and "A B" passes two; wrong usage exits with 2, a
  // refusal to overwrite with 1.
  for (const std::string wrong : {"", "--network 1 X", "--node x X", "--tic a/b X", "--fast 1 X", "A B"}) {
    EXPECT_EQ(Run(Setup() + " " + wrong), 2) << wrong;
    EXPECT_TRUE(out.starts_with("vrhatch-setup: ")) << out;
  }
  EXPECT_EQ(Run(Setup() + " --help"), 0);
  EXPECT_TRUE(out.starts_with("usage: vrhatch-setup ")) << out;
}

}  // namespace
