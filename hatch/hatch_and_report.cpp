#include "hatch/hatch_and_report.h"

#include <string>

#include "config/system_config.h"
#include "hatch/hatch_request.h"
#include "hatch/tic_writer.h"
#include "platform/services.h"

namespace hatch {
namespace {

HatchOutcome FillAndWrite(std::string_view fileName, std::string_view areaTag, std::string_view description) {
  HatchRequest& request = Request();
  if (fileName.empty()) return HatchOutcome::NoFileName;
  if (areaTag.empty()) return HatchOutcome::NoAreaTag;
  if (fileName.size() > decltype(request.FileName)::kCapacity) return HatchOutcome::FileNameTooLong;
  if (areaTag.size() > decltype(request.AreaTag)::kCapacity) return HatchOutcome::AreaTagTooLong;
  request.FileName = fileName;
  request.AreaTag = areaTag;
  request.Description = description;
  return WriteTicFile(request, config::SystemConfig().TicDir().View());
}

}  // namespace

HatchOutcome HatchAndReport(std::string_view fileName, std::string_view areaTag, std::string_view description) {
  const HatchOutcome outcome = FillAndWrite(fileName, areaTag, description);
  std::string line = " ! ";
  line += fileName;
  if (outcome == HatchOutcome::Hatched) {
    line += " hatched to ";
    line += areaTag;
  } else {
    line += " not hatched: ";
    line += OutcomeReason(outcome);
  }
  platform::Active().output->Line(line);
  return outcome;
}

}  // namespace hatch
