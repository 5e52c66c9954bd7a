// The engine frame: start-up and shut-down, and the entry and exit protocol around every
// fileblock operation.
#include "isam/engine.h"

#include "isam/engine_call.h"

namespace isam {

Engine::Engine() : files_(*this, Settings), locks_(files_, clock_), pages_(*this, files_) {}

// Every run ends through EngineDone; the services may be gone by the time the engine is.
Engine::~Engine() = default;

std::int32_t Engine::EngineInit(std::uint8_t networkType, std::int32_t heapArgument, std::uint16_t /*reserved*/) {
  if (initialized_) {
    Fail(error::kAlreadyInitialized);
    return 0;
  }
  ClearEngineStatus();
  openFileblocks_ = nullptr;
  platform::Services& services = platform::Active();
  files_.Bind(services.dos);
  clock_.Bind(services.clock);
  heap_ = services.heap;
  if (!StartNetwork(networkType)) {
    if (EngineError == error::kNone) Fail(error::kNetworkInit);
    return 0;
  }
  noNetwork_ = networkType == 0;
  networkType_ = networkType;
  if (heapArgument < 0) heapArgument = 0;
  bool minimalOnly = heapArgument >= kMinimalPageBuffers;
  std::int32_t keepFree = minimalOnly ? heapArgument - kMinimalPageBuffers : heapArgument;
  std::uint16_t frames = pages_.AllocatePageFrames(*heap_, keepFree, minimalOnly);
  if (EngineOk) {
    initialized_ = true;
  } else {
    NetworkShutDown();
  }
  return frames;
}

void Engine::EngineDone() {
  ClearEngineStatus();
  if (!initialized_) {
    Fail(error::kNotInitialized);
    return;
  }
  ErrorCode first = error::kNone;
  OpenNode* node = openFileblocks_;
  while (node) {
    OpenNode* next = node->Next;
    Fileblock* fileblock = node->Block;
    CloseOpenFileblock(fileblock);
    if (first == error::kNone) first = EngineError;
    ClearEngineStatus();
    node = next;
  }
  if (first != error::kNone) {
    Fail(first);
    return;
  }
  initialized_ = false;
  pages_.FreePageFrames();
  if (!NetworkShutDown()) Fail(error::kNetworkExit);
}

}  // namespace isam
