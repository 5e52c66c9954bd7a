/*
 * Keeps one hook set for the whole program, empty until someone fills it.
 */
#include "areadb/database_screens.h"

namespace areadb {

DatabaseScreenHooks& ScreenHooks() {
  static DatabaseScreenHooks hooks;
  return hooks;
}

}  // namespace areadb
