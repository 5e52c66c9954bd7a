// The watch mode on any script of what happens in its folder, told through a scripted folder
// watch on the fake clock: uploads, files held open while written and closed later, renames
// in from a dot name, removals, changes of rights, writes the kernel tells nothing of, lost
// events, folders and links in a file's place, time passing and stops (each followed by a new
// run of the watch mode on the same folder and state).  Checked, beyond "no crash":
//   - each run ends 0 at the moment it is asked to stop, without spinning or leaking handles;
//   - the state file can always be read back, and holds only what was hatched;
//   - nothing is hatched while it is held open for writing, nor any dot name, refused name,
//     folder or link: each control file names a version of a file as it was once closed;
//   - no version of a file is hatched twice, across the restarts included;
//   - a closed version that the watch knew of (by news of its close, a listing at a start or
//     after lost events, the minute's listing) and that then stood still long enough is
//     hatched (exactly once, by the rule above).
// File times are set from the fake clock, one nanosecond apart per write, so that nothing
// depends on how fast the host writes; every input starts from the same folders.
//
// Input: a byte whose low bit leaves /D out (the description then comes from the file), then
// steps of three bytes: what happens (low four bits; bit 4: its news is lost, the watch is
// told to list the folder again instead), to which name, and the time before it (in 100 ms;
// a wait counts it in seconds).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hatch/watch_state.h"
#include "platform/crc32.h"
#include "testkit/fake_clock.h"
#include "testkit/fuzz_seeds.h"
#include "testkit/sample_suite.h"
#include "testkit/scoped_platform.h"
#include "testkit/scripted_folder_watch.h"
#include "text/number_text.h"

