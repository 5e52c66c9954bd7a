// The real program killed (SIGKILL) at many moments of a batch of small hatches: every
// control file in the TIC directory is whole, whenever the kill came.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "testkit/bbs_config_builder.h"
#include "testkit/scoped_platform.h"
#include "testkit/system_config_builder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kHatches = 300;

std::string Line(const std::string& text, const std::string& head) {
  const std::size_t start = text.find("\r\n" + head);
  if (start == std::string::npos) return "<none>";
  const std::size_t from = start + 2 + head.size();
  return text.substr(from, text.find("\r\n", from) - from);
}

TEST(KilledHatchTest, ASigkillAtAnyMomentLeavesOnlyWholeControlFiles) {
  const char* binary = std::getenv("VRHATCH_BINARY");
  if (binary == nullptr || *binary == '\0') GTEST_SKIP() << "VRHATCH_BINARY is not set (run through ctest)";

  testkit::ScopedPlatform platform;  // for its temporary directory
  platform.WriteFile("SYSTEM/VRCFG1.DAT", testkit::SystemConfigBuilder().BbsDir("V:\\BBS\\").TicDir("V:\\TIC\\").Bytes());
  platform.WriteFile("BBS/MAKEKELV.DAT", testkit::BbsConfigBuilder().Bytes());
  fs::create_directory(platform.HostPath("TIC"));
  std::map<std::string, std::string> crcs;  // file name -> its CRC as the control file writes it
  std::string list;
  for (int i = 0; i < kHatches; ++i) {
    const std::string name = "F" + std::to_string(i) + ".DAT";
    const std::string bytes = "file " + std::to_string(i) + std::string(static_cast<std::size_t>(i) * 13, 'k');
    platform.WriteFile("FILES/" + name, bytes);
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08lX",
                  crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
    crcs["V:\\FILES\\" + name] = crc;
    list += "V:\\FILES\\" + name + " KILLED file " + std::to_string(i) + "\r\n";
  }
  platform.WriteFile("HATCH.LST", list);
  const std::string run_prefix = "cd '" + platform.Directory() + "' && VRDRIVES='V=" + platform.Directory() +
                                 "' VRSYS='V:\\SYSTEM' timeout -s KILL ";
  const std::string run_suffix = " '" + std::string(binary) + "' '@V:\\HATCH.LST' >/dev/null 2>&1";

  int killed_part_way = 0;
  for (int delay_ms = 2; delay_ms <= 80; delay_ms += 2) {
    const std::string delay = std::to_string(delay_ms / 1000.0);
    const int status = std::system((run_prefix + delay + run_suffix).c_str());
    int whole = 0;
    for (const auto& entry : fs::directory_iterator(platform.HostPath("TIC"))) {
      const std::string name = entry.path().filename();
      if (!name.ends_with(".TIC")) continue;  // a temporary, removed by a later run once old
      const std::string tic = platform.ReadFile("TIC/" + name);
      const std::string file = Line(tic, "File ");
      ASSERT_TRUE(crcs.count(file)) << "after " << delay_ms << " ms, " << name << " is not whole: \"" << tic << "\"";
      EXPECT_TRUE(tic.starts_with("Hatch\r\n")) << name;
      EXPECT_TRUE(tic.ends_with("\r\nCrc " + crcs[file] + "\r\n")) << name << ": " << tic;
      ++whole;
      fs::remove(entry.path());  // room in the names of the window for the next run
    }
    if (status != 0 && whole > 0 && whole < kHatches) ++killed_part_way;
  }
  // The sweep has met the program in the middle of its work.
  EXPECT_GT(killed_part_way, 0);
}

}  // namespace
