/*
 * Points the area database's hooks for lock retries and errors at this program's windows,
 * replacing whatever the three hooks held before.
 */
#include "hatch/screens/database_screens.h"

#include "areadb/database_screens.h"
#include "hatch/screens/database_error_window.h"
#include "hatch/screens/lock_window.h"

namespace hatch {

void InstallDatabaseScreens() {
  areadb::DatabaseScreenHooks& hooks = areadb::ScreenHooks();
  hooks.LockRetry = ShowLockRetry;
  hooks.LockRetryDone = RemoveLockWindow;
  hooks.DatabaseError = ShowDatabaseErrorWindow;
}

}  // namespace hatch
