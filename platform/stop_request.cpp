#include "platform/stop_request.h"

#include <utility>

namespace platform {
namespace {

// The CRC pass's workers never ask: only the thread that runs the steps does.
thread_local std::function<bool()> installed;

}  // namespace

void SetStopCheck(std::function<bool()> check) { installed = std::move(check); }

bool StopAsked() { return installed && installed(); }

}  // namespace platform
