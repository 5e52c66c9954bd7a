// The batch list reader and the control file built from its lines, on arbitrary bytes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "hatch/list_reader.h"
#include "tic/tic_writer.h"
#include "testkit/fuzz_seeds.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  testkit::WriteFuzzSeeds([] {
    return testkit::FuzzSeeds{
        {"crlf", "\x10; comment\r\nA.ZIP FILES new tools\r\n  ;B.ZIP TAG x\r\n   \r\nONLY.ZIP\r\n"},
        {"lf", "\x03" "A.ZIP FILES one\nB.ZIP OTHER two\n"},
        {"cr-ctrlz", "\x07" "A.ZIP T one\rB.ZIP T two\r\x1a" "C.ZIP T three\r\n"},
        {"long", "\x40" "A.ZIP FILES " + std::string(600, 'd') + "\r\n" + std::string(300, 'n') + " T\r\n"},
        {"controls", std::string("\x01" "A\0.ZIP T\tG d\x01" "e\r\n", 17)},
    };
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the size of the reads, so that line ends straddle them.
  const std::size_t chunk = data[0] % 64 + 1;
  std::size_t offset = 1;
  hatch::ListReader reader([&](char* buffer, std::size_t capacity, std::size_t& count) {
    count = std::min({capacity, chunk, size - offset});
    std::copy_n(data + offset, count, buffer);
    offset += count;
    return true;
  });
  Text255 line;
  while (reader.NextLine(line)) {
    if (line.View().find_first_of("\n\x1a") != std::string_view::npos) std::abort();
    if (hatch::IsSkippedListLine(line)) continue;
    const hatch::ListEntry entry = hatch::ParseListLine(line);
    if (entry.FileName.View().find(' ') != std::string_view::npos) std::abort();
    if (entry.AreaTag.View().find(' ') != std::string_view::npos) std::abort();
    tic::HatchRequest request;
    request.FileName = entry.FileName;
    request.AreaTag = entry.AreaTag;
    request.Description = entry.Description;
    request.UpdateFileBase = (data[0] & 0x80) != 0;
    // Whatever the line held, the control file has its six or seven lines and no more.
    const std::string text = tic::ControlFileText(request, 0);
    const auto line_ends = std::count(text.begin(), text.end(), '\n');
    if (line_ends != (request.UpdateFileBase ? 6 : 7)) std::abort();
    if (std::count(text.begin(), text.end(), '\r') != line_ends) std::abort();
  }
  if (offset != size && !reader.ReadFailed()) {
    // Stopped early: only a Ctrl-Z ends a list before its end.
    if (std::find(data + 1, data + size, 0x1a) == data + size) std::abort();
  }
  return 0;
}
