#include "config/suite_environment.h"

#include <algorithm>
#include <optional>
#include <string>

#include "text/dos_path.h"
#include "text/number_text.h"
#include "text/parameters.h"
#include "text/text_ops.h"
#include "platform/charset.h"
#include "platform/dos_names.h"
#include "platform/services.h"

namespace config {
namespace {

// The program's folder in DOS form is code page 437; the system folder is named in the
// locale's set, as VRSYS is.  Under UTF-8 each name in 437 is written in it (the host finds
// it either way; the lines then show it right); another set may lack its characters, and
// there the name stays 437.
std::string InLocaleSet(std::string dos_form) {
  if (!platform::LocaleCharset().IsUtf8()) return dos_form;
  std::string named;
  for (std::size_t start = 0; start <= dos_form.size();) {
    const std::size_t end = std::min(dos_form.find('\\', start), dos_form.size());
    named += platform::HostSpelling(std::string_view(dos_form).substr(start, end - start));
    if (end < dos_form.size()) named += '\\';
    start = end + 1;
  }
  return named;
}

void WriteLine(std::string_view text) { platform::Active().output->Line(text); }

// A DOS name longer than a DOS path may be is refused: a cut name would be the name of a
// different file.
bool RefusedAsTooLong(const std::string& name) {
  if (name.size() <= Text79::kCapacity) return false;
  WriteLine("PATH LONGER THAN 79 CHARACTERS: " + name);
  return true;
}

bool StoreName(const std::string& name, Text79& target) {
  if (RefusedAsTooLong(name)) return false;
  target = name;
  return true;
}

// A node number given as text selects the node only when it is a number.
void TakeNodeNumber(const std::string& value, std::uint16_t& node) {
  if (value.size() > Text255::kCapacity) return;
  if (const std::optional<std::int16_t> number = text::ParseInt(value)) node = static_cast<std::uint16_t>(*number);
}

// The program's folder is a place of the sysop's unless a package or the system put it
// there: a system folder beside it would be made among the system's files and outlive the
// package.
bool IsSystemPlace(std::string_view host_dir) {
  for (std::string_view place : {"/usr/", "/bin/", "/sbin/", "/lib/", "/opt/"})
    if (host_dir.starts_with(place)) return true;
  return false;
}

}  // namespace

bool RefusedForUnmappedDrive(std::string_view what, std::string_view name) {
  platform::Services& services = platform::Active();
  if (services.dos->DriveMapped(name)) return false;
  const std::string table = services.environment->Variable("VRDRIVES");
  WriteLine(std::string(what) + " is " + std::string(name) + ", on drive " + std::string(name.substr(0, 2)) +
            ", which VRDRIVES does not map (" + (table.empty() ? "VRDRIVES is not set" : "VRDRIVES=" + table) + ")");
  return true;
}

SuiteEnvironment& Suite() {
  static SuiteEnvironment environment;
  return environment;
}

bool SetUpEnvironment(bool make_system_dir) {
  platform::Services& services = platform::Active();
  SuiteEnvironment& suite = Suite();
  std::size_t position = 0;

  // Settings that cannot be read are not known: whatever the run made of their absence
  // could put a folder where none belongs.
  const platform::SettingsFile& settings = services.environment->Settings();
  if (settings.Status == platform::SettingsFile::State::Unreadable) {
    WriteLine("The settings file " + settings.Path + " cannot be read: " + settings.Reason);
    return false;
  }

  // A drive the table does not map stands for the host root: an entry misread would put
  // the system directory and the control files there.
  const std::optional<std::string> bad_drive = platform::MalformedDriveEntry(services.environment->Variable("VRDRIVES"));
  if (bad_drive) {
    WriteLine("VRDRIVES ENTRY IS NOT LETTER=/PATH: " + *bad_drive);
    WriteLine("VRDRIVES takes LETTER=/PATH entries separated by semicolons, such as VRDRIVES='C=/srv/bbs;D=/mnt/files'");
    return false;
  }

  const std::string node_id = services.environment->Variable("KVNODEID");
  if (!node_id.empty()) TakeNodeNumber(node_id, suite.NodeNumber);
  if (text::FindSwitch("/T", 0, position)) TakeNodeNumber(text::ParamStr(position + 1), suite.NodeNumber);

  std::string program_dir = text::DirectoryPart(text::ParamStr(0));
  if (program_dir.empty()) program_dir = services.dos->CurrentDirectory();
  suite.ProgramDir = text::AppendBackslash(InLocaleSet(program_dir));
  suite.ProgramHostDir = services.dos->HostPath(suite.ProgramDir);
  if (!suite.ProgramHostDir.ends_with('/')) suite.ProgramHostDir += '/';

  std::string system_dir = text::AppendBackslash(services.environment->Variable("VRSYS"));
  if (system_dir.empty()) {
    if (IsSystemPlace(suite.ProgramHostDir)) {
      WriteLine("VRSYS is not set: set it in " + settings.Path + " or the environment (the suite's system folder)");
      return false;
    }
    system_dir = suite.ProgramDir + "SYSTEM\\";
  } else if (RefusedForUnmappedDrive("VRSYS", system_dir)) {
    return false;
  }
  if (!StoreName(system_dir, suite.SystemDir)) return false;

  // Only a missing parent stops the run; another failure (access denied, a second node
  // creating it at the same moment) shows itself later on the files inside.
  if (make_system_dir && MakeDirIfMissing(suite.SystemDir) == platform::dos::kPathNotFound) {
    WriteLine("Error Creating " + suite.SystemDir.Str());
    return false;
  }

  std::string config_name = suite.SystemDir.Str() + "VRCFG" + text::WordToText(suite.NodeNumber, 1).Str() + ".DAT";
  if (text::FindSwitch("/C", 0, position)) {
    // A host path is read as typed; only a DOS name is upper-cased, and it must fit.
    const std::string value = text::ParamStr(position + 1);
    config_name = value.starts_with('/') || value.size() > Text255::kCapacity ? value : text::UpperCase(value).Str();
  }
  if (!config_name.starts_with('/') && RefusedAsTooLong(config_name)) return false;
  if (RefusedForUnmappedDrive("The configuration", config_name)) return false;
  suite.ConfigFileName = config_name;
  return true;
}

bool DirExists(Text255 path) {
  const Text255 name = text::StripTrailingBackslash(path);
  platform::FoundEntry entry;
  return platform::Active().dos->FindFirst(name.View(), platform::dos::kAttrDirectory, entry) == platform::dos::kOk;
}

platform::DosError MakeDirIfMissing(Text255 path) {
  if (DirExists(path)) return platform::dos::kOk;
  return platform::Active().dos->MakeDirectory(text::StripTrailingBackslash(path).View());
}

}  // namespace config
