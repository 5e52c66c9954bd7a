/*
 * Puts the outcome of a hatch into words for the report line: a fixed text for each outcome, with
 * the host's reason appended in the second form.
 */
#include "tic/hatch_outcome.h"

#include "platform/place_reason.h"

namespace tic {

// The views returned point at string literals, so they stay valid for the whole run.
std::string_view OutcomeReason(HatchOutcome outcome) {
  switch (outcome) {
    case HatchOutcome::Hatched: return "hatched";
    case HatchOutcome::NoFileName: return "no file name";
    case HatchOutcome::NoAreaTag: return "no area tag";
    // The 79 here and the 30 below repeat the capacities of HatchRequest's FileName and AreaTag
    // and must change with them.
    case HatchOutcome::FileNameTooLong: return "file name longer than 79 characters";
    case HatchOutcome::AreaTagTooLong: return "area tag longer than 30 characters";
    case HatchOutcome::FileNameHasControlCharacter: return "file name holds a control character";
    case HatchOutcome::AreaTagHasControlCharacter: return "area tag holds a control character";
    case HatchOutcome::CannotReadFile: return "cannot read the file";
    case HatchOutcome::NotEnoughMemory: return "not enough memory to read the file";
    case HatchOutcome::ControlFileNameTooLong: return "control file name longer than 79 characters";
    case HatchOutcome::CannotCreateControlFile: return "cannot create the control file";
    case HatchOutcome::CannotWriteControlFile: return "cannot write the control file";
    case HatchOutcome::Stopped: return "the program was asked to end first";
  }
  // Reached only by a value that is no enumerator, since each one returns above.
  return "unknown";
}

std::string OutcomeReason(HatchOutcome outcome, std::string_view host_reason) {
  return std::string(OutcomeReason(outcome)) + platform::HostReasonAfter(host_reason);
}

}  // namespace tic