namespace {

namespace fs = std::filesystem;

enum Happening : std::uint8_t {
  kUpload,       // written whole and closed
  kBeginWrite,   // opened, partly written, held open
  kWriteMore,    // more written while held open
  kClose,        // the rest written, closed
  kRenameIn,     // .part renamed to the name
  kRemove,
  kChangeRights,
  kWait,         // time passes (the step's time in seconds)
  kStop,         // the watcher is asked to stop; a new run follows
  kUnannounced,  // written anew, whole, through a link from outside: no news
  kFolder,       // a folder in the name's place
  kLink,         // a symbolic link in the name's place
  kHappenings
};
constexpr std::uint8_t kLostNews = 0x10;
const std::string kNames[] = {"A.ZIP", "b.txt", "NODEDIFF.A23", ".part", "CON.ZIP", "SUB"};
constexpr std::size_t kPart = 3;
constexpr int kMostRuns = 8;
constexpr std::int64_t kQuietEndMs = 100000;  // beyond the minute's listing and the long settle
// How long a file must stand still once the watch knows of it: after news of its close, and
// (the longest a watcher may wait where no lease tells of writers) after a listing.
constexpr std::int64_t kSettleMs = 2000;
constexpr std::int64_t kListedSettleMs = 30000;
constexpr std::int64_t kLookAgainMs = 61000;  // the minute's listing, with a second to spare
constexpr std::int64_t kSpareMs = 1000;
constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

std::string Step(int what, int name, int time) {
  return std::string{static_cast<char>(what), static_cast<char>(name), static_cast<char>(time)};
}

testkit::FuzzSeeds Seeds() {
  return {
      {"upload-and-slow-write",
       std::string(1, '\0') + Step(kUpload, 0, 0) + Step(kBeginWrite, 1, 0) + Step(kWriteMore, 1, 30) +
           Step(kClose, 1, 30)},
      {"lost-close-and-restart", std::string(1, '\1') + Step(kBeginWrite, 2, 0) + Step(kClose | kLostNews, 2, 10) +
                                     Step(kStop, 0, 5) + Step(kUpload, 2, 10) + Step(kWait, 0, 40)},
      {"rename-in-and-rights", std::string(1, '\0') + Step(kUpload, kPart, 0) + Step(kRenameIn, 0, 3) +
                                   Step(kChangeRights, 0, 10) + Step(kStop, 0, 30) + Step(kChangeRights, 0, 0)},
      {"not-files", std::string(1, '\0') + Step(kFolder, 5, 0) + Step(kLink, 1, 0) + Step(kUpload, 4, 0) +
                        Step(kRemove, 5, 40) + Step(kUpload, 5, 1)},
      {"unannounced-and-open-at-restart",
       std::string(1, '\0') + Step(kUpload, 0, 0) + Step(kUnannounced, 0, 30) + Step(kBeginWrite, 1, 0) +
           Step(kStop, 0, 10) +
           Step(kWait, 0, 70) + Step(kClose, 1, 0)},
  };
}

std::string CrcText(const std::string& bytes) {
  return std::string(text::HexLong(platform::Crc32(0, bytes.data(), bytes.size())).View());
}

std::string Line(const std::string& control_file, const std::string& head) {
  const std::size_t start = control_file.find("\r\n" + head);
  if (start == std::string::npos) return {};
  const std::size_t from = start + 2 + head.size();
  return control_file.substr(from, control_file.find("\r\n", from) - from);
}

bool Hatchable(const std::string& name) { return !name.starts_with('.') && name != "CON.ZIP"; }

// One content a name held, from the moment it was written to the next change.
struct Version {
  std::string Name;
  std::string Crc;
  bool Closed = false;
  std::int64_t Born = 0;  // on the steady clock
  std::int64_t Died = kNever;
  // When the watch came to know of it, and how long it may then wait before it hatches.
  std::vector<std::pair<std::int64_t, std::int64_t>> Known;
  std::vector<std::int64_t> RightsChanged;  // each restarts the wait
};

bool IsClosedVersion(const std::vector<Version>& versions, const std::string& name, const std::string& crc) {
  return std::any_of(versions.begin(), versions.end(),
                     [&](const Version& v) { return v.Name == name && v.Crc == crc && v.Closed; });
}

// Whether the watch had to hatch the version: it stood still, known, long enough in one run.
bool MustHatch(const Version& version, const std::vector<std::pair<std::int64_t, std::int64_t>>& runs) {
  if (!version.Closed || !Hatchable(version.Name)) return false;
  for (const auto& point : version.Known) {
    const std::int64_t known = point.first;
    const std::int64_t until = known + point.second + kSpareMs;
    if (known < version.Born || until > version.Died) continue;
    const bool one_run = std::any_of(runs.begin(), runs.end(), [&](const auto& run) {
      return run.first <= known && until <= run.second;
    });
    const bool undisturbed = std::none_of(version.RightsChanged.begin(), version.RightsChanged.end(),
                                          [&](std::int64_t at) { return at > known && at <= until; });
    if (one_run && undisturbed) return true;
  }
  return false;
}

// What a name is now, as the script has made it.
struct Entry {
  enum Sort { kNone, kFile, kFolderEntry, kLinkEntry } Kind = kNone;
  std::string Content;
  bool Open = false;
  int Current = -1;  // its version
};

class Script {
 public:
  Script(testkit::ScopedPlatform& platform, std::vector<Version>& versions)
      : platform_(platform), versions_(versions) {}

  // The steps of one run, each at its time since the run's start; false when the input ends
  // before a stop.
  bool BuildRun(const std::uint8_t*& data, const std::uint8_t* end, std::int64_t run_start,
                testkit::ScriptedFolderWatches& watches, std::int64_t& run_end) {
    at_ = 0;
    start_ = run_start;
    for (Entry& entry : entries_)
      if (entry.Current >= 0 && versions_[entry.Current].Closed) Know(entry.Current, run_start, kListedSettleMs);
    for (; data + 2 < end; data += 3) {
      const int what = data[0] % kHappenings;
      const bool lost = (data[0] & kLostNews) != 0;
      const std::size_t name = data[1] % std::size(kNames);
      at_ += what == kWait ? data[2] * 1000 : data[2] * 100;
      if (what == kStop) {
        watches.At(at_, testkit::Stop());
        run_end = start_ + at_;
        data += 3;
        return true;
      }
      Happen(static_cast<Happening>(what), name, lost, watches);
    }
    at_ += kQuietEndMs;
    watches.At(at_, testkit::Stop());
    run_end = start_ + at_;
    return false;
  }

  // Closes what the steps left open: the input is over.
  void CloseOpen() {
    for (int& fd : fds_)
      if (fd >= 0) ::close(std::exchange(fd, -1));
  }

 private:
  std::string Path(std::size_t name) const { return platform_.HostPath("IN/" + kNames[name]); }
  std::int64_t Now() const { return start_ + at_; }

