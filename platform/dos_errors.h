// How host failures become DOS error codes.
#pragma once

#include "platform/dos.h"

namespace platform {

// The DOS code of a host errno.  EIO is not mapped here: it is a critical error, raised
// through the critical-error handler.  ENOSPC, EDQUOT and EFBIG are a short write where a
// write meets them; elsewhere (creating a file or directory) they deny access.
DosError DosErrorFromErrno(int error);

// What DOS function 59h reports after a call failed with code.
ExtendedError ExtendedErrorFor(DosError code);

}  // namespace platform
