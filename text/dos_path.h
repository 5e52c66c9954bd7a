// DOS path names: the backslash between names, the colon after a drive letter.
#pragma once

#include <string>
#include <string_view>

#include "text/counted_text.h"

namespace text {

// C:\VR\ becomes C:\VR; a path of three characters or fewer (C:\, \A\) keeps its backslash.
Text255 StripTrailingBackslash(Text255 path);
// Adds a backslash unless the text is empty or ends in a colon, a backslash or (a host
// path) a slash.  Any length: the program's own path may be longer than a counted text.
std::string AppendBackslash(std::string_view text);
// The directory of a path: C:\VR\VRHATCH.EXE gives C:\VR, C:\VRHATCH.EXE gives C:\,
// C:VRHATCH.EXE gives C:, \VRHATCH.EXE gives \, and a bare name gives an empty text.
// Any length, as AppendBackslash.
std::string DirectoryPart(std::string_view path);

}  // namespace text
