// Writes a small sample system for trying the hatcher:
//
//   make_sample_system [--network TYPE] FOLDER
//
// FOLDER becomes drive V: (VRDRIVES=V=FOLDER) and receives
//   SYSTEM/VRCFG1.DAT   the suite configuration of node 1 (version 3), BBS dir V:\BBS\ and
//                       TIC dir V:\TIC\ (each with its final backslash)
//   SYSTEM/VRFECHO.DAT  the file-echo area database (and VRFECHO.IX), a few dozen areas, some
//                       excluded from the pick list and one with a text wider than its window
//   BBS/MAKEKELV.DAT    the BBS configuration, network type 0 (or TYPE)
//   TIC/                where the control files go
//   FILES/              a few files to hatch
//   HATCH.LST           a batch list of them
// Existing files of these names are replaced; control files already in TIC/ stay.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "testkit/bbs_config_builder.h"
#include "testkit/sample_area_database.h"
#include "testkit/system_config_builder.h"

namespace {

namespace fs = std::filesystem;

bool WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  file.close();
  if (!file) std::fprintf(stderr, "make_sample_system: cannot write %s\n", path.c_str());
  return static_cast<bool>(file);
}

// Deterministic contents, so that the CRCs of a fresh sample are always the same.
std::string SampleContents(const std::string& title, std::size_t size) {
  std::string text = title + "\r\n";
  std::uint32_t state = static_cast<std::uint32_t>(title.size()) * 2654435761u;
  while (text.size() < size) {
    state = state * 1664525u + 1013904223u;
    text += static_cast<char>('A' + (state >> 24) % 26);
    if (text.size() % 64 == 62) text += "\r\n";
  }
  text.resize(size);
  return text;
}

struct SampleFile {
  const char* name;
  const char* tag;
  const char* description;
  std::size_t size;
};

constexpr SampleFile kFiles[] = {
    {"NODEDIFF.A23", "NODEDIFF", "Weekly nodelist difference for day 023", 12345},
    {"VRUTIL10.ZIP", "VR_UTILS", "Vantrel utilities 1.0: packer, tosser and area manager", 65536},
    {"FIDONEWS.TXT", "FNEWS", "FidoNews volume 43 number 2", 4096},
    {"EMPTY.TXT", "TESTECHO", "An empty file is hatched too: its CRC is 00000000", 0},
};

}  // namespace

int main(int argc, char** argv) {
  std::uint8_t network_type = 0;
  if (argc == 4 && std::string(argv[1]) == "--network") {
    network_type = static_cast<std::uint8_t>(std::atoi(argv[2]));
    argv += 2;
    argc -= 2;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sample_system [--network TYPE] FOLDER\n");
    return 2;
  }
  const fs::path root = argv[1];
  std::error_code error;
  for (const char* folder : {"SYSTEM", "BBS", "TIC", "FILES"}) fs::create_directories(root / folder, error);
  if (error) {
    std::fprintf(stderr, "make_sample_system: cannot create folders in %s: %s\n", argv[1], error.message().c_str());
    return 1;
  }

  bool ok = WriteFile(root / "SYSTEM" / "VRCFG1.DAT",
                      testkit::SystemConfigBuilder().BbsDir("V:\\BBS\\").TicDir("V:\\TIC\\").IgnoreShareCheck(1).Bytes());
  ok = WriteFile(root / "BBS" / "MAKEKELV.DAT", testkit::BbsConfigBuilder().NetworkType(network_type).Bytes()) && ok;
  if (!testkit::WriteSampleAreaDatabase((root / "SYSTEM").string())) {
    std::fprintf(stderr, "make_sample_system: cannot write the area database in %s\n", (root / "SYSTEM").c_str());
    ok = false;
  }

  std::string list = "; Sample batch list: filename echotag description\r\n";
  for (const SampleFile& file : kFiles) {
    ok = WriteFile(root / "FILES" / file.name, SampleContents(file.name, file.size)) && ok;
    list += std::string("V:\\FILES\\") + file.name + " " + file.tag + " " + file.description + "\r\n";
  }
  ok = WriteFile(root / "HATCH.LST", list) && ok;
  if (!ok) return 1;
  std::printf("Sample system written to %s (drive V:)\n", argv[1]);
  return 0;
}
