#include "tic/tic_writer.h"

#include <algorithm>
#include <vector>

#include "tic/file_crc.h"
#include "tic/program_identity.h"
#include "text/counted_text.h"
#include "text/cp437_conversion.h"
#include "text/number_text.h"
#include "tic/tic_name_search.h"
#include "platform/charset.h"
#include "platform/control_characters.h"
#include "platform/place_reason.h"
#include "platform/services.h"

namespace tic {
namespace {

constexpr std::string_view kFileHead = "File ";

namespace dos = platform::dos;

void AppendLine(std::string& text, std::string_view head, std::string_view value) {
  text += head;
  text += platform::BlankControlCharacters(value);
  text += "\r\n";
}

bool WriteWhole(platform::Dos& dos, int handle, const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const auto count = static_cast<std::uint16_t>(std::min<std::size_t>(text.size() - written, 0xFFFF));
    std::uint16_t transferred = 0;
    // A short write is a full disk.
    if (dos.Write(handle, text.data() + written, count, transferred) != dos::kOk || transferred != count) return false;
    written += transferred;
  }
  return true;
}

// A temporary not linked yet, which another run may have removed meanwhile: removed as spelt
// and only as the plain file it was, never a twin of its name in another letter case.  One
// that will not go is harmless: the tosser takes only .TIC files, and a later run removes it
// once it is a minute old.
void RemoveTemporary(platform::Dos& dos, std::string& temporary) {
  if (!temporary.empty()) static_cast<void>(dos.DeletePlainFile(temporary, 0));
  temporary.clear();
}

// The TIC directory by its DOS name and host path, and why the host will not let a file be
// made in it, in the locale's character set; an empty TIC directory is the current one.
std::string TicDirectoryReason(platform::Dos& dos, std::string_view tic_dir) {
  const std::string host_reason = dos.LastHostReason();
  // The current directory in DOS form is code page 437, as the configuration's names are.
  const std::string folder = tic_dir.empty() ? dos.CurrentDirectory() : std::string(tic_dir);
  return "TIC directory " + platform::PlaceAndReason(folder, text::Cp437ToCharset(folder, platform::LocaleCharset()),
                                                     platform::PlaceUse::WriteInFolder, 0, host_reason);
}

// Vanishing again and again, a temporary is no other run's clean-up but a file system that
// loses files.
constexpr int kMostLostTemporaries = 16;

// A minute old, a temporary is another run's to remove: a group is finished well before.
constexpr std::int64_t kLongestWaitForFlushMs = 10000;

// A dry run's control file: the name it would get and its lines, on standard output; what
// the real hatch would meet in the TIC directory fails it the same way.
HatchOutcome ShowControlFile(const platform::Services& services, std::string_view tic_dir, const std::string& text,
                             std::string& reason) {
  platform::Dos& dos = *services.dos;
  const std::string folder = tic_dir.empty() ? dos.CurrentDirectory() : std::string(tic_dir);
  if (!platform::WhyUnusable(dos.HostPath(folder), platform::PlaceUse::WriteInFolder).empty()) {
    reason = TicDirectoryReason(dos, tic_dir);
    return HatchOutcome::CannotCreateControlFile;
  }
  std::string name;
  for (;;) {
    const NameClaim claim = ClaimNextTicName(services, tic_dir, name, false);
    if (claim == NameClaim::TooLong) return HatchOutcome::ControlFileNameTooLong;
    if (claim == NameClaim::Claimed) break;
    if (!WaitForNextWindow(services)) return HatchOutcome::CannotCreateControlFile;
  }
  platform::Output& output = *services.output;
  output.Line("Would write " + text::Cp437ToCharset(name, platform::LocaleCharset()) + ":");
  std::string_view lines = text;
  while (!lines.empty()) {
    const std::size_t end = lines.find("\r\n");
    const std::string_view line = lines.substr(0, end);
    // The File line holds the host's bytes of the name; every other line is code page 437,
    // shown in the locale's character set.
    output.Line(line.starts_with(kFileHead) ? std::string(line) : text::Cp437ToCharset(line, platform::LocaleCharset()));
    lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 2);
  }
  return HatchOutcome::Hatched;
}

}  // namespace

