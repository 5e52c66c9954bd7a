// The run modes.  Each hatches into tic_dir, the TIC directory of the configuration
// (a name prefix: it ends with a separator or is empty), through the run's services, and
// returns the run's exit code.
#pragma once

#include <string_view>

#include "platform/services.h"
#include "tic/tic_writer.h"

namespace hatch {

// "/F", "/T", "/D", "/R" and "/NU": one hatch.  The command-line and batch modes show their
// control files instead of writing them in a dry run (files Shown).
int RunCommandLineMode(const platform::Services& services, std::string_view tic_dir, tic::ControlFiles files);
// "@<list>": every line of the list (standard input for "@" alone) is one hatch.
int RunBatchMode(const platform::Services& services, std::string_view tic_dir, tic::ControlFiles files);
// "/W <folder>": every file that arrives in the folder, until SIGINT, SIGTERM or SIGHUP.
int RunWatchMode(const platform::Services& services, std::string_view tic_dir);
// "--check" alone: the settings in force and where each came from, and every folder and
// file a hatch uses with its state; 0 when a hatch could run, 3 otherwise, the first thing to
// fix on the last line.  It creates and changes nothing.
int RunCheck(const platform::Services& services);
// No parameters: the full-screen hatcher.
int RunInteractiveMode(const platform::Services& services, std::string_view tic_dir);

}  // namespace hatch
