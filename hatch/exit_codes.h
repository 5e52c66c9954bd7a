// The program's exit codes.
#pragma once

namespace hatch {

// Everything asked for was done (and the usage text).
inline constexpr int kExitDone = 0;
// The BBS configuration MAKEKELV.DAT cannot be read.
inline constexpr int kExitBbsConfig = 1;
// The ISAM engine cannot be started.
inline constexpr int kExitEngine = 2;
// The run's work was not done: no usable configuration or system directory, a list that
// cannot be read, a command line lacking a value, a hatch that was not written, or a line
// of standard output that could not be written.
inline constexpr int kExitNotDone = 3;

}  // namespace hatch
