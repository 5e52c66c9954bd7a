/*
 * Trims, centres and splits counted texts, where a blank is the space character only and results
 * are cut at 255. Most functions return a new text, but TakeFirstWord also shortens its argument,
 * which NthWord uses to step through words.
 */
#include "text/text_ops.h"

#include <string_view>

namespace text {

Text255 TrimLeading(Text255 text) {
  std::string_view view = text.View();
  while (!view.empty() && view.front() == ' ') view.remove_prefix(1);
  return Text255(view);
}

Text255 TrimTrailing(Text255 text) {
  std::string_view view = text.View();
  while (!view.empty() && view.back() == ' ') view.remove_suffix(1);
  return Text255(view);
}

Text255 TrimBlanks(Text255 text) { return TrimLeading(TrimTrailing(text)); }

Text255 UpperCase(Text255 text) {
  Text255 result;
  for (char c : text.View()) result += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return result;
}

Text255 CenterText(Text255 text, char fill, std::uint8_t width) {
  if (text.Length() >= width) return text;
  // An odd blank goes to the right: "abc" in 6 with '-' gives "-abc--".
  const std::size_t left = (width - text.Length()) / 2;
  Text255 result;
  for (std::size_t i = 0; i < left; ++i) result += fill;
  result += text.View();
  while (result.Length() < width) result += fill;
  return result;
}

Text255 CenterInBlanks(Text255 text, std::uint8_t width) { return CenterText(text, ' ', width); }

SplitText SplitAtWidth(Text255 text, std::int16_t width) {
  const Text255 trimmed = TrimTrailing(text);
  const std::string_view t = trimmed.View();
  // The sign is tested first, since a negative width would become huge in the cast.
  if (width >= 0 && t.size() <= static_cast<std::size_t>(width)) return {trimmed, Text255()};
  // Positions count from 1: p is the length of the first line.
  std::size_t p = width > 0 ? static_cast<std::size_t>(width) : 0;
  while (p > 0 && t[p - 1] != ' ') --p;
  // No blank to break at, so the word itself is cut: "abcdefgh" at 5 gives "abcde" and "fgh". With
  // a blank, "hello world" at 8 gives "hello " and "world".
  if (p == 0) p = width > 0 ? static_cast<std::size_t>(width) : 0;
  return {Text255(t.substr(0, p)), Text255(t.substr(p))};
}

Text255 TakeFirstWord(Text255& text) {
  // Trimming first means a blank found below always follows a word.
  text = TrimBlanks(text);
  const std::string_view view = text.View();
  const std::size_t blank = view.find(' ');
  if (blank == std::string_view::npos) {
    Text255 word = text;
    text = Text255();
    return word;
  }
  Text255 word(view.substr(0, blank));
  text = Text255(view.substr(blank + 1));
  return word;
}

Text255 NthWord(Text255 text, std::uint8_t n) {
  Text255 word;
  // Gives an empty text when n is 0 or beyond the last word.
  for (std::uint8_t i = 0; i < n; ++i) word = TakeFirstWord(text);
  return word;
}

}  // namespace text
