/*
 * Gives a test a headless terminal as the active one and brings the program-wide screen and idle
 * state to its defaults on both construction and destruction. Drawing setup and the idle key
 * reader are left to SetUpLikeTheProgram, which a test calls when it needs them.
 */
#include "testkit/interactive_screen.h"

#include "toolkit/settings.h"
#include "screens/colour_set.h"
#include "screens/message_box.h"
#include "screens/screen_setup.h"
#include "screens/status_items.h"
#include "timing/idle_key_reader.h"
#include "timing/idle_step.h"
#include "timing/multitasker.h"

namespace testkit {
namespace {

void ResetScreenAndIdleState() {
  toolkit::ResetToolkit();
  screens::Colours() = screens::ColourSet{};
  screens::QuietFlag() = false;
  timing::KeyReader() = timing::KeyReaderState{};
  timing::Multitasker() = timing::MultitaskerState{};
  timing::SetIdleWork(nullptr);
  screens::ForgetShownClock();
}

}  // namespace

InteractiveScreen::InteractiveScreen(int rows, int columns) : terminal_(rows, columns) {
  platform::Active().terminal = &terminal_;
  ResetScreenAndIdleState();
}

InteractiveScreen::~InteractiveScreen() {
  ResetScreenAndIdleState();
  // Cleared last, so the reset above still runs with this terminal as the active one.
  platform::Active().terminal = nullptr;
}

void InteractiveScreen::SetUpLikeTheProgram() {
  timing::DetectMultitasker();
  screens::SetUpScreen();
  timing::InstallIdleKeyReader();
}

}  // namespace testkit
