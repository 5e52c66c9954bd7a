// The interactive mode's windows for the area database's troubles.
#pragma once

namespace hatch {

// Registers the lock window and the database error window with the area database.
void InstallDatabaseScreens();

}  // namespace hatch
