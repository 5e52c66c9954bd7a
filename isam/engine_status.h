// The status every engine operation leaves behind, and the engine's settings.
#pragma once

#include <cstdint>

#include "isam/error_codes.h"
#include "isam/file_names.h"

namespace isam {

// The program reads EngineOk and EngineError right after each call and may write EngineError
// back.  EngineOk is false exactly when EngineError is not 0.
struct EngineStatus {
  bool EngineOk = true;
  ErrorCode EngineError = error::kNone;
  // The DOS error of the first failing DOS call of the current operation, and the function
  // (AH and AL as loaded) of the DOS call made while no call had failed yet.  Diagnostics.
  std::uint16_t FirstDosError = 0;
  std::uint16_t FirstDosFunction = 0;
  // Set by the engine's critical-error handler for a lock or a temporary fault during a call.
  bool CriticalFault = false;
  // The file of the first failing file call of the operation, so that a failure can name the
  // file it met (the dialog file of an open, say); empty when no file call failed.
  FileName FailedFile;
  // The first failing file call met another station's lock or sharing (a retry may cure it),
  // not the file's rights or kind, which no retry cures.
  bool SharingFault = false;
  // A lock call found that the network client lost the file's open (a reconnect, a server
  // restart): the station's locks are gone with it, and no retry brings them back.
  bool HandleLost = false;
  // The dialog file holds the journal of a station that stopped in mid-change, and this
  // read-only station may not replay it.
  bool JournalLeft = false;

  void ClearEngineStatus() {
    EngineOk = true;
    EngineError = error::kNone;
    CriticalFault = false;
    FirstDosError = 0;
    FirstDosFunction = 0;
    FailedFile = {};
    SharingFault = false;
    HandleLost = false;
    JournalLeft = false;
  }
  void Fail(ErrorCode code) {
    EngineOk = false;
    EngineError = code;
  }
  // Ends an operation with a code, 0 meaning success.
  void Finish(ErrorCode code) {
    EngineError = code;
    EngineOk = code == error::kNone;
  }
};

constexpr std::uint16_t kMaxWorkstations = 250;
constexpr std::int32_t kLockWaitMs = 768;
constexpr std::int32_t kLockStepMs = 64;
constexpr std::int32_t kOpenLockWaitFactor = 4;

struct EngineSettings {
  std::uint8_t MessageLanguage = 2;
  // Given to every key at open; false forbids NextKeyInOrder once the position is lost.
  bool SequentialAccessDefault = true;
  // Flush with the commit-file call; false flushes by duplicating the handle (or reopening).
  bool UseCommitFile = true;
  bool CheckNetworkPresence = true;
  // The program sets it from IgnoreShareCheck of its configuration before EngineInit.
  bool IgnoreRetryCountFailure = false;
};

}  // namespace isam
