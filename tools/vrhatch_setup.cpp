// vrhatch-setup: writes a new Vantrel system for the hatcher where the suite has none yet.
//
//   vrhatch-setup [--node N] [--network 0|2] [--drive LETTER] [--tic NAME] [--bbs NAME]
//                 [--files NAME] [--areas LIST] FOLDER
//
// FOLDER (a host folder) becomes the drive LETTER (V by default) and receives
//   SYSTEM/VRCFG<N>.DAT   the node's configuration (record version 3), naming the BBS and TIC
//                         folders by their DOS names (V:\BBS\, V:\TIC\)
//   SYSTEM/VRFECHO.DAT    the area database (and VRFECHO.IX): the areas of LIST, else none
//   BBS/MAKEKELV.DAT      the BBS configuration: the network type, save mode off
//   TIC/, FILES/          the folders for the control files and for the files to hatch
// Nothing that exists is overwritten: the run refuses before it writes anything.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "testkit/bbs_config_builder.h"
#include "testkit/sample_area_database.h"
#include "testkit/system_config_builder.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: vrhatch-setup [--node N] [--network 0|2] [--drive LETTER] [--tic NAME] [--bbs NAME]\n"
    "                     [--files NAME] [--areas LIST] FOLDER\n"
    "\n"
    "Writes a new Vantrel system into FOLDER for vrhatch, refusing to overwrite anything:\n"
    "  SYSTEM/VRCFG<N>.DAT  the configuration of node N (--node, 1 by default)\n"
    "  SYSTEM/VRFECHO.DAT   the area database, with the areas of LIST (a line each: tag and\n"
    "                       description), else empty; and VRFECHO.IX\n"
    "  BBS/MAKEKELV.DAT     the BBS configuration: --network 0 (one node, the default) or 2\n"
    "                       (nodes sharing the databases through byte-range locks)\n"
    "  TIC/, FILES/         the folders for the control files and the files to hatch\n"
    "                       (--tic, --bbs, --files name other folders below FOLDER)\n"
    "FOLDER becomes drive LETTER (--drive, V by default); the settings to use it are printed.\n";

struct Options {
  unsigned Node = 1;
  unsigned Network = 0;
  char Drive = 'V';
  std::string Tic = "TIC", Bbs = "BBS", Files = "FILES", Areas;
  fs::path Folder;
};

bool Fail(const std::string& why) {
  std::fprintf(stderr, "vrhatch-setup: %s\n", why.c_str());
  return false;
}

// A folder name below FOLDER: letters, digits and the characters DOS allows, no separators.
bool IsFolderName(const std::string& name) {
  if (name.empty() || name.size() > 8) return false;
  for (char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-')) return false;
  return true;
}

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

bool ParseNumber(const std::string& text, unsigned most, unsigned& value) {
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  value = static_cast<unsigned>(std::stoul(text));
  return value <= most;
}

// 0 when the options were read, 1 for --help, 2 when they are wrong (the reason written).
int ParseOptions(int argc, char** argv, Options& options) {
  std::vector<std::string> words(argv + 1, argv + argc);
  if (words.size() == 1 && (words[0] == "--help" || words[0] == "-h")) return 1;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (!word.starts_with("--")) {
      if (!options.Folder.empty()) return Fail("one FOLDER only: " + word), 2;
      options.Folder = word;
      continue;
    }
    if (i + 1 == words.size()) return Fail(word + " needs a value"), 2;
    const std::string value = words[++i];
    if (word == "--node") {
      if (!ParseNumber(value, 65535, options.Node)) return Fail("--node takes a number up to 65535"), 2;
    } else if (word == "--network") {
      if (!ParseNumber(value, 2, options.Network) || options.Network == 1)
        return Fail("--network takes 0 (no network) or 2 (DOS file sharing); 1, NetWare, cannot run on Linux"), 2;
    } else if (word == "--drive") {
      if (value.size() != 1 || !std::isalpha(static_cast<unsigned char>(value[0])))
        return Fail("--drive takes a letter"), 2;
      options.Drive = Upper(value)[0];
    } else if (word == "--tic" || word == "--bbs" || word == "--files") {
      if (!IsFolderName(value)) return Fail(word + " takes a folder name of up to 8 letters and digits"), 2;
      (word == "--tic" ? options.Tic : word == "--bbs" ? options.Bbs : options.Files) = Upper(value);
    } else if (word == "--areas") {
      options.Areas = value;
    } else {
      return Fail("unknown option " + word + ": vrhatch-setup --help lists them"), 2;
    }
  }
  if (options.Folder.empty()) return Fail("no FOLDER: vrhatch-setup --help"), 2;
  return 0;
}

