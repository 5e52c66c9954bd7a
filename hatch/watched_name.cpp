/*
 * Puts the name of a folder entry through a row of tests and returns the reason of the first that
 * refuses it, or an empty view. The reasons are string literals, so the view stays valid after the
 * call.
 */
#include "hatch/watched_name.h"

#include <string>

#include "platform/control_characters.h"
#include "platform/dos_names.h"

namespace hatch {
namespace {

// DOS opens these devices under any extension, in any folder.
bool IsDeviceName(std::string_view name) {
  // "nul.tar.gz" gives the base "nul"; without a dot find returns npos and the whole name is the
  // base.
  const std::string_view base = name.substr(0, name.find('.'));
  for (const std::string_view device : {"NUL", "CON", "AUX", "PRN"})
    if (platform::EqualIgnoringCase(base, device)) return true;
  if (base.size() != 4 || base[3] < '1' || base[3] > '9') return false;
  return platform::EqualIgnoringCase(base.substr(0, 3), "COM") || platform::EqualIgnoringCase(base.substr(0, 3), "LPT");
}

}  // namespace

std::string_view WatchedNameRefusal(std::string_view name) {
  if (name.find_first_of("\\/") != std::string_view::npos) return "file name holds a path separator";
  if (name.find(':') != std::string_view::npos) return "file name holds a drive colon";
  if (name.find_first_of("*?") != std::string_view::npos) return "file name holds a wildcard";
  // The name passes if blanking its control characters changes nothing.
  if (platform::BlankTerminalControls(name) != name) return "file name holds a control character";
  if (name.find(' ') != std::string_view::npos) return "file name holds a blank";
  if (IsDeviceName(name)) return "file name is a DOS device name";
  return {};
}

}  // namespace hatch
