/*
 * Makes a headless terminal the active one for the object's lifetime and resets the program-wide
 * state at both ends.
 */
#include "testkit/headless_screen.h"

#include "platform/toolkit/settings.h"
#include "screens/colour_set.h"
#include "timing/idle_key_reader.h"
#include "timing/idle_step.h"
#include "timing/multitasker.h"

namespace testkit {
namespace {

void ResetProgramState() {
  toolkit::ResetToolkit();
  screens::Colours() = screens::ColourSet{};
  timing::KeyReader() = timing::KeyReaderState{};
  timing::Multitasker() = timing::MultitaskerState{};
  timing::ForgetShownClock();
}

}  // namespace

HeadlessScreen::HeadlessScreen(int rows, int columns) : terminal_(rows, columns) {
  platform::Active().terminal = &terminal_;
  ResetProgramState();
  toolkit::ReinitScreen();
}

// The body runs before the members are destroyed, so the reset still finds the terminal;
// platform_, declared first, goes last.
HeadlessScreen::~HeadlessScreen() {
  ResetProgramState();
  platform::Active().terminal = nullptr;
}

}  // namespace testkit
