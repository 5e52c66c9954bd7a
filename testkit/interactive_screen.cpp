/*
 * Installs the headless terminal in the test platform and resets the program-wide screen state at
 * both ends of the object's life. The destructor resets while the terminal is still installed.
 */
#include "testkit/interactive_screen.h"

#include "testkit/program_state.h"
#include "screens/screen_setup.h"
#include "timing/idle_key_reader.h"
#include "timing/multitasker.h"

namespace testkit {

InteractiveScreen::InteractiveScreen(int rows, int columns) : terminal_(rows, columns) {
  platform_.UseTerminal(&terminal_);
  ResetScreenState();
}

InteractiveScreen::~InteractiveScreen() {
  ResetScreenState();
  platform_.UseTerminal(nullptr);
}

void InteractiveScreen::SetUpLikeTheProgram() {
  timing::DetectMultitasker();
  screens::SetUpScreen();
  timing::InstallIdleKeyReader();
}

}  // namespace testkit
