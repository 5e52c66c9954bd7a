// The FILE_ID.DIZ line of archives that the archivers a test machine can install make.
#include "platform/archive_description.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/stop_request.h"
#include "testkit/scoped_platform.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// The shell's exit status is 0 only when it finds the command. The name goes into the shell line
// unquoted, so it has to be a plain word.
bool HaveTool(const std::string& tool) { return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0; }

class ArchiveDescriptionTest : public ::testing::Test {
 protected:
  // Runs the archiver's command in a folder of its own holding the files; the archive it
  // made, or "" when the command failed.
  std::string Make(const std::string& command, const std::vector<std::pair<std::string, std::string>>& files,
                   const std::string& archive) {
    // A new folder for each call keeps the files of an earlier archive out of the * below.
    const std::string folder = "WORK" + std::to_string(++made_);
    for (const auto& [name, bytes] : files) platform_.WriteFile(folder + "/" + name, bytes);
    // Needed when no files are given: nothing has then made the folder, and cd would fail.
    fs::create_directories(platform_.HostPath(folder));
    // The archive is made beside the work folder, not in it, so that * cannot pick up the archive
    // itself.
    const std::string path = platform_.HostPath(archive);
    // The shell expands * inside the work folder, so names are stored without a folder in front.
    // Entries come in the shell's sorted order, not in that of the vector, and include files that
    // the command itself made before its last &&.
    const std::string shell = "cd '" + platform_.HostPath(folder) + "' && " + command + " '" + path + "' " +
                              (files.empty() ? std::string() : "*") + " >/dev/null 2>&1";
    return std::system(shell.c_str()) == 0 ? path : std::string();
  }

  testkit::ScopedPlatform platform_;
  // Tests also use it in archive names. The name is built before Make raises the count, so the
  // first is A0.ZIP, the next A1.ZIP; zip would add to an archive that already exists.
  int made_ = 0;
};

// An empty line and a line of blanks and a tab come before the text. The line expected from it
// keeps its leading and trailing spaces.
const std::string kDiz = "\r\n \t \r\n  Great tools v1.2  \r\nfor DOS\r\n";

