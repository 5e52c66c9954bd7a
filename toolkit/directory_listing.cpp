/*
 * Turns a DOS name or mask into an absolute directory and reads what lies in it. ReadPickerMask
 * splits the mask into directory, pattern and starting name, with DirectoryPath::Resolve working
 * out the directory. ReadDirectory then searches below DirectoryPath::Text, once for the files
 * and, if asked, once more for the directories. A DirectoryPath keeps the names below its root as
 * a list, so going up or down changes just the end of it.
 */
#include "toolkit/directory_listing.h"

#include <algorithm>

#include "platform/dos_names.h"

namespace toolkit {

namespace dos = platform::dos;
using platform::HasDrivePrefix;
using platform::IsPathSeparator;
using platform::UpperAscii;

namespace {

bool HasWildcards(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

// "X:" and "X:NAME" are not absolute, nor is "\NAME", which still needs the current drive.
bool IsAbsolute(std::string_view name) {
  return (!name.empty() && name[0] == '/') || (HasDrivePrefix(name) && name.size() > 2 && IsPathSeparator(name[2]));
}

bool NameBefore(const DirectoryEntry& a, const DirectoryEntry& b) {
  const std::size_t n = std::min(a.Name.size(), b.Name.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = static_cast<unsigned char>(UpperAscii(a.Name[i]));
    const unsigned char y = static_cast<unsigned char>(UpperAscii(b.Name[i]));
    if (x != y) return x < y;
  }
  // A name that begins a longer one comes first; the last comparison gives names that differ only
  // in case a fixed order, AB before ab.
  if (a.Name.size() != b.Name.size()) return a.Name.size() < b.Name.size();
  return a.Name < b.Name;
}

// Every entry FindFirst/FindNext give for a pattern; no match at all is no error.
platform::DosError FindAll(platform::Dos& d, const std::string& pattern, std::uint8_t attributes,
                           std::vector<platform::FoundEntry>& found) {
  // found is added to, not cleared, and keeps what was read before an error.
  platform::FoundEntry entry;
  platform::DosError error = d.FindFirst(pattern, attributes, entry);
  while (error == dos::kOk) {
    found.push_back(entry);
    error = d.FindNext(entry);
  }
  return error == dos::kNoMoreFiles || error == dos::kFileNotFound ? dos::kOk : error;
}

}  // namespace

DirectoryPath DirectoryPath::RootOf(std::string_view name) {
  DirectoryPath path;
  if (!name.empty() && name[0] == '/') {
    path.root_ = "/";
    path.separator_ = '/';
  } else {
    path.root_ = std::string{HasDrivePrefix(name) ? UpperAscii(name[0]) : 'C', ':', '\\'};
  }
  return path;
}

DirectoryPath DirectoryPath::Resolve(std::string_view name, std::string_view current_directory) {
  DirectoryPath path;
  std::string_view rest = name;
  if (IsAbsolute(name)) {
    path = RootOf(name);
    // The root is as long as the part of the name it came from: one character for "/", three for
    // "X:\".
    rest.remove_prefix(path.root_.size());
  } else if (HasDrivePrefix(name) && !(HasDrivePrefix(current_directory) &&
                                       UpperAscii(current_directory[0]) == UpperAscii(name[0]))) {
    // "X:NAME" on a drive other than the current one: DOS would take X's own current
    // directory, which only the current drive has here; its root stands in.
    path = RootOf(name.substr(0, 2));
    rest.remove_prefix(2);
  } else {
    if (HasDrivePrefix(name)) rest.remove_prefix(2);
    // The fallback makes current absolute in every case, so the nested Resolve below takes the
    // first branch and goes no deeper.
    const std::string_view current = IsAbsolute(current_directory) ? current_directory : "C:\\";
    if (!rest.empty() && IsPathSeparator(rest[0])) {
      path = RootOf(current);
    } else {
      path = Resolve(current, {});
    }
  }
  // With C:\WORK\OLD current, "..\DATA" drops OLD and adds DATA, giving C:\WORK\DATA\. A ".." at
  // the root changes nothing.
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find('\\'), rest.find('/'));
    const std::string_view part = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      path.GoUp();
    } else {
      path.parts_.emplace_back(part);
    }
  }
  return path;
}

