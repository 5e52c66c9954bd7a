/*
 * Lays out the smallest installation the program can be run against and runs it in-process,
 * leaving its results in the platform's captured output and in the TIC folder. Files stay from one
 * run to the next, while settings and output start afresh each time.
 */
#include "testkit/sample_suite.h"

#include <algorithm>
#include <filesystem>

#include "hatch/program.h"
#include "testkit/program_state.h"
#include "testkit/bbs_config_builder.h"
#include "testkit/system_config_builder.h"

namespace testkit {

SampleSuite::SampleSuite(ScopedPlatform& platform) : platform_(platform) {
  ResetProgramState();
  // The directories named in this configuration must match the host folders made below, as drive
  // C: is the platform's directory.
  platform.WriteFile("SYSTEM/VRCFG1.DAT", SystemConfigBuilder().BbsDir("C:\\BBS\\").TicDir("C:\\TIC\\").Bytes());
  platform.WriteFile("BBS/MAKEKELV.DAT", BbsConfigBuilder().Bytes());
  std::error_code error;
  std::filesystem::create_directory(platform.HostPath("TIC"), error);
}

int SampleSuite::Run(std::vector<std::string> words) {
  // Without this a second run in one test would see the settings of the first, unlike a newly
  // started process.
  ResetProgramState();
  platform_.Output().Clear();
  platform_.Environment().SetParameters(std::move(words));
  return hatch::RunProgram();
}

int SampleSuite::RunHostArguments(const std::vector<std::string>& arguments) {
  ResetProgramState();
  platform_.Output().Clear();
  platform_.Environment().SetHostArguments(arguments);
  return hatch::RunProgram();
}

std::vector<std::string> SampleSuite::TicFiles() const {
  std::vector<std::string> names;
  std::error_code error;
  for (auto it = std::filesystem::directory_iterator(platform_.HostPath("TIC"), error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error))
    names.push_back(it->path().filename().string());
  // A directory is listed in no fixed order; sorting lets tests compare the whole list.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace testkit
