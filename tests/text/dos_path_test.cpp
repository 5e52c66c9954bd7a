/*
 * Pins how the DOS path helpers treat roots, bare drives and empty text, and how FileExists maps
 * DOS names onto host files. The string helpers are compared by value; the FileExists test first
 * writes its files through a ScopedPlatform.
 */
#include "text/dos_path.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testkit/scoped_platform.h"

namespace text {
namespace {

TEST(DosPathTest, StripTrailingBackslashKeepsShortPaths) {
  EXPECT_EQ(StripTrailingBackslash("C:\\VR\\"), "C:\\VR");
  EXPECT_EQ(StripTrailingBackslash("C:\\"), "C:\\");
  EXPECT_EQ(StripTrailingBackslash("\\A\\"), "\\A\\");
  EXPECT_EQ(StripTrailingBackslash("C:\\VR"), "C:\\VR");
}

TEST(DosPathTest, AppendBackslashOnlyWhereNeeded) {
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

TEST(DosPathTest, FileExistsOnlyForFiles) {
  testkit::ScopedPlatform platform;
  platform.WriteFile("FILES/NEW.ZIP", "x");
  platform.WriteFile("FILES/READONLY.ZIP", "x");
  // Leaves the file without write permission: a check that opened it for writing could wrongly
  // report it missing.
  std::filesystem::permissions(platform.HostPath("FILES/READONLY.ZIP"), std::filesystem::perms::owner_read);
  EXPECT_TRUE(FileExists("C:\\FILES\\NEW.ZIP"));
  EXPECT_TRUE(FileExists("files\\new.zip"));
  EXPECT_TRUE(FileExists("FILES\\READONLY.ZIP"));
  EXPECT_FALSE(FileExists("FILES"));
  EXPECT_FALSE(FileExists("FILES\\OLD.ZIP"));
  EXPECT_FALSE(FileExists(""));
}

}  // namespace
}  // namespace text
