/*
 * Pins what three DOS path helpers do with the backslash at a path's end, chiefly for roots and
 * bare drives, where it changes the meaning.
 */
#include "text/dos_path.h"

#include <gtest/gtest.h>

namespace text {
namespace {

TEST(DosPathTest, StripTrailingBackslashKeepsShortPaths) {
  EXPECT_EQ(StripTrailingBackslash("C:\\VR\\"), "C:\\VR");
  EXPECT_EQ(StripTrailingBackslash("C:\\"), "C:\\");
  EXPECT_EQ(StripTrailingBackslash("\\A\\"), "\\A\\");
  EXPECT_EQ(StripTrailingBackslash("C:\\VR"), "C:\\VR");
}

TEST(DosPathTest, AppendBackslashOnlyWhereNeeded) {
  // With a backslash added, C: would name the root instead.
  EXPECT_EQ(AppendBackslash("C:"), "C:");
  EXPECT_EQ(AppendBackslash(""), "");
  EXPECT_EQ(AppendBackslash("C:\\VR"), "C:\\VR\\");
  EXPECT_EQ(AppendBackslash("C:\\VR\\"), "C:\\VR\\");
  EXPECT_EQ(AppendBackslash("/srv/bbs/"), "/srv/bbs/");
}

TEST(DosPathTest, DirectoryPart) {
  EXPECT_EQ(DirectoryPart("C:\\VR\\VRHATCH.EXE"), "C:\\VR");
  EXPECT_EQ(DirectoryPart("C:\\VRHATCH.EXE"), "C:\\");
  EXPECT_EQ(DirectoryPart("C:VRHATCH.EXE"), "C:");
  EXPECT_EQ(DirectoryPart("\\VRHATCH.EXE"), "\\");
  EXPECT_EQ(DirectoryPart("VRHATCH.EXE"), "");
  EXPECT_EQ(DirectoryPart(""), "");
}

}  // namespace
}  // namespace text
