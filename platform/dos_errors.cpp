/*
 * Two stateless switches: one turns a host errno into a DOS code, the other a DOS code into the
 * record that HostDos keeps as its last extended error.
 */
#include "platform/dos_errors.h"

#include <cerrno>

namespace platform {

DosError DosErrorFromErrno(int error) {
  switch (error) {
    case 0: return dos::kOk;
    // ENOENT does not tell which part is missing: HostDos::FailErrno makes this kPathNotFound when
    // the parent is no directory.
    case ENOENT: return dos::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return dos::kPathNotFound;
    case EMFILE:
    case ENFILE: return dos::kTooManyOpenFiles;
    // A lock call may also fail with EACCES; LockCallError takes that as a lock violation before
    // it gets here.
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EBUSY:
    case ENXIO:
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return dos::kAccessDenied;
    case EBADF: return dos::kInvalidHandle;
    case EINVAL: return dos::kInvalidAccessCode;
    case EEXIST:
    case ENOTEMPTY: return dos::kFileExists;
    case EAGAIN: return dos::kLockViolation;
    // EIO would end here too, so reads, writes and flushes test for it first.
    default: return dos::kGeneralFailure;
  }
}

ExtendedError ExtendedErrorFor(DosError code) {
  using namespace dos;
  // Each case changes only what differs: kNetworkNameDeleted sets the locus and keeps unknown
  // class and abort.
  ExtendedError e{code, kClassUnknown, kActionAbort, kLocusBlockDevice};
  switch (code) {
    case kFileNotFound:
    case kPathNotFound:
    case kNoMoreFiles: e.Class = kClassNotFound; e.Action = kActionUser; break;
    case kTooManyOpenFiles: e.Class = kClassOutOfResource; e.Locus = kLocusUnknown; break;
    case kAccessDenied: e.Class = kClassAuthorization; e.Action = kActionUser; break;
    case kInvalidFunction:
    case kInvalidHandle:
    case kInvalidAccessCode: e.Class = kClassApplication; e.Locus = kLocusUnknown; break;
    case kLockViolation: e.Class = kClassLocked; e.Action = kActionDelayRetry; break;
    case kNetworkNameDeleted: e.Locus = kLocusNetwork; break;
    case kFileExists: e.Class = kClassAlreadyExists; e.Action = kActionUser; break;
    // No errno gives this code; HostDos::DeviceFault passes it for EIO.
    case kDriveNotReady: e.Class = kClassHardware; e.Action = kActionRetry; break;
    default: break;
  }
  return e;
}

}  // namespace platform
