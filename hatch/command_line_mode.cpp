#include <cstddef>
#include <string>
#include <vector>

#include "hatch/exit_codes.h"
#include "hatch/hatch_and_report.h"
#include "hatch/run_modes.h"
#include "hatch/switches.h"
#include "text/counted_text.h"
#include "text/parameters.h"
#include "text/text_ops.h"
#include "platform/services.h"

namespace hatch {
namespace {

// The words after "/D" up to the end, leaving out the other switches and their values.
std::string CommandLineDescription() {
  std::size_t position = 0;
  if (!text::FindSwitch("/D", 0, position)) return std::string();
  CountedText<80> description;
  const std::size_t count = text::ParamCount();
  for (std::size_t j = position + 1; j <= count; ++j) {
    const std::string word = text::ParamStr(j);
    const Text255 upper = text::UpperCase(word.substr(0, 4));
    if (upper == "/F" || upper == "/T" || upper == "/C") {
      ++j;  // the switch's value is no part of the description either
      continue;
    }
    if (upper == "/NU") continue;
    description += word;
    description += ' ';
  }
  return text::TrimBlanks(description.View()).Str();
}

std::string MissingValues(const std::vector<std::string_view>& missing) {
  std::string text;
  for (std::size_t i = 0; i < missing.size(); ++i) {
    if (i > 0) text += i + 1 == missing.size() ? " and " : ", ";
    text += missing[i];
  }
  return text + (missing.size() == 1 ? " is missing" : " are missing");
}

}  // namespace

int RunCommandLineMode(std::string_view tic_dir) {
  const std::string file_name = SwitchValue("/F");
  const std::string area_tag = SwitchValue("/T");
  const std::string description = CommandLineDescription();

  std::vector<std::string_view> missing;
  if (file_name.empty()) missing.push_back("/F <filename>");
  if (area_tag.empty()) missing.push_back("/T <echotag>");
  if (description.empty()) missing.push_back("/D <description>");
  if (!missing.empty()) {
    platform::Active().output->Line("Nothing hatched: " + MissingValues(missing));
    return kExitNotDone;
  }
  const RequestTexts texts{file_name, area_tag, description, !SwitchGiven("/NU")};
  return HatchAndReport(texts, tic_dir) == HatchOutcome::Hatched ? kExitDone : kExitNotDone;
}

}  // namespace hatch
