// How the program names itself: in the usage text, the screen frame and the control files.
#pragma once

#include <string_view>

namespace tic {

inline constexpr std::string_view kProgramName = "Vantrel TIC Hatcher";
inline constexpr std::string_view kProgramVersion = "1.0TD";
inline constexpr std::string_view kProgramTitle = "Vantrel TIC Hatcher V1.0TD";
inline constexpr std::string_view kNoticeLine = "(C) Vantrel Software. Hatches files into FidoNet file echoes.";

}  // namespace tic
