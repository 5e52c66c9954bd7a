#include <memory>
#include <string>

#include "hatch/exit_codes.h"
#include "hatch/program_identity.h"
#include "hatch/run_modes.h"
#include "platform/services.h"
#include "platform/terminal/tty_terminal.h"
#include "platform/toolkit/screen_write.h"
#include "screens/screen_frame.h"
#include "screens/screen_setup.h"
#include "timing/idle_key_reader.h"
#include "timing/multitasker.h"

namespace hatch {
namespace {

// The host terminal as the active one for the screens, taken out of the services again
// before it goes (its going puts the terminal back as it was).
class TerminalInForce {
 public:
  explicit TerminalInForce(platform::Terminal& terminal) { platform::Active().terminal = &terminal; }
  ~TerminalInForce() { platform::Active().terminal = nullptr; }
  TerminalInForce(const TerminalInForce&) = delete;
  TerminalInForce& operator=(const TerminalInForce&) = delete;
};

void WaitForEsc() {
  for (;;) {
    const platform::KeyWord key = timing::IdleKeyReader();
    if (key == platform::keys::kEsc || key == platform::kNoKey) return;
  }
}

}  // namespace

int RunInteractiveMode() {
  platform::Output& output = *platform::Active().output;
  std::string message;
  // Nothing is drawn unless the whole screen fits.
  if (!platform::CheckInteractiveTerminal(message)) {
    output.Line(message);
    return kExitNotDone;
  }
  std::unique_ptr<platform::Terminal> terminal = platform::OpenHostTerminal(message);
  if (!terminal) {
    output.Line(message);
    return kExitNotDone;
  }
  TerminalInForce in_force(*terminal);

  timing::DetectMultitasker();
  screens::SetUpScreen();
  timing::InstallIdleKeyReader();

  toolkit::ClearWindow();
  screens::DrawScreenFrame(kProgramTitle, kNoticeLine, true);
  WaitForEsc();
  toolkit::ClearWindow();
  toolkit::FlushScreen();
  return kExitDone;
}

}  // namespace hatch
