// A file-echo area database (VRFECHO.DAT and VRFECHO.IX) of a few dozen areas, as the suite's
// area manager leaves it: records of 113 bytes, key 1 the area tag (no duplicates), key 2 the
// area's group (duplicates), both of 27 characters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "areadb/area_record.h"
#include "testkit/fileblock_writer.h"

namespace testkit {

namespace area_record = areadb::area_record;

struct SampleArea {
  std::string Tag;
  std::string Group;
  std::string Description;
  bool Excluded = false;
};

// The areas of the sample, in the order their records are written (not in tag order).
const std::vector<SampleArea>& SampleAreas();

// An area record: the excluded flag at byte 4 and the tag text (cut to the record) at byte 9.
std::string AreaRecord(std::string_view tag_text, bool excluded = false);
// The record of a sample area, whose tag text is "TAG  description".
std::string AreaRecordBytes(const SampleArea& area);
// The text the record shows for the area in the pick list: the tag, then the description.
std::string AreaTagText(const SampleArea& area);

// The sample's fileblock.
FileblockImage SampleAreaDatabase();
// The fileblock of these areas (none: an empty database).  REQUIRES: the tags differ in their
// first 27 characters (key 1 takes no duplicates).
FileblockImage AreaDatabase(const std::vector<SampleArea>& areas);
// Writes VRFECHO.DAT and VRFECHO.IX into a host directory; false on failure.
bool WriteSampleAreaDatabase(const std::string& host_directory);

}  // namespace testkit
