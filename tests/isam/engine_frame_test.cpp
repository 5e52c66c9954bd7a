/*
 * Checks how an engine starts, refuses to start and ends, and how its status fields behave,
 * without opening any fileblock on disk. The fixture hands over an engine that is not yet started,
 * and the tests that need a running one call EngineInit with the arguments under test. EngineInit
 * returns the number of page frames it took, or 0 on failure, with the reason left in EngineError.
 * What a start takes must be given back by EngineDone or by the failing start itself, which the
 * tests see in the heap budget and in the critical error handler.
 */
#include <gtest/gtest.h>

#include <typeinfo>

#include "isam/engine.h"
#include "tests/isam/engine_fixture.h"

namespace isam {
namespace {

// Does not derive from EngineTest, whose SetUp already starts the engine.
class EngineFrameTest : public ::testing::Test {
 protected:
  // Declared before the engine, so it is built first and destroyed after it.
  testkit::ScopedPlatform platform;
  Engine engine;
};

TEST_F(EngineFrameTest, EveryOperationBeforeInitFailsWith10455) {
  Fileblock* fileblock = nullptr;
  std::int32_t record = 0;
  KeyText key;
  std::uint8_t buffer[200];
  engine.CreateFileblock("AREAS", 113, 0, {});
  EXPECT_EQ(engine.EngineError, error::kNotInitialized);
  EXPECT_FALSE(platform.Exists("AREAS.DAT"));
  engine.OpenFileblock(fileblock, "AREAS");
  EXPECT_EQ(engine.EngineError, error::kNotInitialized);
  engine.CloseFileblock(fileblock);
  EXPECT_EQ(engine.EngineError, error::kNotInitialized);
  engine.ReadRecord(fileblock, 1, buffer);
  EXPECT_EQ(engine.EngineError, error::kNotInitialized);
  engine.ResetKeyPosition(fileblock, 1);
  EXPECT_EQ(engine.EngineError, error::kNotInitialized);
  engine.NextKeyInOrder(fileblock, 1, record, key);
  EXPECT_EQ(engine.EngineError, error::kNotInitialized);
  EXPECT_TRUE(engine.FileblockName(fileblock).Empty());
  EXPECT_EQ(engine.EngineError, error::kNotInitialized);
  // Ending counts as an operation too: without a start it reports the same error.
  engine.EngineDone();
  EXPECT_FALSE(engine.EngineOk);
  EXPECT_EQ(engine.EngineError, error::kNotInitialized);
}

TEST_F(EngineFrameTest, InitTakesEightFramesAndRefusesASecondStart) {
  EXPECT_EQ(engine.EngineInit(0, kMinimalPageBuffers, 0), 8);
  EXPECT_TRUE(engine.EngineOk);
  EXPECT_EQ(engine.Pages().FrameCount(), 8);
  // The refused start returns 0 frames but must not touch the pool of the running engine.
  EXPECT_EQ(engine.EngineInit(0, kMinimalPageBuffers, 0), 0);
  EXPECT_EQ(engine.EngineError, error::kAlreadyInitialized);
  EXPECT_EQ(engine.Pages().FrameCount(), 8) << "the first start stays";
  engine.EngineDone();
  EXPECT_TRUE(engine.EngineOk);
  EXPECT_EQ(platform.Heap().InUse(), 0u);
  engine.EngineDone();
  EXPECT_EQ(engine.EngineError, error::kNotInitialized);
}

TEST_F(EngineFrameTest, HeapArgumentChoosesTheNumberOfFrames) {
  // Below 0x40000000: as many frames as fit while that much stays free.
  platform::HeapBudget heap(40 * PageBuffer::kFrameCost + 100);
  // The budget holds 40 frames and 100 bytes. Keeping the cost of 10 frames free leaves 30. A
  // negative argument keeps nothing free and gets all 40. An argument at or above
  // kMinimalPageBuffers gets the minimum of 8, whatever is added to it.
  platform.UseHeap(heap);
  EXPECT_EQ(engine.EngineInit(0, static_cast<std::int32_t>(10 * PageBuffer::kFrameCost), 0), 30);
  engine.EngineDone();
  EXPECT_EQ(engine.EngineInit(0, -5, 0), 40);
  engine.EngineDone();
  EXPECT_EQ(engine.EngineInit(0, kMinimalPageBuffers + 2 * static_cast<std::int32_t>(PageBuffer::kFrameCost), 0), 8);
  engine.EngineDone();
  EXPECT_EQ(heap.InUse(), 0u);
}

TEST_F(EngineFrameTest, TooLittleHeapForEightFramesFailsWith10000AndFreesThem) {
  for (std::uint64_t frames : {0, 1, 7}) {
    // One byte short of one more frame, so exactly 0, 1 or 7 frames fit. With 7, the start fails
    // on the last frame and has to free the seven it could get.
    platform::HeapBudget heap(frames * PageBuffer::kFrameCost + PageBuffer::kFrameCost - 1);
    platform.UseHeap(heap);
    EXPECT_EQ(engine.EngineInit(0, kMinimalPageBuffers, 0), 0);
    EXPECT_EQ(engine.EngineError, error::kPageBufferTooSmall);
    EXPECT_FALSE(engine.Initialized());
    EXPECT_EQ(heap.InUse(), 0u) << frames;
  }
  // Nothing of the failed start stays: a later start on a larger heap works.
  platform::HeapBudget heap(8 * PageBuffer::kFrameCost);
  platform.UseHeap(heap);
  EXPECT_EQ(engine.EngineInit(0, kMinimalPageBuffers, 0), 8);
  engine.EngineDone();
}

// Type 1 needs a NetWare shell attached to a file server, which the host has not.
TEST_F(EngineFrameTest, UnknownNetworkTypesAndAMissingNetworkFailWith10310) {
  // Type 1 is a known type without its network here, 3 and 255 are unknown; they end alike.
  for (std::uint8_t type : {1, 3, 255}) {
    EXPECT_EQ(engine.EngineInit(type, kMinimalPageBuffers, 0), 0);
    EXPECT_EQ(engine.EngineError, error::kNetworkInit) << int(type);
    EXPECT_FALSE(engine.Initialized());
  }
  EXPECT_EQ(platform.Heap().InUse(), 0u);
}

TEST_F(EngineFrameTest, StartInstallsTheCriticalErrorHandlerAndEveryEndRemovesIt) {
  // Handlers are function objects that cannot be compared with each other, so the type of the
  // stored target tells them apart.
  const std::type_info& original = platform.HostDos().GetCriticalErrorHandler().target_type();
  engine.EngineInit(0, kMinimalPageBuffers, 0);
  EXPECT_NE(platform.HostDos().GetCriticalErrorHandler().target_type(), original);
  engine.EngineDone();
  EXPECT_EQ(platform.HostDos().GetCriticalErrorHandler().target_type(), original);
  platform::HeapBudget heap(100);
  platform.UseHeap(heap);
  engine.EngineInit(0, kMinimalPageBuffers, 0);
  EXPECT_EQ(engine.EngineError, error::kPageBufferTooSmall);
  EXPECT_EQ(platform.HostDos().GetCriticalErrorHandler().target_type(), original) << "a failed start removes it";
}

TEST_F(EngineFrameTest, ErrorClassAndTextFollowTheStatus) {
  engine.EngineError = 10250;
  EXPECT_EQ(engine.ErrorClass(), 1);
  engine.EngineError = 10355;
  EXPECT_EQ(engine.ErrorClass(), 2);
  engine.EngineError = 10009;
  EXPECT_EQ(engine.ErrorClass(), 3);
  engine.EngineError = 10140;
  EXPECT_EQ(engine.ErrorClass(), 4);
  // The code 9502 carries DOS error 2 into the text. Neither call needs a started engine.
  EXPECT_EQ(engine.EngineErrorText(9502).View(), "DOS error code <2>");
  engine.Settings.MessageLanguage = 1;
  EXPECT_TRUE(engine.EngineErrorText(9502).Empty());
}

TEST_F(EngineFrameTest, ClearEngineStatusClearsEveryField) {
  // Each field first gets a value other than its cleared one, so that a field left out of the
  // clearing shows.
  engine.EngineOk = false;
  engine.EngineError = 10010;
  engine.FirstDosError = 5;
  engine.FirstDosFunction = 0x3F00;
  engine.CriticalFault = true;
  engine.ClearEngineStatus();
  EXPECT_TRUE(engine.EngineOk);
  EXPECT_EQ(engine.EngineError, 0);
  EXPECT_EQ(engine.FirstDosError, 0);
  EXPECT_EQ(engine.FirstDosFunction, 0);
  EXPECT_FALSE(engine.CriticalFault);
}

}  // namespace
}  // namespace isam
