#include "platform/dos_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "platform/charset.h"
#include "platform/cp437.h"
#include "platform/settings_file.h"
#include "platform/utf8.h"

namespace platform {
namespace {

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Splits at either separator, dropping empty components.
std::vector<std::string_view> Components(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || IsPathSeparator(path[i])) {
      if (i > start) parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

std::string Join(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (path.empty() || path.back() != '/') path += '/';
  path.append(name);
  return path;
}

// How the names of a path are written: a host path's as they stand, a DOS name's in the host's
// spelling (HostSpelling).
enum class Names { kHost, kDos };

// Applies components to an absolute base; ".." stops at floor (a prefix of base).
std::string Walk(std::string base, std::size_t floor, std::string_view rest, Names names = Names::kHost) {
  for (std::string_view part : Components(rest)) {
    if (part == ".") continue;
    if (part == "..") {
      std::size_t cut = base.find_last_of('/');
      if (base.size() <= floor || cut == std::string::npos) continue;
      base.resize(std::max(cut, floor));
      if (base.empty()) base = "/";
      continue;
    }
    base = Join(base, names == Names::kDos ? HostSpelling(part) : std::string(part));
  }
  return base;
}

std::string Normalised(std::string_view host_path) { return Walk("/", 1, host_path); }

// Whether root (normalised) holds path (normalised) at a component boundary.
bool Holds(std::string_view root, std::string_view path) {
  if (root == "/") return true;
  return path.substr(0, root.size()) == root && (path.size() == root.size() || path[root.size()] == '/');
}

// The entries of a VRDRIVES text, between semicolons.
std::vector<std::string_view> DriveEntries(std::string_view text) {
  std::vector<std::string_view> entries;
  while (!text.empty()) {
    std::size_t end = text.find(';');
    entries.push_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return entries;
}

// Where another convention separates list entries: "V=/a,D=/b" or "V=/a D=/b" is two
// entries written the wrong way, not one folder of that name.
bool IsForeignListSeparator(char c) { return c == ',' || c == ' ' || c == ':' || c == '\t'; }

// "letter=absolute path", the path holding no second "letter=/" after a foreign separator.
bool IsDriveEntry(std::string_view entry) {
  if (entry.size() < 3 || !IsDriveLetter(entry[0]) || entry[1] != '=' || entry[2] != '/') return false;
  for (std::size_t i = 3; i + 2 < entry.size(); ++i)
    if (IsForeignListSeparator(entry[i]) && IsDriveLetter(entry[i + 1]) && entry[i + 2] == '=') return false;
  return true;
}

}  // namespace

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

char UpperDos(char c) {
  // Lower-case letters of code page 437 above 0x7F that have a capital in it.
  static constexpr unsigned char kAccentedCapitals[][2] = {
      {0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E}, {0x86, 0x8F},
      {0x87, 0x80}, {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5},
  };
  for (const auto& pair : kAccentedCapitals) {
    if (static_cast<unsigned char>(c) == pair[0]) return static_cast<char>(pair[1]);
  }
  return UpperAscii(c);
}

std::string HostSpelling(std::string_view name) {
  if (IsValidUtf8(name)) return std::string(name);
  // Under a locale of another set its names (VRSYS, a typed name) cannot be told from 437.
  const Charset& locale = LocaleCharset();
  if (!locale.IsUtf8() && locale.Holds(name)) return std::string(name);
  std::string spelt;
  for (char c : name) {
    const auto ch = static_cast<unsigned char>(c);
    if (ch < 0x80) {
      spelt += c;
    } else {
      AppendUtf8(spelt, Cp437ToUnicode(ch));
    }
  }
  return spelt;
}

std::optional<std::string> DosSpelling(std::string_view name) {
  if (!IsValidUtf8(name)) return std::string(name);
  std::string dos;
  while (!name.empty()) {
    char32_t c = 0;
    const int length = DecodeUtf8(name, c);
    const int ch = c < 0x80 ? static_cast<int>(c) : UnicodeToCp437(c);
    if (ch < 0) return std::nullopt;
    dos += static_cast<char>(ch);
    name.remove_prefix(static_cast<std::size_t>(length));
  }
  return dos;
}

bool SameDosName(std::string_view a, std::string_view b) {
  const std::optional<std::string> x = DosSpelling(a);
  const std::optional<std::string> y = DosSpelling(b);
  return x && y && EqualIgnoringCase(*x, *y);
}

bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

bool HasDrivePrefix(std::string_view name) { return name.size() >= 2 && IsDriveLetter(name[0]) && name[1] == ':'; }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return UpperDos(x) == UpperDos(y); });
}

DriveTable DriveTable::Parse(std::string_view text) {
  DriveTable table;
  for (std::string_view entry : DriveEntries(text)) {
    if (!IsDriveEntry(entry)) continue;
    char letter = UpperAscii(entry[0]);
    std::erase_if(table.entries_, [letter](const Entry& e) { return e.Letter == letter; });
    table.entries_.push_back({letter, Normalised(entry.substr(2))});
  }
  return table;
}

std::optional<std::string> MalformedDriveEntry(std::string_view text) {
  for (std::string_view entry : DriveEntries(text))
    if (!entry.empty() && !IsDriveEntry(entry)) return std::string(entry);
  return std::nullopt;
}

DriveTable DriveTable::FromHostEnvironment() { return Parse(HostSetting("VRDRIVES")); }

