/*
 * Builds the settings as a value and keeps the run's copy, which holds the defaults until it is
 * assigned.
 */
#include "areadb/database_settings.h"

namespace areadb {

DatabaseSettings SettingsForBbs(std::uint8_t network_type, bool save_mode, std::string_view system_dir) {
  // The read-only flags, buffer count and reserve size keep their defaults here.
  DatabaseSettings settings;
  settings.NetworkType = network_type;
  settings.Network = network_type != 0;
  settings.SaveMode = save_mode;
  settings.AreaDatabaseName = std::string(system_dir) + "VRFECHO.DAT";
  return settings;
}

DatabaseSettings& Settings() {
  static DatabaseSettings settings;
  return settings;
}

}  // namespace areadb
