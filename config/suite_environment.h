// Which node this copy serves and where the suite's files live.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "text/counted_text.h"
#include "platform/dos.h"

namespace config {

struct SuiteEnvironment {
  // The node of this copy; it selects the configuration file VRCFG<node>.DAT.
  std::uint16_t NodeNumber = 1;
  // Directory of the program file in DOS form, ending with a backslash.  Of any length:
  // only the system directory derived from it must fit a DOS name.
  std::string ProgramDir;
  // The same directory as the host names it, ending with a slash: help is looked for there.
  std::string ProgramHostDir;
  // The suite's system directory, ending with a backslash.
  Text79 SystemDir;
  // Full name of the suite configuration file: a DOS name of at most 79 characters, or a
  // host path ("/C /srv/bbs/cfg.dat") of any length, kept as typed.
  std::string ConfigFileName;
};

// The program's one set, filled once at start-up (tests reset it by assigning {}).
SuiteEnvironment& Suite();

// Works out the node number (KVNODEID, then "/T"), the program directory, the system
// directory (VRSYS, else ProgramDir + "SYSTEM\") and the configuration file name (or "/C"),
// and creates the system directory when it is missing.  False when the run must end (each
// before anything is created): the settings file exists but cannot be read, an entry of
// VRDRIVES is not "letter=/path", VRSYS is not set and the program lives in a folder of the
// system's (/usr, /bin, /sbin, /lib, /opt), VRSYS or "/C" names a drive that VRDRIVES does
// not map; or the system
// directory's parent is missing ("Error Creating " + SystemDir is written) or the system
// directory or a DOS name of the configuration file is longer than the 79 characters a DOS
// path may have.
// make_system_dir false (a check of the set-up) leaves a missing system directory missing.
[[nodiscard]] bool SetUpEnvironment(bool make_system_dir = true);

// Writes why and answers true when a DOS name the sysop gave for one of the suite's places
// is on a drive that VRDRIVES does not map, which would put it at the host root.  what
// names the place: "VRSYS", "The TIC directory of C:\SYSTEM\VRCFG1.DAT"; both are in the
// locale's character set, as the line shows them (the drive letter is all that is checked).
[[nodiscard]] bool RefusedForUnmappedDrive(std::string_view what, std::string_view name);

// Whether a directory (or, as DOS answers such a search, a plain file) of that name exists.
[[nodiscard]] bool DirExists(Text255 path);
// Creates the directory (one level) unless it exists: the DOS error code of the creation,
// 0 when it existed or was created.
[[nodiscard]] platform::DosError MakeDirIfMissing(Text255 path);

}  // namespace config
