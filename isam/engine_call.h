// The entry and exit protocol around every public fileblock operation.  Internal to the engine.
#pragma once

#include <cstdint>
#include <optional>

#include "isam/engine.h"

namespace isam {

// The entry protocol runs when an operation starts, the exit protocol when it ends, whatever
// happened in between.  The key operations name their key and hold the read lock of a shared
// fileblock while they run, so another station cannot change the key under them.  A step of
// a run (NextKeyInRun) keeps the lock for the next step of the same key; any other call on
// the fileblock, a failing one, or the run's last step gives it up.
class Engine::Call {
 public:
  // A null fileblock with no_fileblock set is the sentinel of create and open.
  Call(Engine& engine, Fileblock* fileblock, bool no_fileblock, std::optional<std::int16_t> key_number = {},
       bool run_step = false)
      : engine_(engine), fileblock_(no_fileblock ? nullptr : fileblock), run_step_(run_step) {
    engine.ClearEngineStatus();
    bool continues = false;
    if (!engine.initialized_) {
      engine.Fail(error::kNotInitialized);
    } else if (!no_fileblock && (!fileblock || fileblock->Signature != kOpenSignature)) {
      engine.Fail(error::kInvalidFileblock);
    } else if (fileblock_ && fileblock_->Network) {
      continues = run_step && engine.RunContinues(*fileblock_->Network, *key_number);
      if (!continues) engine.EndRun(*fileblock_);
    }
    if (engine.EngineOk && key_number) {
      auto k = static_cast<std::uint16_t>(*key_number);
      if (k < 1 || k > fileblock->KeyCount) engine.Fail(error::kInvalidKeyNumber);
    }
    if (engine.EngineOk && fileblock_ && fileblock_->Network) {
      NetworkState& network = *fileblock_->Network;
      network.TemporaryReadLock = continues;
      if (key_number && !network.AllReadOnly && !continues) {
        if (engine.TakeReadLock(*fileblock_)) {
          network.TemporaryReadLock = true;
          if (run_step) network.Run = {false, *key_number, 0, engine.clock_.NowMs()};
        } else if (engine.EngineError == error::kAccessImpossible) {
          engine.Fail(error::kReadLockFailed);
        }
      }
    }
    entered_ = engine.EngineOk;
  }
  ~Call() {
    if (!engine_.initialized_) return;
    ReportLostHandle();
    if (engine_.EngineError == error::kInvalidFileblock || !fileblock_) return;
    if (engine_.EngineError == error::kAccessImpossible && fileblock_->ReadOnly) engine_.Fail(error::kReadOnlyLocked);
    if (!fileblock_->Network) return;
    if (engine_.EngineError == error::kAccessImpossible) engine_.Fail(error::kReadOnlyLocked);
    NetworkState& network = *fileblock_->Network;
    if (network.TemporaryReadLock) {
      if (run_step_ && engine_.EngineOk && ++network.Run.Steps < kKeyRunSteps) {
        network.Run.Held = true;
        return;
      }
      network.Run = {};
      if (engine_.ReleaseReadLock(*fileblock_)) {
        network.TemporaryReadLock = false;
      } else {
        engine_.Fail(error::kUnlockFailed);
        ReportLostHandle();
      }
    }
  }
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

  bool Entered() const { return entered_; }
  // The operation freed its fileblock: the exit protocol must not look at it.
  void Forget() { fileblock_ = nullptr; }

 private:
  // Whatever a lost open made of the operation (a lock that seemed held elsewhere, a failed
  // unlock or close), it is that: no station's lock, and no retry cures it.
  void ReportLostHandle() {
    if (engine_.HandleLost && !engine_.EngineOk) engine_.Fail(error::kInvalidHandle);
  }

  Engine& engine_;
  Fileblock* fileblock_;
  bool run_step_;
  bool entered_ = false;
};

}  // namespace isam
