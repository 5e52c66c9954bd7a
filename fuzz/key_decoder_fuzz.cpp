// The key decoder on arbitrary terminal bytes, fed in chunks as reads would bring them:
// it must never crash, overrun or hold on to bytes once the escape delay has passed, and
// whatever it was fed, the key typed after that delay comes through alone.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/charset.h"
#include "platform/terminal/key_decoder.h"
#include "platform/cp437.h"
#include "testkit/fuzz_seeds.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  testkit::WriteFuzzSeeds([] {
    return testkit::FuzzSeeds{{"modifiers", "\x1b[1;5C\x1b[Z\r\n"},
                              {"extended", "\x1b[27;5;13~\x1b[13;5u"},
                              {"function", "\x1bOP\x1b[24;3~"},
                              {"utf8", "\xc3\xa4\xe1" "a\x1b"},
                              {"odd", "\x1b[[A\x1b[<0;1;1M"},
                              {"strings", "\x1b]0;title\x07\x1bP1$r\x1b\\"},
                              {"foreign", "\x1b[M\xff !\x9b" "1;5C\x8fP\x9d" "0;t\x07"}};
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the chunk length, so sequences get split across reads.
  const std::size_t chunk = data[0] % 7 + 1;
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  platform::KeyDecoder decoder(platform::kCp437Characters, platform::Utf8Charset());
  decoder.AddSequence("\x1b[11^", 0x3B00);
  platform::KeyWord key;
  for (std::size_t at = 0; at < bytes.size(); at += chunk) {
    decoder.Feed(bytes.substr(at, chunk));
    while (decoder.Next(key)) {
    }
  }
  decoder.Expire();
  if (decoder.Pending()) std::abort();
  while (decoder.Next(key)) {
    if (key == platform::kNoKey) std::abort();
  }
  // Nothing of the bytes lasts past the escape delay: a key read after it is that key.
  decoder.Feed("x");
  if (!decoder.Next(key) || key != 0x2D78 || decoder.Next(key) || decoder.Pending()) std::abort();
  return 0;
}
