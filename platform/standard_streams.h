// The process's standard input, output and error before the program opens anything.
#pragma once

namespace platform {

// Opens each of descriptors 0, 1 and 2 that is closed on /dev/null, so that no file the
// program opens later becomes its standard input or output (a list file would receive the
// report lines).  A write to a pipe nobody reads then fails instead of ending the process,
// so that a hatch under way is finished and the lost line shows in the exit code.  False
// when a closed descriptor cannot be opened: the run must not go on.
[[nodiscard]] bool SecureStandardStreams();
// Whether SecureStandardStreams found standard output closed: every line written to it is
// lost then, though /dev/null takes it.
[[nodiscard]] bool StandardOutputWasClosed();

}  // namespace platform