std::string DriveTable::Root(char letter) const {
  letter = UpperAscii(letter);
  for (const Entry& e : entries_)
    if (e.Letter == letter) return e.Root;
  return "/";
}

bool DriveTable::Maps(char letter) const {
  letter = UpperAscii(letter);
  return letter == RootDrive() ||
         std::any_of(entries_.begin(), entries_.end(), [letter](const Entry& e) { return e.Letter == letter; });
}

char DriveTable::RootDrive() const {
  for (int i = 0; i < 26; ++i) {
    char letter = static_cast<char>('A' + (i + 2) % 26);
    if (Root(letter) == "/") return letter;
  }
  return 'C';
}

char DriveTable::DriveOf(std::string_view host_path) const {
  std::string path = Normalised(host_path);
  const Entry* best = nullptr;
  for (const Entry& e : entries_) {
    if (!Holds(e.Root, path)) continue;
    if (!best || e.Root.size() > best->Root.size() || (e.Root.size() == best->Root.size() && e.Letter < best->Letter))
      best = &e;
  }
  return best ? best->Letter : RootDrive();
}

std::string LexicalHostPath(std::string_view name, const DriveTable& drives, std::string_view current_directory) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return {};
  if (name.front() == '/') return Normalised(name);

  std::string cwd = Normalised(current_directory);
  char current = drives.DriveOf(cwd);
  if (HasDrivePrefix(name)) {
    char letter = UpperAscii(name[0]);
    std::string root = drives.Root(letter);
    std::string_view rest = name.substr(2);
    // "X:" and "X:NAME" are relative to the drive's current directory: ours on the current
    // drive, the root on the others.
    bool from_current = (rest.empty() || !IsPathSeparator(rest.front())) && letter == current && Holds(root, cwd);
    return Walk(from_current ? cwd : root, root.size(), rest, Names::kDos);
  }
  std::string root = drives.Root(current);
  if (!Holds(root, cwd)) root = "/";
  if (IsPathSeparator(name.front())) return Walk(root, root.size(), name, Names::kDos);
  return Walk(cwd, root.size(), name, Names::kDos);
}

bool NeedsCurrentDirectory(std::string_view name) {
  if (!name.empty() && name.front() == '/') return false;
  return !(HasDrivePrefix(name) && name.size() > 2 && IsPathSeparator(name[2]));
}

namespace {

bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// The entry of directory that is the same DOS name as part (ambiguous: the first in byte
// order); empty when none is.
std::string CaseMatchIn(const std::string& directory, std::string_view part) {
  std::string best;
  if (DIR* dir = opendir(directory.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      std::string_view candidate = entry->d_name;
      if (candidate == "." || candidate == "..") continue;
      if (SameDosName(candidate, part) && (best.empty() || candidate < best)) best = candidate;
    }
    closedir(dir);
  }
  return best;
}

}  // namespace

// A path whose every component exists as spelt matches itself, and lstat of the whole path
// tells that at once (it resolves each directory on the way): the walk of the components
// below, with a look and maybe a listing for each, is needed only where a name is spelt in
// another case or is missing.  Most names are typed as the suite writes them, or are new
// files in a directory that exists.
std::string MatchCase(std::string_view host_path) {
  const std::vector<std::string_view> parts = Components(host_path);
  std::string spelt = "/";
  for (std::string_view part : parts) spelt = Join(spelt, part);
  if (Exists(spelt)) return spelt;
  if (!parts.empty()) {
    const std::size_t cut = spelt.find_last_of('/');
    const std::string directory = cut == 0 ? std::string("/") : spelt.substr(0, cut);
    if (directory == "/" || Exists(directory)) {
      const std::string match = CaseMatchIn(directory, parts.back());
      return match.empty() ? spelt : Join(directory, match);
    }
  }
  std::string path = "/";
  bool matching = true;
  for (std::string_view part : parts) {
    std::string exact = Join(path, part);
    if (!matching || Exists(exact)) {
      path = std::move(exact);
      continue;
    }
    const std::string best = CaseMatchIn(path, part);
    if (best.empty()) {
      matching = false;
      path = std::move(exact);
    } else {
      path = Join(path, best);
    }
  }
  return path;
}

bool HostPathTooLong(std::string_view host_path) {
  if (host_path.size() >= PATH_MAX) return true;
  const std::vector<std::string_view> names = Components(host_path);
  return std::any_of(names.begin(), names.end(), [](std::string_view name) { return name.size() > NAME_MAX; });
}

std::string DosForm(std::string_view host_path, const DriveTable& drives) {
  std::string path = Normalised(host_path);
  char letter = drives.DriveOf(path);
  std::string root = drives.Root(letter);
  const std::string rest = Holds(root, path) && root != "/" ? path.substr(root.size()) : path;
  std::string dos{letter, ':'};
  for (std::string_view name : Components(rest)) {
    // In 437 where the host's name has a spelling there that reads back as this name (437
    // that is not also UTF-8); otherwise the host's bytes, which are the name's host spelling.
    const std::optional<std::string> spelt = DosSpelling(name);
    dos += '\\';
    dos += spelt && (*spelt == name || !IsValidUtf8(*spelt)) ? *spelt : std::string(name);
  }
  if (dos.size() == 2) dos += '\\';
  return dos;
}

}  // namespace platform
