// The red "[ UNEXPECTED DATABASE ERROR ]" window: what the program knows of a failure of
// the area database, until a key is pressed or a minute has passed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "areadb/database_screens.h"
#include "platform/dos.h"

namespace hatch {

// The window's nine lines, label and value, numbers in plain decimal; a tenth, after the
// comment, gives the cause when the report knows one.  The host path is dos's.  The lines
// are code page 437, as the cells show them; the names come in the locale's set.
std::vector<std::string> DatabaseErrorLines(const areadb::DatabaseErrorReport& report, platform::Dos& dos,
                                            std::uint64_t free_heap);

// Shows the window with the free heap of the moment and waits; nothing when the window
// cannot be created.  The window grows downwards for lines that run on to further rows.
// A hook of the area database: it takes the services in force.
void ShowDatabaseErrorWindow(const areadb::DatabaseErrorReport& report);

}  // namespace hatch
