// A small file the program keeps for itself, replaced whole.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Puts bytes under the host path whole or not at all: they are written to the temporary
// TemporaryOfReplace(host_path) beside it (created exclusively, never through a link; one
// that a killed run left is removed first), flushed to the disk and renamed over the name,
// and the folder is flushed after.  False, with the name left as it was, when anything
// before the rename fails or the name stands for anything but a regular file (a link, a
// folder): only a file of the program's own is replaced.  False too when the folder's flush
// fails: the name then holds the bytes, which a power loss may take back.
// REQUIRES: the caller alone writes the name (it holds a lock that says so).
[[nodiscard]] bool ReplaceFileWhole(const std::string& host_path, std::string_view bytes);

// The temporary of ReplaceFileWhole: the name with a dot before it and "~" after it, which
// a watched folder leaves alone.
[[nodiscard]] std::string TemporaryOfReplace(const std::string& host_path);

}  // namespace platform
