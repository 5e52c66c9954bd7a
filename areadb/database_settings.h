// How this program uses the area database, fixed for the run at start-up from the BBS's
// configuration: the network type and save mode of the suite's shared databases, and where
// the area database lies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "isam/engine.h"

namespace areadb {

struct DatabaseSettings {
  std::uint8_t NetworkType = 0;  // given to EngineInit
  bool Network = false;          // given to OpenFileblock: the network type is not 0
  bool SaveMode = false;
  bool ReadOnly = false;
  bool AllReadOnly = false;
  std::int32_t MemoryArgument = isam::kMinimalPageBuffers;  // only the minimum of 8 page buffers
  std::uint16_t ReservedStart = 0;
  std::size_t HeapReserveSize = 291;
  // The system directory + "VRFECHO.DAT", kept whole: a name that does not fit is refused
  // when the database is opened, never cut into the name of another file.
  std::string AreaDatabaseName;

  // How the area database is opened.
  isam::OpenOptions Open() const {
    return {.ReadOnly = ReadOnly, .AllReadOnly = AllReadOnly, .SaveMode = SaveMode, .Network = Network};
  }
};

// The settings for a BBS of the given network type and save mode, whose suite keeps its
// databases in system_dir (which ends in a backslash).
DatabaseSettings SettingsForBbs(std::uint8_t network_type, bool save_mode, std::string_view system_dir);

// The run's settings; the program entry sets them before EngineStart.
DatabaseSettings& Settings();

}  // namespace areadb
