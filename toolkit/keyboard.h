// Keys, the speaker and waiting.  Key words are DOS's (platform/terminal/keys.h).
//
// Every component of the toolkit that waits for keys (entry screens, pick lists and the
// directory picker, the help window) reads them through its KeySourceHook, so the program
// can put its idle routine in front of ReadKeyCode.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/terminal/keys.h"

namespace toolkit {

using platform::KeyWord;

// True when a key is waiting.  Flushes the screen first and never waits itself.
bool KeyWaiting();

// The next key, waiting without limit (flushed first).  With no terminal, or a headless
// terminal whose script has run out, gives kNoKey instead of waiting forever.
KeyWord ReadKeyCode();

// Waits up to ms milliseconds for a key without using the processor (the time-slice
// release of the idle routine); true when a key is waiting.  Flushes first.
bool WaitForKey(std::uint32_t ms);

// The upper-case form of a code-page-437 character: a-z, and the accented letters that
// have a capital in the code page (ä to Ä, é to É, ...); others unchanged.
std::uint8_t UpcaseChar(std::uint8_t ch);

// A tone on the PC speaker.  A terminal has only its bell: SpeakerOn rings it once when the
// speaker was off; SpeakerOff silences (so the next SpeakerOn rings again).
void SpeakerOn(std::uint16_t hertz);
void SpeakerOff();

// Waits ms milliseconds, keys or not (flushed first).  Uses the active clock's Sleep.
void WaitMilliseconds(std::uint32_t ms);

// A component's source of keys; an empty hook means ReadKeyCode.
using KeySourceHook = std::function<KeyWord()>;

// A component's help call: kind 4 from entry screens (item: the field, index: its help
// index), kind 1 from pick lists (item: the highlighted item).
using ContextHelpHook = std::function<void(int kind, int item, int index)>;

struct ComponentHooks {
  KeySourceHook KeySource;
  ContextHelpHook ContextHelp;
};

// The hook slots of the toolkit's components.  The directory picker reads its keys
// through the pick list's hooks.
struct ToolkitHooks {
  ComponentHooks EntryScreen;
  ComponentHooks PickList;
  ComponentHooks HelpWindow;
  // After the screen changed its number of rows (a resized terminal): what the program
  // keeps of the rows it draws on (the status line's items) follows.
  std::function<void()> ScreenResized;
};

ToolkitHooks& Hooks();

// The next key of a component: its hook, or ReadKeyCode when the hook is empty.
KeyWord ReadKeyFrom(const KeySourceHook& source);

}  // namespace toolkit
