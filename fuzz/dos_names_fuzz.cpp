// DOS names mapped to host paths through the drives of VRDRIVES, as the host Dos maps every
// name the program opens.  For each name: the host path is the lexical one with letter cases
// matched, and no more; a name on a drive ("V:..."), or one that starts at the current
// drive's root or from the current directory, never leaves that drive's root ("..", however
// many, stop there); the mapping is stable: the DOS form of the path maps back to the same
// path, and the host path maps to itself.
//
// Input: lines; the first is VRDRIVES, in which "$" stands for a folder holding a small tree
// of files in mixed letter cases (Sys/Files/Area.TXT, sys/FILES, Other/x); the others are
// names.  A VRDRIVES the program refuses to start on is left out.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_host.h"
#include "platform/dos_names.h"
#include "testkit/fuzz_seeds.h"
#include "testkit/scoped_platform.h"

namespace {

testkit::FuzzSeeds Seeds() {
  return {
      {"drives", "C=$;V=$/Sys;W=/srv/bbs\nV:\\FILES\\AREA.TXT\nC:\\SYS\\..\\..\\..\\etc\nV:..\\..\\OTHER\n\\x\\y\nrel\\..\\..\\z\n"},
      {"host-paths", "D=/mnt/files;e=$/other\n/srv/bbs/../x\nE:/X\nD:.\\a/.\\b\\\nz:\\\n"},
      {"nested", "C=/;D=$;F=$/Sys/Files\nF:\\Area.txt\nD:\\sys\\files\\area.TXT\nC:\\tmp\\..\\..\n"},
      {"root-drive", "C=$/Sys\nA:\\x\nB:y\nc:\\FILES\\\\\\area.txt\n"},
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

bool EqualLength(std::string_view a, std::string_view b) { return a.size() == b.size(); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  testkit::WriteFuzzSeeds(Seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  testkit::ScopedPlatform& platform = testkit::FuzzTargetPlatform();
  static const bool tree = platform.WriteFile("Sys/Files/Area.TXT", "a") && platform.WriteFile("sys/FILES", "b") &&
                           platform.WriteFile("Other/x", "c");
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
    // Only letter cases of existing entries change.
    if (!EqualLength(host, lexical) || !platform::EqualIgnoringCase(host, lexical)) std::abort();
    if (!lexical.starts_with('/')) std::abort();
    if (platform::HasDrivePrefix(name)) {
      if (!Within(lexical, drives.Root(name[0]))) std::abort();
    } else if (!name.starts_with('/') && !Within(lexical, current_root)) {
      std::abort();
    }
    // Stable both ways: the host path is a name of its own, and so is its DOS form.
    if (platform::LexicalHostPath(lexical, drives, current) != lexical) std::abort();
    const std::string dos_form = platform::DosForm(lexical, drives);
    if (platform::LexicalHostPath(dos_form, drives, current) != lexical) std::abort();
    if (dos.HostPath(host) != host) std::abort();
  }
  return 0;
}
