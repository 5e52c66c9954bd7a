// Hatches of the command-line, batch and watch modes, each with its line on standard output.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tic/hatch_outcome.h"
#include "tic/hatch_request.h"
#include "tic/tic_writer.h"

namespace tic {

// Hatches whose control files are written as they are added and flushed together when they
// are reported: each gets " ! " + file + " hatched to " + tag, or " ! " + file +
// " not hatched: " + reason, in the order they were added, only after the flush that covers
// it.
class ReportedHatches {
 public:
  ReportedHatches(const platform::Services& services, std::string_view tic_dir,
                  ControlFiles files = ControlFiles::Written)
      : output_(*services.output), files_(files), group_(services, tic_dir, files) {}

  // Assembles the request from the texts and writes its control file under a temporary name.
  void Add(const RequestTexts& texts);
  // The hatches added since the last Report.
  [[nodiscard]] std::size_t Waiting() const { return waiting_.size(); }
  // Flushes and names their control files, writes their lines and returns their results, in
  // the order they were added.
  std::vector<ControlFileGroup::Result> Report();

 private:
  struct Hatch {
    std::string FileName;
    std::string AreaTag;
    HatchOutcome Refusal = HatchOutcome::Hatched;  // of the request's texts
    std::size_t Place = 0;                         // in the group, when not refused
  };
  platform::Output& output_;
  ControlFiles files_;
  ControlFileGroup group_;
  std::vector<Hatch> waiting_;
};

// One hatch, reported at once.  crc, when given, receives the CRC of a file that was
// hatched.
[[nodiscard]] HatchOutcome HatchAndReport(const platform::Services& services, const RequestTexts& texts,
                                          std::string_view tic_dir, std::uint32_t* crc = nullptr,
                                          ControlFiles files = ControlFiles::Written);

}  // namespace tic
