// The engine frame: start-up and shut-down, and the entry and exit protocol around every
// fileblock operation.
#include "isam/engine.h"

#include "isam/engine_call.h"

namespace isam {

Engine::Engine() : files_(*this, Settings), locks_(files_, clock_), pages_(*this, files_) {}

// Every run ends through EngineDone; the services may be gone by the time the engine is.
Engine::~Engine() = default;

std::int32_t Engine::EngineInit(std::uint8_t network_type, std::int32_t heap_argument, std::uint16_t /*reserved*/) {
  if (initialized_) {
    Fail(error::kAlreadyInitialized);
    return 0;
  }
  ClearEngineStatus();
  open_fileblocks_ = nullptr;
  platform::Services& services = platform::Active();
  files_.Bind(services.dos);
  clock_.Bind(services.clock);
  heap_ = services.heap;
  if (!StartNetwork(network_type)) {
    if (EngineError == error::kNone) Fail(error::kNetworkInit);
    return 0;
  }
  no_network_ = network_type == 0;
  network_type_ = network_type;
  if (heap_argument < 0) heap_argument = 0;
  bool minimal_only = heap_argument >= kMinimalPageBuffers;
  std::int32_t keep_free = minimal_only ? heap_argument - kMinimalPageBuffers : heap_argument;
  std::uint16_t frames = pages_.AllocatePageFrames(*heap_, keep_free, minimal_only);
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
  OpenNode* node = open_fileblocks_;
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
