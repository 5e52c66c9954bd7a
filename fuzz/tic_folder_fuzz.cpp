// The hatch's search for control file names, the only code that removes files in the shared
// TIC directory, on any entries there: names, ages, folders, symbolic and hard links.  After
// hatches one after another as a list makes them: each wrote one control file under a name
// that no entry had in any letter case (as a control file or its temporary) and none
// claimed twice; no temporary is left; what was removed is exactly this program's own stale
// temporaries (plain files, spelt as it spells them, older than a minute); every other entry
// is as it was, and the files that links lead to are untouched.
//
// Input: a byte with the number of hatches (low two bits) and the clock's seconds past its
// start (the rest), then entries, each a byte with the kind (low three bits) and the age
// (next three) followed by the name up to a "/" or the end; a "*" in a name stands for the
// four time digits of the clock's window.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/dos_names.h"
#include "testkit/fake_clock.h"
#include "testkit/folder_entries.h"
#include "testkit/fuzz_seeds.h"
#include "testkit/scoped_platform.h"
#include "tic/tic_name.h"
#include "tic/tic_name_search.h"
#include "tic/tic_writer.h"

namespace {

namespace fs = std::filesystem;

enum Kind : std::uint8_t { kFile, kOldFile, kFolder, kLinkToFile, kLinkToNothing, kHardLink, kLinkToFolder, kEmptyFile };
// Ages in seconds of the clock, each far from the minute after which a temporary is stale;
// the last is in the future.  The host's clock is later than the fake clock, so an entry old
// by the fake clock is old by the host's too.
constexpr std::int32_t kAges[] = {0, 20, 95, 3600, 86400 * 40, 1000000, 200, -600};
const std::string kOutside = "OUTSIDE/";

std::string Entry(Kind kind, int age, const std::string& name) {
  return std::string(1, static_cast<char>(kind | age << 3)) + name + "/";
}

testkit::FuzzSeeds Seeds() {
  return {
      {"stale-temporaries", "\x02" + Entry(kOldFile, 3, "VR*01.TMP") + Entry(kOldFile, 2, "VR*ZZ.TMP") +
                                Entry(kFile, 1, "VR*02.TMP") + Entry(kFile, 3, "VR*03.TIC")},
      {"other-spellings", "\x01" + Entry(kOldFile, 3, "vr*04.tmp") + Entry(kOldFile, 3, "VR*05.tmp") +
                              Entry(kOldFile, 3, "VRTOSS01.TMP") + Entry(kOldFile, 3, "VR*a6.TMP") +
                              Entry(kOldFile, 4, "VR61-407.TMP")},
      {"links", "\x03" + Entry(kLinkToFile, 3, "VR*01.TMP") + Entry(kHardLink, 3, "VR*02.TMP") +
                    Entry(kLinkToNothing, 3, "VR*03.TIC") + Entry(kLinkToFolder, 3, "VR*04.TMP") +
                    Entry(kFolder, 3, "VR*05.TMP")},
      {"letter-cases", "\x03" + Entry(kFile, 0, "vr*01.tic") + Entry(kFile, 0, "Vr*02.tMp") + Entry(kFile, 7, "VR*03.TMP")},
      {"dangling-link-in-another-case", "\x03" + Entry(kLinkToNothing, 2, "VR*05.TMp") + Entry(kLinkToFolder, 3, "VR*04.TMP")},
      {"window-edge", std::string(1, static_cast<char>(2 | 99 << 2)) + Entry(kOldFile, 5, "VR*01.TMP") +
                          Entry(kEmptyFile, 6, "VR*01.TIC")},
  };
}

struct FolderState {
  std::map<std::string, std::string> Entries;  // the TIC directory's
  std::map<std::string, std::string> Outside;  // the files links lead to, with their bytes
};

FolderState StateOf(const testkit::ScopedPlatform& platform) {
  FolderState state{testkit::FolderEntries(platform.HostPath("TIC")), {}};
  for (const auto& [name, bytes] : platform.Files()) {
    if (name.starts_with(kOutside)) state.Outside[name] = bytes;
  }
  return state;
}

bool IsOwnStaleTemporary(const std::string& name, Kind kind, std::int32_t age) {
  const bool spelt = name.size() == 12 && name.starts_with("VR") && name.ends_with(".TMP") &&
                     std::all_of(name.begin() + 2, name.begin() + 6, [](char c) { return c >= '0' && c <= '9'; }) &&
                     std::all_of(name.begin() + 6, name.begin() + 8,
                                 [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); });
  return spelt && (kind == kFile || kind == kOldFile || kind == kEmptyFile) && age > tic::kStaleTemporarySeconds;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  testkit::WriteFuzzSeeds(Seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  testkit::ScopedPlatform& platform = testkit::FuzzTargetPlatform();
  std::error_code ignored;
  fs::remove_all(platform.HostPath("TIC"), ignored);
  fs::remove_all(platform.HostPath(kOutside), ignored);
  fs::create_directories(platform.HostPath("TIC"), ignored);
  fs::create_directories(platform.HostPath(kOutside), ignored);
  if (!platform.WriteFile("X.ZIP", "123456789")) std::abort();
  platform.Clock().Set(testkit::Moment(2026, 1, 5, 12, 0, 0));
  platform.Clock().Advance((data[0] >> 2) * 1000u);
  const platform::DateTime now = platform.Clock().Now();
  const std::string digits(tic::TicNameDigits(tic::TicTimeNumber(platform.Clock())).View());
  const int hatches = (data[0] & 3) + 1;

  std::set<std::string> stale;  // the entries the search must remove
  for (std::size_t i = 1; i < size;) {
    const auto kind = static_cast<Kind>(data[i] & 7);
    const std::int32_t age = kAges[(data[i] >> 3) & 7];
    std::string name;
    for (++i; i < size && data[i] != '/'; ++i) {
      if (data[i] == '*') {
        name += digits;
      } else {
        name.push_back(data[i] == 0 ? '_' : static_cast<char>(data[i]));
      }
    }
    ++i;
    if (name.empty() || name == "." || name == ".." || name.size() > 255) continue;
    const std::string path = platform.HostPath("TIC/" + name);
    if (fs::exists(fs::symlink_status(path, ignored))) continue;
    const std::string outside = kOutside + std::to_string(i);
    const fs::file_time_type written = testkit::FileTimeOf(now) - std::chrono::seconds(age);
    switch (kind) {
      case kFile:
      case kOldFile: platform.WriteFile("TIC/" + name, "left " + name); break;
      case kEmptyFile: platform.WriteFile("TIC/" + name, ""); break;
      case kFolder: fs::create_directory(path, ignored); break;
      case kLinkToFolder: fs::create_directory_symlink(platform.HostPath(kOutside), path, ignored); break;
      case kLinkToNothing: fs::create_symlink(platform.HostPath(outside), path, ignored); break;
      case kLinkToFile:
      case kHardLink:
        platform.WriteFile(outside, "kept " + name);
        fs::last_write_time(platform.HostPath(outside), written, ignored);
        if (kind == kLinkToFile) fs::create_symlink(platform.HostPath(outside), path, ignored);
        else fs::create_hard_link(platform.HostPath(outside), path, ignored);
        break;
    }
    if (!fs::is_symlink(fs::symlink_status(path, ignored))) fs::last_write_time(path, written, ignored);
    if (IsOwnStaleTemporary(name, kind, age) && fs::exists(fs::symlink_status(path, ignored))) stale.insert(name);
  }

  const FolderState before = StateOf(platform);
  tic::NameWindow() = {};
  tic::HatchRequest request;
  request.FileName = "C:\\X.ZIP";
  request.AreaTag = "ABC";
  request.Description = "d";
  for (int h = 0; h < hatches; ++h) {
    if (tic::WriteTicFile(platform.Services(), request, "C:\\TIC\\") != tic::HatchOutcome::Hatched) std::abort();
  }
  FolderState after = StateOf(platform);
  if (after.Outside != before.Outside) std::abort();  // what links lead to is untouched

  std::map<std::string, std::string> kept = before.Entries;
  for (const std::string& name : stale) kept.erase(name);
  int written = 0;
  for (const auto& [name, kind] : after.Entries) {
    if (before.Entries.contains(name)) continue;
    // A new entry is a control file of this run under a name no remaining entry had.
    if (!name.ends_with(".TIC") || name.size() != 12) std::abort();
    const std::string temporary = tic::TemporaryName(name);
    for (const auto& [other, other_kind] : kept) {
      if (platform::EqualIgnoringCase(other, name) || platform::EqualIgnoringCase(other, temporary)) std::abort();
    }
    ++written;
  }
  if (written != hatches) std::abort();  // each hatch its own name, no temporary left
  for (const auto& [name, kind] : kept) {
    const auto found = after.Entries.find(name);
    if (found == after.Entries.end() || found->second != kind) std::abort();
  }
  for (const std::string& name : stale) {
    if (after.Entries.contains(name)) std::abort();
  }
  return 0;
}