  void Know(int version, std::int64_t at, std::int64_t settle) { versions_[version].Known.emplace_back(at, settle); }

  // The name's content changes now: a new version, closed or not.
  void NewVersion(std::size_t name, bool closed) {
    Entry& entry = entries_[name];
    if (entry.Current >= 0) versions_[entry.Current].Died = Now();
    entry.Kind = Entry::kFile;
    Version version;
    version.Name = kNames[name];
    version.Crc = CrcText(entry.Content);
    version.Closed = closed;
    version.Born = Now();
    if (closed) version.Known.emplace_back(Now() + kLookAgainMs, kListedSettleMs);
    versions_.push_back(version);
    entry.Current = static_cast<int>(versions_.size()) - 1;
  }
  void Gone(std::size_t name) {
    Entry& entry = entries_[name];
    if (entry.Current >= 0) versions_[entry.Current].Died = Now();
    entry = Entry();
  }

  // A fresh content for the name: it differs from every other of the input.
  std::string Fresh(std::size_t name, const char* what) {
    return std::string(what) + " " + std::to_string(++serial_) + " of " + kNames[name];
  }

  void Happen(Happening what, std::size_t name, bool lost, testkit::ScriptedFolderWatches& watches) {
    Entry& entry = entries_[name];
    platform::WatchNews news;
    std::function<void()> act;
    const std::string path = Path(name);
    testkit::ScopedPlatform& platform = platform_;
    const int serial = serial_ + 1;
    // The file's time: the fake clock's moment, a nanosecond apart for each write.
    auto stamp = [&platform, path, serial] {
      std::error_code error;
      fs::last_write_time(path, testkit::FileTimeOf(platform.Clock().Now()) + std::chrono::nanoseconds(serial), error);
      if (error) std::abort();
    };
    // A folder or link in the name's place goes first (its removal is news).
    const bool replaced = entry.Kind == Entry::kFolderEntry || entry.Kind == Entry::kLinkEntry;
    if (entry.Kind == Entry::kLinkEntry) news.Gone.push_back(kNames[name]);
    auto clear = [path] {
      std::error_code error;
      fs::remove_all(path, error);
    };
    switch (what) {
      case kUpload:
      case kUnannounced: {
        // Through a link from outside, only a file that is there can be written unseen.
        if (entry.Open || (what == kUnannounced && entry.Kind != Entry::kFile)) return;
        entry.Content = Fresh(name, "upload");
        const std::string content = entry.Content;
        act = [&platform, name, content, replaced, clear, stamp] {
          if (replaced) clear();
          if (!platform.WriteFile("IN/" + kNames[name], content)) std::abort();
          stamp();
        };
        if (what == kUpload) {
          news.Writing.push_back(kNames[name]);
          news.Written.push_back(kNames[name]);
        } else {
          lost = false;  // nothing to lose
        }
        NewVersion(name, true);
        if (what == kUpload && !lost) Know(entry.Current, Now(), kSettleMs);
        break;
      }
      case kBeginWrite:
      case kWriteMore: {
        if (what == kWriteMore && !entry.Open) return;
        const bool begin = !entry.Open;
        const std::string more = Fresh(name, "part");
        entry.Content = begin ? more : entry.Content + more;
        entry.Open = true;
        int* fd = &fds_[name];
        act = [path, more, begin, fd, replaced, clear, stamp] {
          if (begin) {
            if (replaced) clear();
            *fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
          }
          if (*fd < 0 || ::write(*fd, more.data(), more.size()) != static_cast<ssize_t>(more.size())) std::abort();
          stamp();
        };
        news.Writing.push_back(kNames[name]);
        NewVersion(name, false);
        break;
      }
      case kClose: {
        if (!entry.Open) return;
        const std::string rest = Fresh(name, "end");
        entry.Content += rest;
        entry.Open = false;
        int* fd = &fds_[name];
        act = [rest, fd, stamp] {
          if (::write(*fd, rest.data(), rest.size()) != static_cast<ssize_t>(rest.size())) std::abort();
          stamp();
          ::close(*fd);
          *fd = -1;
        };
        news.Written.push_back(kNames[name]);
        NewVersion(name, true);
        if (!lost) Know(entry.Current, Now(), kSettleMs);
        break;
      }
      case kRenameIn: {
        const Entry& part = entries_[kPart];
        if (name == kPart || part.Kind != Entry::kFile || part.Open || entry.Open || entry.Kind == Entry::kFolderEntry)
          return;
        entry.Content = part.Content;
        act = [from = Path(kPart), path] {
          if (::rename(from.c_str(), path.c_str()) != 0) std::abort();
        };
        news.Gone.push_back(kNames[kPart]);
        news.Written.push_back(kNames[name]);
        Gone(kPart);
        NewVersion(name, true);
        if (!lost) Know(entry.Current, Now(), kSettleMs);
        break;
      }
      case kRemove:
        if (entry.Kind == Entry::kNone) return;
        {
          int* fd = &fds_[name];
          act = [fd, clear] {
            if (*fd >= 0) ::close(*fd);
            *fd = -1;
            clear();
          };
        }
        if (entry.Kind == Entry::kFile) news.Gone.push_back(kNames[name]);
        Gone(name);
        break;
      case kChangeRights:
        if (entry.Kind != Entry::kFile) return;
        act = [path] {
          if (::chmod(path.c_str(), 0600) != 0 || ::chmod(path.c_str(), 0644) != 0) std::abort();
        };
        news.Touched.push_back(kNames[name]);
        if (!lost && entry.Current >= 0) {
          versions_[entry.Current].RightsChanged.push_back(Now());
          Know(entry.Current, Now(), kListedSettleMs);
        }
        break;
      case kFolder:
      case kLink: {
        if (entry.Open) return;
        if (entry.Kind == Entry::kFile) news.Gone.push_back(kNames[name]);
        const bool folder = what == kFolder;
        if (!folder) news.Writing.push_back(kNames[name]);  // created, and no regular file
        act = [path, folder, clear, target = platform_.HostPath("OUTSIDE/TARGET")] {
          clear();
          std::error_code error;
          if (folder) fs::create_directory(path, error);
          else fs::create_symlink(target, path, error);
          if (error) std::abort();
        };
        Gone(name);
        entries_[name].Kind = folder ? Entry::kFolderEntry : Entry::kLinkEntry;
        break;
      }
      case kWait:
      case kStop:
      case kHappenings:
        act = [] {};
        break;
    }
    if (lost) {
      news = platform::WatchNews();
      news.Rescan = true;
      for (const Entry& any : entries_)
        if (any.Current >= 0 && versions_[any.Current].Closed) Know(any.Current, Now(), kListedSettleMs);
    }
    watches.At(at_, std::move(news), std::move(act));
  }

