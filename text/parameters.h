// The program's parameters and the one way its switches are found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace text {

// The number of parameters (words of the command tail).  Every word counts: a number that
// wrapped at 256 would make the word after the 255th parameter 0, the program's own path.
std::size_t ParamCount();
// Parameter 0 is the program's own path; a number beyond the last parameter gives "".
std::string ParamStr(std::size_t number);

// Finds a switch given in upper case: the first parameter whose upper-cased first
// compare_length characters (80 when 0) equal it.  Position receives its number, 0 when
// none matches.  The switch's value is the parameter after it.
[[nodiscard]] bool FindSwitch(std::string_view switch_text, std::uint8_t compare_length, std::size_t& position);

}  // namespace text
