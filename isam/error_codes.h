// The engine's error codes, their classes and their message texts.
#pragma once

#include <cstdint>

#include "text/counted_text.h"

namespace isam {

using ErrorCode = std::int16_t;

// The codes this engine raises; EngineErrorText answers every code of the table.
namespace error {
constexpr ErrorCode kNone = 0;
constexpr ErrorCode kInvalidPathName = 9900;
constexpr ErrorCode kTooManyOpenFiles = 9901;
constexpr ErrorCode kFileNotFound = 9903;
constexpr ErrorCode kInvalidHandle = 9904;
constexpr ErrorCode kInvalidAccessCode = 9908;
constexpr ErrorCode kPageBufferTooSmall = 10000;
constexpr ErrorCode kFileDefect = 10010;
constexpr ErrorCode kRecordLength = 10020;
constexpr ErrorCode kNoMemory = 10030;
constexpr ErrorCode kKeyCount = 10050;
constexpr ErrorCode kKeyTooLong = 10055;
constexpr ErrorCode kTooManyKeys = 10060;
constexpr ErrorCode kReadError = 10070;
constexpr ErrorCode kWriteError = 10075;
constexpr ErrorCode kNotOpen = 10080;
constexpr ErrorCode kNoMemoryForCreate = 10090;
constexpr ErrorCode kNoMemoryForOpen = 10100;
constexpr ErrorCode kDriveNotReady = 10110;
constexpr ErrorCode kPageSize = 10120;
constexpr ErrorCode kKeyLength = 10121;
constexpr ErrorCode kAccessImpossible = 10140;
constexpr ErrorCode kNoHandleForFlush = 10150;
constexpr ErrorCode kNotClosedCorrectly = 10160;
constexpr ErrorCode kInvalidKeyNumber = 10164;
constexpr ErrorCode kRepairFailed = 10180;
constexpr ErrorCode kRecordLocked = 10205;
constexpr ErrorCode kNoLargerKey = 10250;
constexpr ErrorCode kSequentialNotAllowed = 10255;
constexpr ErrorCode kTooManyAccesses = 10306;
constexpr ErrorCode kNetworkInit = 10310;
constexpr ErrorCode kNetworkExit = 10315;
constexpr ErrorCode kLockFailed = 10330;
constexpr ErrorCode kUnlockFailed = 10341;
constexpr ErrorCode kOpenUnlockFailed = 10342;
constexpr ErrorCode kLockPrevents = 10355;
constexpr ErrorCode kNoMemoryForNetwork = 10356;
constexpr ErrorCode kReadOnlyLocked = 10397;
constexpr ErrorCode kReadLockFailed = 10399;
constexpr ErrorCode kNoRepairReadOnly = 10430;
constexpr ErrorCode kNoDialogReadOnly = 10440;
constexpr ErrorCode kInvalidFileblock = 10445;
constexpr ErrorCode kAlreadyInitialized = 10450;
constexpr ErrorCode kNotInitialized = 10455;
}  // namespace error

// 0 no error; 1 nothing found or end of index; 2 locks, sharing and transient conditions (the
// callers retry these); 3 save-mode I/O; 4 everything else.
std::uint16_t ErrorClassOf(ErrorCode code);

// The message for a code in the given language; only language 2 has texts, and a code
// outside the table has none.
Text255 ErrorTextOf(ErrorCode code, std::uint8_t language);

}  // namespace isam
