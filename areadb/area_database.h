// The suite's file-echo area database, VRFECHO.DAT in the system directory: opened (and
// created empty when there is none) only while the area pick list is being filled.
#pragma once

#include <cstdint>
#include <string_view>

#include "isam/engine.h"

namespace areadb {

// The longest database name; a longer one is refused, not cut.
constexpr std::size_t kMostDatabaseName = 80;

// The area database's fileblock while it is open; null otherwise.
isam::Fileblock*& AreaDatabase();

// Opens the fileblock of that name with the run's settings, first creating it empty (two
// keys of 27 characters, key 1 unique, key 2 with duplicates) when it has no data file.
// Every failure shows the database error window; a name that does not fit (empty, over 80
// characters, or one whose data, index or dialog name would pass the engine's 64) creates
// nothing and fails as an invalid path.  True when the fileblock is open.
[[nodiscard]] bool OpenOrCreateDatabase(isam::Fileblock*& fileblock, std::string_view name,
                                        std::int32_t record_length);

// OpenOrCreateDatabase on the run's area database with its records of 113 bytes.
[[nodiscard]] bool OpenAreaDatabase();
void CloseAreaDatabase();

}  // namespace areadb
