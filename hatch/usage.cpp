/*
 * Prints the program's help and version through the caller's output, one Line call per line of
 * text. Nothing is returned, and no state is kept between calls.
 */
#include "hatch/usage.h"

#include <string>

#include "tic/program_identity.h"

namespace hatch {

void ShowUsage(platform::Output& output) {
  // The entries carry no line ends, and an empty one gives a blank line. The array takes its size
  // from the list, so an added entry is printed with no count to change.
  static constexpr std::string_view kLines[] = {
      "",
      "Usage:  VRHATCH [@list] [/F <filename>] [/D <desc>] [/T <echotag>] [/NU]",
      "",
      "",
      "Running VRHATCH by itself will start the interactive mode.",
      "",
      "BATCH MODE:",
      "",
      "@<list filename>    Process a batch of files, Batch format:",
      "                    filename echotag description",
      "",
      "COMMAND LINE MODE:",
      "",
      "/F <filename>       filename of file to hatch",
      "/D <description>    description of hatch",
      "/T <echotag>        echo tag",
      "/NU                 Do not update kelvane file base system.",
      "",
      "WATCH MODE:",
      "",
      "/W <folder>         hatch each file that arrives in the folder, with /T and",
      "                    /D (else its FILE_ID.DIZ), /R and /NU",
      "/R <name>           the file the hatch replaces (also in command line mode)",
      "",
  };
  // The title and notice come from the shared identity constants, ahead of the fixed text.
  output.Line(tic::kProgramTitle);
  output.Line(tic::kNoticeLine);
  for (std::string_view line : kLines) output.Line(line);
}

void ShowVersion(platform::Output& output) {
  output.Line("vrhatch (" + std::string(tic::kProgramName) + ") " + std::string(tic::kProgramVersion));
}

}  // namespace hatch
