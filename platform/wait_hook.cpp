/*
 * Keeps one callback for each thread, initially none, and runs it on request.
 */
#include "platform/wait_hook.h"

namespace platform {
namespace {

thread_local WaitHook t_hook = nullptr;

}  // namespace

void SetWaitHook(WaitHook hook) { t_hook = hook; }

void BeforeWait() {
  if (t_hook != nullptr) t_hook();
}

}  // namespace platform
