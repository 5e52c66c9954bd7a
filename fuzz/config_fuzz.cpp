// The readers of the suite's configuration files, on arbitrary file contents: the system
// configuration (VRCFG1.DAT) and the BBS configuration (MAKEKELV.DAT).
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "config/bbs_config.h"
#include "config/system_config.h"
#include "platform/dos_host.h"
#include "platform/heap_budget.h"
#include "platform/services.h"
#include "testkit/bbs_config_builder.h"
#include "testkit/captured_output.h"
#include "testkit/fake_clock.h"
#include "testkit/fake_environment.h"
#include "testkit/system_config_builder.h"

namespace {

void WriteSeed(const std::string& folder, const char* name, const std::string& bytes) {
  std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
}

// Drive C: is a folder of its own.  The current directory stays as it is: libFuzzer keeps
// its corpus there.
struct FuzzPlatform {
  FuzzPlatform()
      : folder(std::filesystem::temp_directory_path() / ("config_fuzz-" + std::to_string(std::rand()))),
        created(std::filesystem::create_directories(folder)),
        dos(platform::DriveTable::Parse("C=" + folder.string())),
        services(platform::Services{&dos, &clock, &heap, &environment, &output, nullptr}) {}
  ~FuzzPlatform() {
    std::error_code error;
    std::filesystem::remove_all(folder, error);
  }
  void WriteFile(const char* name, const std::string& bytes) {
    std::ofstream(folder / name, std::ios::binary | std::ios::trunc) << bytes;
  }

  std::filesystem::path folder;
  bool created;
  platform::HostDos dos;
  testkit::FakeClock clock;
  platform::HeapBudget heap{1u << 20};
  testkit::FakeEnvironment environment;
  testkit::CapturedOutput output;
  platform::ScopedServices services;
};

FuzzPlatform& Platform() {
  static FuzzPlatform platform;
  return platform;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* folder = std::getenv("VRHATCH_WRITE_SEEDS");
  if (folder == nullptr) return 0;
  const std::string good = testkit::SystemConfigBuilder().BbsDir("C:\\BBS\\").TicDir("C:\\TIC\\").Bytes();
  WriteSeed(folder, "system-good", good);
  WriteSeed(folder, "system-version4", testkit::SystemConfigBuilder().Version(4).Bytes());
  WriteSeed(folder, "system-short", good.substr(0, 1400));
  WriteSeed(folder, "system-long-texts",
            testkit::SystemConfigBuilder().BbsDir(std::string(255, 'B')).TicDir(std::string(255, 'T')).Bytes());
  WriteSeed(folder, "bbs-good", testkit::BbsConfigBuilder().NetworkType(2).SaveMode(2).Bytes());
  WriteSeed(folder, "bbs-short", testkit::BbsConfigBuilder().Bytes().substr(0, 688));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzPlatform& platform = Platform();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  platform.output.Clear();

  platform.WriteFile("VRCFG1.DAT", bytes);
  config::SystemConfig() = {};
  const bool loaded = config::ReadSystemConfig("C:\\VRCFG1.DAT");
  if (loaded != (size >= config::system_record::kSize && config::SystemConfig().ConfigVersion() == 3)) std::abort();
  if (loaded) {
    if (config::SystemConfig().BbsDir().Length() != data[config::system_record::kBbsDirOffset]) std::abort();
    if (config::SystemConfig().TicDir().Length() != data[config::system_record::kTicDirOffset]) std::abort();
  }
  if (platform.output.Lines().size() > 1) std::abort();

  platform.WriteFile("MAKEKELV.DAT", bytes);
  config::Bbs() = {};
  const bool read = config::ReadBbsConfig("C:\\");
  if (read != (size >= config::bbs_record::kSize)) std::abort();
  if (!read && (config::Bbs().BbsNetworkType != 0 || config::Bbs().BbsSaveMode)) std::abort();
  if (read && config::Bbs().BbsNetworkType != data[config::bbs_record::kNetworkTypeOffset]) std::abort();
  return 0;
}
