// The entry and exit protocol around every public fileblock operation.  Internal to the engine.
#pragma once

#include <cstdint>
#include <optional>

#include "isam/engine.h"

namespace isam {

// The entry protocol runs when an operation starts, the exit protocol when it ends, whatever
// happened in between.  The key operations name their key and hold the read lock of a shared
// fileblock while they run, so another station cannot change the key under them.
class Engine::Call {
 public:
  // A null fileblock with no_fileblock set is the sentinel of create and open.
  Call(Engine& engine, Fileblock* fileblock, bool no_fileblock, std::optional<std::int16_t> key_number = {})
      : engine_(engine), fileblock_(no_fileblock ? nullptr : fileblock) {
    engine.ClearEngineStatus();
    if (!engine.initialized_) {
      engine.Fail(error::kNotInitialized);
    } else if (!no_fileblock && (!fileblock || fileblock->Signature != kOpenSignature)) {
      engine.Fail(error::kInvalidFileblock);
    } else if (key_number) {
      auto k = static_cast<std::uint16_t>(*key_number);
      if (k < 1 || k > fileblock->KeyCount) engine.Fail(error::kInvalidKeyNumber);
    }
    if (engine.EngineOk && fileblock_ && fileblock_->Network) {
      NetworkState& network = *fileblock_->Network;
      network.TemporaryReadLock = false;
      if (key_number && !network.AllReadOnly) {
        if (engine.TakeReadLock(*fileblock_)) {
          network.TemporaryReadLock = true;
        } else if (engine.EngineError == error::kAccessImpossible) {
          engine.Fail(error::kReadLockFailed);
        }
      }
    }
    entered_ = engine.EngineOk;
  }
  ~Call() {
    if (!engine_.initialized_ || engine_.EngineError == error::kInvalidFileblock || !fileblock_) return;
    if (engine_.EngineError == error::kAccessImpossible && fileblock_->ReadOnly) engine_.Fail(error::kReadOnlyLocked);
    if (!fileblock_->Network) return;
    if (engine_.EngineError == error::kAccessImpossible) engine_.Fail(error::kReadOnlyLocked);
    NetworkState& network = *fileblock_->Network;
    if (network.TemporaryReadLock) {
      if (engine_.ReleaseReadLock(*fileblock_)) {
        network.TemporaryReadLock = false;
      } else {
        engine_.Fail(error::kUnlockFailed);
      }
    }
  }
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

  bool Entered() const { return entered_; }
  // The operation freed its fileblock: the exit protocol must not look at it.
  void Forget() { fileblock_ = nullptr; }

 private:
  Engine& engine_;
  Fileblock* fileblock_;
  bool entered_ = false;
};

}  // namespace isam
