// The search for a free control file name, and its exclusive creation.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "hatch/hatch_outcome.h"
#include "text/counted_text.h"

namespace hatch {

// Where the last search of this run ended: the names of Window in Directory up to counter
// Next - 1 were taken then, Known of them.  A later hatch in the same window goes on from
// there instead of testing those names again, so that a batch of n hatches tests about n
// names rather than n * n / 2.
struct TicNameHint {
  Text255 Directory;
  CountedText<4> Window;
  std::uint16_t Next = 1;
  unsigned Known = 0;
};

// The run's one hint (tests reset it by assigning {}).
TicNameHint& NameHint();

// Finds a name that no file has, TicDir + "VR" + time digits + counter suffix + ".TIC", the
// counter from 1 and the time read again on every attempt, and creates the file under it
// exclusively, never through a symbolic link: a name taken meanwhile moves on to the next.
// When every name of the current 100-second window is taken, waits for the next window.
// On Hatched, name and handle are the new, empty file's.
[[nodiscard]] HatchOutcome CreateFreeTicFile(std::string_view ticDir, std::string& name, int& handle);

}  // namespace hatch