// One control file on its way: written under its temporary name (or, without links, its
// name), then flushed, then named, then covered by the flush of the folder.
struct ControlFileGroup::Pending {
  std::string Text;
  std::string Written;  // the file written: the temporary, or the name itself without links
  std::string Name;     // the name claimed for it
  int Handle = -1;      // open until its data are flushed
  bool Named = false;   // under its name, waiting for the folder's flush
  bool NextWindow = false;  // its temporary removed, to be written again once the window is over
  std::int64_t WrittenMs = 0;
  int LostTemporaries = 0;
  std::size_t Result = 0;
};

ControlFileGroup::ControlFileGroup(const platform::Services& services, std::string_view tic_dir, ControlFiles files)
    : services_(services), tic_dir_(tic_dir), files_(files) {}

ControlFileGroup::~ControlFileGroup() { Commit(); }

void ControlFileGroup::Fail(Pending& file, HatchOutcome outcome, std::string reason) {
  results_[file.Result].Outcome = outcome;
  results_[file.Result].HostReason = std::move(reason);
}

bool ControlFileGroup::Failed(const Pending& file) const {
  return results_[file.Result].Outcome != HatchOutcome::Hatched;
}

// Claims a name and writes the text under its temporary (or under the name where the file
// system keeps no links), the handle left open.  A name another run took first is never a
// failure: the next one is tried, or the next window's.
void ControlFileGroup::WriteUnderTemporary(Pending& file) {
  platform::Dos& dos = *services_.dos;
  bool others_finished = finishing_;
  for (;;) {
    switch (ClaimNextTicName(services_, tic_dir_, file.Name)) {
      case NameClaim::Claimed: break;
      case NameClaim::WindowFull:
        // Kept through the wait, the temporaries would grow older than the minute after
        // which other runs take them for a crash's and remove them: the others are finished
        // first, which may wait for the next window itself.
        if (!others_finished) {
          FinishAllBut(&file);
          others_finished = true;
          continue;
        }
        if (!WaitForNextWindow(services_)) return Fail(file, HatchOutcome::Stopped, {});
        continue;
      case NameClaim::TooLong: return Fail(file, HatchOutcome::ControlFileNameTooLong, {});
    }
    const std::string target = NameWindow().WithoutLinks ? file.Name : TemporaryName(file.Name);
    switch (dos.CreateNewAsSpelt(target, 0, file.Handle)) {
      case dos::kOk: break;
      case dos::kFileExists: continue;
      default: return Fail(file, HatchOutcome::CannotCreateControlFile, TicDirectoryReason(dos, tic_dir_));
    }
    file.Written = target;
    file.Named = NameWindow().WithoutLinks;
    file.WrittenMs = services_.clock->SteadyMs();
    if (WriteWhole(dos, file.Handle, file.Text)) return;
    const std::string reason = dos.LastHostReason();
    static_cast<void>(dos.Close(file.Handle));
    file.Handle = -1;
    Removed(file);
    return Fail(file, HatchOutcome::CannotWriteControlFile, reason);
  }
}

// A file written whole and still open: its data flushed to the disk.
void ControlFileGroup::FlushData(Pending& file) {
  platform::Dos& dos = *services_.dos;
  if (dos.CommitData(file.Handle) == dos::kOk) return;
  const std::string reason = dos.LastHostReason();
  static_cast<void>(dos.Close(file.Handle));
  file.Handle = -1;
  Removed(file);
  Fail(file, HatchOutcome::CannotWriteControlFile, reason);
}

