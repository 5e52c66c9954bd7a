/*
 * Attaches the terminal before resetting the toolkit; destruction resets first, then detaches,
 * while terminal_ still exists.
 */
#include "testkit/toolkit_screen.h"

#include "toolkit/settings.h"

namespace testkit {

ToolkitScreen::ToolkitScreen(int rows, int columns) : terminal_(rows, columns) {
  platform_.UseTerminal(&terminal_);
  toolkit::ResetToolkit();
}

ToolkitScreen::~ToolkitScreen() {
  toolkit::ResetToolkit();
  platform_.UseTerminal(nullptr);
}

}  // namespace testkit
