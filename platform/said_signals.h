// A signal that ends the program by default, and that the program does not take as a request
// to stop, is said on standard error before it ends it: an unattended program must not vanish
// from its log without a word.
#pragma once

#include <string_view>

namespace platform {

// From now on, for the rest of the process, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
// SIGPROF, SIGXCPU, SIGXFSZ, SIGPIPE, SIGIO, SIGPWR, SIGSYS and SIGSTKFLT write head +
// "ended by " + the signal's name as a line on standard error, then end the program as they
// would have (the same exit status, a core where the signal makes one).  A signal the program
// was started to ignore stays ignored, and one that already has a handler keeps it (it does
// not end the program).  The faults (SIGSEGV and its kin) are left to whoever handles them.
void SayEndingSignals(std::string_view head);

}  // namespace platform
