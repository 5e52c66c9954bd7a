#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/suite_environment.h"
#include "hatch/command_words.h"
#include "hatch/exit_codes.h"
#include "tic/hatch_and_report.h"
#include "hatch/run_modes.h"
#include "hatch/switches.h"
#include "hatch/watch_state.h"
#include "hatch/watched_name.h"
#include "platform/archive_description.h"
#include "platform/charset.h"
#include "platform/control_characters.h"
#include "platform/file_replace.h"
#include "platform/folder_files.h"
#include "platform/folder_watch.h"
#include "platform/said_signals.h"
#include "platform/place_reason.h"
#include "platform/services.h"
#include "platform/stop_request.h"
#include "text/counted_text.h"
#include "text/cp437_conversion.h"
#include "text/text_ops.h"

namespace hatch {
namespace {

namespace dos = platform::dos;

// A file is whole when it has stood unchanged this long after it was written and closed.
constexpr std::int64_t kSettleMs = 2000;
// A file found by a listing (at the start, after lost events) was not seen written and
// closed: one that some process holds open for writing waits for its close; where no lease
// can tell (a network file system), it must stand still this long instead.
constexpr std::int64_t kUnsureSettleMs = 30000;
// The folder is listed again this often, so that nothing the kernel tells nothing of stays
// missed: a file cut by truncate(2) (written to, never closed) or written through a link from
// outside the folder.
constexpr std::int64_t kLookAgainMs = 60000;
// A control file that could not be made (a full disk, a server away) is tried again after a
// pause that doubles each time, unchanged file or not.
constexpr std::int64_t kFirstRetryPauseMs = 5000;
constexpr std::int64_t kLongestRetryPauseMs = 300000;

// The state file and the file whose lock says which watcher has the folder: the state file
// is replaced whole on every change, so the lock cannot be on it.
constexpr std::string_view kStateExtension = ".VRW";
constexpr std::string_view kLockExtension = ".VRL";

// What the switches ask for.
struct WatchRequest {
  std::string Folder;       // as given: the File lines name the files through it
  std::string AreaTag;
  std::string Description;  // empty: each file's FILE_ID.DIZ, or its name
  std::string Replaces;
  bool UpdateFileBase = true;
};

// A file that arrived and is waiting to be whole.
struct Arrival {
  std::int64_t DueMs = 0;  // on the clock's SteadyMs
  bool Writing = false;  // written to and not yet closed: it waits for the close
  bool Written = false;  // written or moved in while watched: hatched even if the state holds it
  platform::FolderFile Seen;  // as it was when the wait began
  bool Listed = false;  // found by a listing, not by news of its close
  std::int64_t SettleMs = kSettleMs;  // how long it must stand still
  std::int64_t RetryPauseMs = kFirstRetryPauseMs;  // before the next try after a failed one
};

// Whether a hatch failed for a reason the file's next change need not cure: at the control
// file, or at a read of the file the host failed (a network file system's stale handle, an
// I/O error), which may pass.
bool FailedOutsideTheFile(tic::HatchOutcome outcome) {
  return outcome == tic::HatchOutcome::CannotCreateControlFile || outcome == tic::HatchOutcome::CannotWriteControlFile ||
         outcome == tic::HatchOutcome::NotEnoughMemory || outcome == tic::HatchOutcome::CannotReadFile;
}

// The control-file temporaries of the TIC writer: VR??????.TMP.
bool IsTicTemporary(std::string_view name) {
  if (name.size() != 12) return false;
  const Text255 upper = text::UpperCase(name);
  return upper.View().starts_with("VR") && upper.View().ends_with(".TMP");
}

bool LeftAlone(std::string_view name) { return name.empty() || name.front() == '.' || IsTicTemporary(name); }

// The folder as given joined with a file's name, in the folder's own form.
std::string FileNameIn(std::string_view folder, std::string_view name) {
  std::string joined(folder);
  if (!joined.ends_with('\\') && !joined.ends_with('/')) joined += folder.starts_with('/') ? '/' : '\\';
  return joined + std::string(name);
}

// The first line of the archive's FILE_ID.DIZ, control characters as blanks, trimmed and
// cut to 80; the name, in the locale's character set, when the file carries none.  A DIZ is
// code page 437 by tradition, unless it is UTF-8 beyond ASCII.
std::string ArchiveDescription(const std::string& host_path, std::string_view name) {
  const std::optional<std::string> line = platform::ArchiveDizLine(host_path);
  if (!line) return text::OutsideTextToCp437(name, platform::LocaleCharset());
  std::string blanked = platform::BlankControlCharacters(text::OutsideTextToCp437(*line, platform::Utf8Charset()));
  blanked.erase(0, blanked.find_first_not_of(' '));
  CountedText<80> description(text::TrimBlanks(blanked).View());
  return text::TrimBlanks(description.View()).Str();
}

class Watcher {
 public:
  Watcher(const platform::Services& services, WatchRequest request, std::string host_folder, std::string tic_dir,
          std::string state_name)
      : services_(services),
        clock_(*services.clock),
        request_(std::move(request)),
        host_folder_(std::move(host_folder)),
        tic_dir_(std::move(tic_dir)),
        state_name_(std::move(state_name)) {}

