/*
 * Checks the mask-driven time and date formatters against moments on 7 March 2026, covering both
 * clock styles, padding and separators.
 */
#include "toolkit/date_format.h"

#include <gtest/gtest.h>

#include "testkit/fake_clock.h"

namespace toolkit {
namespace {

platform::DateTime At(int hour, int minute, int second) {
  return testkit::Moment(2026, 3, 7, hour, minute, second);
}

TEST(DateFormat, StatusClockMasks) {
  struct Case {
    int Hour, Minute, Second;
    const char* Time;
  };
  // Blanks pad hours, minutes and seconds; the idle routine turns the tens into zeros.
  const Case cases[] = {
      {21, 5, 7, " 9: 5: 7pm"},
      {12, 0, 0, "12: 0: 0pm"},
      {0, 30, 0, "12:30: 0am"},
      {11, 59, 59, "11:59:59am"},
      {13, 10, 45, " 1:10:45pm"},
  };
  // In the 12-hour clock hours 0 and 12 both show as 12, told apart by am and pm.
  for (const Case& c : cases) {
    EXPECT_EQ(FormatTime("HH:MM:SSte", At(c.Hour, c.Minute, c.Second)), c.Time) << c.Hour << ":" << c.Minute;
  }
  EXPECT_EQ(FormatDate("mm/dd/yy", At(21, 5, 7)), "03/07/26");
}

// Lower-case letters pad with zeros; mm means minutes to FormatTime but the month to FormatDate.
TEST(DateFormat, OtherMaskLetters) {
  EXPECT_EQ(FormatTime("hh:mm:ss", At(21, 5, 7)), "21:05:07");
  EXPECT_EQ(FormatTime("HH.MM", At(9, 5, 0)), " 9. 5");
  EXPECT_EQ(FormatDate("dd.mm.yyyy", At(0, 0, 0)), "07.03.2026");
  EXPECT_EQ(FormatDate("", At(0, 0, 0)), "");
}

}  // namespace
}  // namespace toolkit
