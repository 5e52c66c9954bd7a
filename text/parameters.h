// The program's parameters and the one way its switches are found.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace text {

// The number of parameters (words of the command tail), at most 255.
std::uint8_t ParamCount();
// Parameter 0 is the program's own path; a number beyond the last parameter gives "".
std::string ParamStr(std::uint8_t number);

// Finds a switch given in upper case: the first parameter whose upper-cased first
// compare_length characters (80 when 0) equal it.  Position receives its number, 0 when
// none matches.  The switch's value is the parameter after it.
[[nodiscard]] bool FindSwitch(std::string_view switch_text, std::uint8_t compare_length, std::uint8_t& position);

}  // namespace text
