#include "text/dos_path.h"

#include <string_view>

#include "platform/services.h"

namespace text {

Text255 StripTrailingBackslash(Text255 path) {
  if (path.Length() > 3 && path.View().back() == '\\') return Text255(path.View().substr(0, path.Length() - 1));
  return path;
}

Text255 AppendBackslash(Text255 text) {
  // A host path given by a Linux user (VRSYS=/srv/bbs/sys/) already ends in its separator.
  const char last = text.Empty() ? '\0' : text.View().back();
  if (text.Empty() || last == ':' || last == '\\' || last == '/') return text;
  text += '\\';
  return text;
}

Text255 DirectoryPart(Text255 path) {
  const std::string_view view = path.View();
  const std::size_t last = view.find_last_of(":\\");
  if (last == std::string_view::npos) return Text255();
  if (last == 0) return Text255(view.substr(0, 1));
  if (view[last] == '\\' && view[last - 1] != ':') return Text255(view.substr(0, last));
  return Text255(view.substr(0, last + 1));
}

bool FileExists(Text255 path) {
  if (path.Empty()) return false;
  std::uint8_t attributes = 0;
  if (platform::Active().dos->GetAttributes(path.View(), attributes) != platform::dos::kOk) return false;
  return (attributes & (platform::dos::kAttrDirectory | platform::dos::kAttrVolume)) == 0;
}

}  // namespace text
