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

// The run's screen: a terminal already in the services (a test's headless one), else the
// host's, which is taken out of the services again before it goes (its going puts the
// terminal back as it was).
class RunTerminal {
 public:
  RunTerminal() = default;
  ~RunTerminal() {
    if (host_) platform::Active().terminal = nullptr;
  }
  RunTerminal(const RunTerminal&) = delete;
  RunTerminal& operator=(const RunTerminal&) = delete;

  // False, with the reason in message, when there is no terminal the screens fit on.
  bool Open(std::string& message) {
    if (platform::Active().terminal != nullptr) return true;
    if (!platform::CheckInteractiveTerminal(message)) return false;
    host_ = platform::OpenHostTerminal(message);
    if (!host_) return false;
    platform::Active().terminal = host_.get();
    return true;
  }

 private:
  std::unique_ptr<platform::Terminal> host_;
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
  RunTerminal terminal;
  // Nothing is drawn unless the whole screen fits.
  if (!terminal.Open(message)) {
    output.Line(message);
    return kExitNotDone;
  }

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
