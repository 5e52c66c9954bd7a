/*
 * Checks the texts of a hatch and copies accepted ones into a request. The check comes before the
 * first assignment, so a refusal leaves no half-filled request.
 */
#include "tic/hatch_request.h"

#include "platform/control_characters.h"

namespace tic {

// The first check that fails decides: an empty name with an empty tag gives NoFileName.
HatchOutcome RequestRefusal(std::string_view file_name, std::string_view area_tag) {
  if (file_name.empty()) return HatchOutcome::NoFileName;
  if (area_tag.empty()) return HatchOutcome::NoAreaTag;
  // Sizes are in bytes: a name of 79 passes, one of 80 is refused.
  if (file_name.size() > decltype(HatchRequest::FileName)::kCapacity) return HatchOutcome::FileNameTooLong;
  if (area_tag.size() > decltype(HatchRequest::AreaTag)::kCapacity) return HatchOutcome::AreaTagTooLong;
  // No DOS name or area tag holds one, and the control file could not name it.
  if (platform::HasControlCharacter(file_name)) return HatchOutcome::FileNameHasControlCharacter;
  if (platform::HasControlCharacter(area_tag)) return HatchOutcome::AreaTagHasControlCharacter;
  return HatchOutcome::Hatched;
}

HatchOutcome AssembleRequest(const RequestTexts& texts, HatchRequest& request) {
  const HatchOutcome refusal = RequestRefusal(texts.FileName, texts.AreaTag);
  if (refusal != HatchOutcome::Hatched) return refusal;
  request.FileName = texts.FileName;
  request.AreaTag = texts.AreaTag;
  // A long description is no reason to refuse a hatch: it is cut at 80.
  request.Description = texts.Description;
  request.UpdateFileBase = texts.UpdateFileBase;
  request.Replaces = texts.Replaces;
  return HatchOutcome::Hatched;
}

}  // namespace tic
