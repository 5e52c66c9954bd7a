// The progress line on standard error is cleared when a signal ends the program while it is
// shown, so that the shell's prompt does not land after a stale "CRC 45%".
#pragma once

namespace platform {

// While armed, SIGINT, SIGTERM, SIGHUP and SIGQUIT first clear the line ("\r" and clear to
// the end of the line on standard error), then do what they would have done.  A signal the
// program was started to ignore stays ignored.  Arming twice or disarming twice is harmless.
void ArmProgressClearing();
void DisarmProgressClearing();

}  // namespace platform
