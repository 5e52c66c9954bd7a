/*
 * Table-driven checks of how one fileblock name becomes three file names. SplitFileblockName
 * divides the text at semicolons into a data and an index part, ReplaceExtension gives a part its
 * extension, and NamesOfFileblock yields the data, index and dialog names together. The first two
 * cut overlong input silently, while NamesOfFileblock returns false instead.
 */
#include "isam/file_names.h"

#include <gtest/gtest.h>

#include <string>

namespace isam {
namespace {

TEST(SplitFileblockName, SeparatesDataAndIndexAndDropsBlanks) {
  struct Case {
    const char* Name;
    const char* Data;
    const char* Index;
  };
  const Case cases[] = {
      {"AREAS;IDX\\AREAS", "AREAS", "IDX\\AREAS"},
      {"A B", "AB", "AB"},
      {"C:\\VR\\VRFECHO.DAT", "C:\\VR\\VRFECHO.DAT", "C:\\VR\\VRFECHO.DAT"},
      {"DATA;INDEX;REST", "DATA", "INDEX"},
      {"DATA;", "DATA", ""},
      {" D ; I ", "D", "I"},
  };
  for (const Case& c : cases) {
    SplitName split = SplitFileblockName(c.Name);
    EXPECT_EQ(split.Data, c.Data) << c.Name;
    EXPECT_EQ(split.Index, c.Index) << c.Name;
  }
}

TEST(SplitFileblockName, CutsAt192BeforeRemovingBlanks) {
  // The text is 194 characters long: the cut at 192 keeps the 190 blanks and "AB". Removing blanks
  // first would leave "ABCD".
  std::string name = std::string(190, ' ') + "ABCD";
  EXPECT_EQ(SplitFileblockName(name).Data, "AB");
}

TEST(ReplaceExtension, ForcesTheExtensionAfterTheLastDot) {
  struct Case {
    const char* Name;
    const char* Extension;
    const char* Result;
  };
  // A dot counts only after the last slash or backslash, so DATA.OLD keeps its dot and AREAS gains
  // an extension.
  const Case cases[] = {
      {"C:\\DATA\\AREAS", "DAT", "C:\\DATA\\AREAS.DAT"},
      {"C:\\DATA.OLD\\AREAS", "IX", "C:\\DATA.OLD\\AREAS.IX"},
      {"/srv/bbs.d/AREAS", "DIA", "/srv/bbs.d/AREAS.DIA"},
      {"C:/DATA.OLD/AREAS.DAT", "IX", "C:/DATA.OLD/AREAS.IX"},
      {"AREAS.DAT", "DIA", "AREAS.DIA"},
      {"AREAS.", "IX", "AREAS.IX"},
      {"A.B.C", "DAT", "A.B.DAT"},
      {"", "DAT", ".DAT"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplaceExtension(c.Name, c.Extension).View(), c.Result) << c.Name;
}

TEST(ReplaceExtension, CutsTheNameAndTheResultTo64) {
  std::string name(70, 'N');
  EXPECT_EQ(ReplaceExtension(name, "DAT").View(), std::string(64, 'N'));
  std::string dotted = std::string(60, 'N') + ".X";
  EXPECT_EQ(ReplaceExtension(dotted, "DAT").View(), std::string(60, 'N') + ".DAT");
  // 62 characters plus ".DAT" make 66, so the last two are lost and ".D" remains.
  EXPECT_EQ(ReplaceExtension(std::string(62, 'N'), "DAT").View(), std::string(62, 'N') + ".D");
}

TEST(NamesOfFileblock, NamesTheThreeFiles) {
  FileblockFileNames names;
  ASSERT_TRUE(NamesOfFileblock("C:\\VR\\VRFECHO.DAT", names));
  EXPECT_EQ(names.Data.View(), "C:\\VR\\VRFECHO.DAT");
  EXPECT_EQ(names.Index.View(), "C:\\VR\\VRFECHO.IX");
  EXPECT_EQ(names.Dialog.View(), "C:\\VR\\VRFECHO.DIA");
  ASSERT_TRUE(NamesOfFileblock("DATA\\AREAS;INDEX\\AREAS", names));
  EXPECT_EQ(names.Index.View(), "INDEX\\AREAS.IX");
  EXPECT_EQ(names.Dialog.View(), "DATA\\AREAS.DIA");
}

// A cut name would be another file's name.
TEST(NamesOfFileblock, RefusesNamesThatDoNotFit) {
  FileblockFileNames names;
  EXPECT_TRUE(NamesOfFileblock(std::string(60, 'N'), names));
  EXPECT_FALSE(NamesOfFileblock(std::string(61, 'N'), names));  // N...N.DAT is 65 characters
  EXPECT_FALSE(NamesOfFileblock(std::string(193, 'N'), names));
  // The explicit length 5 keeps the embedded NUL and "CD" in the string; a plain literal would end
  // at "AB" and be accepted.
  EXPECT_FALSE(NamesOfFileblock(std::string("AB\0CD", 5), names));
}

}  // namespace
}  // namespace isam
