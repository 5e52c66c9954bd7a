#include "hatch/switches.h"

#include <cstddef>

#include "text/parameters.h"
#include "text/text_ops.h"

namespace hatch {

bool SwitchGiven(std::string_view switch_text) {
  std::size_t position = 0;
  return text::FindSwitch(switch_text, 0, position);
}

bool OnlyParameterIs(std::string_view switch_text) {
  return text::ParamCount() == 1 && text::UpperCase(text::ParamStr(1)) == switch_text;
}

bool OnlyFirstParameterIs(std::string_view switch_text) {
  return text::ParamCount() >= 1 && text::UpperCase(text::ParamStr(1)) == switch_text;
}

bool IsSwitch(std::string_view word) {
  // The longest switch, /NU, has three characters, so longer words are refused before any
  // upper-casing.
  if (word.size() > 3) return false;
  const Text255 upper = text::UpperCase(word);
  return upper == "/F" || upper == "/T" || upper == "/D" || upper == "/C" || upper == "/R" ||
         upper == "/W" || upper == "/NU";
}

namespace {

bool LooksLikeASwitch(std::string_view word) {
  if (word.size() < 2) return false;
  if (word.front() == '-') return true;
  return word.front() == '/' && word.find_first_of("/\\", 1) == std::string_view::npos;
}

// The words that are switches only as the one word, and a value joined to its switch
// ("/Fname"), are words the modes pass over.
bool PassedOver(std::string_view word) {
  const Text255 upper = text::UpperCase(word);
  if (upper == "-H" || upper == "--HELP" || upper == "--VERSION" || upper == "--CHECK") return true;
  for (std::string_view known : {"/F", "/T", "/D", "/C", "/R", "/W", "/NU"})
    if (upper.View().starts_with(known)) return true;
  return false;
}

}  // namespace

std::string UnknownSwitch() {
  const std::size_t count = text::ParamCount();
  std::size_t first = 1;
  // The list of batch mode, and the word after an "@" alone, which stands for the list.
  if (count >= 1 && text::ParamStr(1).starts_with('@')) first = text::ParamStr(1) == "@" ? 3 : 2;
  for (std::size_t i = first; i <= count; ++i) {
    const std::string word = text::ParamStr(i);
    if (IsSwitch(word)) {
      const Text255 upper = text::UpperCase(word);
      if (upper == "/D") break;
      if (upper != "/NU" && i < count && !IsSwitch(text::ParamStr(i + 1))) ++i;  // its value
      continue;
    }
    if (LooksLikeASwitch(word) && !PassedOver(word)) return word;
  }
  return std::string();
}

std::string SwitchValue(std::string_view switch_text) {
  std::size_t position = 0;
  if (!text::FindSwitch(switch_text, 0, position)) return std::string();
  // With /F as word 2 this reads word 3; if that is /T, the value is empty.
  std::string value = text::ParamStr(position + 1);
  return IsSwitch(value) ? std::string() : value;
}

}  // namespace hatch
