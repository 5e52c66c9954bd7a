// The settings file's reader, as systemd reads an environment file, on arbitrary bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/settings_file.h"
#include "platform/utf8.h"
#include "testkit/fuzz_seeds.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  testkit::WriteFuzzSeeds([] {
    return testkit::FuzzSeeds{
        {"plain", "# the suite\nVRDRIVES='V=/srv/bbs;F=/srv/files'\nVRSYS='V:\\SYSTEM'\nKVNODEID=1\n"},
        {"quotes", "A=\"x\\\"y\\\\z\" 'q'\r\nB=one\\\ntwo\n ; c\nC = d  \n"},
        {"odd", "=1\n1A=2\nA B=3\nA='open\n\xff=\xfe\n"},
    };
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const auto& [key, value] : platform::ParseEnvironmentFile(text)) {
    // Every key is a name, every value valid UTF-8 and no longer than the file.
    if (key.empty() || (key[0] >= '0' && key[0] <= '9') || key.size() > size || value.size() > size) std::abort();
    for (char c : key)
      if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) std::abort();
    if (!platform::IsValidUtf8(value)) std::abort();
  }
  return 0;
}
