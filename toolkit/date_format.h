// Dates and times formatted by masks, as the status clock shows them.
//
// Date masks: "mm" month, "dd" day, "yy" the year's last two digits, "yyyy" the year, all
// with leading zeros.  Time masks: "HH" hour, "MM" minutes, "SS" seconds, each padded on
// the left with a blank; "hh", "mm", "ss" the same with a leading zero.  A 't' in a time
// mask makes the hour a 12-hour one (0 o'clock reads 12) and stands for 'a' or 'p'; an 'e'
// stands for 'm'.  Every other character of a mask is copied.
#pragma once

#include <string>
#include <string_view>

#include "platform/clock.h"

namespace toolkit {

std::string FormatDate(std::string_view mask, const platform::DateTime& when);
std::string FormatTime(std::string_view mask, const platform::DateTime& when);

}  // namespace toolkit
