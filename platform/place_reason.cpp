/*
 * Asks the host with stat and faccessat whether a path can serve a given use, and puts the answer
 * in words. WhyUnusable does the checking: first the kind, then the permission, then the size. The
 * functions that take a DOS name resolve it through the Dos in force and join names and reason
 * into text. An empty reason tells only of the moment of the check; the place may change right
 * after.
 */
#include "platform/place_reason.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/services.h"

namespace platform {
namespace {

// "/srv/bbs//" becomes "/srv/bbs", while "/" alone keeps its slash, so the root never turns into
// an empty name.
std::string Trimmed(std::string_view host_path) {
  std::string path(host_path);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Expects a trimmed path: "/srv/bbs" gives "/srv", and "/srv", cut at 0, gives "/".
std::string ParentOf(const std::string& path) {
  const std::size_t cut = path.find_last_of('/');
  if (cut == std::string::npos || cut == 0) return "/";
  return path.substr(0, cut);
}

// Why a path that cannot be looked at is so: a missing or unreachable folder above it first.
std::string WhyNotThere(const std::string& path, int error) {
  if (error == EACCES) return "access denied";
  if (error == ENOTDIR) return "a name on its path is not a folder";
  if (error != ENOENT) return std::strerror(error);
  // Only the folder directly above is looked at. error is a copy, as this stat may overwrite
  // errno.
  const std::string parent = ParentOf(path);
  struct stat info{};
  if (parent != path && stat(parent.c_str(), &info) != 0 && errno == ENOENT) return "its folder " + parent + " is missing";
  return "missing";
}

}  // namespace

std::string WhyUnusable(std::string_view host_path, PlaceUse use, std::uint64_t least_bytes) {
  const std::string path = Trimmed(host_path);
  if (path.empty()) return "no name";
  struct stat info{};
  if (stat(path.c_str(), &info) != 0) return WhyNotThere(path, errno);
  const bool folder = use == PlaceUse::ReadFolder || use == PlaceUse::WriteInFolder;
  if (folder && !S_ISDIR(info.st_mode)) return "not a folder";
  if (!folder && S_ISDIR(info.st_mode)) return "a folder, not a file";
  // A folder needs the search right (X_OK) to reach the names in it; making a file there takes no
  // right to read the folder.
  int mode = R_OK;
  if (use == PlaceUse::WriteFile) mode = R_OK | W_OK;
  if (use == PlaceUse::ReadFolder) mode = R_OK | X_OK;
  if (use == PlaceUse::WriteInFolder) mode = W_OK | X_OK;
  // AT_EACCESS checks with the effective user and group, the ones a later open goes by.
  if (faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) != 0)
    return errno == EROFS ? "on a read-only file system" : errno == EACCES ? "access denied" : std::strerror(errno);
  // Only a regular file's size is compared; the default least_bytes of 0 refuses none.
  if (S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) < least_bytes)
    return "damaged or too short: " + std::to_string(info.st_size) + " bytes, at least " + std::to_string(least_bytes) +
           " expected";
  return {};
}

std::string WhyNotWritable(std::string_view host_path) {
  const std::string why = WhyUnusable(host_path, PlaceUse::WriteFile);
  // This is the exact word WhyNotThere returns, so the two must change together. A missing folder
  // above gives a longer text, which returns here as it is.
  if (why != "missing") return why;
  const std::string folder = ParentOf(Trimmed(host_path));
  const std::string folder_why = WhyUnusable(folder, PlaceUse::WriteInFolder);
  return folder_why.empty() ? why : why + ", and its folder " + folder + " may not be written in: " + folder_why;
}

std::string HostPathOf(std::string_view dos_name) {
  return dos_name.starts_with('/') ? std::string(dos_name) : Active().dos->HostPath(dos_name);
}

std::string HostPathAndReason(std::string_view dos_name, PlaceUse use, std::string_view host_reason) {
  const std::string host_path = HostPathOf(dos_name);
  std::string why = WhyUnusable(host_path, use);
  if (why.empty()) why = host_reason;
  return why.empty() ? std::string() : host_path + ": " + why;
}

std::string PlaceAndReason(std::string_view dos_name, PlaceUse use, std::uint64_t least_bytes,
                           std::string_view host_reason) {
  return PlaceAndReason(dos_name, dos_name, use, least_bytes, host_reason);
}

std::string PlaceAndReason(std::string_view dos_name, std::string_view shown_name, PlaceUse use,
                           std::uint64_t least_bytes, std::string_view host_reason) {
  const std::string host_path = HostPathOf(dos_name);
  std::string text(shown_name);
  if (!dos_name.starts_with('/')) text += " -> " + host_path;
  std::string why = WhyUnusable(host_path, use, least_bytes);
  if (why.empty()) why = host_reason;
  if (!why.empty()) text += ": " + why;
  return text;
}

std::string HostReasonAfter(std::string_view host_reason) {
  return host_reason.empty() ? std::string() : " (" + std::string(host_reason) + ")";
}

}  // namespace platform
