/*
 * Holds the one state that the toolkit's sources share, and reaches the active terminal, its grid
 * and the heap through the platform services, looked up afresh on each call. The setters only
 * store a value in that state; it takes effect when drawing code next reads it through
 * CurrentSettings.
 */
#include "toolkit/settings.h"

#include "platform/services.h"
#include "toolkit/toolkit_state.h"

namespace toolkit {

State& TheState() {
  static State state;
  return state;
}

platform::Terminal* ActiveTerminal() { return platform::Active().terminal; }

platform::ScreenGrid* ActiveGrid() {
  platform::Terminal* terminal = ActiveTerminal();
  return terminal ? &terminal->Grid() : nullptr;
}

void* TakeHeap(std::size_t bytes) {
  platform::Heap* heap = platform::Active().heap;
  return heap ? heap->Allocate(bytes) : ::operator new(bytes);
}

// The source of a block is not recorded, so it must be given back while the same heap is in force
// as when it was taken.
void GiveHeap(void* block, std::size_t bytes) {
  if (block == nullptr) return;
  platform::Heap* heap = platform::Active().heap;
  if (heap) {
    heap->Release(block, bytes);
  } else {
    ::operator delete(block);
  }
}

const Settings& CurrentSettings() { return TheState().Current; }

void SetBorderCharacters(std::uint8_t upper_left, std::uint8_t upper_right,
                         std::uint8_t lower_left, std::uint8_t lower_right,
                         std::uint8_t horizontal, std::uint8_t vertical) {
  TheState().Current.Border = {upper_left, upper_right, lower_left, lower_right, horizontal, vertical};
}

void WindowShadow(bool on) { TheState().Current.Shadow = on; }
void WindowShadowAttr(std::uint8_t attr) { TheState().Current.ShadowAttr = attr; }
void WindowExplode(bool on) { TheState().Current.Explode = on; }
void WindowExplodeDelay(std::uint16_t ms) { TheState().Current.ExplodeDelayMs = ms; }
void WindowSound(bool on) { TheState().Current.Sound = on; }
void NoteCtrlBreak(bool on) { TheState().Current.NoteCtrlBreak = on; }
void DirectCursor(bool on) { TheState().Current.DirectCursor = on; }
void UseShadowVideoBuffer(bool on) { TheState().Current.UseShadowVideoBuffer = on; }

// Reading clears the note, so one break is reported once.
bool CtrlBreakNoted() {
  bool noted = TheState().BreakNoted;
  TheState().BreakNoted = false;
  return noted;
}

void ReinitScreen() {
  if (platform::Terminal* terminal = ActiveTerminal()) terminal->Redraw();
}

void ResetToolkit() {
  State& state = TheState();
  // Shown windows come off first: FreeWindow leaves a buried window alone, and the loop below
  // would then never end.
  while (RemoveTopWindow() != nullptr) {
  }
  while (!state.Windows.empty()) {
    WindowHandle handle = state.Windows.back().get();
    FreeWindow(handle);
  }
  // Only now may the state be overwritten, since a Window has no destructor that gives its
  // HeapBlock back.
  state = State{};
}

}  // namespace toolkit
