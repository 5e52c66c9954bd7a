// Which topic the help shows for F1 inside a pick list: 0, except while the area pick list
// runs, when it is 1.  Whoever changes it puts it back afterwards.
#pragma once

#include <cstdint>

namespace screens {

std::uint16_t& PickHelpTopic();

}  // namespace screens
