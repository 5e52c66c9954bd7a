/*
 * Puts a headless terminal in force around a test; both toolkit resets run while that terminal is
 * installed.
 */
#include "testkit/toolkit_screen.h"

#include "toolkit/settings.h"

namespace testkit {

ToolkitScreen::ToolkitScreen(int rows, int columns) : terminal_(rows, columns) {
  platform::Active().terminal = &terminal_;
  toolkit::ResetToolkit();
}

ToolkitScreen::~ToolkitScreen() {
  toolkit::ResetToolkit();
  platform::Active().terminal = nullptr;
}

}  // namespace testkit