// A flushed file closed just before it is named.  A network client writes back at close what
// it kept, so a failed close loses the data too.  Another run that took the temporary for a
// crash's may have removed it, and a third made a file of its own under its name since:
// only a temporary still named is linked, else it is written again.
void ControlFileGroup::CloseForNaming(Pending& file) {
  platform::Dos& dos = *services_.dos;
  const bool lost = !file.Named && !dos.StillNamed(file.Handle, file.Written);
  const bool closed = dos.Close(file.Handle) == dos::kOk;
  file.Handle = -1;
  if (!closed) {
    const std::string reason = dos.LastHostReason();
    Removed(file);
    return Fail(file, HatchOutcome::CannotWriteControlFile, reason);
  }
  if (lost) file.Written.clear();
}

// The file written is removed again: the hatch is reported as not written either way, and
// nothing more can be done about a file that will not go (a later run removes a temporary).
void ControlFileGroup::Removed(Pending& file) {
  if (!file.Written.empty()) static_cast<void>(services_.dos->Delete(file.Written));
  file.Written.clear();
  file.Named = false;
}

// Links the flushed temporary to its name, which fails when the name is taken (then the
// next one); a temporary that another run removed is written again.
void ControlFileGroup::Link(Pending& file) {
  platform::Dos& dos = *services_.dos;
  if (file.Handle >= 0) CloseForNaming(file);
  while (!file.Named && !Failed(file)) {
    switch (file.Written.empty() ? dos::kFileNotFound : dos.LinkNew(file.Written, file.Name)) {
      case dos::kOk:
        // Linked, the file has two names, which no run's clean-up removes: this name is still
        // the temporary's own.
        static_cast<void>(dos.Delete(file.Written));
        file.Written = file.Name;
        file.Named = true;
        return;
      case dos::kFileExists:
        switch (ClaimNextTicName(services_, tic_dir_, file.Name)) {
          case NameClaim::Claimed: continue;
          case NameClaim::WindowFull:
            // Kept through the wait, it would grow old: written again after the others.
            RemoveTemporary(dos, file.Written);
            file.NextWindow = true;
            return;
          case NameClaim::TooLong:
            RemoveTemporary(dos, file.Written);
            return Fail(file, HatchOutcome::ControlFileNameTooLong, {});
        }
        break;
      case dos::kFileNotFound:
        // Another run removed it, its clock ahead of this one's or its read of the directory
        // older than the temporary: written again under the next name.
        file.Written.clear();
        if (++file.LostTemporaries == kMostLostTemporaries) return Fail(file, HatchOutcome::CannotCreateControlFile, {});
        break;
      case dos::kInvalidFunction:
        NameWindow().WithoutLinks = true;
        RemoveTemporary(dos, file.Written);
        break;
      default:
        RemoveTemporary(dos, file.Written);
        return Fail(file, HatchOutcome::CannotCreateControlFile, TicDirectoryReason(dos, tic_dir_));
    }
    WriteUnderTemporary(file);
    if (!Failed(file)) FlushData(file);
    if (!Failed(file)) CloseForNaming(file);
  }
}

std::size_t ControlFileGroup::Add(const HatchRequest& request, std::string_view read_from) {
  const std::size_t place = results_.size();
  results_.push_back({});
  Result& result = results_.back();
  result.Outcome = RequestRefusal(request.FileName.View(), request.AreaTag.View());
  if (result.Outcome != HatchOutcome::Hatched) return place;
  const std::string_view file_name = read_from.empty() ? request.FileName.View() : read_from;
  switch (FileCrc32(services_, file_name, result.Crc)) {
    case CrcPass::Done: break;
    case CrcPass::CannotRead:
      result.Outcome = HatchOutcome::CannotReadFile;
      result.HostReason = platform::HostPathAndReason(file_name, platform::PlaceUse::ReadFile,
                                                      services_.dos->LastHostReason());
      return place;
    case CrcPass::NotEnoughMemory: result.Outcome = HatchOutcome::NotEnoughMemory; return place;
    case CrcPass::Stopped: result.Outcome = HatchOutcome::Stopped; return place;
  }
  if (files_ == ControlFiles::Shown) {
    result.Outcome = ShowControlFile(services_, tic_dir_, ControlFileText(request, result.Crc), result.HostReason);
    return place;
  }
  Pending& file = pending_.emplace_back();
  file.Text = ControlFileText(request, result.Crc);
  file.Result = place;
  WriteUnderTemporary(file);
  // Temporaries kept while large files are read would grow old enough for other runs to take
  // them for a crash's: a group finishes once its first one is some seconds old.
  if (services_.clock->SteadyMs() - pending_.front().WrittenMs >= kLongestWaitForFlushMs) Commit();
  return place;
}