std::string DirectoryPath::Text() const {
  std::string text = root_;
  for (const std::string& part : parts_) {
    text += part;
    text += separator_;
  }
  return text;
}

void DirectoryPath::GoUp() {
  if (!parts_.empty()) parts_.pop_back();
}

// name is taken as a single part and is not split at separators.
void DirectoryPath::GoInto(std::string_view name) {
  if (name == "..") {
    GoUp();
  } else if (!name.empty() && name != ".") {
    parts_.emplace_back(name);
  }
}

PickerMask ReadPickerMask(std::string_view mask, platform::Dos& d) {
  const auto first = mask.find_first_not_of(' ');
  mask = first == std::string_view::npos ? std::string_view() : mask.substr(first, mask.find_last_not_of(' ') - first + 1);
  const std::string current = d.CurrentDirectory();

  std::size_t split = 0;  // where the last part of the mask begins
  for (std::size_t i = 0; i < mask.size(); ++i) {
    if (IsPathSeparator(mask[i])) split = i + 1;
  }
  if (split == 0 && HasDrivePrefix(mask)) split = 2;

  PickerMask result;
  std::string_view last = mask.substr(split);
  std::uint8_t attributes = 0;
  // A last part that Dos reports as a directory joins the directory; one whose attributes cannot
  // be read is treated as a file name to start on.
  if (!last.empty() && !HasWildcards(last) &&
      d.GetAttributes(mask, attributes) == dos::kOk && (attributes & dos::kAttrDirectory) != 0) {
    split = mask.size();
    last = {};
  }
  result.Directory = DirectoryPath::Resolve(mask.substr(0, split), current);
  if (last == "." || last == "..") {
    result.Directory.GoInto(last);
  } else if (HasWildcards(last)) {
    result.Pattern.assign(last);
  } else {
    result.Preselect.assign(last);
  }
  return result;
}

platform::DosError ReadDirectory(platform::Dos& d, const DirectoryPath& directory,
                                 std::string_view pattern, std::uint8_t attributes,
                                 std::vector<DirectoryEntry>& entries) {
  // Cleared here and filled only once both searches have succeeded, so entries is empty after an
  // error.
  entries.clear();
  const std::string base = directory.Text();
  const std::uint8_t wanted = attributes & (dos::kAttrReadOnly | dos::kAttrHidden | dos::kAttrSystem |
                                            dos::kAttrArchive | dos::kAttrDirectory);
  std::vector<platform::FoundEntry> found;
  // The files first, so that a directory that does not exist is reported as such.
  platform::DosError error =
      FindAll(d, base + std::string(pattern), wanted & ~dos::kAttrDirectory, found);
  if (error != dos::kOk) return error;
  std::vector<DirectoryEntry> files;
  for (const auto& f : found) {
    if ((f.Attributes & dos::kAttrDirectory) != 0) continue;
    files.push_back(DirectoryEntry{f.Name, false, f.Size, f.DosDate});
  }

  if ((wanted & dos::kAttrDirectory) != 0) {
    found.clear();
    // The caller's pattern selects files alone; directories are searched for with *.* so that they
    // stay reachable under a narrow pattern.
    error = FindAll(d, base + "*.*", wanted, found);
    if (error != dos::kOk) return error;
    for (const auto& f : found) {
      if ((f.Attributes & dos::kAttrDirectory) == 0 || f.Name == "." || f.Name == "..") continue;
      entries.push_back(DirectoryEntry{f.Name, true, 0, f.DosDate});
    }
    std::sort(entries.begin(), entries.end(), NameBefore);
    // The search's own ".." was skipped above; this one goes in after the sort so that it stays in
    // front.
    if (!directory.IsRoot()) entries.insert(entries.begin(), DirectoryEntry{"..", true, 0, 0});
  }
  std::sort(files.begin(), files.end(), NameBefore);
  entries.insert(entries.end(), files.begin(), files.end());
  return dos::kOk;
}

}  // namespace toolkit