  testkit::ScopedPlatform& platform_;
  std::vector<Version>& versions_;
  Entry entries_[std::size(kNames)];  // as the steps built so far leave the folder
  int fds_[std::size(kNames)] = {-1, -1, -1, -1, -1, -1};  // as the steps run so far left them
  std::int64_t start_ = 0;
  std::int64_t at_ = 0;
  int serial_ = 0;
};

int OpenDescriptors() {
  int count = 0;
  std::error_code error;
  for (auto it = fs::directory_iterator("/proc/self/fd", error); !error && it != fs::end(it); it.increment(error)) ++count;
  return count;
}

// Says which rule broke, with what the script made of the input and the last run's lines, so
// that a finding reads without a debugger; then aborts.
[[noreturn]] void Fail(const std::string& why, const std::vector<Version>& versions,
                       const std::vector<std::string>& lines) {
  std::fprintf(stderr, "watch events: %s\n", why.c_str());
  for (const Version& v : versions)
    std::fprintf(stderr, "  %s %s %s, from %lld ms to %lld ms\n", v.Name.c_str(), v.Crc.c_str(),
                 v.Closed ? "closed" : "open", static_cast<long long>(v.Born),
                 static_cast<long long>(v.Died == kNever ? -1 : v.Died));
  for (const std::string& line : lines) std::fprintf(stderr, "  | %s\n", line.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  testkit::WriteFuzzSeeds(Seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  testkit::ScopedPlatform& platform = testkit::FuzzTargetPlatform();
  static testkit::SampleSuite suite(platform);
  // Every input starts from the same folders: no state, lock or temporary of the one before.
  std::error_code ignored;
  for (const char* folder : {"IN", "TIC", "OUTSIDE"}) {
    fs::remove_all(platform.HostPath(folder), ignored);
    fs::create_directory(platform.HostPath(folder), ignored);
  }
  for (const auto& entry : fs::directory_iterator(platform.HostPath("SYSTEM"), ignored)) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".VRW") || name.ends_with(".VRL") || name.ends_with(".VRW~")) fs::remove(entry.path(), ignored);
  }
  if (!platform.WriteFile("OUTSIDE/TARGET", "outside")) std::abort();
  platform.Clock().Set(testkit::Moment(2026, 1, 5, 12, 0, 0));  // the names' time digits keep their order
  const std::size_t handles = platform.HostDos().OpenHandles();
  const std::uint64_t heap = platform.Heap().InUse();
  const int descriptors = OpenDescriptors();

