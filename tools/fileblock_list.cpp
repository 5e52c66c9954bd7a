// Lists what a fileblock holds, through the engine: the entries of one key in key order, each
// with its record number, and for the area database (records of 113 bytes) whether the area is
// excluded from the pick list and its tag text.
//
//   fileblock_list [--network TYPE] [--repair] FILEBLOCK [KEY]
//
// FILEBLOCK is the fileblock's name as the program gives it to the engine (a DOS name such as
// V:\SYSTEM\VRFECHO.DAT with VRDRIVES set, or a host path); KEY defaults to 1.  The engine
// reads the files read-only.  With --network 2 the tool is one more station of a database the
// nodes share (a slot, the open lock, the read lock around runs of steps, each run's records
// read after it); --network 0 is the default.  A station needs the dialog file, which a
// read-only open cannot make: on a database no station has opened yet the tool opens as a
// station that may write, and so makes it as every station does (it still writes no record).
// --repair opens the fileblock for writing, so that a journal a crashed station left in the
// dialog file is replayed by the open; it refuses while another station has the fileblock open
// (holds locks in the dialog file), whose change sets the replay would take for a journal.  The
// exit code is 0 when the whole key was listed, 1 on an engine error (its code and text go to
// standard error, locks included) or a refused repair, 2 on a usage error.  Alone (--network 0)
// on a database whose dialog file the nodes hold locks in and cannot be read without them, it
// says that --network 2 lists it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "areadb/area_record.h"
#include "isam/engine.h"
#include "isam/file_names.h"
#include "platform/charset.h"
#include "platform/control_characters.h"
#include "platform/services.h"
#include "text/cp437_conversion.h"

namespace {

constexpr long kHighestNetworkType = 2;

// The lines are in the locale's character set.  Keys and tags are code page 437, shown as the
// PC shows them; names come from the command line in the locale's set already.  Neither
// reaches the terminal with a control in it.
std::string Shown437(std::string_view text) { return text::Cp437GlyphsToCharset(text, platform::LocaleCharset()); }
std::string ShownName(std::string_view name) { return platform::BlankTerminalControls(name); }

int Failed(isam::Engine& engine, const char* what, isam::ErrorCode code) {
  std::fprintf(stderr, "fileblock_list: %s: engine error %d: %s", ShownName(what).c_str(), code,
               engine.EngineErrorText(code).Str().c_str());
  // The open names the fileblock; the file of it that failed (a dialog file link leading
  // nowhere, an index the user may not write) is what the sysop has to look at.
  const std::string failed(engine.FailedFile.View());
  if (!failed.empty() && failed != what) std::fprintf(stderr, " (%s)", ShownName(failed).c_str());
  std::fprintf(stderr, "\n");
  if (engine.HandleLost) {
    std::fprintf(stderr, "fileblock_list: the file server lost this station's open file and its locks "
                         "(a reconnect or a restart of it): run it again\n");
  } else if (engine.JournalLeft) {
    std::fprintf(stderr, "fileblock_list: a station stopped in mid-change and left its journal in the dialog "
                         "file: the next station opening the database for writing, or fileblock_list --repair, "
                         "replays it\n");
  }
  return 1;
}

int Failed(isam::Engine& engine, const char* what) { return Failed(engine, what, engine.EngineError); }

// Reads the records of a run's entries into records (record_length bytes each), outcomes[i]
// being record i's result; a record that fails does not keep the ones after it from being read.
void ReadRunRecords(isam::Engine& engine, isam::Fileblock* fileblock, std::span<const std::int32_t> numbers,
                    std::vector<std::uint8_t>& records, std::vector<isam::ErrorCode>& outcomes) {
  const auto length = static_cast<std::size_t>(fileblock->RecordLength());
  for (std::size_t from = 0; from < numbers.size();) {
    const std::size_t read = engine.ReadRecords(fileblock, numbers.subspan(from),
                                                std::span(records).subspan(from * length),
                                                std::span(outcomes).subspan(from));
    from += read;
    if (from < numbers.size()) {
      outcomes[from++] = engine.EngineError;
      engine.ClearEngineStatus();
    }
  }
}

int Usage() {
  std::fprintf(stderr,
               "usage: fileblock_list [--network TYPE] [--repair] FILEBLOCK [KEY]\n"
               "  --network TYPE  0: alone (the default); 2: one more station of the nodes sharing it\n"
               "                  (the first station to open it makes its dialog file)\n"
               "  --repair        replay the journal a crashed station left; refused while another\n"
               "                  station has the fileblock open\n");
  return 2;
}

// What the fileblock's dialog file says about other stations.
enum class DialogFile { Missing, Free, InUse, Unknown };

DialogFile LookAtDialogFile(std::string_view name, std::string& dialog_name) {
  isam::FileblockFileNames names;
  if (!isam::NamesOfFileblock(name, names)) return DialogFile::Unknown;  // the open says why
  dialog_name = names.Dialog.Str();
  platform::Dos& dos = *platform::Active().dos;
  namespace dos_mode = platform::dos;
  int handle = -1;
  const platform::DosError opened =
      dos.Open(names.Dialog.View(), dos_mode::kReadWrite | dos_mode::kDenyNone | dos_mode::kNoInherit, handle);
  if (opened == dos_mode::kFileNotFound) return DialogFile::Missing;
  if (opened != dos_mode::kOk) return DialogFile::Unknown;
  const bool in_use = dos.LockedByOther(handle, 0, dos_mode::kEveryOffset, platform::Access::Write);
  (void)dos.Close(handle);
  return in_use ? DialogFile::InUse : DialogFile::Free;
}

}  // namespace

