/*
 * Delivers keys to the toolkit components one at a time. IdleKeyReader repeats IdleStep until a
 * key waits, reads it, then tests it against the Alt hooks and after them, in button mode, against
 * FilterForButtons; a key dropped on the way starts the wait again. The filter, the hooks and the
 * results live in the one state that KeyReader returns, and InstallIdleKeyReader connects the
 * reader to the components.
 */
#include "timing/idle_key_reader.h"

#include <algorithm>

#include "platform/services.h"
#include "toolkit/keyboard.h"
#include "timing/idle_step.h"

namespace timing {
namespace {

namespace keys = platform::keys;

// The keys a button prompt acts on, besides its hot keys and extra keys.
constexpr std::array<KeyWord, 14> kButtonKeys = {
    keys::kPgDn, keys::kPgUp,     keys::kHome, keys::kEnd,       keys::kEnter,
    keys::kTab,  keys::kShiftTab, keys::kUp,   keys::kDown,      keys::kEsc,
    keys::kCtrlEnter, keys::kF1,  keys::kF3,   keys::kF10};

bool IsGreyKey(KeyWord key) { return key >= 0xE000 && key <= 0xEFFF; }

// Button mode: the key to deliver, or kNoKey to drop it.
KeyWord FilterForButtons(KeyWord key, KeyReaderState& reader) {
  // Translated first, so kLeft and kRight listed among the extra keys are not matched below.
  if (key == keys::kLeft) key = keys::kShiftTab;
  if (key == keys::kRight) key = keys::kTab;
  if (std::find(kButtonKeys.begin(), kButtonKeys.end(), key) != kButtonKeys.end()) return key;

  const KeyFilterState& filter = reader.Filter;
  // The count is a plain byte, so it is held to the array's size before it becomes an end
  // iterator.
  const std::size_t extra = std::min<std::size_t>(filter.ExtraKeyCount, filter.ExtraKeys.size());
  if (std::find(filter.ExtraKeys.begin(), filter.ExtraKeys.begin() + extra, key) !=
      filter.ExtraKeys.begin() + extra) {
    return key;
  }

  const std::uint8_t typed = static_cast<std::uint8_t>(key & 0xFF);
  // Just the typed letter is put in upper case, so HotKeyLetters must hold capitals. With "YN", a
  // typed n is found at place 1 and sets HotKeyIndex to 2.
  if (typed != 0 && !filter.HotKeyLetters.Empty()) {
    const std::size_t place =
        filter.HotKeyLetters.View().find(static_cast<char>(toolkit::UpcaseChar(typed)));
    if (place != std::string_view::npos) {
      reader.HotKeyIndex = static_cast<std::uint8_t>(place + 1);
      return filter.HotKeySubstitute;
    }
  }
  return platform::kNoKey;
}

}  // namespace

KeyReaderState& KeyReader() {
  static KeyReaderState state;
  return state;
}

KeyWord IdleKeyReader() {
  KeyReaderState& reader = KeyReader();
  for (;;) {
    if (platform::Active().terminal == nullptr) return platform::kNoKey;
    while (!IdleStep()) {
    }
    KeyWord key = toolkit::ReadKeyCode();
    if (key == platform::kNoKey) continue;  // a resize, or the sequence was not a key after all

    auto hook = std::find_if(reader.AltHooks.begin(), reader.AltHooks.end(),
                             [key](const AltKeyHook& h) { return h.Key == key; });
    if (hook != reader.AltHooks.end()) {
      if (hook->Action) hook->Action();
      continue;
    }

    // Keys from 0xE000 to 0xEFFF pass button mode unfiltered.
    if (reader.Filter.ButtonMode && !IsGreyKey(key)) key = FilterForButtons(key, reader);
    if (key == platform::kNoKey) continue;
    reader.LastKey = key;
    return key;
  }
}

void InstallIdleKeyReader() {
  toolkit::ToolkitHooks& hooks = toolkit::Hooks();
  hooks.EntryScreen.KeySource = IdleKeyReader;
  hooks.PickList.KeySource = IdleKeyReader;
  hooks.HelpWindow.KeySource = IdleKeyReader;
}

}  // namespace timing
