// A station's engine on a test platform: a temporary drive C:, the host Dos behind a FaultyDos
// (counting calls, failing chosen ones) and a heap with a budget.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "isam/engine.h"
#include "testkit/faulty_dos.h"
#include "testkit/fileblock_writer.h"
#include "testkit/scoped_platform.h"

namespace isam {

// The open file descriptors of the process: a failed operation must leave none behind.
inline int OpenDescriptors() {
  int count = 0;
  std::error_code error;
  for (auto it = std::filesystem::directory_iterator("/proc/self/fd", error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    ++count;
  }
  return count;
}

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform.UseDos(faulty);
    engine.EngineInit(0, kMinimalPageBuffers, 0);
    ASSERT_TRUE(engine.EngineOk) << engine.EngineError;
  }
  void TearDown() override {
    if (engine.Initialized()) engine.EngineDone();
  }

  // Writes the image as AREAS.DAT / AREAS.IX on drive C:.
  void Install(const testkit::FileblockImage& image, const std::string& base = "AREAS") {
    ASSERT_TRUE(image.WriteTo(platform.HostPath(base)));
  }
  Fileblock* Open(const std::string& name = "AREAS", bool read_only = false, bool save_mode = false) {
    Fileblock* fileblock = nullptr;
    engine.OpenFileblock(fileblock, name, {.ReadOnly = read_only, .SaveMode = save_mode});
    return fileblock;
  }

  testkit::ScopedPlatform platform;
  testkit::FaultyDos faulty{platform.HostDos()};
  Engine engine;
};

}  // namespace isam
