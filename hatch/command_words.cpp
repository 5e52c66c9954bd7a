/*
 * Takes the values that the command-line words carry and brings the control file's texts to code
 * page 437, or words the line that says why nothing was hatched. Switches are found by their
 * position among the words, and nothing is kept between calls.
 */
#include "hatch/command_words.h"

#include <cstddef>

#include "tic/hatch_request.h"
#include "hatch/switches.h"
#include "platform/charset.h"
#include "platform/control_characters.h"
#include "platform/services.h"
#include "text/counted_text.h"
#include "text/cp437_conversion.h"
#include "text/parameters.h"
#include "text/text_ops.h"

namespace hatch {

std::string CommandLineDescription() {
  std::size_t position = 0;
  if (!text::FindSwitch("/D", 0, position)) return std::string();
  std::string words;
  const std::size_t count = text::ParamCount();
  // With /D New /F A.ZIP list, New is kept, /F takes A.ZIP out with it and list is kept, which
  // gives "New list" after trimming.
  for (std::size_t j = position + 1; j <= count; ++j) {
    const std::string word = text::ParamStr(j);
    if (IsSwitch(word)) {
      const Text255 upper = text::UpperCase(word);
      if (upper == "/NU") continue;
      if (upper != "/D") {
        ++j;  // the switch's value is no part of the description either
        continue;
      }
    }
    words += word;
    words += ' ';
  }
  // Cut once the words are code page 437, one byte a character.
  const CountedText<80> description(text::OutsideTextToCp437(words, platform::LocaleCharset()));
  return text::TrimBlanks(description.View()).Str();
}

std::string SwitchText(std::string_view switch_text) {
  return text::OutsideTextToCp437(SwitchValue(switch_text), platform::LocaleCharset());
}

std::string NothingHatchedLine(const std::vector<std::string_view>& missing) {
  std::string text = "Nothing hatched: ";
  for (std::size_t i = 0; i < missing.size(); ++i) {
    // Three names come out as "A, B and C": a comma at i = 1, and " and " at i = 2, the last.
    if (i > 0) text += i + 1 == missing.size() ? " and " : ", ";
    text += missing[i];
  }
  return text + (missing.size() == 1 ? " is missing" : " are missing");
}

// The first test that applies decides, and Name stays filled beside a Problem, so a caller must
// look at Missing and Problem before using it.
ReplacesSwitch ReplacesValue(platform::Environment& words) {
  ReplacesSwitch replaces;
  if (!SwitchGiven("/R")) return replaces;
  replaces.Name = SwitchText("/R");
  if (replaces.Name.empty()) {
    replaces.Missing = true;
  } else if (replaces.Name.size() > decltype(tic::HatchRequest::Replaces)::kCapacity) {
    // The 80 is spelled out here while the test uses the capacity of Replaces; the two must change
    // together.
    replaces.Problem = "Nothing hatched: /R <name> is longer than 80 characters";
  } else if (platform::HasControlCharacter(replaces.Name)) {
    replaces.Problem = "Nothing hatched: /R <name> holds a control character";
  } else if (std::size_t position = 0;
             text::FindSwitch("/R", 0, position) && !words.WholeArgument(position + 1)) {
    // The rest of the argument would have become words of the description.
    replaces.Problem = "Nothing hatched: /R <name> is not one word (it holds a blank or a control character)";
  }
  return replaces;
}

}  // namespace hatch
