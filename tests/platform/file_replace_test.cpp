/*
 * Checks that a file is replaced as a whole by way of a temporary beside it, and that links,
 * folders and missing directories are refused with nothing else touched.
 */
#include "platform/file_replace.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testkit/scoped_platform.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(FileReplaceTest, ReplacesWholeAndLeavesNoTemporary) {
  testkit::ScopedPlatform platform;
  const std::string path = platform.HostPath("STATE.VRW");
  ASSERT_TRUE(ReplaceFileWhole(path, "first"));
  EXPECT_EQ(platform.ReadFile("STATE.VRW"), "first");
  // A temporary left by a killed run is no obstacle.
  platform.WriteFile(".STATE.VRW~", "half");
  ASSERT_TRUE(ReplaceFileWhole(path, "second"));
  EXPECT_EQ(platform.ReadFile("STATE.VRW"), "second");
  EXPECT_FALSE(platform.Exists(".STATE.VRW~"));
  // The temporary is in the same folder, named with a leading dot and a trailing tilde; the tests
  // here depend on that exact name.
  EXPECT_EQ(TemporaryOfReplace(path), platform.HostPath(".STATE.VRW~"));
}

TEST(FileReplaceTest, NeverReplacesALinkOrAFolderNorWritesThroughALink) {
  testkit::ScopedPlatform platform;
  platform.WriteFile("TARGET", "theirs");
  fs::create_symlink(platform.HostPath("TARGET"), platform.HostPath("LINKED"));
  // Replacing by rename would turn the link into a plain file, and writing through it would change
  // TARGET. Neither may happen.
  EXPECT_FALSE(ReplaceFileWhole(platform.HostPath("LINKED"), "mine"));
  EXPECT_TRUE(fs::is_symlink(platform.HostPath("LINKED")));

  fs::create_directory(platform.HostPath("FOLDER"));
  EXPECT_FALSE(ReplaceFileWhole(platform.HostPath("FOLDER"), "mine"));

  // A link where the temporary goes is not followed.
  fs::create_symlink(platform.HostPath("TARGET"), platform.HostPath(".OWN~"));
  // Opening the temporary through this link would put "mine" into TARGET.
  EXPECT_FALSE(ReplaceFileWhole(platform.HostPath("OWN"), "mine"));
  EXPECT_EQ(platform.ReadFile("TARGET"), "theirs");
  EXPECT_FALSE(platform.Exists("OWN"));

  // The missing parent folder makes the call fail; it is not created.
  EXPECT_FALSE(ReplaceFileWhole(platform.HostPath("MISSING/STATE"), "mine"));
}

}  // namespace
}  // namespace platform
