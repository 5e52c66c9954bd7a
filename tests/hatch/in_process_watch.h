// The watch mode run in the test's own process on the fake clock: the folder's news is
// scripted (testkit/scripted_folder_watch.h), the files and the suite on drive C: are real.
// A run ends when its script is done.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "testkit/sample_suite.h"
#include "testkit/scoped_platform.h"
#include "testkit/scripted_folder_watch.h"
#include "tests/tic/control_file_text.h"

class InProcessWatchTest : public ::testing::Test {
 protected:
  using Lines = std::vector<std::string>;
  using Hatches = std::map<std::string, std::vector<std::string>>;

  InProcessWatchTest() {
    std::filesystem::create_directory(platform_.HostPath("IN"));
    platform_.UseFolderWatches(watches_);
  }
  // Watches C:\IN (or the folder given) for AREA with the switches given.
  int Watch(std::vector<std::string> switches = {"/D", "weekly"}, const std::string& folder = "C:\\IN") {
    std::vector<std::string> words{"/T", "AREA"};
    words.insert(words.end(), switches.begin(), switches.end());
    words.insert(words.end(), {"/W", folder});
    started_ = platform_.Clock().SteadyMs();
    return suite_.Run(words);
  }
  // The CRC line of each control file, in the order of their names.
  std::vector<std::string> Crcs() const {
    std::vector<std::string> crcs;
    for (const std::string& name : suite_.TicFiles()) crcs.push_back(ControlFileLine(suite_.TicFile(name), "Crc "));
    return crcs;
  }
  // The control files by the file they name: the CRC each carries, in the order of their names.
  Hatches Hatched() const {
    Hatches hatched;
    for (const std::string& name : suite_.TicFiles()) {
      const std::string tic = suite_.TicFile(name);
      hatched[ControlFileLine(tic, "File ")].push_back(ControlFileLine(tic, "Crc "));
    }
    return hatched;
  }
  std::string ControlFileOf(const std::string& file) const {
    for (const std::string& name : suite_.TicFiles())
      if (ControlFileLine(suite_.TicFile(name), "File ") == file) return suite_.TicFile(name);
    return std::string();
  }
  // The steady clock's time since the last run started.
  std::int64_t Elapsed() { return platform_.Clock().SteadyMs() - started_; }

  testkit::ScopedPlatform platform_;
  testkit::SampleSuite suite_{platform_};
  testkit::ScriptedFolderWatches watches_{platform_.Clock()};
  std::int64_t started_ = platform_.Clock().SteadyMs();
};
