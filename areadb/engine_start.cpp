/*
 * Starts and stops the program's engine and remembers, in one static state, whether it runs and
 * which heap block is held. The reserve is taken only after EngineInit has succeeded, and it is
 * given back before EngineDone.
 */
#include "areadb/engine_start.h"

#include <cstddef>

#include "areadb/database_settings.h"
#include "isam/program_engine.h"
#include "platform/services.h"

namespace areadb {
namespace {

struct HeapReserve {
  void* Block = nullptr;
  std::size_t Size = 0;  // 0 while no block is held
};

struct StartState {
  bool EngineStarted = false;
  HeapReserve Reserve;
};

StartState& State() {
  static StartState state;
  return state;
}

void TakeReserve(std::size_t size) {
  platform::Heap& heap = *platform::Active().heap;
  HeapReserve& reserve = State().Reserve;
  if (heap.LargestFreeBlock() < size) return;
  reserve.Block = heap.Allocate(size);
  // Size is set only with a block in hand, because ReleaseReserve goes by Size alone: a failed
  // allocation leaves it 0 and nothing is released later.
  if (reserve.Block) reserve.Size = size;
}

void ReleaseReserve() {
  HeapReserve& reserve = State().Reserve;
  if (reserve.Size == 0) return;
  platform::Active().heap->Release(reserve.Block, reserve.Size);
  // Back to null and 0, so a second release finds nothing to do.
  reserve = {};
}

}  // namespace

bool EngineStart() {
  const DatabaseSettings& settings = Settings();
  isam::Engine& engine = isam::ProgramEngine();
  // The number of page buffers it took is of no interest: the minimum is what was asked for.
  static_cast<void>(engine.EngineInit(settings.NetworkType, settings.MemoryArgument, settings.ReservedStart));
  if (engine.EngineOk) {
    engine.ClearEngineStatus();
    TakeReserve(settings.HeapReserveSize);
  }
  State().EngineStarted = engine.EngineOk;
  return engine.EngineOk;
}

void EngineStop() {
  StartState& state = State();
  if (state.EngineStarted) {
    isam::Engine& engine = isam::ProgramEngine();
    engine.ClearEngineStatus();
    ReleaseReserve();
    engine.EngineDone();
  }
  // With the flag down, a repeated EngineStop skips the engine calls.
  state.EngineStarted = false;
}

bool EngineStarted() { return State().EngineStarted; }

}  // namespace areadb
