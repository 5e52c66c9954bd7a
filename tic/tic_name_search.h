// The search for a free control file name.
//
// A control file is written whole under a temporary name in the TIC directory (the name with
// .TMP for .TIC, which the tosser leaves alone) and then linked to its name: the link fails
// when the name is taken, so no name is ever replaced and no tosser sees half a control file.
// Where the file system keeps no links the control file is created exclusively under its name
// instead.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/services.h"
#include "text/counted_text.h"
#include "tic/tic_name.h"

namespace tic {

// What the run knows of one 100-second window of one TIC directory: the suffixes (counter mod
// 1296) that the directory's one read for the window found taken, by control files or
// temporaries in any letter case, and every one this run has handed out since.
struct TicNameWindow {
  Text255 Directory;
  CountedText<4> Digits;
  std::bitset<kNamesPerWindow> Taken;
  std::uint16_t Counter = 0;  // the counter of the last name handed out
  bool WithoutLinks = false;  // the directory's file system keeps no links (for the whole run)
};

// The run's one window (tests reset it by assigning {}).
TicNameWindow& NameWindow();

enum class NameClaim {
  Claimed,
  WindowFull,  // every name of the window is taken: WaitForNextWindow, then claim again
  TooLong,     // the name would be longer than 79 characters
};

// The next free name tic_dir + "VR" + time digits + counter suffix + ".TIC", the counter going
// on from the last name handed out in the window, the time read again on every call; a new
// window (or directory) is read once, and temporaries of this program's own spelling that a
// crash left, plain files older than kStaleTemporarySeconds, are removed then.  On Claimed,
// name holds the name, which counts as taken from now on.
// With tidy false (a dry run) nothing is removed.
[[nodiscard]] NameClaim ClaimNextTicName(const platform::Services& services, std::string_view tic_dir, std::string& name,
                                         bool tidy = true);

// Sleeps until the time digits are no longer those of the window last read, and tells the
// user so meanwhile (the name wait notice, each second).  False when the program was asked
// to end meanwhile (platform/stop_request.h), which it looks for every quarter of a second.
[[nodiscard]] bool WaitForNextWindow(const platform::Services& services);

// The temporary that a control file is written under before it gets its name.
[[nodiscard]] std::string TemporaryName(std::string_view name);
constexpr std::int32_t kStaleTemporarySeconds = 60;

}  // namespace tic
