/*
 * Checks how a program's arguments become the words of a command tail, and how the host
 * environment reports them. One test feeds argument lists straight to the splitter; the other
 * builds an environment from an argv and asks it for its words, its program path in DOS form and
 * variables of the process.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/environment_host.h"

namespace {

using Words = std::vector<std::string>;

TEST(Environment, ArgumentsSplitIntoCommandTailWords) {
  struct Case {
    std::vector<const char*> argv;
    Words words;
  };
  const Case cases[] = {
      {{"vrhatch"}, {}},
      {{"vrhatch", "/F", "FILE.ZIP"}, {"/F", "FILE.ZIP"}},
      {{"vrhatch", "/D big file"}, {"/D", "big", "file"}},
      {{"vrhatch", "  lead\t\ttab\x01trail  "}, {"lead", "tab", "trail"}},
      {{"vrhatch", "", "@LIST.TXT"}, {"@LIST.TXT"}},
      {{"vrhatch", "caf\xc3\xa9"}, {"caf\xc3\xa9"}},  // bytes above 0x20 are word characters
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::SplitCommandTail(static_cast<int>(c.argv.size()), c.argv.data()).Words, c.words)
        << (c.argv.size() > 1 ? c.argv[1] : "(none)");
  }
}

TEST(Environment, HostProgramPathAndVariables) {
  const char* argv[] = {"vrhatch", "/NU"};
  platform::HostEnvironment environment(2, argv, platform::DriveTable());
  EXPECT_EQ(environment.Parameters(), Words{"/NU"});
  std::string path = environment.ProgramPath();
  // An empty drive table leaves C: free to stand for the host's root.
  EXPECT_EQ(path.substr(0, 3), "C:\\");
  EXPECT_NE(path.find("platform_tests"), std::string::npos) << path;
  EXPECT_EQ(path.find('/'), std::string::npos) << path;

  // Set after the environment was built, and still expected to be found.
  setenv("VRHATCH_TEST_VARIABLE", "=x y ", 1);
  EXPECT_EQ(environment.Variable("VRHATCH_TEST_VARIABLE"), "=x y ");
  EXPECT_EQ(environment.Variable("vrhatch_test_variable"), "") << "names match exactly";
  EXPECT_EQ(environment.Variable("VRHATCH_NOT_SET"), "");
}

}  // namespace