  // Starts from what the folder's state file holds (fresh: it has none yet, and one is
  // written at once, so that a folder whose path shares its name's CRC sees it is taken).
  void UseState(WatchState state, bool fresh) {
    state_ = std::move(state);
    state_changed_ = fresh;
    SaveState();
  }
  // Hatches what the state does not hold and what arrives, until a stop or the folder's end.
  int Run(platform::FolderWatch& watch);

 private:
  void Take(const platform::WatchNews& news);
  void Arrive(const std::string& name, bool written);
  void Rescan();
  // Hatches the files that are due, until a stop or the folder's end comes meanwhile.
  void HatchDue(platform::FolderWatch& watch, bool& stop, bool& gone);
  void Hatch(const platform::FolderFile& file, const Arrival& arrival);
  // Whether a due file is whole; when not, the arrival waits on (for the close of the
  // process that holds it open for writing, or the longer settle where that cannot be told).
  bool Whole(Arrival& arrival, std::int64_t now);
  void SaveState();
  // Lists the folder again: what changed without news, and the files written to without a
  // close, are taken up.
  void LookAgain();
  int WaitMs() const;

  const platform::Services& services_;
  platform::Clock& clock_;
  WatchRequest request_;
  std::string host_folder_;
  std::string tic_dir_;
  std::string state_name_;
  WatchState state_;
  bool state_changed_ = false;
  std::map<std::string, Arrival> arrivals_;
  std::int64_t next_look_ms_ = 0;
  platform::FolderIdentity identity_;  // of the folder when the watch began
};


void Watcher::SaveState() {
  if (!state_changed_) return;
  if (!platform::ReplaceFileWhole(services_.dos->HostPath(state_name_), WatchStateText(state_))) {
    services_.output->Line("Cannot write the watch state " + state_name_);
    return;  // tried again with the next change
  }
  state_changed_ = false;
}

void Watcher::Arrive(const std::string& name, bool written) {
  if (LeftAlone(name)) return;
  platform::FolderFile file;
  if (!platform::LookAtFile(host_folder_, name, file)) {
    arrivals_.erase(name);
    return;
  }
  const auto pending = arrivals_.find(name);
  // A file new to the wait, or changed since, with no news of its close (a change of its
  // rights or times, a listing, news lost): some writer may still hold it open.
  const bool unseen_close = !written && (pending == arrivals_.end() || file.Size != pending->second.Seen.Size ||
                                         file.WrittenNs != pending->second.Seen.WrittenNs);
  Arrival& arrival = arrivals_[name];
  arrival.Written = arrival.Written || written;
  arrival.Writing = false;
  if (written) {
    arrival.Listed = false;
    arrival.SettleMs = kSettleMs;
  } else if (unseen_close) {
    arrival.Listed = true;
  }
  arrival.Seen = file;
  arrival.DueMs = clock_.SteadyMs() + arrival.SettleMs;
}

void Watcher::Rescan() {
  std::vector<platform::FolderFile> files;
  if (!platform::ListFolder(host_folder_, files)) return;
  std::map<std::string, HatchedFile> present;
  for (const platform::FolderFile& file : files) {
    if (LeftAlone(file.Name)) continue;
    if (const auto found = state_.Files.find(file.Name); found != state_.Files.end()) present.insert(*found);
    const auto pending = arrivals_.find(file.Name);
    if (pending != arrivals_.end() && pending->second.Writing) {
      // Its close may have been among the lost events (or it was cut by truncate, which has
      // none): it waits to stand still like any other listed file.
      pending->second.Listed = true;
      Arrive(file.Name, false);
    } else if (pending == arrivals_.end() && !state_.Holds(file)) {
      arrivals_[file.Name].Listed = true;
      Arrive(file.Name, false);
    }
  }
  // What is gone from the folder is no longer hatched as it is.
  if (present.size() != state_.Files.size()) {
    state_.Files = std::move(present);
    state_changed_ = true;
  }
}

void Watcher::Take(const platform::WatchNews& news) {
  // The news keeps no order between its kinds: removals come first, and what is there after
  // them is looked at on the disk, so that a file removed and made anew since the last wait is
  // not lost, nor one made and removed taken up.
  for (const std::string& name : news.Gone) {
    arrivals_.erase(name);
    if (state_.Files.erase(name) > 0) state_changed_ = true;
  }
  for (const std::string& name : news.Writing) {
    if (LeftAlone(name)) continue;
    Arrival& arrival = arrivals_[name];
    arrival.Writing = true;
    arrival.Written = true;
  }
  for (const std::string& name : news.Written) Arrive(name, true);
  for (const std::string& name : news.Touched)
    if (!arrivals_.contains(name) || !arrivals_[name].Writing) Arrive(name, false);
  if (news.Rescan) Rescan();
}

void Watcher::Hatch(const platform::FolderFile& file, const Arrival& arrival) {
  const std::string file_name = FileNameIn(request_.Folder, file.Name);
  // Tried again only when it changes: a name does not get better with time.
  if (const std::string_view refusal = WatchedNameRefusal(file.Name); !refusal.empty()) {
    services_.output->Line(" ! " + file_name + " not hatched: " + std::string(refusal));
    return;
  }
  const std::string host_path = host_folder_ + "/" + file.Name;
  const std::string description =
      request_.Description.empty() ? ArchiveDescription(host_path, file.Name) : request_.Description;
  // A search for the description that a stop cut short is no description: hatched next run.
  if (platform::StopAsked()) {
    services_.output->Line(" ! " + file_name + " not hatched: " +
                           std::string(tic::OutcomeReason(tic::HatchOutcome::Stopped)));
    return;
  }
  const tic::RequestTexts texts{file_name, request_.AreaTag, description, request_.UpdateFileBase, request_.Replaces,
                           host_path};
  std::uint32_t crc = 0;
  // A file that cannot be hatched is tried again when it changes, or after a pause when its
  // control file could not be made.  The state holds only what is on the disk.
  const tic::HatchOutcome outcome = tic::HatchAndReport(services_, texts, tic_dir_, &crc);
  if (outcome != tic::HatchOutcome::Hatched) {
    if (!FailedOutsideTheFile(outcome)) return;
    Arrival& retry = arrivals_[file.Name];
    retry = arrival;
    retry.Seen = file;
    retry.DueMs = clock_.SteadyMs() + arrival.RetryPauseMs;
    retry.RetryPauseMs = std::min(arrival.RetryPauseMs * 2, kLongestRetryPauseMs);
    return;
  }
  state_.Files[file.Name] = HatchedFile{file.Size, file.WrittenNs, crc};
  state_changed_ = true;
  SaveState();
}

bool Watcher::Whole(Arrival& arrival, std::int64_t now) {
  if (!arrival.Listed) return true;
  switch (platform::WritersOf(host_folder_, arrival.Seen.Name)) {
    case platform::Writers::None: return true;
    case platform::Writers::Some:
      // As the watch would have seen it: written to, and hatched once it is closed.
      arrival.Writing = true;
      arrival.Written = true;
      return false;
    case platform::Writers::Unknown:
      if (arrival.SettleMs == kUnsureSettleMs) return true;
      arrival.SettleMs = kUnsureSettleMs;
      arrival.DueMs = now + kUnsureSettleMs - kSettleMs;
      return false;
  }
  return true;
}

void Watcher::HatchDue(platform::FolderWatch& watch, bool& stop, bool& gone) {
  for (;;) {
    const std::int64_t now = clock_.SteadyMs();
    auto due = arrivals_.begin();
    while (due != arrivals_.end() && (due->second.Writing || due->second.DueMs > now)) ++due;
    if (due == arrivals_.end()) return;
    const std::string name = due->first;
    platform::FolderFile file;
    if (!platform::LookAtFile(host_folder_, name, file)) {
      arrivals_.erase(due);
      continue;
    }
    if (file.Size != due->second.Seen.Size || file.WrittenNs != due->second.Seen.WrittenNs) {
      Arrive(name, false);  // still changing: the wait begins again
      continue;
    }
    const bool hatch = due->second.Written || !state_.Holds(file);
    if (hatch && !Whole(due->second, now)) continue;
    const Arrival arrival = due->second;
    arrivals_.erase(due);
    if (hatch) Hatch(file, arrival);
    // A stop asked for during the hatch ends the run now, before the next one.
    const platform::WatchNews news = watch.Wait(0);
    Take(news);
    stop = stop || news.StopAsked;
    gone = gone || news.FolderGone;
    if (stop || gone) return;
  }
}

void Watcher::LookAgain() {
  next_look_ms_ = clock_.SteadyMs() + kLookAgainMs;
  Rescan();
}

int Watcher::WaitMs() const {
  const std::int64_t now = clock_.SteadyMs();
  int wait = static_cast<int>(std::max<std::int64_t>(0, next_look_ms_ - now));
  for (const auto& [name, arrival] : arrivals_) {
    if (arrival.Writing) continue;
    const std::int64_t left = arrival.DueMs - now;
    const int ms = left < 0 ? 0 : static_cast<int>(left);
    wait = std::min(wait, ms);
  }
  return wait;
}

int Watcher::Run(platform::FolderWatch& watch) {
  // The kernel watches the folder that is there now: one mounted over it later goes unseen.
  if (!platform::IdentityOf(host_folder_, identity_)) identity_ = {};
  LookAgain();
  SaveState();
  bool stop = false;
  bool gone = false;
  bool replaced = false;
  while (!stop && !gone && !replaced) {
    const platform::WatchNews news = watch.Wait(WaitMs());
    Take(news);
    stop = news.StopAsked;
    gone = news.FolderGone;
    const bool look = clock_.SteadyMs() >= next_look_ms_;
    if (!stop && !gone && (look || news.FolderMayBeAnother)) {
      platform::FolderIdentity now;
      gone = !platform::IdentityOf(host_folder_, now);
      replaced = !gone && !(now == identity_);
    }
    if (!stop && !gone && !replaced && look) LookAgain();
    if (!stop && !gone && !replaced) HatchDue(watch, stop, gone);
    SaveState();
  }
  if (stop) return kExitDone;
  if (replaced) {
    services_.output->Line("Watch folder " + request_.Folder +
                           " is another folder now (a file system mounted over it, or a folder put in its "
                           "place); ending, to be watched anew");
    return kExitNotDone;
  }
  services_.output->Line("Watch folder " + request_.Folder + " is gone");
  return kExitNotDone;
}

// The host path of a DOS name or host path with every link resolved; empty when it is no
// folder.  An empty TIC directory is the current one.
std::string FolderOf(platform::Dos& dos, std::string_view name) {
  return platform::CanonicalFolder(dos.HostPath(name.empty() ? "." : name));
}

enum class Claim { Taken, Held, CannotLock };

enum class StateRead { Missing, Read, Damaged, Failed };

// The state file's contents; Damaged when it is no state, Failed when the host could not
// open or read it (its reason in host_reason): the file may be whole, and is left as it is.
StateRead ReadState(platform::Dos& dos, const std::string& state_name, WatchState& state, std::string& host_reason) {
  int handle = -1;
  const platform::DosError opened = dos.Open(state_name, dos::kReadOnly | dos::kDenyNone, handle);
  if (opened == dos::kFileNotFound) return StateRead::Missing;
  std::string text;
  bool read = opened == dos::kOk;
  for (char buffer[32 * 1024]; read;) {
    std::uint16_t got = 0;
    read = dos.Read(handle, buffer, sizeof buffer, got) == dos::kOk;
    if (!read || got == 0) break;
    text.append(buffer, got);
  }
  if (!read) host_reason = dos.LastHostReason();
  if (opened == dos::kOk) static_cast<void>(dos.Close(handle));  // only read
  if (!read) return StateRead::Failed;
  return ParseWatchState(text, state) ? StateRead::Read : StateRead::Damaged;
}

// Folders whose host paths share the CRC of the names take the next name that no other
// folder's state holds, up to this many.
constexpr unsigned kStateNames = 16;

// The lock on the folder's lock file in the system directory, which says which watcher has
// the folder: held while this object lives, and let go by the host however the program ends.
class FolderClaim {
 public:
  explicit FolderClaim(platform::Dos& dos) : dos_(dos) {}
  ~FolderClaim() {
    if (handle_ >= 0) static_cast<void>(dos_.Close(handle_));  // the lock goes with it
  }
  FolderClaim(const FolderClaim&) = delete;
  FolderClaim& operator=(const FolderClaim&) = delete;

