// Turns one hatch request into one TIC control file in the TIC directory.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services.h"
#include "tic/hatch_outcome.h"
#include "tic/hatch_request.h"

namespace tic {

// The control file's bytes: Hatch, Created by, Area, File, Desc, Replaces when the request
// names a file to replace, Crc and, when the file base is not to be updated, NoUpdate; each
// line ended by CR LF, nothing after the last.  Control characters in a value are written as
// blanks, so that no value adds a line.
std::string ControlFileText(const HatchRequest& request, std::uint32_t crc);

// What becomes of the control files: written into the TIC directory, or, in a dry run
// (--dry-run), shown: the name is claimed and the control file built as always, but written
// to standard output, after the name, instead of into the TIC directory, and nothing there
// changes (no crash's temporary is removed either).  A TIC directory in which no file could
// be made fails as the real hatch would.
enum class ControlFiles { Written, Shown };

// Control files written together and flushed together, as a batch writes them: each is
// written under its temporary name when it is added, and Commit flushes their data one after
// the other (the first flush that commits the file system's journal takes the others along),
// links each to its name and flushes the TIC directory once for all.  A result is final only
// after the Commit that covers it; nothing may be reported before.  WriteTicFile is a group
// of one.
class ControlFileGroup {
 public:
  struct Result {
    HatchOutcome Outcome = HatchOutcome::Hatched;
    std::uint32_t Crc = 0;   // the CRC the control file carries, once its file was read
    std::string HostReason;  // what the host said of a failure: the place and its reason, in the locale's set
  };

  // Shown: each control file is shown as it is added.
  ControlFileGroup(const platform::Services& services, std::string_view tic_dir,
                   ControlFiles files = ControlFiles::Written);
  // Commits what is pending.
  ~ControlFileGroup();
  ControlFileGroup(const ControlFileGroup&) = delete;
  ControlFileGroup& operator=(const ControlFileGroup&) = delete;

  // Refuses the request as RequestRefusal does, or reads its file (under read_from when
  // given) for the CRC and writes its control file under a temporary name.  Returns the
  // place of its result.  All names of the window taken, it finishes the others first.
  std::size_t Add(const HatchRequest& request, std::string_view read_from = {});
  // Flushes, names and covers by the folder's flush every control file added so far.
  void Commit();
  // REQUIRES: place was returned by Add, and Commit was called since.
  const Result& operator[](std::size_t place) const { return results_[place]; }

 private:
  struct Pending;
  void WriteUnderTemporary(Pending& file);
  void FlushData(Pending& file);
  void CloseForNaming(Pending& file);
  void Link(Pending& file);
  void Removed(Pending& file);
  void Fail(Pending& file, HatchOutcome outcome, std::string reason);
  bool Failed(const Pending& file) const;
  void FinishAllBut(const Pending* unfinished);
  void NamesOnDisk(const std::vector<Pending*>& files);

  platform::Services services_;
  std::string tic_dir_;
  ControlFiles files_;
  std::vector<Result> results_;
  std::list<Pending> pending_;  // stable: a file being written stays put while the others finish
  bool finishing_ = false;
};

// Refuses a request as RequestRefusal does; otherwise computes the CRC of the request's
// file and writes its control file under a free name in tic_dir (used as a name prefix: it
// ends with a backslash or is empty for the current directory).  The control file appears
// whole or not at all: it is written under a temporary name, created exclusively and never
// through a symbolic link, then linked to its name; a name taken meanwhile moves on to the
// next one, and a partial file is removed again.  Where the file system keeps no links it is
// created exclusively under its name and written there.  Hatched only when the control file
// was written whole, its data flushed to the disk before it got its name and the TIC
// directory flushed after; any failure to write, flush or close it is CannotWriteControlFile,
// with nothing left under its name.  crc, when given, receives the CRC it carries.  The file
// is read under read_from when it is given (a host path), else under the request's file
// name.  host_reason, when given, receives the host's words for a control file that could
// not be written, when it gave any, in the locale's character set.  Every file is reached
// through services.
[[nodiscard]] HatchOutcome WriteTicFile(const platform::Services& services, const HatchRequest& request,
                                        std::string_view tic_dir, std::uint32_t* crc = nullptr,
                                        std::string_view read_from = {}, std::string* host_reason = nullptr);

}  // namespace tic
