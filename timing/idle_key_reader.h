// The key source of every toolkit component: waits with the idle routine, swallows the Alt
// combinations that belong to hooks and, in button mode, lets only a button prompt's keys
// through.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "text/counted_text.h"
#include "platform/terminal/keys.h"

namespace timing {

using platform::KeyWord;

// The reader's filter.  A screen that changes it saves the whole state first and puts it
// back afterwards.
struct KeyFilterState {
  bool ButtonMode = false;
  CountedText<20> HotKeyLetters;                          // letters that answer at once
  KeyWord HotKeySubstitute = platform::keys::kEnter;      // delivered for a hot key
  std::uint8_t ExtraKeyCount = 0;                         // 0 to 10
  std::array<KeyWord, 10> ExtraKeys{};                    // let through in button mode too
};

struct AltKeyHook {
  KeyWord Key;
  std::function<void()> Action;  // empty: the key is swallowed and nothing happens
};

struct KeyReaderState {
  KeyFilterState Filter;
  std::uint8_t HotKeyIndex = 0;  // the place (from 1) in HotKeyLetters of the last hot key
  KeyWord LastKey = platform::kNoKey;  // the last key delivered
  // Alt+J, Alt+E, Alt+C, Alt+V, Alt+B, Alt+H, Alt+P.
  std::array<AltKeyHook, 7> AltHooks = {{{0x2400, {}}, {0x1200, {}}, {0x2E00, {}}, {0x2F00, {}},
                                         {0x3000, {}}, {0x2300, {}}, {0x1900, {}}}};
};

// The program's one reader state.
KeyReaderState& KeyReader();

// The next key for a component.  With no terminal to read from it gives kNoKey rather than
// waiting for ever.
KeyWord IdleKeyReader();

// Makes IdleKeyReader the key source of the entry screens, the pick lists (and so the
// directory picker) and the help window.
void InstallIdleKeyReader();

}  // namespace timing
