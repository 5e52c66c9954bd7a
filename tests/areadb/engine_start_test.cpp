// The engine's start takes a small heap reserve when there is room for it; the stop gives it
// back; a start that fails leaves nothing to stop.
#include "areadb/engine_start.h"

#include <gtest/gtest.h>

#include "areadb/database_settings.h"
#include "isam/program_engine.h"
#include "testkit/sample_suite.h"
#include "testkit/scoped_platform.h"

namespace areadb {
namespace {

class EngineStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit::ResetProgramState();
    Settings() = SettingsForBbs(0, false, "C:\\SYSTEM\\");
    // What the engine alone takes of the heap.
    isam::Engine& engine = isam::ProgramEngine();
    engine.EngineInit(0, isam::kMinimalPageBuffers, 0);
    ASSERT_TRUE(engine.EngineOk);
    engine_bytes_ = platform.Heap().InUse();
    engine.EngineDone();
  }
  void TearDown() override {
    EngineStop();
    testkit::ResetProgramState();
  }

  testkit::ScopedPlatform platform;
  std::uint64_t engine_bytes_ = 0;
};

TEST_F(EngineStartTest, TheReserveIsHeldFromTheStartToTheStop) {
  ASSERT_TRUE(EngineStart());
  EXPECT_TRUE(isam::ProgramEngine().Initialized());
  EXPECT_EQ(platform.Heap().InUse(), engine_bytes_ + 291);
  EngineStop();
  EXPECT_FALSE(isam::ProgramEngine().Initialized());
  EXPECT_EQ(platform.Heap().InUse(), 0u);
  EXPECT_FALSE(EngineStarted());
}

TEST_F(EngineStartTest, TooLittleHeapForTheReserveStillStartsTheEngine) {
  platform::HeapBudget short_heap(engine_bytes_ + 290);
  platform.UseHeap(short_heap);
  ASSERT_TRUE(EngineStart());
  EXPECT_EQ(short_heap.InUse(), engine_bytes_) << "no reserve";
  EngineStop();
  EXPECT_FALSE(isam::ProgramEngine().Initialized());
  EXPECT_EQ(short_heap.InUse(), 0u);
}

TEST_F(EngineStartTest, AFailedStartLeavesNothingToStop) {
  Settings().NetworkType = 3;
  EXPECT_FALSE(EngineStart());
  EXPECT_EQ(isam::ProgramEngine().EngineError, isam::error::kNetworkInit);
  EXPECT_FALSE(EngineStarted());
  EngineStop();
  EXPECT_EQ(isam::ProgramEngine().EngineError, isam::error::kNetworkInit) << "EngineDone was not called";
  EXPECT_EQ(platform.Heap().InUse(), 0u);
}

}  // namespace
}  // namespace areadb
