#include "testkit/interactive_screen.h"

#include "screens/colour_set.h"
#include "timing/idle_key_reader.h"
#include "timing/idle_step.h"
#include "timing/multitasker.h"

namespace testkit {
namespace {

void ResetScreenAndIdleState() {
  screens::Colours() = screens::ColourSet{};
  timing::KeyReader() = timing::KeyReaderState{};
  timing::Multitasker() = timing::MultitaskerState{};
  timing::ForgetShownClock();
}

}  // namespace

InteractiveScreen::InteractiveScreen(int rows, int columns) : screen_(rows, columns) {
  ResetScreenAndIdleState();
}

InteractiveScreen::~InteractiveScreen() { ResetScreenAndIdleState(); }

}  // namespace testkit
