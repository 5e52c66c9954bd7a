/*
 * Assembles one request, writes its control file and reports the result in one line, whether it
 * succeeded or not.
 */
#include "hatch/hatch_and_report.h"

#include <string>

#include "hatch/tic_writer.h"
#include "platform/charset.h"
#include "platform/services.h"
#include "text/cp437_conversion.h"

namespace hatch {

HatchOutcome HatchAndReport(const RequestTexts& texts, std::string_view tic_dir, std::uint32_t* crc) {
  HatchRequest& request = Request();
  HatchOutcome outcome = AssembleRequest(texts, request);
  // Hatched from AssembleRequest only means that the request was accepted; the outcome of the
  // write then takes its place.
  if (outcome == HatchOutcome::Hatched) outcome = WriteTicFile(request, tic_dir, crc);
  std::string line = " ! ";
  line += texts.FileName;
  if (outcome == HatchOutcome::Hatched) {
    line += " hatched to ";
    line += text::Cp437ToCharset(texts.AreaTag, platform::LocaleCharset());
  } else {
    line += " not hatched: ";
    line += OutcomeReason(outcome);
  }
  platform::Active().output->Line(line);
  return outcome;
}

}  // namespace hatch
