/*
 * Builds a whole database image from the change number alone, so the same arguments describe the
 * same contents.
 */
#include "testkit/changing_area_database.h"

#include <cstdio>

#include "testkit/sample_area_database.h"

namespace testkit {

std::vector<std::string> LastingAreaTags(int areas) {
  std::vector<std::string> tags;
  for (int i = 0; i < areas; ++i) {
    char tag[16];
    std::snprintf(tag, sizeof tag, "AREA%05d", i);
    tags.emplace_back(tag);
  }
  return tags;
}

FileblockImage ChangingAreaDatabase(int areas, int change) {
  // The fill runs from 3 to 9 and starts over every seven changes; change 8 gives 3 + 1 = 4, and 5
  // for the second key.
  const int fill = 3 + change % 7;
  FileblockWriter writer(area_record::kSize);
  writer.AddKey(area_record::kKeyLength, false, fill);
  writer.AddKey(area_record::kKeyLength, true, fill + 1);
  for (const std::string& tag : LastingAreaTags(areas)) {
    std::int32_t record = writer.AddRecord(AreaRecordBytes({tag, "LASTING", "An area that stays"}));
    writer.AddEntry(1, tag, record).AddEntry(2, "LASTING", record);
  }
  // The record is added in even changes too, after the lasting ones; only its two key entries
  // depend on the change.
  std::int32_t passing = writer.AddRecord(AreaRecordBytes({kPassingAreaTag, "PASSING", "An area that comes and goes"}));
  if (change % 2 == 1) writer.AddEntry(1, kPassingAreaTag, passing).AddEntry(2, "PASSING", passing);
  return writer.Build();
}

}  // namespace testkit
