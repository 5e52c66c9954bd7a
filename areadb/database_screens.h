// What the user sees of the area database's troubles.  The data side knows nothing of
// windows: it reports through these hooks, which the program registers with its own lock
// window and database error window.  With a hook empty, a lock retry just waits its second
// on the platform's clock and an error is shown nowhere.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "isam/engine.h"

namespace areadb {

// Everything the database error window lists, taken at the moment of the failure.
struct DatabaseErrorReport {
  isam::FileName FileblockName;  // empty when the engine knows no name (a failed open)
  isam::FileName FailedFile;     // the file the failing call met; empty when it met none
  std::uint8_t NetworkType = 0;
  bool SaveMode = false;
  bool ReadOnly = false;
  isam::ErrorCode EngineError = isam::error::kNone;
  std::uint16_t ErrorClass = 0;
  Text255 Message;      // the engine's text for the code
  std::string Comment;  // what the program was doing, with the file's whole name
  std::string Cause;    // what the engine found behind the code and what cures it; often empty
};

struct DatabaseScreenHooks {
  // Retry number `retry` (from 1) of a call that met another station's lock on the named
  // file is due: show it (the first retry of a series opens the lock window) and wait one
  // second.  True when the user stopped the waiting (Esc), which also removes the window.
  std::function<bool(std::string_view file_name, int retry)> LockRetry;
  // The series of retries is over: the lock window goes, when it is shown.
  std::function<void()> LockRetryDone;
  // Shows the database error window and waits for the user to read it.
  std::function<void(const DatabaseErrorReport&)> DatabaseError;
};

// The hooks in force; the program's interactive mode registers its windows here.
DatabaseScreenHooks& ScreenHooks();

}  // namespace areadb
