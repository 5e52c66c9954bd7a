// The program's engine started on a test platform with an empty system directory C:\SYSTEM\,
// the host Dos behind a FaultyDos, and the database screens replaced by recorders: every
// lock retry shown (Esc pressed on the retry named by escape_at), every end of a retry series
// and every database error report.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "areadb/area_tag_reader.h"
#include "areadb/database_screens.h"
#include "areadb/database_settings.h"
#include "areadb/engine_start.h"
#include "isam/program_engine.h"
#include "testkit/faulty_dos.h"
#include "testkit/fileblock_writer.h"
#include "testkit/sample_suite.h"
#include "testkit/scoped_platform.h"

namespace areadb {

struct ShownRetry {
  std::string FileName;
  int Retry = 0;
  friend bool operator==(const ShownRetry&, const ShownRetry&) = default;
};

class AreaDatabaseTest : public ::testing::Test {
 protected:
  static constexpr std::string_view kDatabase = "C:\\SYSTEM\\VRFECHO.DAT";

  void SetUp() override {
    testkit::ResetProgramState();
    platform.UseDos(faulty);
    std::filesystem::create_directory(platform.HostPath("SYSTEM"));
    Settings() = SettingsForBbs(0, false, "C:\\SYSTEM\\");
    ASSERT_TRUE(EngineStart());
    DatabaseScreenHooks& hooks = ScreenHooks();
    hooks.LockRetry = [this](std::string_view name, int retry) {
      retries.push_back({std::string(name), retry});
      return retry == escape_at;
    };
    hooks.LockRetryDone = [this] { ++series_ended; };
    hooks.DatabaseError = [this](const DatabaseErrorReport& report) { errors.push_back(report); };
  }
  void TearDown() override {
    EngineStop();
    testkit::ResetProgramState();
  }

  isam::Engine& Engine() { return isam::ProgramEngine(); }
  // Starts the engine again on a network of DOS file sharing, where the stations' locks are
  // the host's.
  void ShareOnANetwork() {
    EngineStop();
    Settings() = SettingsForBbs(2, false, "C:\\SYSTEM\\");
    ASSERT_TRUE(EngineStart()) << Engine().EngineError;
  }
  void Install(const testkit::FileblockImage& image) {
    ASSERT_TRUE(image.WriteTo(platform.HostPath("SYSTEM/VRFECHO")));
  }
  // The texts ReadAreaTagTexts hands over.
  std::vector<std::string> ReadTexts(bool* opened = nullptr) {
    std::vector<std::string> texts;
    const bool ok = ReadAreaTagTexts([&texts](std::string_view text) { texts.emplace_back(text); });
    if (opened) *opened = ok;
    return texts;
  }
  std::vector<std::string> Comments() const {
    std::vector<std::string> comments;
    for (const DatabaseErrorReport& report : errors) comments.push_back(report.Comment);
    return comments;
  }

  testkit::ScopedPlatform platform;
  testkit::FaultyDos faulty{platform.HostDos()};
  std::vector<ShownRetry> retries;
  int escape_at = 0;
  int series_ended = 0;
  std::vector<DatabaseErrorReport> errors;
};

}  // namespace areadb
