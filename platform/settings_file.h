// The program's settings file, /etc/vrhatch/vrhatch.conf: the variables DOS kept in the
// environment (VRDRIVES, VRSYS, KVNODEID) as KEY=VALUE lines, read as systemd reads an
// environment file, so that the watch unit, which names the same file, sees the same values.
#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>

namespace platform {

// Where the file is looked for: the path in VRHATCH_CONF when that is set (a test's or a
// second suite's own file), else /etc/vrhatch/vrhatch.conf.
inline constexpr std::string_view kSettingsFileVariable = "VRHATCH_CONF";
inline constexpr std::string_view kDefaultSettingsFile = "/etc/vrhatch/vrhatch.conf";

// The variables the file may set; any other line of it is left alone (the watch unit reads
// its own from the same file).
inline constexpr std::array<std::string_view, 3> kFileSettings = {"VRDRIVES", "VRSYS", "KVNODEID"};

// Where the value of a setting in force comes from.
enum class SettingOrigin { Environment, SettingsFile, Unset };

// The assignments of an environment file, the later of two for one key winning.  As systemd
// reads them: lines starting with # or ; (after blanks) are comments; blanks around the key
// and before the value are dropped, and after an unquoted value; '...' keeps everything up
// to the next ', "..." too except that \ escapes " \ ` $ and a line end; unquoted, \ escapes
// any character (V=V:\SYSTEM is V:SYSTEM: quote it) and \ at a line end continues the
// line; a quote opens a quoted piece only at the start of the value or right after another
// (A='x' "y" is xy, A="/srv/my bbs"/x is /srv/my bbs/x, A=x'y' is x'y').  A key that is not a name (letters, digits and _, no digit
// first), a line without =, and a value that is not valid UTF-8 are left out.
[[nodiscard]] std::map<std::string, std::string> ParseEnvironmentFile(std::string_view text);

// What became of reading the settings file.
struct SettingsFile {
  enum class State { Missing, Read, Unreadable };
  std::string Path;
  State Status = State::Missing;
  // Why it could not be read (the host's reason: "access denied", "a directory", ...).
  std::string Reason;
  std::map<std::string, std::string> Values;
};

// Reads the file at path, whatever it is but a directory (/dev/null is an empty one), up to
// 1 MiB; a file that is not there is no fault (Missing), nor an empty path.
[[nodiscard]] SettingsFile ReadSettingsFile(std::string path);

// This host's settings file, read once, at the path the process's VRHATCH_CONF names or the
// default.
const SettingsFile& HostSettingsFile();
// The value of a variable on this host: the process environment's when it is set there (even
// empty: the environment wins), else, for one of kFileSettings, the settings file's; empty
// when neither has it.
[[nodiscard]] std::string HostSetting(std::string_view name, SettingOrigin* origin = nullptr);

}  // namespace platform
