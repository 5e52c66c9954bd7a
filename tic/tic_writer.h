// Turns one hatch request into one TIC control file in the TIC directory.
#pragma once

#include <cstdint>
#include <string>

#include "tic/hatch_outcome.h"
#include "tic/hatch_request.h"

namespace hatch {

// The control file's bytes: Hatch, Created by, Area, File, Desc, Replaces when the request
// names a file to replace, Crc and, when the file base is not to be updated, NoUpdate; each
// line ended by CR LF, nothing after the last.  Control characters in a value are written as
// blanks, so that no value adds a line.
std::string ControlFileText(const HatchRequest& request, std::uint32_t crc);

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
// not be written, when it gave any.
// The run's dry-run setting (--dry-run): WriteTicFile then claims the name and builds the
// control file as always, but writes it to standard output, after the name, instead of into
// the TIC directory, and changes nothing there (no crash's temporary is removed either).  A
// TIC directory in which no file could be made fails as the real hatch would.
bool& DryRun();

[[nodiscard]] HatchOutcome WriteTicFile(const HatchRequest& request, std::string_view tic_dir,
                                        std::uint32_t* crc = nullptr, std::string_view read_from = {},
                                        std::string* host_reason = nullptr);

}  // namespace hatch
