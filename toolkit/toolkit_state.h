// The toolkit's one program-wide state, shared by its own source files only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/terminal/terminal.h"
#include "toolkit/component_state.h"
#include "toolkit/keyboard.h"
#include "toolkit/settings.h"
#include "toolkit/window.h"

namespace toolkit {

class Window {
 public:
  ScreenRect Rect;
  bool Framed = false;
  bool Clear = false;
  bool KeepContents = false;
  std::uint8_t WindowAttr = 0x07;
  std::uint8_t FrameAttr = 0x07;
  std::uint8_t TitleAttr = 0x07;
  std::string Title;
  bool Shadow = false;  // the settings when the window was created
  std::uint8_t ShadowAttr = 0x08;
  RowPlacement TopRow;  // empty: the window keeps its rows on a resize

  bool Shown = false;
  bool HasContents = false;  // Contents holds what a kept window showed when removed
  ScreenRect UnderRect;      // the window and its shadow, cut to the screen
  std::vector<platform::Cell> Under;
  std::vector<platform::Cell> Contents;
  void* HeapBlock = nullptr;  // what the buffers cost the program's heap
  std::size_t HeapBytes = 0;
  int ConsoleRow = 1;  // console output cursor, inside the window
  int ConsoleColumn = 1;
};

struct State {
  Settings Current;
  ToolkitHooks Hooks;
  std::vector<std::unique_ptr<Window>> Windows;  // every window not yet freed
  std::vector<Window*> Stack;                    // shown windows, the top last
  int ScreenConsoleRow = 1;                      // console cursor with no window shown
  int ScreenConsoleColumn = 1;
  int CursorRow = 1;
  int CursorColumn = 1;
  platform::CursorShape Shape = platform::CursorShape::Hidden;
  bool SpeakerSounding = false;
  bool BreakNoted = false;
  ComponentState Components;
};

State& TheState();

// Answers a resize event of the terminal: the screen fitted to its rows, then repainted.
void AnswerResize(platform::Terminal& terminal);

// The terminal of the services in force, which the toolkit draws into and reads keys from
// (null: none); its grid, or null with none.
platform::Terminal* ActiveTerminal();
platform::ScreenGrid* ActiveGrid();

// A block of the program's heap (the active services' budget, else the C++ heap), null when
// the budget cannot grant it; and its release.
void* TakeHeap(std::size_t bytes);
void GiveHeap(void* block, std::size_t bytes);

}  // namespace toolkit
