// The watch mode's state file, on arbitrary contents: what is read writes back to the same
// state, and nothing else is taken for one.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "hatch/watch_state.h"
#include "testkit/fuzz_seeds.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  testkit::WriteFuzzSeeds([] {
    hatch::WatchState state;
    state.Folder = "/srv/bbs/in";
    state.Files["NODEDIFF.A23"] = {1234, 1798156230548796951, 0xDEAFC37A};
    state.Files["with blank.zip"] = {0, 0, 0};
    const std::string good = hatch::WatchStateText(state);
    return testkit::FuzzSeeds{{"good", good}, {"cut", good.substr(0, good.size() - 5)}};
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  hatch::WatchState state;
  if (!hatch::ParseWatchState(text, state)) {
    if (!state.Folder.empty() || !state.Files.empty()) std::abort();  // a refused text leaves nothing
    return 0;
  }
  hatch::WatchState again;
  if (!hatch::ParseWatchState(hatch::WatchStateText(state), again) || again.Folder != state.Folder ||
      again.Files.size() != state.Files.size())
    std::abort();
  for (const auto& [name, file] : state.Files) {
    const auto found = again.Files.find(name);
    if (found == again.Files.end() || found->second.Size != file.Size || found->second.WrittenNs != file.WrittenNs ||
        found->second.Crc != file.Crc)
      std::abort();
  }
  return 0;
}
