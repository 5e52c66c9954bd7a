/*
 * Hatches the one file that the command line describes and returns the exit code. The values of
 * the switches are gathered first and checked together, so that one line can name every missing
 * value; only a complete set goes on to HatchAndReport.
 */
#include <cstddef>
#include <string>
#include <vector>

#include "hatch/command_words.h"
#include "hatch/exit_codes.h"
#include "tic/hatch_and_report.h"
#include "hatch/run_modes.h"
#include "hatch/switches.h"
#include "platform/services.h"

namespace hatch {

int RunCommandLineMode(const platform::Services& services, std::string_view tic_dir, tic::ControlFiles files) {
  const std::string file_name = SwitchValue("/F");
  const std::string area_tag = SwitchText("/T");
  const std::string description = CommandLineDescription();
  const ReplacesSwitch replaces = ReplacesValue(*services.environment);

  std::vector<std::string_view> missing;
  if (file_name.empty()) missing.push_back("/F <filename>");
  if (area_tag.empty()) missing.push_back("/T <echotag>");
  if (description.empty()) missing.push_back("/D <description>");
  if (replaces.Missing) missing.push_back("/R <name>");
  if (!missing.empty() || !replaces.Problem.empty()) {
    // Missing values win over a fault in /R: with /T absent and a /R name that is too long, only
    // the missing /T is named.
    services.output->Line(missing.empty() ? replaces.Problem : NothingHatchedLine(missing));
    return kExitNotDone;
  }
  const tic::RequestTexts texts{file_name, area_tag, description, !SwitchGiven("/NU"), replaces.Name, {}};
  return tic::HatchAndReport(services, texts, tic_dir, nullptr, files) == tic::HatchOutcome::Hatched ? kExitDone : kExitNotDone;
}

}  // namespace hatch
