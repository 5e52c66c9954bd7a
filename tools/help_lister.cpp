// Lists a help file's topics back as help source, which help_compiler turns into the same
// file.
//
//   help_lister FILE
//
// Exit code 0 when the file was listed; 1, with the reason on standard error, when it
// cannot be read or is malformed; 2 on a usage error.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "toolkit/help_file_contents.h"
#include "helpsource/help_source.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: help_lister FILE\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "help_lister: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  toolkit::HelpFileContents contents;
  if (const int error = toolkit::ReadHelpFile(bytes, contents); error != 0) {
    std::fprintf(stderr, "help_lister: %s: %s (%d)\n", argv[1],
                 error == toolkit::help::kShortHeader ? "shorter than a help file's header" : "invalid format", error);
    return 1;
  }
  const std::string source = toolkit::ListHelpSource(contents);
  std::fwrite(source.data(), 1, source.size(), stdout);
  return 0;
}
