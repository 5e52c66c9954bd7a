// DOS names on the host: the drive table and the mapping between DOS paths and host paths.
//
// A DOS path is resolved in two steps.  LexicalHostPath turns it into an absolute host path
// from the text alone: "\" and "/" both separate, "X:" picks a drive root from the table,
// "\X" without a drive starts at the root of the current drive, a path that begins with "/"
// is a host path as it stands, anything else is relative to the current directory; "." and
// ".." are applied here and never climb above the drive root, and the DOS name's own
// components are written in the host's spelling (HostSpelling: code page 437 as UTF-8).
// MatchCase then walks the host file system and replaces each component that does not exist
// as spelt by the entry of its directory that is the same DOS name (SameDosName: in 437, its
// letters in either case).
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

// The absolute host path a DOS name stands for, before any case matching; its components
// from the name in their HostSpelling, those of the drive root and the current directory as
// they stand.  current_directory
// is the host's absolute current directory.  Empty when the name is empty or holds a NUL.
std::string LexicalHostPath(std::string_view name, const DriveTable& drives,
                            std::string_view current_directory);

// Whether LexicalHostPath needs the current directory for the name: not for a host path nor
// for a drive followed by a separator ("V:\\SYSTEM"), whose place is fixed by the table.
bool NeedsCurrentDirectory(std::string_view name);

// The absolute host path with each missing component replaced by the entry that is the same
// DOS name (ambiguous: the exact spelling, else the first match in byte order).  Components
// below the first one that matches nothing are kept as spelt.
std::string MatchCase(std::string_view host_path);

// Whether the host refuses the path for its length alone: the whole path or one of its
// names is longer than the host takes, so that no call can reach the file by it.
bool HostPathTooLong(std::string_view host_path);

// A host path in DOS form: the drive whose entry holds it, then backslashes, case kept, each
// name in its DosSpelling where that maps back to it (is not UTF-8 beyond ASCII as well),
// else as the host's bytes (a letter 437 lacks, a 437 spelling that would read as UTF-8).
// REQUIRES: host_path is absolute.
std::string DosForm(std::string_view host_path, const DriveTable& drives);

// DOS name comparison of code page 437 texts: letters match in either case (UpperDos),
// every other byte only itself.
bool EqualIgnoringCase(std::string_view a, std::string_view b);
// The upper case of an ASCII letter; every other byte stays.
char UpperAscii(char c);
// The upper case of a code page 437 letter as DOS makes it: a-z, and the accented letters
// that have a capital in the code page (ä to Ä, é to É, ü to Ü, ñ to Ñ, ...); others stay.
char UpperDos(char c);

// The host's spelling of a DOS name (host file names are UTF-8): a name that is valid UTF-8
// (ASCII, or typed or listed in the host's set) is the host's already, and so is one the
// locale's set holds when that set is not UTF-8 (ISO-8859-1: a host named in it, as before);
// any other is code page 437, each byte from 0x80 written as the UTF-8 of its character.
std::string HostSpelling(std::string_view name);
// The code page 437 spelling of a host name: the 437 characters of a valid UTF-8 name,
// nullopt when one of its characters has no place in 437 (no DOS name reaches it, only its
// host spelling); a name that is not UTF-8 is 437 already (a folder a DOS node made without
// conversion), its bytes.
std::optional<std::string> DosSpelling(std::string_view name);
// Whether two host names are the same DOS name: both have a DosSpelling, equal but for case.
bool SameDosName(std::string_view a, std::string_view b);
// "\" and "/" both separate the names of a path.
bool IsPathSeparator(char c);
// Whether the name starts with a drive: a letter and a colon.
bool HasDrivePrefix(std::string_view name);

}  // namespace platform
