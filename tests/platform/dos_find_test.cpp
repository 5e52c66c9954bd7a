/*
 * Checks FindFirst and FindNext of the host-backed Dos on files made for the test. One test lists
 * a small directory through many patterns and attribute masks, the other reads the details of a
 * single entry. A search begins with FindFirst, and FindNext then refills the same entry until it
 * returns an error, which is the normal way for it to end.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos_host.h"
#include "testkit/scoped_platform.h"

namespace {

namespace dos = platform::dos;

// Runs one search to its end and returns the names in the order found. The result of FindFirst
// alone goes to first when the caller asks, because the final error can't tell an empty search
// from a finished one.
std::vector<std::string> FindAll(platform::Dos& d, std::string_view pattern, std::uint8_t attributes,
                                 platform::DosError* first = nullptr) {
  std::vector<std::string> names;
  platform::FoundEntry entry;
  platform::DosError result = d.FindFirst(pattern, attributes, entry);
  if (first) *first = result;
  while (result == dos::kOk) {
    names.push_back(entry.Name);
    result = d.FindNext(entry);
  }
  EXPECT_TRUE(result == dos::kNoMoreFiles || result == dos::kFileNotFound || result == dos::kPathNotFound)
      << pattern << " ended with " << result;
  return names;
}

using Names = std::vector<std::string>;

TEST(DosFind, PatternsAndAttributes) {
  testkit::ScopedPlatform platform;
  for (const char* name : {"Files/alpha.zip", "Files/BETA.ZIP", "Files/readme", "Files/a.b.c", "Files/.hidden",
                           "Files/Sub/x.txt", "Files/gamma.zipx"})
    ASSERT_TRUE(platform.WriteFile(name, "data"));
  platform::HostDos& d = platform.HostDos();

  struct Case {
    const char* pattern;
    std::uint8_t attributes;
    Names expected;
  };
  // Names come in byte order, capitals before small letters, though the patterns ignore case. The
  // mask adds directories or hidden files to the plain ones and doesn't filter those out. *.* also
  // takes readme, which has no dot, while *.ZIP leaves out gamma.zipx.
  const Case cases[] = {
      {"FILES\\*.ZIP", 0, {"BETA.ZIP", "alpha.zip"}},
      {"files/?ETA.*", 0, {"BETA.ZIP"}},
      {"FILES\\*.*", 0, {"BETA.ZIP", "a.b.c", "alpha.zip", "gamma.zipx", "readme"}},
      {"FILES\\*", 0, {"BETA.ZIP", "a.b.c", "alpha.zip", "gamma.zipx", "readme"}},
      {"FILES\\README.*", 0, {"readme"}},
      {"FILES\\README.", 0, {"readme"}},
      {"FILES\\*.*", dos::kAttrDirectory, {".", "..", "BETA.ZIP", "Sub", "a.b.c", "alpha.zip", "gamma.zipx", "readme"}},
      {"FILES\\*.*", dos::kAttrHidden, {".hidden", "BETA.ZIP", "a.b.c", "alpha.zip", "gamma.zipx", "readme"}},
      {"FILES\\SUB", dos::kAttrDirectory, {"Sub"}},
      {"FILES\\SUB", 0, {}},
      {"C:\\*.*", dos::kAttrDirectory, {"Files"}},  // no "." or ".." at a drive root
  };
  for (const Case& c : cases) EXPECT_EQ(FindAll(d, c.pattern, c.attributes), c.expected) << c.pattern;

  platform::DosError first = dos::kOk;
  // With nothing found, a wildcard pattern, a full name and a missing directory each give their
  // own error.
  FindAll(d, "FILES\\*.EXE", 0, &first);
  EXPECT_EQ(first, dos::kNoMoreFiles);
  FindAll(d, "FILES\\NAMED.EXE", 0, &first);
  EXPECT_EQ(first, dos::kFileNotFound);
  FindAll(d, "NODIR\\*.*", 0, &first);
  EXPECT_EQ(first, dos::kPathNotFound);
}

TEST(DosFind, EntryDetails) {
  testkit::ScopedPlatform platform;
  ASSERT_TRUE(platform.WriteFile("FILE.DAT", std::string(1234, 'x')));
  std::filesystem::path path = platform.HostPath("FILE.DAT");
  // 2024-02-29 13:45:58 local time.
  std::tm local{};
  // tm counts years from 1900 and months from 0, so 124 and 1 are February 2024.
  local.tm_year = 124;
  local.tm_mon = 1;
  local.tm_mday = 29;
  local.tm_hour = 13;
  local.tm_min = 45;
  local.tm_sec = 58;
  local.tm_isdst = -1;
  auto when = std::chrono::system_clock::from_time_t(std::mktime(&local));
  std::filesystem::last_write_time(path, std::chrono::file_clock::from_sys(when));
  std::filesystem::permissions(path, std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                         std::filesystem::perms::others_write,
                               std::filesystem::perm_options::remove);

  platform::FoundEntry entry;
  ASSERT_EQ(platform.HostDos().FindFirst("file.dat", 0, entry), dos::kOk);
  EXPECT_EQ(entry.Name, "FILE.DAT");
  EXPECT_EQ(entry.Size, 1234u);
  // Years count from 1980, so 2024 is 44, and seconds are stored halved, so 58 becomes 29.
  EXPECT_EQ(entry.DosDate, (44 << 9) | (2 << 5) | 29);
  EXPECT_EQ(entry.DosTime, (13 << 11) | (45 << 5) | 29);
  EXPECT_EQ(entry.Attributes, dos::kAttrArchive | dos::kAttrReadOnly);
  EXPECT_EQ(platform.HostDos().FindNext(entry), dos::kNoMoreFiles);
  EXPECT_EQ(platform.HostDos().FindNext(entry), dos::kNoMoreFiles);
}

}  // namespace