// The areas of a list: a line each, the tag (the first word), then the description; empty
// lines and lines starting with ; or # are left out.
bool ReadAreas(const std::string& path, std::vector<testkit::SampleArea>& areas) {
  std::ifstream list(path, std::ios::binary);
  if (!list) return Fail("cannot read the area list " + path);
  std::set<std::string> keys;
  std::string line;
  for (int number = 1; std::getline(list, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == ';' || line[start] == '#') continue;
    const std::size_t tag_end = line.find_first_of(" \t", start);
    testkit::SampleArea area;
    area.Tag = Upper(line.substr(start, tag_end - start));
    if (tag_end != std::string::npos) {
      const std::size_t text = line.find_first_not_of(" \t", tag_end);
      if (text != std::string::npos) area.Description = line.substr(text);
    }
    for (unsigned char c : area.Tag + area.Description)
      if (c < 0x20 || c == 0x7F) return Fail(path + ":" + std::to_string(number) + ": a control character");
    if (area.Tag.size() > 30) return Fail(path + ":" + std::to_string(number) + ": a tag longer than 30 characters");
    if (!keys.insert(area.Tag.substr(0, testkit::area_record::kKeyLength)).second)
      return Fail(path + ":" + std::to_string(number) + ": the tag " + area.Tag + " twice");
    areas.push_back(std::move(area));
  }
  return true;
}

// Creates the file exclusively (never over one that appeared meanwhile) with the bytes.
bool WriteNew(const fs::path& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wbx");
  if (file == nullptr) return Fail("cannot create " + path.string());
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (std::fclose(file) != 0 || !written) return Fail("cannot write " + path.string());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  const int parsed = ParseOptions(argc, argv, options);
  if (parsed == 1) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (parsed != 0) return 2;

  std::vector<testkit::SampleArea> areas;
  if (!options.Areas.empty() && !ReadAreas(options.Areas, areas)) return 1;

  const fs::path root = fs::absolute(options.Folder);
  const std::string drive = std::string(1, options.Drive) + ":\\";
  const fs::path system = root / "SYSTEM";
  const fs::path config = system / ("VRCFG" + std::to_string(options.Node) + ".DAT");
  const fs::path makekelv = root / options.Bbs / "MAKEKELV.DAT";
  const std::vector<fs::path> files = {config, system / "VRFECHO.DAT", system / "VRFECHO.IX", makekelv};
  // Every file is looked at before anything is written: a system half written over is worse
  // than none.  A name under which anything stands, a link leading nowhere too, is taken.
  for (const fs::path& file : files) {
    std::error_code error;
    if (fs::symlink_status(file, error).type() != fs::file_type::not_found)
      return Fail(file.string() + " exists: nothing was written"), 1;
  }
  std::error_code error;
  for (const fs::path& folder : {system, root / options.Bbs, root / options.Tic, root / options.Files}) {
    fs::create_directories(folder, error);
    if (error) return Fail("cannot create " + folder.string() + ": " + error.message()), 1;
  }

  const testkit::FileblockImage database = testkit::AreaDatabase(areas);
  const bool ok =
      WriteNew(config, testkit::SystemConfigBuilder()
                           .BbsDir(drive + options.Bbs + "\\")
                           .TicDir(drive + options.Tic + "\\")
                           .IgnoreShareCheck(1)
                           .Bytes()) &&
      WriteNew(makekelv, testkit::BbsConfigBuilder().NetworkType(static_cast<std::uint8_t>(options.Network)).Bytes()) &&
      WriteNew(system / "VRFECHO.DAT", database.Data) && WriteNew(system / "VRFECHO.IX", database.Index);
  if (!ok) return 1;
  std::printf("A new system in %s, node %u, network type %u, %zu areas.\n", root.c_str(), options.Node,
              options.Network, areas.size());
  std::printf("Its settings, for /etc/vrhatch/vrhatch.conf or the environment:\n");
  std::printf("VRDRIVES='%c=%s'\nVRSYS='%c:\\SYSTEM'\nKVNODEID=%u\n", options.Drive, root.c_str(), options.Drive,
              options.Node);
  std::printf("The files to hatch go in %s (%s%s\\).\n", (root / options.Files).c_str(), drive.c_str(),
              options.Files.c_str());
  return 0;
}
