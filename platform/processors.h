// How many processors the process may run on.
#pragma once

namespace platform {

// The processors of the process's affinity mask (taskset limits them), at least 1.
[[nodiscard]] unsigned UsableProcessors();

}  // namespace platform
