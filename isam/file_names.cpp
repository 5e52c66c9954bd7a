/*
 * Derives the data, index and dialog file names of a fileblock from the one name the program
 * gives. NamesOfFileblock splits that name at its semicolon, forces an extension onto each part
 * and accepts the result only if all three names fit.
 */
#include "isam/file_names.h"

namespace isam {

namespace {

// The name with the extension forced onto it, not cut.  Both slashes separate directories,
// as in every DOS name the program resolves: "/srv/bbs.d/AREAS" has no extension.
std::string WithExtension(std::string_view name, std::string_view extension) {
  // Only a dot after the last slash starts an extension: AREAS.OLD with DAT becomes AREAS.DAT.
  std::string result(name);
  std::size_t dot = result.rfind('.');
  if (dot != std::string::npos && result.find_first_of("\\/", dot) == std::string::npos) {
    result.resize(dot + 1);
  } else {
    result += '.';
  }
  result += extension;
  return result;
}

bool FitsAsFileName(const std::string& name) {
  // Checked before conversion to FileName, which would cut a long name.
  return name.size() <= kMaxFileName && name.find('\0') == std::string::npos;
}

}  // namespace

SplitName SplitFileblockName(std::string_view name) {
  std::string squeezed;
  for (char c : name.substr(0, kMaxFileblockName)) {
    if (c != ' ') squeezed += c;
  }
  std::size_t first = squeezed.find(';');
  if (first == std::string::npos) return {squeezed, squeezed};
  std::size_t second = squeezed.find(';', first + 1);
  // A third part is dropped: A;B;C gives A and B.
  std::size_t index_length = second == std::string::npos ? std::string::npos : second - first - 1;
  return {squeezed.substr(0, first), squeezed.substr(first + 1, index_length)};
}

FileName ReplaceExtension(std::string_view name, std::string_view extension) {
  return FileName(WithExtension(name.substr(0, kMaxFileName), extension));
}

bool NamesOfFileblock(std::string_view name, FileblockFileNames& names) {
  // Refused here because SplitFileblockName would silently cut it; names stays untouched on every
  // false return.
  if (name.size() > kMaxFileblockName) return false;
  SplitName split = SplitFileblockName(name);
  std::string data = WithExtension(split.Data, "DAT");
  std::string index = WithExtension(split.Index, "IX");
  std::string dialog = WithExtension(split.Data, "DIA");
  if (!FitsAsFileName(data) || !FitsAsFileName(index) || !FitsAsFileName(dialog)) return false;
  names = {FileName(data), FileName(index), FileName(dialog)};
  return true;
}

}  // namespace isam
