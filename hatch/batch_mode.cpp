#include <algorithm>
#include <string>

#include "hatch/exit_codes.h"
#include "tic/hatch_and_report.h"
#include "hatch/list_reader.h"
#include "hatch/run_modes.h"
#include "hatch/switches.h"
#include "platform/charset.h"
#include "platform/dos_names.h"
#include "platform/place_reason.h"
#include "platform/services.h"
#include "text/cp437_conversion.h"
#include "text/parameters.h"

namespace hatch {
namespace {

namespace dos = platform::dos;

constexpr std::size_t kListNameCapacity = 80;
// The lines of a list file hatched together, under one flush of the TIC directory.
constexpr std::size_t kHatchesPerFlush = 64;

// DOS denies the opening of a directory as it does that of a file one may not read.
bool IsDirectory(platform::Dos& dos, const std::string& name) {
  std::uint8_t attributes = 0;
  return dos.GetAttributes(name, attributes) == dos::kOk && (attributes & dos::kAttrDirectory) != 0;
}

// Opens the list ("@" alone names standard input); when it cannot, the line that says why.
std::string OpenList(platform::Dos& dos, const std::string& name, int& handle) {
  if (name.empty()) return dos.OpenStandardInput(handle) == dos::kOk ? std::string() : "ERROR OPENING standard input";
  // A DOS name cut to fit would name another file; a host path has no such limit.
  if (!name.starts_with('/') && name.size() > kListNameCapacity) {
    return "FILE NAME LONGER THAN " + std::to_string(kListNameCapacity) + " CHARACTERS : " + name;
  }
  switch (dos.Open(name, dos::kReadOnly | dos::kDenyNone, handle)) {
    case dos::kOk: return std::string();
    case dos::kFileNotFound:
    case dos::kPathNotFound:
      // Not "not found" when the host cannot take the name: the list may well be there.
      if (platform::HostPathTooLong(dos.HostPath(name))) return "NAME LONGER THAN THE HOST TAKES : " + name;
      return "FILE NOT FOUND : " + name;
    case dos::kAccessDenied:
      if (IsDirectory(dos, name)) return "A DIRECTORY, NOT A LIST : " + name;
      return "ACCESS DENIED : " + name + platform::HostReasonAfter(dos.LastHostReason());
    default: return "ERROR OPENING " + name + platform::HostReasonAfter(dos.LastHostReason());
  }
}

}  // namespace

int RunBatchMode(const platform::Services& services, std::string_view tic_dir, tic::ControlFiles files) {
  // One name to replace cannot stand for every file of a list.
  if (SwitchGiven("/R")) {
    services.output->Line("Nothing hatched: /R <name> is not taken with a list; give each file its own hatch");
    return kExitNotDone;
  }
  const std::string list_name = text::ParamStr(1).substr(1);
  int handle = -1;
  if (const std::string refusal = OpenList(*services.dos, list_name, handle); !refusal.empty()) {
    services.output->Line(refusal);
    return kExitNotDone;
  }
  const std::string read_error = "ERROR READING " + (list_name.empty() ? std::string("standard input") : list_name);
  // A named device has no end (/dev/zero) or waits for nobody; standard input is the
  // user's own choice.
  if (!list_name.empty() && services.dos->IsDevice(handle)) {
    static_cast<void>(services.dos->Close(handle));  // nothing was read
    services.output->Line(read_error);
    return kExitNotDone;
  }
  if (list_name.empty()) services.output->InputPrompt("Reading the list from standard input until Ctrl-D");

  std::string read_reason;  // the host's, kept from the read that failed: hatches come between
  ListReader reader([&](char* buffer, std::size_t capacity, std::size_t& count) {
    std::uint16_t transferred = 0;
    const auto asked = static_cast<std::uint16_t>(std::min<std::size_t>(capacity, 0xFFFF));
    const bool read = services.dos->Read(handle, buffer, asked, transferred) == dos::kOk;
    if (!read) read_reason = services.dos->LastHostReason();
    count = read ? transferred : 0;
    return read;
  });
  const bool update_file_base = !SwitchGiven("/NU");
  bool all_hatched = true;
  tic::ReportedHatches hatches(services, tic_dir, files);
  const auto report = [&] {
    for (const tic::ControlFileGroup::Result& result : hatches.Report())
      if (result.Outcome != tic::HatchOutcome::Hatched) all_hatched = false;
  };
  // Standard input may be a terminal: each line typed is hatched and reported at once, as is
  // each line of a dry run, whose control file is shown before its line.
  const std::size_t hatches_per_flush = list_name.empty() || files == tic::ControlFiles::Shown ? 1 : kHatchesPerFlush;
  Text255 line;
  while (reader.NextLine(line)) {
    if (IsSkippedListLine(line)) continue;
    const ListEntry entry = ParseListLine(line);
    // A line in the locale's character set (UTF-8, when the list says so with its byte order
    // mark) is read so; one written in DOS days is 437 already.
    const platform::Charset& charset = reader.MarkedUtf8() ? platform::Utf8Charset() : platform::LocaleCharset();
    const std::string area_tag = text::OutsideTextToCp437(entry.AreaTag.View(), charset);
    const std::string description = text::OutsideTextToCp437(entry.Description.View(), charset);
    const tic::RequestTexts texts{entry.FileName.View(), area_tag, description, update_file_base, {}, {}};
    hatches.Add(texts);
    if (hatches.Waiting() == hatches_per_flush) report();
  }
  report();
  static_cast<void>(services.dos->Close(handle));  // only read: the hatches stand as reported
  if (reader.ReadFailed()) {
    services.output->Line(read_error + platform::HostReasonAfter(read_reason));
    return kExitNotDone;
  }
  return all_hatched ? kExitDone : kExitNotDone;
}

}  // namespace hatch
