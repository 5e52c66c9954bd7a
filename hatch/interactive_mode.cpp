#include "hatch/exit_codes.h"
#include "hatch/run_modes.h"
#include "platform/services.h"

namespace hatch {

int RunInteractiveMode() {
  platform::Active().output->Line("Interactive mode is not available yet; use @<list> or /F, /T and /D.");
  return kExitNotDone;
}

}  // namespace hatch
