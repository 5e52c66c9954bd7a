// The names of a fileblock's three files, derived from the fileblock name.
#pragma once

#include <string>
#include <string_view>

#include "text/counted_text.h"

namespace isam {

constexpr std::size_t kMaxFileblockName = 192;
constexpr std::size_t kMaxFileName = 64;

using FileName = CountedText<kMaxFileName>;

struct SplitName {
  std::string Data;
  std::string Index;
};

// Cuts the name to 192 characters and removes every blank; "DATA;INDEX" names the data and
// the index part separately (anything after a second ";" is ignored), otherwise both are the
// whole name.
SplitName SplitFileblockName(std::string_view name);

// The name (cut to 64 characters) with its extension replaced by, or extended with, the given
// one; the result is cut to 64 characters.  The extension is what follows the last "." when no
// "\" follows that dot.
FileName ReplaceExtension(std::string_view name, std::string_view extension);

struct FileblockFileNames {
  FileName Data;
  FileName Index;
  FileName Dialog;
};

// The data (DAT), index (IX) and dialog (DIA) file names of a fileblock.  False when a name
// does not fit in 64 characters or holds a zero byte: cutting it would name a different file,
// which DOS would have refused as an invalid path.
bool NamesOfFileblock(std::string_view name, FileblockFileNames& names);

}  // namespace isam
