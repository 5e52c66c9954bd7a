// DOS names on the host: the drive table and the mapping between DOS paths and host paths.
//
// A DOS path is resolved in two steps.  LexicalHostPath turns it into an absolute host path
// from the text alone: "\" and "/" both separate, "X:" picks a drive root from the table,
// "\X" without a drive starts at the root of the current drive, a path that begins with "/"
// is a host path as it stands, anything else is relative to the current directory; "." and
// ".." are applied here and never climb above the drive root.  MatchCase then walks the
// host file system and replaces each component that does not exist as spelt by the entry
// of its directory that matches it case-insensitively.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The drives of VRDRIVES ("C=/srv/bbs;D=/mnt/files").  A letter that is not in the table
// stands for the host root.
class DriveTable {
 public:
  DriveTable() = default;
  // Entries that are not "letter=absolute path" are skipped (the program refuses to start
  // on one, see MalformedDriveEntry); a later entry for a letter replaces an earlier one.
  static DriveTable Parse(std::string_view text);
  // The table of the host's VRDRIVES setting (the environment's, else the settings file's).
  static DriveTable FromHostEnvironment();

  // The host directory of a drive letter (either case): its entry, else "/".
  std::string Root(char letter) const;
  // Whether the letter names a place of the host: it has an entry, or it is RootDrive(),
  // the letter the program writes host paths outside the table with.  Any other letter
  // stands for the host root only by default, never by the sysop's choice.
  bool Maps(char letter) const;
  // The drive whose entry holds the host path (the longest entry wins), else RootDrive().
  char DriveOf(std::string_view host_path) const;
  // The letter that stands for the host root: C unless the table maps C elsewhere, then the
  // first letter from C on (wrapping to A and B) that the table leaves to the root.
  char RootDrive() const;

 private:
  struct Entry {
    char Letter;
    std::string Root;  // absolute and normalised, "/" or without a final slash
  };
  std::vector<Entry> entries_;
};

// The first entry of a VRDRIVES text ("C=/srv/bbs;D=/mnt/files") that is not "letter=
// absolute path", such as "V = /srv/bbs", or whose path holds a second entry after another
// list's separator ("V=/a,D=/b", "V=/a D=/b", "V=/a:D=/b"); empty entries do not count.  Nullopt when every
// entry is one.
[[nodiscard]] std::optional<std::string> MalformedDriveEntry(std::string_view text);

// The absolute host path a DOS name stands for, before any case matching.  current_directory
// is the host's absolute current directory.  Empty when the name is empty or holds a NUL.
std::string LexicalHostPath(std::string_view name, const DriveTable& drives,
                            std::string_view current_directory);

// Whether LexicalHostPath needs the current directory for the name: not for a host path nor
// for a drive followed by a separator ("V:\\SYSTEM"), whose place is fixed by the table.
bool NeedsCurrentDirectory(std::string_view name);

// The absolute host path with each missing component replaced by its case-insensitive
// match (ambiguous: the exact spelling, else the first match in byte order).  Components
// below the first one that matches nothing are kept as spelt.
std::string MatchCase(std::string_view host_path);

// Whether the host refuses the path for its length alone: the whole path or one of its
// names is longer than the host takes, so that no call can reach the file by it.
bool HostPathTooLong(std::string_view host_path);

// A host path in DOS form: the drive whose entry holds it, then backslashes, case kept.
// REQUIRES: host_path is absolute.
std::string DosForm(std::string_view host_path, const DriveTable& drives);

// DOS name comparison: ASCII letters match in either case, every other byte only itself.
bool EqualIgnoringCase(std::string_view a, std::string_view b);
// The upper case of an ASCII letter; every other byte stays.
char UpperAscii(char c);
// "\" and "/" both separate the names of a path.
bool IsPathSeparator(char c);
// Whether the name starts with a drive: a letter and a colon.
bool HasDrivePrefix(std::string_view name);

}  // namespace platform
