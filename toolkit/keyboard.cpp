/*
 * Reads keys from the active terminal and offers the bell, the delays and the component hooks
 * beside them. The calls that wait or poll flush the screen first, so what was drawn is visible
 * before the program pauses. ReadKeyFrom puts a component's hook ahead of ReadKeyCode. The Ctrl-C
 * note and the speaker flag live in the shared toolkit state.
 */
#include "toolkit/keyboard.h"

#include "platform/dos_names.h"
#include "platform/services.h"
#include "toolkit/screen_write.h"
#include "toolkit/toolkit_state.h"

namespace toolkit {
namespace {

constexpr KeyWord kCtrlC = 0x2E03;

}  // namespace

bool KeyWaiting() {
  FlushScreen();
  platform::Terminal* terminal = ActiveTerminal();
  return terminal != nullptr && terminal->KeyWaiting();
}

KeyWord ReadKeyCode() {
  platform::Terminal* terminal = ActiveTerminal();
  if (terminal == nullptr) return platform::kNoKey;
  for (;;) {
    // Flushing inside the loop presents what AnswerResize redrew before the next wait begins.
    FlushScreen();
    KeyWord key = terminal->ReadKey(platform::Terminal::kWaitForever);
    if (key != platform::kNoKey) {
      // The note comes on top of the key: Ctrl-C is still returned to the caller.
      if (key == kCtrlC && CurrentSettings().NoteCtrlBreak) TheState().BreakNoted = true;
      return key;
    }
    // Only a resize ends a wait without a key; anything else means no key will come.
    if (!terminal->TakeResizeEvent()) return platform::kNoKey;
    AnswerResize(*terminal);
  }
}

bool WaitForKey(std::uint32_t ms) {
  FlushScreen();
  platform::Terminal* terminal = ActiveTerminal();
  return terminal != nullptr && terminal->WaitForInput(ms);
}

std::uint8_t UpcaseChar(std::uint8_t ch) {
  return static_cast<std::uint8_t>(platform::UpperDos(static_cast<char>(ch)));
}

void SpeakerOn(std::uint16_t hertz) {
  State& state = TheState();
  if (state.SpeakerSounding) return;
  state.SpeakerSounding = true;
  if (platform::Terminal* terminal = ActiveTerminal()) terminal->Bell();
}

void SpeakerOff() { TheState().SpeakerSounding = false; }

void WaitMilliseconds(std::uint32_t ms) {
  FlushScreen();
  if (platform::Clock* clock = platform::Active().clock) clock->Sleep(ms);
}

ToolkitHooks& Hooks() { return TheState().Hooks; }

KeyWord ReadKeyFrom(const KeySourceHook& source) { return source ? source() : ReadKeyCode(); }

}  // namespace toolkit
