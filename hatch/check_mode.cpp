/*
 * Tells whether a hatch could run with the present settings, without hatching anything, and turns
 * the verdict into the exit code. RunCheck walks from the settings through the environment and the
 * system configuration to the folders and files these name; a failure that leaves the next steps
 * without their data ends the walk early. Findings go out as lines at once, while the Report
 * object keeps the first problem. Finish reads that one field for the closing line and the exit
 * code, so RunCheck returns through it on every path.
 */
#include <string>
#include <string_view>
#include <vector>

#include "config/bbs_config.h"
#include "config/suite_environment.h"
#include "config/system_config.h"
#include "hatch/exit_codes.h"
#include "hatch/run_modes.h"
#include "platform/charset.h"
#include "platform/place_reason.h"
#include "platform/services.h"
#include "platform/settings_file.h"
#include "text/cp437_conversion.h"

namespace hatch {
namespace {

constexpr std::string_view kHelpFileName = "VRHATCH.HLP";

std::string OriginText(platform::SettingOrigin origin, const std::string& file) {
  switch (origin) {
    case platform::SettingOrigin::Environment: return "from the environment";
    case platform::SettingOrigin::SettingsFile: return "from " + file;
    case platform::SettingOrigin::Unset: break;
  }
  return "not set";
}

std::string SettingsFileState(const platform::SettingsFile& file) {
  switch (file.Status) {
    case platform::SettingsFile::State::Read: return "read";
    case platform::SettingsFile::State::Missing: return "not there (the environment alone counts)";
    case platform::SettingsFile::State::Unreadable: return "cannot be read: " + file.Reason;
  }
  return {};
}

// Types 0 and 2 describe a usable setup; RunCheck counts 1 and anything above 2 as a problem, so a
// change of cases here needs the same change in its test.
std::string NetworkMeaning(std::uint8_t type) {
  switch (type) {
    case 0: return "no network: one node at a time";
    case 1: return "NetWare, which needs a NetWare shell that Linux has not: use type 2";
    case 2: return "DOS file sharing: the nodes lock through the dialog file VRFECHO.DIA";
    default: return "unknown to the engine, which will not start";
  }
}

// Collects the lines and the problems, the first problem named last.
class Report {
 public:
  explicit Report(const platform::Services& services) : services_(services) {}

  void Line(const std::string& text) { services_.output->Line(text); }
  // "  what       V:\X\ -> /srv/x: why" and why counted as a problem.  A name from the
  // suite's files or in DOS form is code page 437 (from_suite), any other in the locale's set.
  bool Place(std::string_view what, std::string_view dos_name, bool from_suite, platform::PlaceUse use,
             std::uint64_t least = 0, std::string_view good = "there") {
    const std::string host_path = dos_name.starts_with('/') ? std::string(dos_name) : services_.dos->HostPath(dos_name);
    const std::string shown = from_suite ? text::Cp437ToCharset(dos_name, platform::LocaleCharset()) : std::string(dos_name);
    const std::string why = platform::WhyUnusable(host_path, use, least);
    std::string text = "  " + std::string(what);
    // Pads the label to a fixed column, but resize also cuts: two blanks and "configuration" make
    // 15 characters and gain two blanks, while a label of more than 15 characters would lose its
    // end.
    text.resize(17, ' ');
    text += dos_name.starts_with('/') ? shown : shown + " -> " + host_path;
    text += ": " + (why.empty() ? std::string(good) : why);
    Line(text);
    if (!why.empty()) Problem(std::string(what) + " " + shown + ": " + why);
    return why.empty();
  }
  // Once a problem is kept, later calls change nothing, so the closing line names the earliest one
  // of the walk. An empty text would count as no problem.
  void Problem(std::string text) {
    if (first_problem_.empty()) first_problem_ = std::move(text);
  }
  int Finish() {
    if (first_problem_.empty()) {
      Line("A hatch can run.");
      return kExitDone;
    }
    Line("Fix first: " + first_problem_);
    return kExitNotDone;
  }

