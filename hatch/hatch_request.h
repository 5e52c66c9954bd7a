// The description of one hatch: filled by a run mode, written by WriteTicFile.
#pragma once

#include "text/counted_text.h"

namespace hatch {

struct HatchRequest {
  // The file to hatch, as entered (with or without a path).
  CountedText<79> FileName;
  CountedText<30> AreaTag;
  CountedText<80> Description;
  // False: the control file carries "NoUpdate" and the receiving systems leave the file
  // out of their BBS file base.
  bool UpdateFileBase = true;
};

// The run's one request (tests reset it by assigning {}).
HatchRequest& Request();

}  // namespace hatch
