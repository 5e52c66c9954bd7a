// DOS names mapped to host paths through the drives of VRDRIVES, as the host Dos maps every
// name the program opens.  For each name: the host path is the lexical one (the name's code
// page 437 written as UTF-8) with each name replaced by one that is the same DOS name, and no
// more; a name on a drive ("V:..."), or one that starts at the current drive's root or from
// the current directory, never leaves that drive's root ("..", however many, stop there); the
// mapping is stable: the DOS form of the path (437 where it can be) maps back to the same
// path, and the host path maps to itself.
//
// Input: lines; the first is VRDRIVES, in which "$" stands for a folder holding a small tree
// of files in mixed letter cases, in UTF-8 beyond ASCII and one folder named in 437 bytes
// (not UTF-8); the others are names.  A VRDRIVES the program refuses to start on is left out.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_host.h"
#include "platform/dos_names.h"
#include "platform/utf8.h"
#include "testkit/fuzz_seeds.h"
#include "testkit/scoped_platform.h"

namespace {

testkit::FuzzSeeds Seeds() {
  return {
      {"drives", "C=$;V=$/Sys;W=/srv/bbs\nV:\\FILES\\AREA.TXT\nC:\\SYS\\..\\..\\..\\etc\nV:..\\..\\OTHER\n\\x\\y\nrel\\..\\..\\z\n"},
      {"host-paths", "D=/mnt/files;e=$/other\n/srv/bbs/../x\nE:/X\nD:.\\a/.\\b\\\nz:\\\n"},
      {"nested", "C=/;D=$;F=$/Sys/Files\nF:\\Area.txt\nD:\\sys\\files\\area.TXT\nC:\\tmp\\..\\..\n"},
      {"root-drive", "C=$/Sys\nA:\\x\nB:y\nc:\\FILES\\\\\\area.txt\n"},
      {"code-page-437",
       "C=$;M=$/M\xC3\xBCsik\nC:\\M\x9ASIK\\\x90T\x90.TXT\nM:\\..\\R\x9A" "CK\\X\nC:\\H\xC5\x99" "BITOV\\\xC9\xCD\n"
       "C:\\\x84PFEL\n/M\xC3\x9CSIK/x\n/tmp/R\x81" "CK/../m\xC3\xBCsik\n"},
  };
}

std::vector<std::string> Lines(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      lines.emplace_back();
    } else {
      lines.back().push_back(static_cast<char>(data[i]));
    }
  }
  return lines;
}

// Whether path is root or below it.
bool Within(std::string_view path, std::string_view root) {
  if (root == "/") return path.starts_with('/');
  return path == root || (path.starts_with(root) && path.size() > root.size() && path[root.size()] == '/');
}

std::vector<std::string_view> Names(std::string_view path) {
  std::vector<std::string_view> names;
  for (std::size_t start = 0; start <= path.size();) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    if (end > start) names.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

// Whether host is lexical with names replaced only by names that are the same DOS name.
bool SameDosNames(std::string_view host, std::string_view lexical) {
  const std::vector<std::string_view> a = Names(host);
  const std::vector<std::string_view> b = Names(lexical);
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && !platform::SameDosName(a[i], b[i])) return false;
  return true;
}

// Whether every name of the path that is not UTF-8 is there: no DOS name spells such a name,
// only the lookup of its 437 characters finds it.
bool NamesNotUtf8AreThere(std::string_view path) {
  for (std::size_t end = 0; end != std::string_view::npos;) {
    const std::size_t start = end + 1;
    end = path.find('/', start);
    const std::string_view name = path.substr(start, end == std::string_view::npos ? end : end - start);
    std::error_code error;
    if (!platform::IsValidUtf8(name) &&
        !std::filesystem::exists(std::filesystem::symlink_status(std::string(path.substr(0, end)), error)))
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  testkit::WriteFuzzSeeds(Seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  testkit::ScopedPlatform& platform = testkit::FuzzTargetPlatform();
  static const bool tree = platform.WriteFile("Sys/Files/Area.TXT", "a") && platform.WriteFile("sys/FILES", "b") &&
                           platform.WriteFile("Other/x", "c") && platform.WriteFile("Müsik/Été.txt", "d") &&
                           platform.WriteFile("müsik/x", "e") && platform.WriteFile("R\x81" "CK/x", "f") &&
                           platform.WriteFile("Hřbitov/╔═", "g") && platform.WriteFile("äpfel", "h") &&
                           platform.WriteFile("Äpfel", "i");
  if (!tree) std::abort();
  std::vector<std::string> lines = Lines(data, size);
  std::string drives_text;
  for (char c : lines[0]) {
    if (c == '$') {
      drives_text += platform.Directory();
    } else {
      drives_text.push_back(c);
    }
  }
  // No variable of the environment holds a NUL.
  if (drives_text.find('\0') != std::string::npos || platform::MalformedDriveEntry(drives_text)) return 0;
  const platform::DriveTable drives = platform::DriveTable::Parse(drives_text);
  platform::HostDos dos(drives);
  const std::string current = dos.HostPath(".");
  const std::string current_root = drives.Root(drives.DriveOf(current));

  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& name = lines[i];
    const std::string host = dos.HostPath(name);
    const std::string lexical = platform::LexicalHostPath(
        name, drives, platform::NeedsCurrentDirectory(name) ? current : std::string("/"));
    if (host.empty() != (name.empty() || name.find('\0') != std::string::npos)) std::abort();
    if (host.empty()) continue;
    // Only names of existing entries change, each for the same DOS name.
    if (!SameDosNames(host, lexical)) std::abort();
    if (!lexical.starts_with('/')) std::abort();
    if (platform::HasDrivePrefix(name)) {
      if (!Within(lexical, drives.Root(name[0]))) std::abort();
    } else if (!name.starts_with('/') && !Within(lexical, current_root)) {
      std::abort();
    }
    // Stable both ways: the host path is a name of its own, and so is its DOS form.
    if (platform::LexicalHostPath(lexical, drives, current) != lexical) std::abort();
    const std::string dos_form = platform::DosForm(lexical, drives);
    if (platform::IsValidUtf8(lexical) && platform::LexicalHostPath(dos_form, drives, current) != lexical) std::abort();
    if (dos.HostPath(host) != host) std::abort();
    if (NamesNotUtf8AreThere(host) && dos.HostPath(platform::DosForm(host, drives)) != host) std::abort();
  }
  return 0;
}
