// The full-screen mode's notice of a wait for the next window of control file names: a
// message box for the length of the wait, on the screen that the terminal shows.
#pragma once

#include <memory>

#include "tic/name_wait_notice.h"

namespace hatch {

[[nodiscard]] std::unique_ptr<tic::NameWaitNotice> OpenWindowWaitNotice(unsigned seconds);

}  // namespace hatch
