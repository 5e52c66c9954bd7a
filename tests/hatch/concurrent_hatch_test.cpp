// Eight copies of the real program hatching into one TIC directory at the same time.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "testkit/bbs_config_builder.h"
#include "testkit/scoped_platform.h"
#include "testkit/system_config_builder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kProcesses = 8;
constexpr int kHatchesEach = 100;

std::string FileName(int process, int index) {
  return "V:\\P" + std::to_string(process) + "\\F" + std::to_string(index) + ".DAT";
}

std::string Line(const std::string& text, const std::string& head) {
  const std::size_t start = text.find("\r\n" + head);
  if (start == std::string::npos) return "<none>";
  const std::size_t from = start + 2 + head.size();
  return text.substr(from, text.find("\r\n", from) - from);
}

TEST(ConcurrentHatchTest, EightProcessesWriteEightHundredDistinctCompleteControlFiles) {
  const char* binary = std::getenv("VRHATCH_BINARY");
  if (binary == nullptr || *binary == '\0') GTEST_SKIP() << "VRHATCH_BINARY is not set (run through ctest)";

  testkit::ScopedPlatform platform;  // for its temporary directory
  platform.WriteFile("SYSTEM/VRCFG1.DAT", testkit::SystemConfigBuilder().BbsDir("V:\\BBS\\").TicDir("V:\\TIC\\").Bytes());
  platform.WriteFile("BBS/MAKEKELV.DAT", testkit::BbsConfigBuilder().Bytes());
  fs::create_directory(platform.HostPath("TIC"));
  std::map<std::string, std::string> contents;  // file name -> its bytes
  for (int p = 0; p < kProcesses; ++p) {
    std::string list;
    for (int i = 0; i < kHatchesEach; ++i) {
      const std::string bytes = "process " + std::to_string(p) + " file " + std::to_string(i) + std::string(i * 37, 'x');
      platform.WriteFile("P" + std::to_string(p) + "/F" + std::to_string(i) + ".DAT", bytes);
      contents[FileName(p, i)] = bytes;
      list += FileName(p, i) + " TAG" + std::to_string(p) + " file " + std::to_string(i) + "\r\n";
    }
    platform.WriteFile("L" + std::to_string(p) + ".LST", list);
  }

  std::string script = "cd '" + platform.Directory() + "' || exit 1\nexport VRDRIVES='V=" + platform.Directory() +
                       "' VRSYS='V:\\SYSTEM'\n";
  for (int p = 0; p < kProcesses; ++p) {
    const std::string n = std::to_string(p);
    script += "('" + std::string(binary) + "' '@V:\\L" + n + ".LST' > OUT" + n + " 2>&1; echo $? > RC" + n + ") & ";
  }
  script += "wait";
  ASSERT_EQ(std::system(script.c_str()), 0);

  for (int p = 0; p < kProcesses; ++p) {
    const std::string n = std::to_string(p);
    EXPECT_EQ(platform.ReadFile("RC" + n), "0\n") << platform.ReadFile("OUT" + n);
    const std::string out = platform.ReadFile("OUT" + n);
    std::size_t hatched = 0;
    for (std::size_t at = out.find(" hatched to "); at != std::string::npos; at = out.find(" hatched to ", at + 1))
      ++hatched;
    EXPECT_EQ(hatched, static_cast<std::size_t>(kHatchesEach)) << out;
  }

  std::set<std::string> seen;
  int controlFiles = 0;
  for (const auto& entry : fs::directory_iterator(platform.HostPath("TIC"))) {
    ++controlFiles;
    const std::string name = entry.path().filename();
    const std::string tic = platform.ReadFile("TIC/" + name);
    const std::string file = Line(tic, "File ");
    ASSERT_TRUE(contents.count(file)) << name << ": " << tic;
    EXPECT_TRUE(seen.insert(file).second) << file << " hatched twice";
    const std::string& bytes = contents[file];
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08lX",
                  crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
    EXPECT_EQ(Line(tic, "Crc "), crc) << name;
    EXPECT_EQ(Line(tic, "Area "), "TAG" + file.substr(4, file.find('\\', 3) - 4)) << name;
    EXPECT_TRUE(tic.starts_with("Hatch\r\n")) << name;
    EXPECT_TRUE(tic.ends_with("\r\nCrc " + std::string(crc) + "\r\n")) << name;  // complete
  }
  EXPECT_EQ(controlFiles, kProcesses * kHatchesEach);
  EXPECT_EQ(seen.size(), contents.size());
}

}  // namespace