void ControlFileGroup::FinishAllBut(const Pending* unfinished) {
  finishing_ = true;
  std::vector<Pending*> files;
  for (Pending& file : pending_)
    if (&file != unfinished && !Failed(file)) files.push_back(&file);
  // One flush of data after the other: the first that commits the file system's journal
  // takes the others' along.
  for (Pending* file : files) FlushData(*file);
  for (Pending* file : files) Link(*file);
  NamesOnDisk(files);
  // What met a full window is written again, one at a time, so that no temporary waits
  // through the next wait.
  for (Pending* file : files) {
    while (file->NextWindow && !Failed(*file)) {
      file->NextWindow = false;
      WriteUnderTemporary(*file);
      if (!Failed(*file)) FlushData(*file);
      Link(*file);
      NamesOnDisk({file});
    }
  }
  std::erase_if(pending_, [&](const Pending& file) { return &file != unfinished; });
  finishing_ = false;
}

// Every name on the disk before any is reported: one flush of the folder for all.  A name
// that cannot be flushed is taken back (the tosser may take it meanwhile: a hatch twice
// beats one reported and lost).
void ControlFileGroup::NamesOnDisk(const std::vector<Pending*>& files) {
  platform::Dos& dos = *services_.dos;
  const Pending* named = nullptr;
  for (const Pending* file : files)
    if (file->Named && !Failed(*file)) named = file;
  if (named == nullptr || dos.CommitFolder(named->Name) == dos::kOk) return;
  const std::string reason = dos.LastHostReason();
  for (Pending* file : files) {
    if (!file->Named || Failed(*file)) continue;
    Removed(*file);
    Fail(*file, HatchOutcome::CannotWriteControlFile, reason);
  }
}

void ControlFileGroup::Commit() { FinishAllBut(nullptr); }

std::string ControlFileText(const HatchRequest& request, std::uint32_t crc) {
  std::string text;
  AppendLine(text, "Hatch", "");
  AppendLine(text, "Created by ", std::string(kProgramName) + " v" + std::string(kProgramVersion) + " " +
                                      std::string(kNoticeLine));
  AppendLine(text, "Area ", request.AreaTag.View());
  AppendLine(text, kFileHead, request.FileName.View());
  AppendLine(text, "Desc ", request.Description.View());
  if (!request.Replaces.Empty()) AppendLine(text, "Replaces ", request.Replaces.View());
  AppendLine(text, "Crc ", text::HexLong(crc).View());
  if (!request.UpdateFileBase) AppendLine(text, "NoUpdate", "");
  return text;
}

HatchOutcome WriteTicFile(const platform::Services& services, const HatchRequest& request, std::string_view tic_dir,
                          std::uint32_t* crc_written, std::string_view read_from, std::string* host_reason) {
  ControlFileGroup group(services, tic_dir);
  const std::size_t place = group.Add(request, read_from);
  group.Commit();
  const ControlFileGroup::Result& result = group[place];
  if (crc_written != nullptr) *crc_written = result.Crc;
  if (host_reason != nullptr) *host_reason = result.HostReason;
  return result.Outcome;
}

}  // namespace tic
