// An area database as a writer station keeps changing it while other stations read it: a
// number of areas that always stay, and one more area whose key comes and goes, with the pages
// of both keys filled differently from one change to the next (pages split and join).  The
// data file always holds every record, so a record a reader was given is always there.
#pragma once

#include <string>
#include <vector>

#include "testkit/fileblock_writer.h"

namespace testkit {

// The tags of the areas that stay, in tag order: AREA00000, AREA00001, ...
std::vector<std::string> LastingAreaTags(int areas);
// The tag of the area that comes and goes; it sorts among the lasting ones.
inline constexpr const char* kPassingAreaTag = "AREA00000X";

// The database after change number change: the passing area is there in the odd ones.
FileblockImage ChangingAreaDatabase(int areas, int change);

}  // namespace testkit
