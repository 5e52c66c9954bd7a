/*
 * Checks the exact text of a control file built from a request and a CRC: line order, CR LF
 * endings, the optional NoUpdate line, and what becomes of control characters.
 */
#include <gtest/gtest.h>

#include "tic/tic_writer.h"

namespace tic {
namespace {

HatchRequest Request(std::string_view file, std::string_view tag, std::string_view description, bool update) {
  HatchRequest request;
  request.FileName = file;
  request.AreaTag = tag;
  request.Description = description;
  request.UpdateFileBase = update;
  return request;
}

constexpr const char* kCreatedBy =
    "Created by Vantrel TIC Hatcher v1.0TD (C) Vantrel Software. Hatches files into FidoNet file echoes.\r\n";

TEST(ControlFileTextTest, SixLinesWithCrLf) {
  EXPECT_EQ(ControlFileText(Request("C:\\FILES\\X.ZIP", "ABC", "big file", true), 0xCBF43926),
            std::string("Hatch\r\n") + kCreatedBy +
                "Area ABC\r\nFile C:\\FILES\\X.ZIP\r\nDesc big file\r\nCrc CBF43926\r\n");
}

TEST(ControlFileTextTest, NoUpdateIsTheSeventhLineAndAnEmptyDescriptionStays) {
  EXPECT_EQ(ControlFileText(Request("x.zip", "T", "", false), 0),
            std::string("Hatch\r\n") + kCreatedBy + "Area T\r\nFile x.zip\r\nDesc \r\nCrc 00000000\r\nNoUpdate\r\n");
}

TEST(ControlFileTextTest, ControlCharactersBecomeBlanks) {
  // The explicit length 14 carries the NUL and the y behind it into the view; a plain literal
  // would end at the NUL. Each control character becomes one blank, so CR LF leaves two.
  const std::string text =
      ControlFileText(Request("a.zip", "T\x1a" "G", std::string_view("one\r\nCrc 0\tx\0y", 14), true), 1);
  EXPECT_NE(text.find("Area T G\r\n"), std::string::npos);
  EXPECT_NE(text.find("Desc one  Crc 0 x y\r\n"), std::string::npos);
  // A line break let through from the description would start a second Crc line and raise the
  // count above six.
  int lines = 0;
  for (char c : text) lines += c == '\n';
  EXPECT_EQ(lines, 6);
}

}  // namespace
}  // namespace tic