TEST_F(ArchiveDescriptionTest, TheFirstLineThatHoldsText) {
  if (!HaveTool("zip")) GTEST_SKIP() << "zip is not installed (scripts/install-deps.sh installs it)";
  struct Case {
    std::string what;
    std::vector<std::pair<std::string, std::string>> files;
    std::optional<std::string> line;
  };
  // CR and LF each end a line by themselves, and a line of control characters such as 01 02 holds
  // no text. Colour sequences are removed before a line is judged, so a line made only of them is
  // passed over. A DIZ in a subfolder does not describe the archive, and a blank one gives nullopt
  // just as a missing one does.
  const Case cases[] = {
      {"DIZ after the program", {{"TOOL.EXE", std::string(5000, 'x')}, {"FILE_ID.DIZ", kDiz}}, "  Great tools v1.2  "},
      {"name in lower case", {{"file_id.diz", "one line"}}, "one line"},
      {"lines ended by LF or CR", {{"FILE_ID.DIZ", "\n\r\x01\x02\rsecond"}}, "second"},
      {"ANSI colours", {{"FILE_ID.DIZ", "\x1b[0m\x1b[2J\r\n\x1b[1;33mGreat\x1b[0m tools\r\n"}}, "Great tools"},
      {"only in a subfolder", {{"SUB/FILE_ID.DIZ", kDiz}, {"A.TXT", "a"}}, std::nullopt},
      {"blank DIZ", {{"FILE_ID.DIZ", " \r\n\t\r\n"}}, std::nullopt},
      {"no DIZ", {{"README.TXT", "Great"}}, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::string archive = Make("zip -qr", c.files, "A" + std::to_string(made_) + ".ZIP");
    ASSERT_FALSE(archive.empty()) << c.what;
    EXPECT_EQ(ArchiveDizLine(archive), c.line) << c.what;
  }
}

TEST_F(ArchiveDescriptionTest, SevenZipAndTar) {
  const std::vector<std::pair<std::string, std::string>> files = {{"TOOL.EXE", "bytes"}, {"FILE_ID.DIZ", kDiz}};
  const std::string tar = Make("tar czf", files, "T.TGZ");
  ASSERT_FALSE(tar.empty());
  EXPECT_EQ(ArchiveDizLine(tar), "  Great tools v1.2  ");
  // Asked only after the tar part, whose expectations therefore count even where 7z is missing.
  if (!HaveTool("7z")) GTEST_SKIP() << "7z is not installed (p7zip-full; scripts/install-deps.sh installs it)";
  const std::string seven = Make("7z a -bd", files, "S.7Z");
  ASSERT_FALSE(seven.empty());
  EXPECT_EQ(ArchiveDizLine(seven), "  Great tools v1.2  ");
}

// An LHA archive of stored (-lh0-) files with level-0 headers, as the DOS archivers wrote
// them: Debian packages no archiver that writes LHA without Java.  Each header is its size
// and checksum, the method, the packed and original sizes, a DOS time, the attribute, the
// level, the name and the CRC-16 (polynomial A001, reflected) of the data; a 0 byte ends it.
std::string LhaOf(const std::vector<std::pair<std::string, std::string>>& files) {
  // Lowest byte first, as LHA stores its numbers: le(0x1234, 2) gives 34 12.
  const auto le = [](std::uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
  };
  std::string archive;
  for (const auto& [name, data] : files) {
    std::uint16_t crc = 0;
    for (const char c : data) {
      crc ^= static_cast<unsigned char>(c);
      // One step per bit, lowest first: shift right, and apply the polynomial when the bit shifted
      // out was 1.
      for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
    }
    const auto size = static_cast<std::uint32_t>(data.size());
    // Both sizes are the same because the data is stored unpacked. The body has 22 bytes plus the
    // name, so README.TXT gives 32; that number must fit the single size byte written below.
    const std::string body = "-lh0-" + le(size, 4) + le(size, 4) + le(0x5A210000, 4) + '\x20' + '\0' +
                             static_cast<char>(name.size()) + name + le(crc, 2);
    // The checksum covers the body alone, without the size byte and the checksum byte, and keeps
    // the low 8 bits of the sum.
    unsigned sum = 0;
    for (const char c : body) sum += static_cast<unsigned char>(c);
    archive += static_cast<char>(body.size());
    archive += static_cast<char>(sum & 0xFF);
    archive += body + data;
  }
  return archive + '\0';
}

TEST_F(ArchiveDescriptionTest, LhaStoredAsDosArchiversWroteIt) {
  // The DIZ comes second and in lower case: the reader has to step over the first entry's data by
  // its packed size and compare names without regard to case.
  platform_.WriteFile("L.LZH", LhaOf({{"README.TXT", "read me\r\n"}, {"file_id.diz", kDiz}}));
  EXPECT_EQ(ArchiveDizLine(platform_.HostPath("L.LZH")), "  Great tools v1.2  ");
  platform_.WriteFile("N.LZH", LhaOf({{"README.TXT", "read me\r\n"}}));
  EXPECT_EQ(ArchiveDizLine(platform_.HostPath("N.LZH")), std::nullopt);
}

TEST_F(ArchiveDescriptionTest, LhaOfAnInstalledArchiver) {
  if (!HaveTool("lha")) GTEST_SKIP() << "no lha archiver that writes archives is installed";
  const std::string archive = Make("lha aq", {{"FILE_ID.DIZ", kDiz}}, "A.LZH");
  // Some programs of this name can only unpack, which is no failure of the code tested here.
  if (archive.empty()) GTEST_SKIP() << "the installed lha cannot create an archive";
  EXPECT_EQ(ArchiveDizLine(archive), "  Great tools v1.2  ");
}

// A small archive that unpacks to much before its DIZ: the search reads a bounded amount,
// decompressed, and a bounded number of entries, and then gives up.
TEST_F(ArchiveDescriptionTest, TheSearchReadsABoundedAmountAndNumberOfEntries) {
  if (!HaveTool("zstd")) GTEST_SKIP() << "zstd is not installed (scripts/install-deps.sh installs it)";
  struct Case {
    std::string what;
    // It runs in the work folder before tar's * is expanded. Its names begin with A, B or E and so
    // sort before FILE_ID.DIZ, which puts the DIZ last.
    std::string before;  // the command that puts the entries before FILE_ID.DIZ
    std::optional<std::string> line;
  };
  // The cases lie just around these two limits. Whoever changes a limit gets a compile error here
  // and has to choose new sizes and counts.
  static_assert(kArchiveReadBudget == 64u << 20 && kArchiveEntryLimit == 10000);
  // The budget is for the whole archive: three files of 30 MiB are each below 64 MiB but together
  // 90. With 9000 empty files the DIZ is entry 9001 and is found; with 10000 it is entry 10001,
  // one past the limit.
  const Case cases[] = {
      {"60 MiB of zeros", "truncate -s 60M A.BIN", "  Great tools v1.2  "},
      {"70 MiB of zeros", "truncate -s 70M A.BIN", std::nullopt},
      {"three files of 30 MiB", "truncate -s 30M A.BIN B.BIN C.BIN", std::nullopt},
      {"9000 empty files", "seq -f 'E%05g' 9000 | xargs touch", "  Great tools v1.2  "},
      {"10000 empty files", "seq -f 'E%05g' 10000 | xargs touch", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::string archive =
        Make(c.before + " && tar --zstd -cf", {{"FILE_ID.DIZ", kDiz}}, "B" + std::to_string(made_) + ".TZS");
    ASSERT_FALSE(archive.empty()) << c.what;
    EXPECT_EQ(ArchiveDizLine(archive), c.line) << c.what;
  }
}

TEST_F(ArchiveDescriptionTest, AStopEndsTheSearch) {
  // The megabyte of zeros ahead of the DIZ gives the search enough blocks to ask several times
  // before it could find the line.
  const std::string archive = Make("truncate -s 1M A.BIN && tar czf", {{"FILE_ID.DIZ", kDiz}}, "S.TGZ");
  ASSERT_FALSE(archive.empty());
  int asked = 0;
  {
    // Answers no three times and yes the fourth time. The check is in force only within this
    // block.
    const ScopedStopCheck stop([&] { return ++asked > 3; });
    EXPECT_EQ(ArchiveDizLine(archive), std::nullopt);
  }
  EXPECT_EQ(asked, 4) << "looked for a stop after every block until one came";
  // With the check gone the same archive gives its line, so the nullopt above came from the stop
  // and not from the archive.
  EXPECT_EQ(ArchiveDizLine(archive), "  Great tools v1.2  ");
}

TEST_F(ArchiveDescriptionTest, DamagedArchivesAndOtherFilesHaveNone) {
  platform_.WriteFile("EMPTY", "");
  // The file name as plain text in a file that is no archive must not be taken for an entry.
  platform_.WriteFile("TEXT.TXT", "FILE_ID.DIZ\r\nGreat tools\r\n");
  // Starts with the signature of a zip entry, but no valid header follows it.
  platform_.WriteFile("NOISE.BIN", std::string("PK\x03\x04", 4) + std::string(3000, '\xA5'));
  for (const std::string name : {"EMPTY", "TEXT.TXT", "NOISE.BIN", "MISSING.ZIP"})
    EXPECT_EQ(ArchiveDizLine(platform_.HostPath(name)), std::nullopt) << name;
  EXPECT_EQ(ArchiveDizLine(platform_.HostPath("")), std::nullopt);  // a folder

  if (!HaveTool("zip")) GTEST_SKIP() << "zip is not installed (scripts/install-deps.sh installs it)";
  // 2000 equal letters pack well, so the entry is a compressed stream in which changed bytes
  // matter.
  const std::string archive = Make("zip -q9", {{"FILE_ID.DIZ", std::string(2000, 'G') + "\r\n"}}, "BAD.ZIP");
  ASSERT_FALSE(archive.empty());
  std::string bytes = platform_.ReadFile("BAD.ZIP");
  // The entry's data starts after its local header: 30 bytes, the name and the extra field.
  const std::size_t data = 30 + 11 + static_cast<unsigned char>(bytes[28]) + 256 * static_cast<unsigned char>(bytes[29]);
  ASSERT_LT(data + 8, bytes.size());
  // Six bytes inside the packed data are changed; XOR with a value other than 0 alters each of
  // them. The headers stay whole, so the entry is still listed and the failure comes while its
  // content is read.
  for (std::size_t i = data + 2; i < data + 8; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
  platform_.WriteFile("BAD.ZIP", bytes);
  EXPECT_EQ(ArchiveDizLine(archive), std::nullopt);
  // 20 bytes end inside the first local header, which alone takes 30.
  platform_.WriteFile("CUT.ZIP", bytes.substr(0, 20));
  EXPECT_EQ(ArchiveDizLine(platform_.HostPath("CUT.ZIP")), std::nullopt);
}

}  // namespace
}  // namespace platform
