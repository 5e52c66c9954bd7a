// Why a file or folder of the host cannot serve the program, in the sysop's words, and the
// line part that names it: its DOS name, its host path and that reason.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// What the program wants of a place.
enum class PlaceUse { ReadFile, WriteFile, ReadFolder, WriteInFolder };

// Why the host path cannot be used so, as the host sees it now for this process: "missing",
// "its folder /srv/bbs is missing", "access denied", "not a folder", "a folder, not a file",
// and for a file that must hold at least least_bytes, "damaged or too short: 12 bytes, at
// least 4561 expected"; empty when nothing is found against it.
[[nodiscard]] std::string WhyUnusable(std::string_view host_path, PlaceUse use, std::uint64_t least_bytes = 0);

// Why the program cannot read and write the file, or make it where it is missing: "missing,
// and its folder /srv/bbs/SYSTEM may not be written in: access denied"; empty when nothing is
// found against it.
[[nodiscard]] std::string WhyNotWritable(std::string_view host_path);

// "V:\TIC\ -> /srv/bbs/TIC: missing", the DOS name as given, resolved by the Dos in force; a
// host path is named once ("/srv/bbs/TIC: missing").  When nothing is found against the place
// now, the reason the host gave for the failure that passed (host_reason: "Input/output
// error"), if any; else the names alone.
[[nodiscard]] std::string PlaceAndReason(std::string_view dos_name, PlaceUse use, std::uint64_t least_bytes = 0,
                                         std::string_view host_reason = {});
// The same with the name written as shown_name: dos_name in the line's character set, where
// the name comes in another (a name from the suite's files, in code page 437).
[[nodiscard]] std::string PlaceAndReason(std::string_view dos_name, std::string_view shown_name, PlaceUse use,
                                         std::uint64_t least_bytes = 0, std::string_view host_reason = {});
// The host path and the reason alone, for a line that names the DOS name already:
// "/srv/files/X.ZIP: missing"; empty when there is no reason.
[[nodiscard]] std::string HostPathAndReason(std::string_view dos_name, PlaceUse use, std::string_view host_reason = {});

// " (Input/output error)", the host's reason to put after a line; empty without one.
[[nodiscard]] std::string HostReasonAfter(std::string_view host_reason);

}  // namespace platform