  std::vector<std::string> words{"/T", "AREA", "/W", "C:\\IN"};
  if (!(data[0] & 1)) words.insert(words.end(), {"/D", "weekly"});
  std::vector<Version> versions;
  Script script(platform, versions);
  const auto fail = [&](const std::string& why) { Fail(why, versions, suite.Lines()); };
  std::vector<std::pair<std::int64_t, std::int64_t>> runs;  // each run's start and end
  const std::uint8_t* next = data + 1;
  const std::uint8_t* const end = data + size;
  // Made anew for each run, in a place that outlives the platform's use of it.
  static std::optional<testkit::ScriptedFolderWatches> scripted;
  const std::string folder = fs::canonical(platform.HostPath("IN")).string();
  for (bool more = true; more && static_cast<int>(runs.size()) < kMostRuns;) {
    testkit::ScriptedFolderWatches& watches = scripted.emplace(platform.Clock());
    platform.UseFolderWatches(watches);
    const std::int64_t start = platform.Clock().SteadyMs();
    std::int64_t stop = 0;
    more = script.BuildRun(next, end, start, watches, stop);
    runs.emplace_back(start, stop);
    if (suite.Run(words) != 0) fail("run " + std::to_string(runs.size()) + " did not end 0");
    if (watches.Spun()) fail("the watch spun");
    if (platform.Clock().SteadyMs() != stop) fail("the run did not end when it was asked to stop");
    if (platform.HostDos().OpenHandles() != handles || platform.Heap().InUse() != heap) fail("a handle or block left");
    // The state can be read back, whole, after every run, and holds only what was hatched.
    std::vector<std::string> states;
    for (const auto& entry : fs::directory_iterator(platform.HostPath("SYSTEM"), ignored))
      if (entry.path().extension() == ".VRW") states.push_back(entry.path().filename().string());
    if (states.size() != 1) fail("not one state file");
    hatch::WatchState state;
    if (!hatch::ParseWatchState(platform.ReadFile("SYSTEM/" + states[0]), state) || state.Folder != folder)
      fail("the state cannot be read back");
    for (const auto& [name, file] : state.Files)
      if (!IsClosedVersion(versions, name, std::string(text::HexLong(file.Crc).View())))
        fail("the state holds " + name + " as it never was closed");
  }
  script.CloseOpen();
  if (OpenDescriptors() != descriptors) fail("a descriptor left open");

  std::map<std::pair<std::string, std::string>, int> hatched;  // by name and CRC
  for (const std::string& file : suite.TicFiles()) {
    if (!file.ends_with(".TIC")) fail("a temporary left: " + file);
    const std::string tic = suite.TicFile(file);
    const std::string named = Line(tic, "File ");
    if (!named.starts_with("C:\\IN\\")) fail("a File line outside the folder: " + named);
    ++hatched[{named.substr(6), Line(tic, "Crc ")}];
  }
  for (const auto& [version, count] : hatched) {
    const std::string what = version.first + " " + version.second;
    if (!Hatchable(version.first)) fail("hatched a name left alone: " + what);
    if (!IsClosedVersion(versions, version.first, version.second)) fail("hatched while written: " + what);
    if (count > 1) fail("hatched twice: " + what);
  }
  for (const Version& version : versions)
    if (MustHatch(version, runs) && !hatched.contains({version.Name, version.Crc}))
      fail("not hatched though it stood still: " + version.Name + " " + version.Crc);
  return 0;
}
