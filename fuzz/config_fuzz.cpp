// The readers of the suite's configuration files, on arbitrary file contents: the system
// configuration (VRCFG1.DAT) and the BBS configuration (MAKEKELV.DAT).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "config/bbs_config.h"
#include "config/system_config.h"
#include "testkit/bbs_config_builder.h"
#include "testkit/fuzz_seeds.h"
#include "testkit/scoped_platform.h"
#include "testkit/system_config_builder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  testkit::WriteFuzzSeeds([] {
    const std::string good = testkit::SystemConfigBuilder().BbsDir("C:\\BBS\\").TicDir("C:\\TIC\\").Bytes();
    // The seeds lie on both sides of the checks: 1400 bytes hold the version but not the 5858 of a
    // whole record, and 688 bytes end just before the save-mode byte.
    return testkit::FuzzSeeds{
        {"system-good", good},
        {"system-version4", testkit::SystemConfigBuilder().Version(4).Bytes()},
        {"system-short", good.substr(0, 1400)},
        {"system-long-texts",
         testkit::SystemConfigBuilder().BbsDir(std::string(255, 'B')).TicDir(std::string(255, 'T')).Bytes()},
        {"bbs-good", testkit::BbsConfigBuilder().NetworkType(2).SaveMode(2).Bytes()},
        {"bbs-short", testkit::BbsConfigBuilder().Bytes().substr(0, 688)},
    };
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  testkit::ScopedPlatform& platform = testkit::FuzzTargetPlatform();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  platform.Output().Clear();

  if (!platform.WriteFile("VRCFG1.DAT", bytes)) std::abort();
  // A refused load leaves the record untouched, so a version 3 kept from the previous input would
  // make a whole record of version 4 look wrongly refused below.
  config::SystemConfig() = {};
  const bool loaded = config::ReadSystemConfig("C:\\VRCFG1.DAT");
  if (loaded != (size >= config::system_record::kSize && config::SystemConfig().ConfigVersion() == 3)) std::abort();
  if (loaded) {
    // The stored text, with the final backslash added where it lacks one.
    auto stored_as = [&](const Text255& directory, std::size_t offset) {
      // A loaded record proves that size covers both offsets. A length byte of 6 allows a result
      // of 6 characters, or of 7 when the last is the added backslash.
      const std::size_t length = data[offset];
      return directory.Length() == length || (directory.Length() == length + 1 && directory.View().back() == '\\');
    };
    if (!stored_as(config::SystemConfig().BbsDir(), config::system_record::kBbsDirOffset)) std::abort();
    if (!stored_as(config::SystemConfig().TicDir(), config::system_record::kTicDirOffset)) std::abort();
  }
  // The version mismatch is the one message the system reader writes, at most once per call.
  if (platform.Output().Lines().size() > 1) std::abort();

  // The same bytes serve again: an input of 4561 to 5857 bytes is too short for the system record
  // but whole for this one.
  if (!platform.WriteFile("MAKEKELV.DAT", bytes)) std::abort();
  config::Bbs() = {};
  const bool read = config::ReadBbsConfig("C:\\");
  if (read != (size >= config::bbs_record::kSize)) std::abort();
  if (!read && (config::Bbs().BbsNetworkType != 0 || config::Bbs().BbsSaveMode)) std::abort();
  // Testing read first keeps the index inside data, since a successful read means at least 4561
  // bytes.
  if (read && config::Bbs().BbsNetworkType != data[config::bbs_record::kNetworkTypeOffset]) std::abort();
  return 0;
}
