/*
 * Turns request texts into control files and prints what became of each. Add passes an accepted
 * request to the group and remembers its place there; Report commits the group, then joins each
 * place or refusal to its line.
 */
#include "tic/hatch_and_report.h"

#include "platform/charset.h"
#include "text/cp437_conversion.h"

namespace tic {

void ReportedHatches::Add(const RequestTexts& texts) {
  Hatch& hatch = waiting_.emplace_back();
  hatch.FileName = texts.FileName;
  // Code page 437 like the other texts, the tag is converted for display; the file name already
  // holds the host's bytes.
  hatch.AreaTag = text::Cp437ToCharset(texts.AreaTag, platform::LocaleCharset());
  HatchRequest request;
  hatch.Refusal = AssembleRequest(texts, request);
  // A refused hatch has no result in the group and its Place stays 0, so Refusal must be looked at
  // before Place.
  if (hatch.Refusal == HatchOutcome::Hatched) hatch.Place = group_.Add(request, texts.ReadFrom);
}

std::vector<ControlFileGroup::Result> ReportedHatches::Report() {
  // Must come before the results are read: a failed flush or link still turns a Hatched result
  // into a failure.
  group_.Commit();
  std::vector<ControlFileGroup::Result> results;
  for (const Hatch& hatch : waiting_) {
    const ControlFileGroup::Result result =
        hatch.Refusal == HatchOutcome::Hatched ? group_[hatch.Place] : ControlFileGroup::Result{hatch.Refusal, 0, {}};
    std::string line = " ! " + hatch.FileName;
    if (result.Outcome == HatchOutcome::Hatched)
      line += (files_ == ControlFiles::Shown ? " would be hatched to " : " hatched to ") + hatch.AreaTag;
    else
      line += " not hatched: " + OutcomeReason(result.Outcome, result.HostReason);
    output_.Line(line);
    results.push_back(result);
  }
  waiting_.clear();
  return results;
}

HatchOutcome HatchAndReport(const platform::Services& services, const RequestTexts& texts, std::string_view tic_dir,
                            std::uint32_t* crc, ControlFiles files) {
  ReportedHatches hatches(services, tic_dir, files);
  hatches.Add(texts);
  const ControlFileGroup::Result result = hatches.Report().front();
  if (crc != nullptr) *crc = result.Crc;
  return result.Outcome;
}

}  // namespace tic
