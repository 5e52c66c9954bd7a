// The start of every fuzz target: its seeds, built by code, are written into the corpus
// folder that VRHATCH_WRITE_SEEDS names (scripts/fuzz.sh sets it), one file per seed.
//
//   extern "C" int LLVMFuzzerInitialize(int*, char***) {
//     testkit::WriteFuzzSeeds([] { return testkit::FuzzSeeds{{"crlf", "A.ZIP T d\r\n"}}; });
//     return 0;
//   }
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace testkit {

// Named seeds: a file name in the corpus and its bytes.
using FuzzSeeds = std::vector<std::pair<std::string, std::string>>;

// Builds the seeds and writes them when VRHATCH_WRITE_SEEDS is set; does nothing otherwise.
// A seed that cannot be written ends the run: a silent empty corpus would hide it.
void WriteFuzzSeeds(const std::function<FuzzSeeds()>& make_seeds);

}  // namespace testkit