 private:
  const platform::Services& services_;
  std::string first_problem_;
};

}  // namespace

int RunCheck(const platform::Services& services) {
  Report report(services);
  platform::Environment& environment = *services.environment;
  const platform::SettingsFile& settings = environment.Settings();
  report.Line("Settings (the environment wins over " + settings.Path + ", which is " + SettingsFileState(settings) + "):");
  for (std::string_view name : platform::kFileSettings) {
    const platform::SettingOrigin origin = environment.VariableOrigin(name);
    std::string text = "  " + std::string(name) + "=" + environment.Variable(name);
    // Aligns the origins at column 40 yet leaves at least one blank: a text of 20 characters grows
    // to 40, one of 50 to 51.
    text.resize(std::max<std::size_t>(text.size() + 1, 40), ' ');
    report.Line(text + OriginText(origin, settings.Path));
  }
  // The same start as a hatch's, but a missing system folder stays missing; its messages
  // come first then.
  if (!config::SetUpEnvironment(false)) {
    report.Problem("the line above");
    return report.Finish();
  }
  const config::SuiteEnvironment& suite = config::Suite();
  report.Line("Node " + std::to_string(suite.NodeNumber) + (environment.Variable("KVNODEID").empty() ? " (the default)" : ""));
  report.Line("Folders and files:");
  report.Place("system folder", suite.SystemDir.View(), false, platform::PlaceUse::WriteInFolder, 0, "there, writable");
  // The record's size goes along as the least the file must hold. Without a usable file there is
  // no configuration to take the folders from, so the check ends here.
  if (!report.Place("configuration", suite.ConfigFileName, false, platform::PlaceUse::ReadFile,
                    config::system_record::kSize, "readable")) {
    return report.Finish();
  }
  // The folders below come from SystemConfig(), so they are looked at only once this read has
  // succeeded.
  if (!config::ReadSystemConfig(suite.ConfigFileName)) {
    report.Problem("configuration " + suite.ConfigFileName + ": not of record version 3");
    return report.Finish();
  }
  report.Line("  (record version 3)");
  const std::string bbs_dir = config::SystemConfig().BbsDir().Str();
  const std::string tic_dir = config::SystemConfig().TicDir().Str();
  const platform::Charset& locale = platform::LocaleCharset();
  // The second test runs only when the first refuses nothing, so at most one of the two refusals
  // comes before "the line above".
  if (config::RefusedForUnmappedDrive("The BBS directory", text::Cp437ToCharset(bbs_dir, locale)) ||
      config::RefusedForUnmappedDrive("The TIC directory", text::Cp437ToCharset(tic_dir, locale))) {
    report.Problem("the line above");
    return report.Finish();
  }
  report.Place("BBS folder", bbs_dir, true, platform::PlaceUse::ReadFolder);
  // The order of the two conditions matters: the record is read only from a file that Place found
  // usable, and Bbs() is consulted only after that read succeeded.
  if (report.Place("MAKEKELV.DAT", bbs_dir + "MAKEKELV.DAT", true, platform::PlaceUse::ReadFile, config::bbs_record::kSize,
                   "readable") &&
      config::ReadBbsConfig(config::SystemConfig().BbsDir())) {
    const std::uint8_t type = config::Bbs().BbsNetworkType;
    report.Line("  (network type " + std::to_string(type) + ": " + NetworkMeaning(type) + "; save mode " +
                (config::Bbs().BbsSaveMode ? "on)" : "off)"));
    if (type == 1 || type > 2) report.Problem("network type " + std::to_string(type) + " of MAKEKELV.DAT: " + NetworkMeaning(type));
  }
  // An empty TIC folder is the current directory, in DOS form: code page 437 too.
  report.Place("TIC folder", tic_dir.empty() ? services.dos->CurrentDirectory() : tic_dir, true,
               platform::PlaceUse::WriteInFolder, 0, "there, writable");
  // The database and the help file below go through Line alone, so their absence changes neither
  // the verdict nor the exit code.
  const std::string database = suite.SystemDir.Str() + "VRFECHO.DAT";
  const std::string database_host = services.dos->HostPath(database);
  const std::string database_why = platform::WhyUnusable(database_host, platform::PlaceUse::ReadFile);
  // The test compares with the exact word WhyUnusable gives; were that word changed, the hint
  // about F2 would vanish without an error.
  report.Line("  area database  " + database + " -> " + database_host + ": " +
              (database_why.empty() ? "there"
               : database_why == "missing" ? "missing (made empty at the first F2 on the area tag)"
                                           : database_why));
  // A help file beside the program wins over the installed one. With neither readable, the line
  // shows the installed path and says it is missing.
  const std::string beside = suite.ProgramHostDir + std::string(kHelpFileName);
  const std::string installed = std::string(VRHATCH_DATA_DIR) + "/" + std::string(kHelpFileName);
  const bool beside_there = platform::WhyUnusable(beside, platform::PlaceUse::ReadFile).empty();
  report.Line("  help           " + (beside_there ? beside : installed) + ": " +
              (beside_there || platform::WhyUnusable(installed, platform::PlaceUse::ReadFile).empty()
                   ? "readable"
                   : "missing (the hatcher runs without help)"));
  return report.Finish();
}

}  // namespace hatch
