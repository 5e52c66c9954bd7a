/*
 * Holds the run's one request and fills it from outside texts once they pass the checks.
 */
#include "hatch/hatch_request.h"

#include <algorithm>

namespace hatch {
namespace {

bool HasControlCharacter(std::string_view text) {
  // Without the cast, a signed char from 0x80 up would be negative and count as a control
  // character.
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

}  // namespace

// Each call returns the same object, so a hatch overwrites the values of the one before.
HatchRequest& Request() {
  static HatchRequest request;
  return request;
}

HatchOutcome RequestRefusal(std::string_view file_name, std::string_view area_tag) {
  if (file_name.empty()) return HatchOutcome::NoFileName;
  if (area_tag.empty()) return HatchOutcome::NoAreaTag;
  if (file_name.size() > decltype(HatchRequest::FileName)::kCapacity) return HatchOutcome::FileNameTooLong;
  if (area_tag.size() > decltype(HatchRequest::AreaTag)::kCapacity) return HatchOutcome::AreaTagTooLong;
  // No DOS name holds one, and the File line could not name it.
  if (HasControlCharacter(file_name)) return HatchOutcome::FileNameHasControlCharacter;
  return HatchOutcome::Hatched;
}

HatchOutcome AssembleRequest(const RequestTexts& texts, HatchRequest& request) {
  // Checked before the first assignment, so a refused request leaves the earlier values untouched.
  const HatchOutcome refusal = RequestRefusal(texts.FileName, texts.AreaTag);
  if (refusal != HatchOutcome::Hatched) return refusal;
  request.FileName = texts.FileName;
  request.AreaTag = texts.AreaTag;
  request.Description = texts.Description;
  request.UpdateFileBase = texts.UpdateFileBase;
  return HatchOutcome::Hatched;
}

}  // namespace hatch
