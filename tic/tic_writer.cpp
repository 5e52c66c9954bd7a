#include "tic/tic_writer.h"

#include <algorithm>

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

namespace hatch {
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

enum class NewFile { Written, Exists, CannotCreate, CannotWrite };

// Creates name exclusively (never through a symbolic link), writes text into it whole and
// flushes its data to the disk; a file that cannot be written, flushed or closed is removed
// again, with the host's words for the first failure in reason.
NewFile WriteNewFile(platform::Dos& dos, const std::string& name, const std::string& text, std::string& reason) {
  int handle = -1;
  const platform::DosError created = dos.CreateNewAsSpelt(name, 0, handle);
  if (created == dos::kFileExists) return NewFile::Exists;
  if (created != dos::kOk) return NewFile::CannotCreate;
  bool whole = WriteWhole(dos, handle, text) && dos.CommitData(handle) == dos::kOk;
  if (!whole) reason = dos.LastHostReason();
  // A network client writes back at close what it kept: its failure loses the data too.
  if (dos.Close(handle) != dos::kOk && whole) {
    whole = false;
    reason = dos.LastHostReason();
  }
  if (whole) return NewFile::Written;
  // The hatch is reported as not written either way; nothing more can be done about a
  // partial file that will not go (a temporary is removed by a later run).
  static_cast<void>(dos.Delete(name));
  return NewFile::CannotWrite;
}

// Flushes the TIC directory after a control file got its name there, so that the name is on
// the disk before the hatch is reported; a name that cannot be flushed is taken back (the
// tosser may take it meanwhile: a hatch twice beats one reported and lost).
bool NameOnDisk(platform::Dos& dos, const std::string& name, std::string& reason) {
  if (dos.CommitFolder(name) == dos::kOk) return true;
  reason = dos.LastHostReason();
  static_cast<void>(dos.Delete(name));
  return false;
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
// made in it; an empty TIC directory is the current one.
std::string TicDirectoryReason(platform::Dos& dos, std::string_view tic_dir) {
  const std::string folder = tic_dir.empty() ? dos.CurrentDirectory() : std::string(tic_dir);
  return "TIC directory " + platform::PlaceAndReason(folder, platform::PlaceUse::WriteInFolder);
}

// Vanishing again and again, a temporary is no other run's clean-up but a file system that
// loses files.
constexpr int kMostLostTemporaries = 16;

// Puts text under the next free name of tic_dir: written under a temporary name, then
// linked to the name, which fails when it is taken (then the next name); where the file
// system keeps no links, created exclusively under the name.  A name another run took first
// is never a failure: the next one is tried, or the next window's.
HatchOutcome PlaceControlFile(const platform::Services& services, std::string_view tic_dir, const std::string& text,
                              std::string& reason) {
  platform::Dos& dos = *services.dos;
  std::string temporary;  // written whole, waiting for its name
  int lost_temporaries = 0;
  for (;;) {
    std::string name;
    switch (ClaimNextTicName(services, tic_dir, name)) {
      case NameClaim::Claimed: break;
      case NameClaim::WindowFull:
        // Kept through the wait, the temporary would grow older than the minute after which
        // other runs take it for a crash's and remove it.
        RemoveTemporary(dos, temporary);
        if (!WaitForNextWindow(*services.clock)) return HatchOutcome::Stopped;
        continue;
      case NameClaim::TooLong:
        RemoveTemporary(dos, temporary);
        return HatchOutcome::ControlFileNameTooLong;
    }
    const bool linking = !NameWindow().WithoutLinks;
    if (temporary.empty()) {
      const std::string target = linking ? TemporaryName(name) : name;
      switch (WriteNewFile(dos, target, text, reason)) {
        case NewFile::Written: break;
        case NewFile::Exists: continue;
        case NewFile::CannotCreate:
          reason = TicDirectoryReason(dos, tic_dir);
          return HatchOutcome::CannotCreateControlFile;
        case NewFile::CannotWrite: return HatchOutcome::CannotWriteControlFile;
      }
      if (!linking)
        return NameOnDisk(dos, target, reason) ? HatchOutcome::Hatched : HatchOutcome::CannotWriteControlFile;
      temporary = target;
    }
    switch (dos.LinkNew(temporary, name)) {
      case dos::kOk:
        // Linked, the file has two names, which no run's clean-up removes: this name is still
        // the temporary's own.
        static_cast<void>(dos.Delete(temporary));
        return NameOnDisk(dos, name, reason) ? HatchOutcome::Hatched : HatchOutcome::CannotWriteControlFile;
      case dos::kFileExists: continue;
      case dos::kFileNotFound:
        // Another run removed it, its clock ahead of this one's or its read of the directory
        // older than the temporary: written again under the next name.
        temporary.clear();
        if (++lost_temporaries == kMostLostTemporaries) return HatchOutcome::CannotCreateControlFile;
        continue;
      case dos::kInvalidFunction:
        NameWindow().WithoutLinks = true;
        RemoveTemporary(dos, temporary);
        continue;
      default:
        RemoveTemporary(dos, temporary);
        reason = TicDirectoryReason(dos, tic_dir);
        return HatchOutcome::CannotCreateControlFile;
    }
  }
}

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
    if (!WaitForNextWindow(*services.clock)) return HatchOutcome::CannotCreateControlFile;
  }
  platform::Output& output = *services.output;
  output.Line("Would write " + name + ":");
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

bool& DryRun() {
  static bool dry_run = false;
  return dry_run;
}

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

HatchOutcome WriteTicFile(const HatchRequest& request, std::string_view tic_dir, std::uint32_t* crc_written,
                          std::string_view read_from, std::string* host_reason) {
  const HatchOutcome refusal = RequestRefusal(request.FileName.View(), request.AreaTag.View());
  if (refusal != HatchOutcome::Hatched) return refusal;

  std::uint32_t crc = 0;
  switch (FileCrc32(read_from.empty() ? request.FileName.View() : read_from, crc)) {
    case CrcPass::Done: break;
    case CrcPass::CannotRead:
      if (host_reason != nullptr)
        *host_reason = platform::HostPathAndReason(read_from.empty() ? request.FileName.View() : read_from,
                                                   platform::PlaceUse::ReadFile);
      return HatchOutcome::CannotReadFile;
    case CrcPass::NotEnoughMemory: return HatchOutcome::NotEnoughMemory;
    case CrcPass::Stopped: return HatchOutcome::Stopped;
  }

  if (crc_written != nullptr) *crc_written = crc;
  std::string reason;
  const std::string text = ControlFileText(request, crc);
  // The services of the run, read once: the name search and the placing get them from here.
  const platform::Services& services = platform::Active();
  const HatchOutcome outcome =
      DryRun() ? ShowControlFile(services, tic_dir, text, reason) : PlaceControlFile(services, tic_dir, text, reason);
  if (host_reason != nullptr) *host_reason = outcome == HatchOutcome::Hatched ? std::string() : reason;
  return outcome;
}

}  // namespace hatch
