// What the user is told while a hatch waits for the next window of control file names.
//
// A hook the program fills, as the full-screen mode does with a message box; without one, a
// line on standard error once per wait and, when standard error is a terminal, a progress
// line that counts the seconds down.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/output.h"

namespace tic {

// Shown from its making until it goes.
class NameWaitNotice {
 public:
  virtual ~NameWaitNotice() = default;
  virtual void Update(unsigned seconds_left) = 0;
};

// Makes the notice of a wait of seconds that starts now.
using NameWaitNoticeMaker = std::unique_ptr<NameWaitNotice> (*)(unsigned seconds);

// Installs maker (nullptr: the notice on standard error).
void SetNameWaitNotice(NameWaitNoticeMaker maker);

// The installed maker's notice, else the one on output's standard error.
[[nodiscard]] std::unique_ptr<NameWaitNotice> OpenNameWaitNotice(platform::Output& output, unsigned seconds);

// "all 1296 control file names of this <window> are taken; waiting <seconds> s".
[[nodiscard]] std::string AllNamesTaken(std::string_view window, unsigned seconds);

}  // namespace tic