int main(int argc, char** argv) {
  long network_type = 0;
  bool repair = false;
  int first = 1;
  for (; first < argc && std::strncmp(argv[first], "--", 2) == 0; ++first) {
    if (std::strcmp(argv[first], "--repair") == 0) {
      repair = true;
    } else if (std::strcmp(argv[first], "--network") == 0 && first + 1 < argc) {
      char* end = nullptr;
      network_type = std::strtol(argv[++first], &end, 10);
      if (*end != '\0' || network_type < 0 || network_type > kHighestNetworkType) return Usage();
    } else {
      return Usage();
    }
  }
  const int operands = argc - first;
  if (operands < 1 || operands > 2) return Usage();
  const char* name = argv[first];
  platform::SetHostArguments(argc, argv);
  long key_number = operands == 2 ? std::strtol(argv[first + 1], nullptr, 10) : 1;
  if (key_number < 1 || key_number > isam::kMaxKeys) {
    std::fprintf(stderr, "fileblock_list: KEY is a number from 1 to %d\n", isam::kMaxKeys);
    return 2;
  }
  auto k = static_cast<std::int16_t>(key_number);

  isam::Engine engine;
  engine.EngineInit(static_cast<std::uint8_t>(network_type), isam::kMinimalPageBuffers, 0);
  if (!engine.EngineOk) return Failed(engine, "start");
  isam::Fileblock* fileblock = nullptr;
  const bool shared = network_type != 0;
  std::string dialog_name;
  const DialogFile dialog = LookAtDialogFile(name, dialog_name);
  if (repair && dialog == DialogFile::InUse) {
    std::fprintf(stderr,
                 "fileblock_list: --repair refused: another station has %s open (it holds locks in %s); "
                 "repair it when every node has closed it\n",
                 ShownName(name).c_str(), ShownName(dialog_name).c_str());
    engine.EngineDone();
    return 1;
  }
  // A station of a shared database needs its slot and read locks, so it is not AllReadOnly.
  const bool joins = shared && dialog == DialogFile::Missing;
  engine.OpenFileblock(fileblock, name,
                       {.ReadOnly = !repair && !joins, .AllReadOnly = !repair && !shared, .Network = shared});
  if (!engine.EngineOk) {
    // Alone, the tool cannot read what the nodes are in the middle of changing; as one of them it can.
    if (!shared && dialog == DialogFile::InUse && engine.EngineError == isam::error::kNoDialogReadOnly) {
      std::fprintf(stderr, "fileblock_list: the nodes of network type 2 share %s (they hold locks in %s): "
                           "--network 2 lists it as one more node\n",
                   ShownName(name).c_str(), ShownName(dialog_name).c_str());
      engine.EngineDone();
      return 1;
    }
    int code = Failed(engine, name);
    if (joins) {
      std::fprintf(stderr, "fileblock_list: no station has opened it yet and this one cannot make %s: "
                           "start a node first, or list it without --network\n",
                   ShownName(dialog_name).c_str());
    }
    engine.EngineDone();
    return code;
  }

  std::int32_t record_length = fileblock->RecordLength();
  bool areas = record_length == areadb::area_record::kSize;
  std::printf("%s: records of %d bytes, %d keys; key %d of length %d%s\n",
              ShownName(engine.FileblockName(fileblock).View()).c_str(), record_length, fileblock->KeyCount, k, k <= fileblock->KeyCount ? fileblock->Keys[k].KeyLength : 0,
              k <= fileblock->KeyCount && fileblock->Keys[k].AllowDuplicates ? ", duplicates allowed" : "");
  // The entries of a run under one read lock, then their records with the run ended.
  std::vector<std::uint8_t> records(isam::kKeyRunSteps * static_cast<std::size_t>(record_length));
  std::vector<isam::ErrorCode> outcomes(isam::kKeyRunSteps);
  std::vector<std::int32_t> numbers;
  std::vector<isam::KeyText> keys;
  std::int32_t record_number = 0;
  isam::KeyText key;
  int entries = 0;
  int result = 0;
  engine.ResetKeyPosition(fileblock, k);
  while (engine.EngineOk) {
    numbers.clear();
    keys.clear();
    while (numbers.size() < isam::kKeyRunSteps) {
      engine.NextKeyInRun(fileblock, k, record_number, key);
      if (!engine.EngineOk) break;
      numbers.push_back(record_number);
      keys.push_back(key);
    }
    const isam::EngineStatus steps = engine;
    if (steps.EngineOk) {
      engine.EndKeyRun(fileblock);
      if (!engine.EngineOk) break;
    }
    if (areas) ReadRunRecords(engine, fileblock, numbers, records, outcomes);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      ++entries;
      std::string line = std::to_string(numbers[i]);
      line.insert(0, line.size() < 8 ? 8 - line.size() : 0, ' ');
      std::string shown_key = Shown437(keys[i].View());
      line += "  " + shown_key + std::string(keys[i].Length() < 28 ? 28 - keys[i].Length() : 1, ' ');
      if (areas) {
        const std::span<const std::uint8_t> record(records.data() + i * static_cast<std::size_t>(record_length),
                                                   static_cast<std::size_t>(record_length));
        if (outcomes[i] != isam::error::kNone) {
          result = Failed(engine, ("record " + std::to_string(numbers[i])).c_str(), outcomes[i]);
        } else {
          line += (areadb::AreaExcluded(record) ? "excluded  " : "          ") +
                  Shown437(areadb::AreaTagText(record));
        }
      }
      std::printf("%s\n", line.c_str());
    }
    static_cast<isam::EngineStatus&>(engine) = steps;
  }
  if (engine.EngineError != isam::error::kNoLargerKey) result = Failed(engine, "key");
  std::printf("%d entries\n", entries);
  engine.CloseFileblock(fileblock);
  engine.EngineDone();
  return result;
}
