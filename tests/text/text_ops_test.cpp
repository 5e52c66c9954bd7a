/*
 * Checks the helpers that trim, upper-case, centre, split and take words from text, where the
 * blank alone separates words and a tab is ordinary text. Most cases compare a returned value;
 * TakeFirstWord also shortens the text it is given, so its calls build on each other.
 */
#include "text/text_ops.h"

#include <gtest/gtest.h>

namespace text {
namespace {

TEST(TrimTest, OnlyTheBlankIsWhiteSpace) {
  EXPECT_EQ(TrimBlanks("   "), "");
  EXPECT_EQ(TrimBlanks("  a b  "), "a b");
  EXPECT_EQ(TrimBlanks("\tx "), "\tx");
  EXPECT_EQ(TrimLeading("  a "), "a ");
  EXPECT_EQ(TrimTrailing("  a "), "  a");
}

TEST(UpperCaseTest, OnlyLettersAToZChange) {
  EXPECT_EQ(UpperCase("abz AZ 09 \x84\xe4 /f"), "ABZ AZ 09 \x84\xe4 /F");
}

TEST(CenterTextTest, PlacesTheTextWithTheOddFillToTheRight) {
  // Three fill characters are shared out as one on the left and two on the right.
  EXPECT_EQ(CenterText("AB", '*', 5), "*AB**");
  EXPECT_EQ(CenterText("AB", '*', 4), "*AB*");
  EXPECT_EQ(CenterText("ABCDEF", '*', 4), "ABCDEF");  // not cut
  EXPECT_EQ(CenterInBlanks("", 3), "   ");
}

TEST(SplitAtWidthTest, BreaksAtTheLastBlankThatFits) {
  struct Case {
    const char* text;
    int width;
    const char* first;
    const char* rest;
  };
  // At width 5 the first text offers "one t"; the break falls after its blank, which stays with
  // the first part. With no blank the text is cut at the width, and a width of 0 or less moves
  // everything to the rest.
  const Case cases[] = {
      {"one two three", 5, "one ", "two three"},
      {"abcdefgh", 5, "abcde", "fgh"},
      {"short", 5, "short", ""},
      {"short   ", 5, "short", ""},
      {"ab cd", 0, "", "ab cd"},
      {"ab cd", -3, "", "ab cd"},
      {"", 5, "", ""},
  };
  for (const Case& c : cases) {
    const SplitText split = SplitAtWidth(c.text, static_cast<std::int16_t>(c.width));
    EXPECT_EQ(split.First, c.first) << c.text << " / " << c.width;
    EXPECT_EQ(split.Rest, c.rest) << c.text << " / " << c.width;
  }
}

TEST(TakeFirstWordTest, TakesWordsSeparatedByBlanksOnly) {
  Text255 text = "  A.ZIP  FILES  new tools ";
  EXPECT_EQ(TakeFirstWord(text), "A.ZIP");
  EXPECT_EQ(TakeFirstWord(text), "FILES");
  EXPECT_EQ(TakeFirstWord(text), "new");
  // What remains may still carry blanks around the word, so they are trimmed before comparing.
  EXPECT_EQ(TrimBlanks(text), "tools");

  Text255 one = "A";
  EXPECT_EQ(TakeFirstWord(one), "A");
  EXPECT_TRUE(one.Empty());
  Text255 empty;
  EXPECT_EQ(TakeFirstWord(empty), "");

  Text255 tabbed = "a\tb c";
  EXPECT_EQ(TakeFirstWord(tabbed), "a\tb");
}

TEST(NthWordTest, CountsFromOne) {
  EXPECT_EQ(NthWord("ALPHA beta", 1), "ALPHA");
  EXPECT_EQ(NthWord("ALPHA beta", 2), "beta");
  EXPECT_EQ(NthWord("ALPHA beta", 3), "");
}

}  // namespace
}  // namespace text
