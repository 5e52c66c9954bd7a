/*
 * Joins and splits DOS path names by looking only at their separators; no disk is consulted.
 */
#include "text/dos_path.h"

#include <string_view>

namespace text {

Text255 StripTrailingBackslash(Text255 path) {
  if (path.Length() > 3 && path.View().back() == '\\') return Text255(path.View().substr(0, path.Length() - 1));
  return path;
}

std::string AppendBackslash(std::string_view text) {
  // A host path given by a Linux user (VRSYS=/srv/bbs/sys/) already ends in its separator.
  const char last = text.empty() ? '\0' : text.back();
  if (text.empty() || last == ':' || last == '\\' || last == '/') return std::string(text);
  return std::string(text) + '\\';
}

std::string DirectoryPart(std::string_view path) {
  // The colon counts too, so C:VRHATCH.EXE splits after its drive.
  const std::size_t last = path.find_last_of(":\\");
  if (last == std::string_view::npos) return std::string();
  if (last == 0) return std::string(path.substr(0, 1));
  if (path[last] == '\\' && path[last - 1] != ':') return std::string(path.substr(0, last));
  return std::string(path.substr(0, last + 1));
}

}  // namespace text
