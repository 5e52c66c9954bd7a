// The switches of the command line: whole words in any letter case, the first of a switch
// given twice counting, its value the word after it.
#pragma once

#include <string>
#include <string_view>

namespace hatch {

// Whether the switch (given in upper case) is among the parameters.
[[nodiscard]] bool SwitchGiven(std::string_view switch_text);
// Whether the switch (given in upper case) is the one and only parameter, in any case: the
// Linux-style words (--help, --version) are switches only so, and words anywhere else.
[[nodiscard]] bool OnlyParameterIs(std::string_view switch_text);
// Whether the first parameter is the switch (given in upper case), in any case.
[[nodiscard]] bool OnlyFirstParameterIs(std::string_view switch_text);
// Whether the word is one of the program's switches: /F, /T, /D, /C, /R, /W or /NU in any case.
[[nodiscard]] bool IsSwitch(std::string_view word);
// The first word before "/D" (whose words are the description) that looks like a switch
// ("/X", "-f", "--force": a slash and a name without another separator, or a dash and
// anything) and is none of the program's, leaving out the values of the switches, the list
// name of batch mode, -h, --help and --version (switches only as the one word) and a value
// joined to its switch ("/Fname", which the modes pass over); empty when there is none.
[[nodiscard]] std::string UnknownSwitch();
// The word after the switch; empty when the switch is not given, is the last word, or is
// followed by another switch: a value left empty on the command line vanishes from the
// words, and the next switch is no value.
[[nodiscard]] std::string SwitchValue(std::string_view switch_text);

}  // namespace hatch
