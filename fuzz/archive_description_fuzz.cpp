// The FILE_ID.DIZ reader on arbitrary file contents: a damaged archive is no archive, and a
// line found is one line that holds text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/archive_description.h"
#include "testkit/fuzz_seeds.h"
#include "testkit/scoped_platform.h"

namespace {

// A tar archive of one file: a 512-byte header (octal fields, the checksum over the header
// with its own field as blanks) and the bytes padded to 512.
std::string TarOf(const std::string& name, const std::string& bytes) {
  std::string header(512, '\0');
  const auto field = [&](std::size_t at, const std::string& value) { header.replace(at, value.size(), value); };
  char octal[16];
  field(0, name);
  field(100, "0000644");
  field(108, "0000000");
  field(116, "0000000");
  std::snprintf(octal, sizeof octal, "%011o", static_cast<unsigned>(bytes.size()));
  field(124, octal);
  field(136, "00000000000");
  field(148, "        ");
  field(156, "0");
  field(257, std::string("ustar\0" "00", 8));
  unsigned sum = 0;
  for (const char c : header) sum += static_cast<unsigned char>(c);
  std::snprintf(octal, sizeof octal, "%06o", sum);
  field(148, std::string(octal) + '\0');
  std::string padded = bytes;
  padded.resize((bytes.size() + 511) / 512 * 512, '\0');
  return header + padded + std::string(1024, '\0');
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  testkit::WriteFuzzSeeds([] {
    return testkit::FuzzSeeds{
        {"tar-diz", TarOf("FILE_ID.DIZ", "\r\n  Great tools v1.2\r\nfor DOS\r\n")},
        {"tar-other", TarOf("README.TXT", "text")},
        {"text", "FILE_ID.DIZ\r\nnot an archive\r\n"},
    };
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  testkit::ScopedPlatform& platform = testkit::FuzzTargetPlatform();
  if (!platform.WriteFile("ARCHIVE", std::string(reinterpret_cast<const char*>(data), size))) std::abort();
  const std::optional<std::string> line = platform::ArchiveDizLine(platform.HostPath("ARCHIVE"));
  if (!line) return 0;
  if (line->find_first_of("\r\n") != std::string::npos || line->size() > platform::kDizReadLimit) std::abort();
  bool text = false;
  for (const char c : *line) text = text || (static_cast<unsigned char>(c) > ' ' && c != '\x7f');
  if (!text) std::abort();
  return 0;
}
