/*
 * Builds an area database in memory from a list of areas and can write it to a host folder. Each
 * area becomes one fixed-size record holding a flag and a length-prefixed text, plus one entry in
 * each of two keys that point at that record. The sample is this same path run over a built-in
 * list, so tests with areas of their own get records of the same form.
 */
#include "testkit/sample_area_database.h"

#include <algorithm>

namespace testkit {

namespace {

// The tag column of the pick list text.
constexpr std::size_t kTagColumn = 16;

}  // namespace

const std::vector<SampleArea>& SampleAreas() {
  // Built on the first call and kept until the program ends, so the reference may be held. Entries
  // that leave out the last field are not excluded.
  static const std::vector<SampleArea> kAreas = {
      {"NODEDIFF", "FIDONET", "Weekly nodelist difference files"},
      {"VR_UTILS", "VANTREL", "Vantrel suite utilities and updates"},
      {"FNEWS", "FIDONET", "FidoNews, the weekly newsletter"},
      {"TESTECHO", "LOCAL", "Test area for hatching"},
      {"NODELIST", "FIDONET", "The full weekly nodelist"},
      {"PNTLIST", "FIDONET", "Point lists of the region"},
      {"FTSC_PUB", "FIDONET", "FidoNet technical standards"},
      {"POLICY", "FIDONET", "FidoNet policy documents"},
      {"AGN_DOS", "SHAREWARE", "DOS utilities and tools"},
      {"AGN_WIN", "SHAREWARE", "Windows programs"},
      {"AGN_OS2", "SHAREWARE", "OS/2 programs"},
      {"AGN_LNX", "SHAREWARE", "Linux programs and sources"},
      {"AGN_GAME", "SHAREWARE", "Games for every platform"},
      {"AGN_TXT", "SHAREWARE", "Text files and electronic magazines"},
      {"AGN_BBS", "SHAREWARE", "BBS software and door games"},
      {"AGN_COMM", "SHAREWARE", "Communication programs"},
      {"AGN_ARC", "SHAREWARE", "Archivers and compressors"},
      {"AGN_PGM", "SHAREWARE", "Programming languages and libraries"},
      {"KV_DOORS", "KELVANE", "Door games for Kelvane BBS"},
      {"KV_UTILS", "KELVANE", "Kelvane BBS utilities"},
      {"KV_LANG", "KELVANE", "Kelvane BBS language files"},
      {"KV_BETA", "KELVANE", "Kelvane beta releases", true},
      {"VR_BETA", "VANTREL", "Vantrel beta releases", true},
      {"VR_DOCS", "VANTREL", "Vantrel suite documentation"},
      {"VR_LANG", "VANTREL", "Vantrel language files"},
      {"R50_FILES", "REGION", "Region 50 file area"},
      {"R50_NEWS", "REGION", "Region 50 newsletters"},
      {"NET_5020", "REGION", "Net 5020 local files"},
      {"LOCAL_UPLOADS", "LOCAL", "Uploads of this system's users"},
      {"SYSOP_ONLY", "LOCAL", "Sysop's private transfers", true},
      {"HAM_RADIO", "HOBBY", "Amateur radio programs and logs"},
      {"ASTRONOMY", "HOBBY", "Star charts and astronomy software"},
      {"GENEALOGY", "HOBBY", "Family history programs and data"},
      {"MUSIC_MOD", "HOBBY", "Tracker music modules"},
      {"PICTURES", "HOBBY", "Pictures and artwork"},
      {"WEATHER", "HOBBY", "Weather maps and forecast tools"},
      // A text wider than the pick window, which then reaches the right edge of the screen.
      {"LONG_TEXTS", "LOCAL", "An area whose description runs on past the right edge of the pick list"},
  };
  return kAreas;
}

// Pads the tag with blanks so that the descriptions line up in one column.
std::string AreaTagText(const SampleArea& area) {
  std::string text = area.Tag;
  // At least one blank follows the tag, however long it is. NODEDIFF (8 characters) is padded to
  // max(9, 16) = 16, while a tag of 20 characters gets 21 and pushes its description to the right.
  text.resize(std::max(text.size() + 1, kTagColumn), ' ');
  return text + area.Description;
}

// Starts from a record of zero bytes, so whatever is not set below stays zero, the space after a
// short text included.
std::string AreaRecord(std::string_view tag_text, bool excluded) {
  std::string record(static_cast<std::size_t>(area_record::kSize), '\0');
  record[area_record::kExcludedOffset] = excluded ? 1 : 0;
  // One byte goes to the length in front of the text. With a record of 113 bytes and the text
  // field at byte 9, 103 characters are left; the longest sample text, that of LONG_TEXTS, takes
  // 16 + 70 = 86 and is not cut.
  const std::size_t room = record.size() - area_record::kTagTextOffset - 1;
  tag_text = tag_text.substr(0, room);
  record[area_record::kTagTextOffset] = static_cast<char>(tag_text.size());
  // Replaces as many bytes as it puts in, so the record keeps its size.
  record.replace(area_record::kTagTextOffset + 1, tag_text.size(), tag_text);
  return record;
}

std::string AreaRecordBytes(const SampleArea& area) { return AreaRecord(AreaTagText(area), area.Excluded); }

FileblockImage SampleAreaDatabase() { return AreaDatabase(SampleAreas()); }

// Adds the keys first, then each record with its entries. The keys count from 1 in the order they
// are added, and the numbers given to AddEntry below rely on that.
FileblockImage AreaDatabase(const std::vector<SampleArea>& areas) {
  FileblockWriter writer(area_record::kSize);
  writer.AddKey(area_record::kKeyLength, false);
  // This key must allow duplicates, as areas share groups: six of the sample's areas are in
  // FIDONET.
  writer.AddKey(area_record::kKeyLength, true);
  for (const SampleArea& area : areas) {
    std::int32_t record = writer.AddRecord(AreaRecordBytes(area));
    // Both entries carry the number AddRecord gave, so either key leads to the same record. Longer
    // tags and groups are cut to the key's length; the full tag still stands in the record's text.
    writer.AddEntry(1, area.Tag.substr(0, area_record::kKeyLength), record);
    writer.AddEntry(2, area.Group.substr(0, area_record::kKeyLength), record);
  }
  return writer.Build();
}

bool WriteSampleAreaDatabase(const std::string& host_directory) {
  // The name has no extension because the fileblock is written as two files, .DAT and .IX.
  return SampleAreaDatabase().WriteTo(host_directory + "/VRFECHO");
}

}  // namespace testkit
