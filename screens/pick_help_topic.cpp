/*
 * Holds one program-wide topic number that callers read and change through the reference.
 */
#include "screens/pick_help_topic.h"

namespace screens {

std::uint16_t& PickHelpTopic() {
  static std::uint16_t topic = 0;
  return topic;
}

}  // namespace screens
