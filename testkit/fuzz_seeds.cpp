/*
 * Writes each seed to a file of its name, replacing an older one; without the environment variable
 * make_seeds is not even called.
 */
#include "testkit/fuzz_seeds.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace testkit {

void WriteFuzzSeeds(const std::function<FuzzSeeds()>& make_seeds) {
  const char* folder = std::getenv("VRHATCH_WRITE_SEEDS");
  if (folder == nullptr) return;
  for (const auto& [name, bytes] : make_seeds()) {
    const std::string path = std::string(folder) + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // The flush brings out errors that buffering would hide.
    if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())).flush()) {
      std::fprintf(stderr, "cannot write the fuzz seed %s\n", path.c_str());
      std::exit(1);
    }
  }
}

}  // namespace testkit
