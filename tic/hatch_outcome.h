// What became of one hatch, and the reason shown when it was not written.
#pragma once

#include <string>
#include <string_view>

namespace tic {

enum class HatchOutcome {
  Hatched,
  NoFileName,
  NoAreaTag,
  FileNameTooLong,
  AreaTagTooLong,
  FileNameHasControlCharacter,
  AreaTagHasControlCharacter,
  CannotReadFile,
  NotEnoughMemory,
  ControlFileNameTooLong,
  CannotCreateControlFile,
  CannotWriteControlFile,
  Stopped,  // the program was asked to end first (platform/stop_request.h)
};

// The reason of a hatch that was not written, as shown after "not hatched: ".
std::string_view OutcomeReason(HatchOutcome outcome);
// OutcomeReason with the host's words after it in parentheses, when it gave any:
// "cannot write the control file (No space left on device)".
std::string OutcomeReason(HatchOutcome outcome, std::string_view host_reason);

}  // namespace tic
