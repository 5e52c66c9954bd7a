// The switches of the command line: whole words in any letter case, the first of a switch
// given twice counting, its value the word after it.
#pragma once

#include <string>
#include <string_view>

namespace hatch {

// Whether the switch (given in upper case) is among the parameters.
[[nodiscard]] bool SwitchGiven(std::string_view switch_text);
// The word after the switch; empty when the switch is not given or is the last word.
[[nodiscard]] std::string SwitchValue(std::string_view switch_text);

}  // namespace hatch
