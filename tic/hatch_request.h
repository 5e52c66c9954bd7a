// The description of one hatch: assembled by a run mode, written by WriteTicFile.
#pragma once

#include <string_view>

#include "tic/hatch_outcome.h"
#include "text/counted_text.h"

namespace tic {

struct HatchRequest {
  // The file to hatch, as entered (with or without a path).
  CountedText<79> FileName;
  CountedText<30> AreaTag;
  CountedText<80> Description;
  // What the receiving systems remove when the file arrives (wildcards allowed); empty: no
  // Replaces line.
  CountedText<80> Replaces;
  // False: the control file carries "NoUpdate" and the receiving systems leave the file
  // out of their BBS file base.
  bool UpdateFileBase = true;
};

// One hatch as the command line or a list line gives it, before anything is checked.  The
// file name is the host's bytes (the tosser opens that file); the other texts are code page
// 437, the suite's character set, as the control file holds them.
struct RequestTexts {
  std::string_view FileName;
  std::string_view AreaTag;
  std::string_view Description;
  bool UpdateFileBase = true;
  std::string_view Replaces;
  // Where the file is read for its CRC when not under its name: the host path of a file
  // that arrived in a watched folder, never resolved again through the DOS names.
  std::string_view ReadFrom;
};

// Why a hatch of these texts is refused before its file is read: no file name, no area
// tag, a text longer than the request holds, a control character (below 32, and DEL) in
// the file name or the tag.
// Hatched when nothing stands against it.
[[nodiscard]] HatchOutcome RequestRefusal(std::string_view file_name, std::string_view area_tag);

// Fills the request from the texts (the description cut at 80) unless RequestRefusal
// refuses them; the request is left as it was then.
[[nodiscard]] HatchOutcome AssembleRequest(const RequestTexts& texts, HatchRequest& request);

}  // namespace tic
