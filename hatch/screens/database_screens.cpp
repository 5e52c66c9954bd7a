#include "hatch/database_screens.h"

#include "areadb/database_screens.h"
#include "hatch/database_error_window.h"
#include "hatch/lock_window.h"

namespace hatch {

void InstallDatabaseScreens() {
  areadb::DatabaseScreenHooks& hooks = areadb::ScreenHooks();
  hooks.LockRetry = ShowLockRetry;
  hooks.LockRetryDone = RemoveLockWindow;
  hooks.DatabaseError = ShowDatabaseErrorWindow;
}

}  // namespace hatch
