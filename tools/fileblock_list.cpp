// Lists what a fileblock holds, through the engine: the entries of one key in key order, each
// with its record number, and for the area database (records of 113 bytes) whether the area is
// excluded from the pick list and its tag text.
//
//   fileblock_list FILEBLOCK [KEY]
//
// FILEBLOCK is the fileblock's name as the program gives it to the engine (a DOS name such as
// V:\SYSTEM\VRFECHO.DAT with VRDRIVES set, or a host path); KEY defaults to 1.  The engine
// reads the files read-only; the exit code is 0 when the whole key was listed, 1 on an engine
// error (its code and text go to standard error), 2 on a usage error.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "areadb/area_record.h"
#include "isam/engine.h"
#include "platform/services.h"
#include "platform/terminal/cp437.h"

namespace {

int Failed(isam::Engine& engine, const char* what) {
  std::fprintf(stderr, "fileblock_list: %s: engine error %d: %s\n", what, engine.EngineError,
               engine.EngineErrorText(engine.EngineError).Str().c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: fileblock_list FILEBLOCK [KEY]\n");
    return 2;
  }
  platform::SetHostArguments(argc, argv);
  long keyNumber = argc == 3 ? std::strtol(argv[2], nullptr, 10) : 1;
  if (keyNumber < 1 || keyNumber > isam::kMaxKeys) {
    std::fprintf(stderr, "fileblock_list: KEY is a number from 1 to %d\n", isam::kMaxKeys);
    return 2;
  }
  auto k = static_cast<std::int16_t>(keyNumber);

  isam::Engine engine;
  engine.EngineInit(0, isam::kMinimalPageBuffers, 0);
  if (!engine.EngineOk) return Failed(engine, "start");
  isam::Fileblock* fileblock = nullptr;
  engine.OpenFileblock(fileblock, argv[1], true, true, false, false);
  if (!engine.EngineOk) {
    int code = Failed(engine, argv[1]);
    engine.EngineDone();
    return code;
  }

  std::int32_t recordLength = fileblock->RecordLength();
  bool areas = recordLength == areadb::area_record::kSize;
  std::printf("%s: records of %d bytes, %d keys; key %d of length %d%s\n",
              platform::Cp437TextToUtf8(engine.FileblockName(fileblock).View()).c_str(), recordLength, fileblock->KeyCount, k, k <= fileblock->KeyCount ? fileblock->Keys[k].KeyLength : 0,
              k <= fileblock->KeyCount && fileblock->Keys[k].AllowDuplicates ? ", duplicates allowed" : "");
  std::vector<std::uint8_t> record(static_cast<std::size_t>(recordLength));
  std::int32_t recordNumber = 0;
  isam::KeyText key;
  int entries = 0;
  int result = 0;
  engine.ResetKeyPosition(fileblock, k);
  while (engine.EngineOk) {
    engine.NextKeyInOrder(fileblock, k, recordNumber, key);
    if (!engine.EngineOk) break;
    ++entries;
    std::string line = std::to_string(recordNumber);
    line.insert(0, line.size() < 8 ? 8 - line.size() : 0, ' ');
    std::string shownKey = platform::Cp437TextToUtf8(key.View());
    line += "  " + shownKey + std::string(key.Length() < 28 ? 28 - key.Length() : 1, ' ');
    if (areas) {
      engine.ReadRecord(fileblock, recordNumber, record);
      if (!engine.EngineOk) {
        result = Failed(engine, ("record " + std::to_string(recordNumber)).c_str());
        engine.ClearEngineStatus();
      } else {
        line += (areadb::AreaExcluded(record) ? "excluded  " : "          ") +
                platform::Cp437TextToUtf8(areadb::AreaTagText(record));
      }
    }
    std::printf("%s\n", line.c_str());
  }
  if (engine.EngineError != isam::error::kNoLargerKey) result = Failed(engine, "key");
  std::printf("%d entries\n", entries);
  engine.CloseFileblock(fileblock);
  engine.EngineDone();
  return result;
}
