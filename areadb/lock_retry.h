// The retry of engine calls that meet another station's lock, and the database error report.
//
// A call whose result is of the lock class (ErrorClass 2) is repeated after a second, up to
// 30 times; the user may stop the waiting with Esc, after which the call is made once more.
// A series of retries ends with the first result of any call that is not of the lock class.
// Giving up shows the database error window; so does every failure the callers report.
#pragma once

#include <cstdint>
#include <string_view>

#include "isam/engine.h"

namespace areadb {

// The engine's class of locks, sharing and transient conditions: the results that are retried.
constexpr std::uint16_t kLockClass = 2;
constexpr std::uint8_t kMostLockRetries = 30;
// The count after Esc: the next lock result gives up at once.
constexpr std::uint8_t kLockRetriesStopped = 31;

// Retries of the current series; 0 when the last call ended without a lock-class error.  A
// give-up keeps the count, so that until some call succeeds every lock result gives up at
// once.
std::uint8_t& LockRetryCount();

// Whether the program's engine call just made is finished with: true when it did not meet a
// lock, or when the retries are given up; false when it must be made again (after the
// second's wait).  fileblock names the file for the lock window (null during an open).
[[nodiscard]] bool CallOutcomeDone(isam::Fileblock* fileblock);

// Shows the database error window with the engine's status and the comment, and waits for
// the user.  The status is the same afterwards: the caller still reads the failure from it.
void ShowDatabaseError(isam::Fileblock* fileblock, std::string_view comment);

}  // namespace areadb
