#include "hatch/program.h"

#include <string>
#include <vector>

#include "areadb/database_settings.h"
#include "areadb/engine_start.h"
#include "config/bbs_config.h"
#include "config/suite_environment.h"
#include "config/system_config.h"
#include "hatch/exit_codes.h"
#include "hatch/run_modes.h"
#include "hatch/switches.h"
#include "text/cp437_conversion.h"
#include "text/parameters.h"
#include "text/text_ops.h"
#include "tic/tic_writer.h"
#include "hatch/usage.h"
#include "isam/program_engine.h"
#include "platform/charset.h"
#include "platform/dos_names.h"
#include "platform/place_reason.h"
#include "platform/services.h"

namespace hatch {
namespace {

// MAKEKELV.DAT's network type of a NetWare network, which needs the NetWare shell.
constexpr std::uint8_t kNetwareNetwork = 1;

int RunMode(const platform::Services& services, std::string_view tic_dir, tic::ControlFiles files) {
  if (text::ParamCount() == 0) return RunInteractiveMode(services, tic_dir);
  if (text::ParamStr(1).starts_with('@')) return RunBatchMode(services, tic_dir, files);
  if (SwitchGiven("/W")) return RunWatchMode(services, tic_dir);
  return RunCommandLineMode(services, tic_dir, files);
}

int RunStartAndMode(const platform::Services& services, tic::ControlFiles files) {
  platform::Output& output = *services.output;
  // Before anything is read, so that the usage text shows even without a configuration.
  // "/?" counts anywhere; "-h", "--help" and "--version" only alone, so that a description
  // such as "adds a --version switch" hatches.
  if (SwitchGiven("/?") || OnlyParameterIs("-H") || OnlyParameterIs("--HELP")) {
    ShowUsage(output);
    return kExitDone;
  }
  if (OnlyParameterIs("--VERSION")) {
    ShowVersion(output);
    return kExitDone;
  }

  // Before anything is read: a switch mistyped would otherwise hatch to every link
  // without what it asked for.
  if (const std::string unknown = UnknownSwitch(); !unknown.empty()) {
    if (text::UpperCase(unknown) == "--DRY-RUN") {
      output.Line("--dry-run counts only as the first word: vrhatch --dry-run /F ... or @list");
    } else {
      output.Line("unknown switch " + unknown + ": vrhatch /? lists the switches");
    }
    return kExitNotDone;
  }
  if (OnlyParameterIs("--CHECK")) return RunCheck(services);
  // A dry run makes nothing, not even a missing system folder.
  if (!config::SetUpEnvironment(files == tic::ControlFiles::Written)) return kExitNotDone;
  const std::string& config_name = config::Suite().ConfigFileName;
  if (!config::ReadSystemConfig(config_name)) {
    const std::string host_reason = services.dos->LastHostReason();
    // Not "missing" when the host cannot take the name: the configuration may well be there.
    if (platform::HostPathTooLong(services.dos->HostPath(config_name))) {
      output.Line("NAME LONGER THAN THE HOST TAKES : " + config_name);
    } else {
      output.Line("MISSING CONTROL FILE. " + config_name + " PLEASE RUN VRSETUP");
      // The line scripts know, then where the file is looked for and what the host says.
      output.Line(platform::PlaceAndReason(config_name, platform::PlaceUse::ReadFile, config::system_record::kSize,
                                           host_reason));
      // A Linux host may have no VRSETUP to run.
      if (platform::WhyUnusable(services.dos->HostPath(config_name), platform::PlaceUse::ReadFile) == "missing")
        output.Line("No suite here yet? vrhatch-setup FOLDER writes a new system; vrhatch --check shows the set-up");
    }
    return kExitNotDone;
  }
  // A folder of the configuration on a drive the table leaves out would be the host root's.
  // Its names are code page 437; the lines show them in the locale's set.
  const platform::Charset& locale = platform::LocaleCharset();
  if (config::RefusedForUnmappedDrive("The BBS directory of " + config_name,
                                      text::Cp437ToCharset(config::SystemConfig().BbsDir().View(), locale)) ||
      config::RefusedForUnmappedDrive("The TIC directory of " + config_name,
                                      text::Cp437ToCharset(config::SystemConfig().TicDir().View(), locale))) {
    return kExitNotDone;
  }
  if (!config::ReadBbsConfig(config::SystemConfig().BbsDir())) {
    const std::string host_reason = services.dos->LastHostReason();
    output.Line("ERROR READING MAKEKELV.DAT");
    const std::string bbs_config = config::SystemConfig().BbsDir().Str() + "MAKEKELV.DAT";
    const std::string shown = text::Cp437ToCharset(bbs_config, locale);
    output.Line(bbs_config.size() > Text79::kCapacity
                    ? "PATH LONGER THAN 79 CHARACTERS: " + shown
                    : platform::PlaceAndReason(bbs_config, shown, platform::PlaceUse::ReadFile, config::bbs_record::kSize,
                                               host_reason));
    return kExitBbsConfig;
  }

  // The engine runs in every mode, whether or not the mode opens the area database.
  isam::Engine& engine = isam::ProgramEngine();
  engine.Settings.IgnoreRetryCountFailure = config::SystemConfig().IgnoreShareCheck();
  areadb::Settings() = areadb::SettingsForBbs(config::Bbs().BbsNetworkType, config::Bbs().BbsSaveMode,
                                              config::Suite().SystemDir.View());
  if (!areadb::EngineStart()) {
    output.Line("InitializeBTree ISAM ERROR: " + std::to_string(engine.EngineError));
    if (config::Bbs().BbsNetworkType == kNetwareNetwork && engine.EngineError == isam::error::kNetworkInit) {
      output.Line("Network type 1 needs a NetWare shell; network type 2 is DOS file sharing");
    }
    return kExitEngine;
  }
  const Text255 tic_dir = config::SystemConfig().TicDir();
  int exit_code = RunMode(services, tic_dir.View(), files);
  areadb::EngineStop();
  return exit_code;
}

// The program's environment with its first word taken off: a leading option that the run
// has read, so that the modes see the words they know, "@list" first among them.
class WithoutFirstWord final : public platform::Environment {
 public:
  explicit WithoutFirstWord(platform::Environment& words)
      : words_(words), rest_(words.Parameters().begin() + 1, words.Parameters().end()) {}
  const std::vector<std::string>& Parameters() override { return rest_; }
  bool WholeArgument(std::size_t number) override { return words_.WholeArgument(number + 1); }
  std::string ProgramPath() override { return words_.ProgramPath(); }
  std::string Variable(std::string_view name) override { return words_.Variable(name); }
  platform::SettingOrigin VariableOrigin(std::string_view name) override { return words_.VariableOrigin(name); }
  const platform::SettingsFile& Settings() override { return words_.Settings(); }

 private:
  platform::Environment& words_;
  std::vector<std::string> rest_;
};

// "--dry-run" as the first word: the command-line or batch mode of the words after it, each
// control file shown instead of written.
int RunDryRun(const platform::Services& services) {
  WithoutFirstWord rest(*services.environment);
  platform::Services dry_run = services;
  dry_run.environment = &rest;
  const platform::ScopedServices scope(dry_run);
  if (text::ParamCount() == 0 || (!text::ParamStr(1).starts_with('@') && SwitchGiven("/W"))) {
    services.output->Line("--dry-run goes with the command-line and batch modes: vrhatch --dry-run /F ... or @list");
    return kExitNotDone;
  }
  return RunStartAndMode(dry_run, tic::ControlFiles::Shown);
}

}  // namespace

int RunProgram() {
  // The one place the run takes its services from: every mode is handed them.
  const platform::Services services = platform::Active();
  const int exit_code = OnlyFirstParameterIs("--DRY-RUN") ? RunDryRun(services)
                                                          : RunStartAndMode(services, tic::ControlFiles::Written);
  // A report nobody could read is no success, whatever was hatched.
  if (exit_code == kExitDone && services.output->LinesLost()) return kExitNotDone;
  return exit_code;
}

}  // namespace hatch
