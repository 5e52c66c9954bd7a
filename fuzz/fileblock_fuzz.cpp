// The engine on arbitrary fileblock files: the input holds a data file, an index file and
// optionally a dialog file (change sets, a save-mode journal, anything); the target opens the
// fileblock, alone or as a station of network type 2, walks every key to its end, reads every
// record the keys name and closes it again.  Damaged bytes must end in an engine error, never
// in a crash, a hang or a read or write outside a buffer or the files' positions.
//
// Input: a flags byte (1 read-only, 2 save mode, 4 a dialog file follows the index, 8 network
// type 2 with Network set, 16 AllReadOnly), the data and index lengths (32-bit,
// little-endian), the data bytes, the index bytes, the dialog bytes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "isam/engine.h"
#include "testkit/dialog_file_writer.h"
#include "testkit/fileblock_fuzz_input.h"
#include "testkit/fileblock_writer.h"
#include "testkit/fuzz_seeds.h"
#include "testkit/sample_area_database.h"
#include "testkit/scoped_platform.h"

namespace {

constexpr std::uint8_t kReadOnly = 1;
constexpr std::uint8_t kSaveMode = 2;
constexpr std::uint8_t kDialog = 4;
constexpr std::uint8_t kNetwork = 8;
constexpr std::uint8_t kAllReadOnly = 16;
constexpr std::size_t kLargestRecordRead = 1 << 16;

testkit::FileblockImage Tree(int entries, int items_per_page, bool duplicates) {
  testkit::FileblockWriter writer(30);
  writer.AddKey(6, duplicates, items_per_page).AddKey(3, true, 3).UnusedByte(0xA7);
  for (int i = 0; i < entries; ++i) {
    std::string name = "N" + std::to_string(i * 37 % 1000);
    std::int32_t record = writer.AddRecord("....." + name);
    writer.AddEntry(1, name, record).AddEntry(2, name.substr(0, 2), record);
  }
  return writer.FreeRecords(2).FreePages(1, 2).Build();
}

testkit::FuzzSeeds Seeds() {
  std::vector<std::string> seeds;
  seeds.push_back(testkit::FileblockFuzzInput(0, testkit::SampleAreaDatabase()));
  seeds.push_back(testkit::FileblockFuzzInput(kReadOnly, Tree(20, 2, false)));
  seeds.push_back(testkit::FileblockFuzzInput(kSaveMode | kDialog, Tree(15, 1, true), std::string(1, '\0')));
  seeds.push_back(testkit::FileblockFuzzInput(kDialog, Tree(5, 62, false), std::string("\0\xD0\x07\0", 4)));
  // Dialog files of a shared fileblock: change sets with bits set, journals whole and broken.
  std::string sets = testkit::ChangeSets(2);
  testkit::SetChangeBits(sets, 2, 7, {0, 2, 3});
  seeds.push_back(testkit::FileblockFuzzInput(kDialog | kNetwork, Tree(30, 3, true), sets));
  testkit::Journal::Header header;
  header.Key = 1;
  header.PageSize = 62 * 6 + 564;
  header.FreeListHead = 2;
  header.Link = -1;
  header.RootPage = 1;
  testkit::Journal journal;
  journal.Page(1, 6, 1, 0, {{1, 0, "N0"}, {2, 0, "N37"}}).HeaderEntry(header);
  seeds.push_back(testkit::FileblockFuzzInput(kDialog | kSaveMode, Tree(10, 4, false), journal.End()));
  seeds.push_back(testkit::FileblockFuzzInput(kDialog | kNetwork, Tree(10, 4, false), journal.BrokenOff(5)));
  seeds.push_back(testkit::FileblockFuzzInput(kDialog | kNetwork | kAllReadOnly, Tree(12, 2, false), sets));
  testkit::FileblockImage damaged = Tree(20, 2, false);
  testkit::PutInt32(damaged.Index, damaged.ItemOffset(1, damaged.KeyOf(1).RootPage, 1) + 4, damaged.KeyOf(1).RootPage);
  seeds.push_back(testkit::FileblockFuzzInput(kReadOnly, damaged));
  testkit::FileblockWriter empty(22);
  seeds.push_back(testkit::FileblockFuzzInput(0, empty.AddKey(35, false).Build()));
  testkit::FuzzSeeds named;
  for (std::size_t i = 0; i < seeds.size(); ++i) named.emplace_back("fileblock" + std::to_string(i), seeds[i]);
  return named;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  testkit::WriteFuzzSeeds(Seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  testkit::ScopedPlatform& platform = testkit::FuzzTargetPlatform();
  const std::optional<testkit::FileblockFuzzFiles> files = testkit::SplitFileblockFuzzInput(data, size);
  if (!files) return 0;
  const std::uint8_t flags = files->Flags;
  platform.WriteFile("FB.DAT", files->Data);
  platform.WriteFile("FB.IX", files->Index);
  std::error_code ignored;
  std::filesystem::remove(platform.HostPath("FB.DIA"), ignored);
  if (flags & kDialog) platform.WriteFile("FB.DIA", files->Dialog);

  const bool network = flags & kNetwork;
  isam::Engine engine;
  engine.EngineInit(network ? 2 : 0, isam::kMinimalPageBuffers, 0);
  if (!engine.EngineOk) std::abort();
  isam::Fileblock* fileblock = nullptr;
  engine.OpenFileblock(fileblock, "C:\\FB", {.ReadOnly = (flags & kReadOnly) != 0,
                                                .AllReadOnly = (flags & kAllReadOnly) != 0,
                                                .SaveMode = (flags & kSaveMode) != 0,
                                                .Network = network});
  if (engine.EngineOk) {
    std::size_t record_length = static_cast<std::size_t>(fileblock->RecordLength());
    std::vector<std::uint8_t> record(std::min(record_length, kLargestRecordRead));
    for (std::int16_t k = 1; k <= fileblock->KeyCount; ++k) {
      std::int32_t number = 0;
      isam::KeyText key;
      for (;;) {
        engine.NextKeyInOrder(fileblock, k, number, key);
        if (!engine.EngineOk) break;
        engine.ReadRecord(fileblock, number, record);
      }
    }
    for (std::int32_t number : {0, 1, -1, 2147483647}) engine.ReadRecord(fileblock, number, record);
    engine.CloseFileblock(fileblock);
  }
  // The files are the target's own and writable: every close must succeed.
  engine.EngineDone();
  if (!engine.EngineOk) std::abort();
  return 0;
}
