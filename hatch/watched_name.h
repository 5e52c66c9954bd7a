// The names of files that arrive in a watched folder come from strangers: a name is a name,
// never a path, and the suite's tosser must open under it exactly the file that arrived.
#pragma once

#include <string_view>

namespace hatch {

// Why a file of this name (an entry of the watched folder) is not hatched; empty when nothing
// stands against it.  Refused: a path separator ("\" or "/"), a drive colon, a wildcard
// ("*", "?"), a blank, a control or C1 character, a DOS device name (NUL, CON, AUX, PRN,
// COM1 to COM9, LPT1 to LPT9) with or without an extension.
[[nodiscard]] std::string_view WatchedNameRefusal(std::string_view name);

}  // namespace hatch