  // Held when another watcher has the folder.
  Claim Take(const std::string& lock_name) {
    platform::DosError opened = dos_.Open(lock_name, dos::kReadWrite | dos::kDenyNone, handle_);
    if (opened == dos::kFileNotFound) {
      opened = dos_.CreateNew(lock_name, 0, handle_);
      if (opened == dos::kFileExists) opened = dos_.Open(lock_name, dos::kReadWrite | dos::kDenyNone, handle_);
    }
    if (opened != dos::kOk) {
      handle_ = -1;
      host_reason_ = dos_.LastHostReason();
      return Claim::CannotLock;
    }
    switch (dos_.LockRegion(handle_, 0, 1)) {
      case dos::kOk: return Claim::Taken;
      case dos::kLockViolation: return Claim::Held;
      default: host_reason_ = dos_.LastHostReason(); return Claim::CannotLock;
    }
  }
  // The host's reason when the lock could not be taken; empty when it gave none.
  const std::string& HostReason() const { return host_reason_; }

 private:
  platform::Dos& dos_;
  int handle_ = -1;
  std::string host_reason_;
};

}  // namespace

int RunWatchMode(const platform::Services& services, std::string_view tic_dir) {
  platform::Output& output = *services.output;
  WatchRequest request;
  request.Folder = SwitchValue("/W");
  request.AreaTag = SwitchText("/T");
  request.Description = CommandLineDescription();
  request.UpdateFileBase = !SwitchGiven("/NU");
  const ReplacesSwitch replaces = ReplacesValue(*services.environment);
  request.Replaces = replaces.Name;

  std::vector<std::string_view> missing;
  if (request.Folder.empty()) missing.push_back("/W <folder>");
  if (request.AreaTag.empty()) missing.push_back("/T <echotag>");
  if (SwitchGiven("/D") && request.Description.empty()) missing.push_back("/D <description>");
  if (replaces.Missing) missing.push_back("/R <name>");
  if (!missing.empty() || !replaces.Problem.empty()) {
    output.Line(missing.empty() ? replaces.Problem : NothingHatchedLine(missing));
    return kExitNotDone;
  }
  // A tag that no hatch could carry would refuse every file.
  if (const tic::HatchOutcome refusal = tic::RequestRefusal("-", request.AreaTag); refusal != tic::HatchOutcome::Hatched) {
    output.Line("Nothing hatched: " + std::string(tic::OutcomeReason(refusal)));
    return kExitNotDone;
  }

  const std::string host_folder = FolderOf(*services.dos, request.Folder);
  if (host_folder.empty()) {
    output.Line("Watch folder " + request.Folder + " is missing");
    return kExitNotDone;
  }
  // Hatching the control files or the suite's own files would feed on itself.
  const std::string system_dir = config::Suite().SystemDir.Str();
  if (host_folder == FolderOf(*services.dos, tic_dir) || host_folder == FolderOf(*services.dos, system_dir)) {
    output.Line("Watch folder " + request.Folder + " is the TIC or system directory, which cannot be watched");
    return kExitNotDone;
  }
  platform::FolderLock folder_lock;
  if (!folder_lock.Take(host_folder)) {
    output.Line("Watch folder " + request.Folder + " is watched by another watcher already");
    return kExitNotDone;
  }
  std::unique_ptr<FolderClaim> claim;
  std::string state_name;
  WatchState state;
  StateRead read = StateRead::Missing;
  std::string state_reason;
  for (unsigned name = 0;; ++name) {
    if (name == kStateNames) {
      output.Line("No free watch state name for " + request.Folder + " in " + system_dir);
      return kExitNotDone;
    }
    const std::string lock_name = WatchStateName(system_dir, host_folder, kLockExtension, name);
    state_name = WatchStateName(system_dir, host_folder, kStateExtension, name);
    claim = std::make_unique<FolderClaim>(*services.dos);
    const Claim taken = claim->Take(lock_name);
    read = ReadState(*services.dos, state_name, state, state_reason);
    if (read == StateRead::Read && state.Folder != host_folder) continue;  // another folder's name
    if (taken == Claim::Held) {
      output.Line("Watch folder " + request.Folder + " is watched by another watcher already");
      return kExitNotDone;
    }
    if (taken == Claim::CannotLock) {
      output.Line("Cannot lock " + lock_name + ", which says who watches " + request.Folder +
                  platform::HostReasonAfter(claim->HostReason()));
      return kExitNotDone;
    }
    break;
  }
  if (read == StateRead::Damaged) {
    output.Line("Watch state " + state_name + " cannot be read; remove it to hatch " + request.Folder + " anew");
    return kExitNotDone;
  }
  // Whole, for all that is known: removed, it would have every file hatched again.
  if (read == StateRead::Failed) {
    output.Line("Watch state " + state_name + " cannot be read" + platform::HostReasonAfter(state_reason) + "; nothing hatched");
    return kExitNotDone;
  }
  if (read == StateRead::Missing) state = WatchState{host_folder, {}};
  Watcher watcher(services, request, host_folder, std::string(tic_dir), state_name);
  watcher.UseState(std::move(state), read == StateRead::Missing);
  // Watched before the folder is listed, so that nothing arrives unseen in between.
  std::string why_not;
  const std::unique_ptr<platform::FolderWatch> watch = services.folder_watches->Start(host_folder, why_not);
  if (!watch) {
    output.Line("Watch folder " + request.Folder + " cannot be watched: " + why_not);
    return kExitNotDone;
  }
  // Said before the line that it watches: from then on, every signal that ends it is said.
  platform::SayEndingSignals("Watch folder " + request.Folder + " no longer watched: ");
  output.Line("Watching " + request.Folder + " for " + text::Cp437ToCharset(request.AreaTag, platform::LocaleCharset()));
  // A long step (the search for a description, a CRC pass, the wait for the next window of
  // names) gives up within a second of a stop instead of holding it off.
  const platform::ScopedStopCheck stop_check([&watch] { return watch->StopPending(); });
  return watcher.Run(*watch);
}

}  // namespace hatch
