#include "toolkit/beep.h"

#include "toolkit/keyboard.h"

namespace toolkit {

void ToolkitBeep() {
  // A terminal's bell has no length: the tone is started and stopped at once.
  SpeakerOn(1000);
  SpeakerOff();
}

}  // namespace toolkit
