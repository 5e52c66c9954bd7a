// Compiles a help source into a help file for the help window.
//
//   help_compiler SOURCE OUTPUT [PAGE_LINES]
//
// PAGE_LINES is the number of text lines on a page of the window (19, the program's).  The
// source format is described in helpsource/help_source.h.  Exit code 0 when the file was
// written; 1, with "SOURCE:LINE: ..." on standard error, when the source is refused or the
// file cannot be written; 2 on a usage error.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "helpsource/help_source.h"

namespace {

constexpr int kProgramPageLines = 19;  // the window on rows 3 to 23, less its frame

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: help_compiler SOURCE OUTPUT [PAGE_LINES]\n");
    return 2;
  }
  int page_lines = kProgramPageLines;
  if (argc == 4 && (std::sscanf(argv[3], "%d", &page_lines) != 1 || page_lines < 1)) {
    std::fprintf(stderr, "help_compiler: PAGE_LINES is a number from 1 on\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "help_compiler: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::string source{std::istreambuf_iterator<char>(in), {}};
  toolkit::HelpFileContents contents;
  std::string error;
  if (!toolkit::CompileHelpSource(source, page_lines, contents, error)) {
    std::fprintf(stderr, "%s:%s\n", argv[1], error.c_str());
    return 1;
  }
  const std::vector<std::uint8_t> file = toolkit::WriteHelpFile(contents);
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "help_compiler: cannot write %s\n", argv[2]);
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
