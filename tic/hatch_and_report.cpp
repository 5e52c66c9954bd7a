#include "tic/hatch_and_report.h"

#include <string>

#include "platform/charset.h"
#include "platform/services.h"
#include "text/cp437_conversion.h"
#include "tic/tic_writer.h"

namespace hatch {

HatchOutcome HatchAndReport(const RequestTexts& texts, std::string_view tic_dir, std::uint32_t* crc) {
  HatchRequest& request = Request();
  HatchOutcome outcome = AssembleRequest(texts, request);
  std::string host_reason;
  if (outcome == HatchOutcome::Hatched) outcome = WriteTicFile(request, tic_dir, crc, texts.ReadFrom, &host_reason);
  std::string line = " ! ";
  line += texts.FileName;
  if (outcome == HatchOutcome::Hatched) {
    line += DryRun() ? " would be hatched to " : " hatched to ";
    line += text::Cp437ToCharset(texts.AreaTag, platform::LocaleCharset());
  } else {
    line += " not hatched: ";
    line += OutcomeReason(outcome, host_reason);
  }
  platform::Active().output->Line(line);
  return outcome;
}

}  // namespace hatch
