/*
 * Holds the single writable colour table, built with its defaults on first use.
 */
#include "screens/colour_set.h"

namespace screens {

ColourSet& Colours() {
  static ColourSet colours;
  return colours;
}

}  // namespace screens
