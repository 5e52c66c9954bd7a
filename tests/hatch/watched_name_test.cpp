// Names that arrive in a watched folder: what the suite's tosser would read as a path, a
// pattern, a device or two words is refused; any other name is hatched as it is.
#include "hatch/watched_name.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/services.h"
#include "testkit/fake_environment.h"

namespace hatch {
namespace {

TEST(WatchedNameTest, NamesThatAreNoPlainName) {
  // A control character is one to a terminal of the locale's set: here UTF-8's.
  testkit::FakeEnvironment environment;
  environment.SetVariable("LC_ALL", "C.UTF-8");
  platform::Services services = platform::Active();
  services.environment = &environment;
  const platform::ScopedServices scope(services);
  struct Case {
    std::string name;
    std::string_view refusal;
  };
  const Case cases[] = {
      {"X\\..\\..\\SYSTEM\\VRCFG1.DAT", "file name holds a path separator"},
      {"sub\\b.zip", "file name holds a path separator"},
      {"C:AUTOEXEC.BAT", "file name holds a drive colon"},
      {"*.ZIP", "file name holds a wildcard"},
      {"FILE?.ZIP", "file name holds a wildcard"},
      {"TWO WORDS.ZIP", "file name holds a blank"},
      {"TAB\t.ZIP", "file name holds a control character"},
      {"ESC\x1b[2J.ZIP", "file name holds a control character"},
      {"DEL\x7f.ZIP", "file name holds a control character"},
      {"NEL\xc2\x85.ZIP", "file name holds a control character"},
      {"CSI\x9b.ZIP", "file name holds a control character"},
      {"NUL", "file name is a DOS device name"},
      {"con.zip", "file name is a DOS device name"},
      {"Aux.tar.gz", "file name is a DOS device name"},
      {"PRN.TXT", "file name is a DOS device name"},
      {"COM1.ZIP", "file name is a DOS device name"},
      {"lpt9", "file name is a DOS device name"},
      // Plain names, however close to one of the above.
      {"NODEDIFF.A23", ""},
      {"NULL.ZIP", ""},
      {"CONFIG.SYS", ""},
      {"COM10.ZIP", ""},
      {"COM0.ZIP", ""},
      {"LPT.ZIP", ""},
      {"\xc3\x89T\xc3\x89.ZIP", ""},  // ÉTÉ.ZIP in UTF-8
      {"a-b_c+d.tar.xz", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(WatchedNameRefusal(c.name), c.refusal) << c.name;
}

}  // namespace
}  // namespace hatch
