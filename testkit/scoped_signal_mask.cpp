/*
 * Notes the thread's mask, and at the end compares it with the current one to find which pending
 * signals to consume before restoring it.
 */
#include "testkit/scoped_signal_mask.h"

#include <pthread.h>
#include <time.h>

namespace testkit {

ScopedSignalMask::ScopedSignalMask() { pthread_sigmask(SIG_SETMASK, nullptr, &saved_); }

ScopedSignalMask::~ScopedSignalMask() {
  sigset_t now;
  pthread_sigmask(SIG_SETMASK, nullptr, &now);
  sigset_t blocked_since;
  sigemptyset(&blocked_since);
  for (int signal_number = 1; signal_number < NSIG; ++signal_number)
    if (sigismember(&now, signal_number) == 1 && sigismember(&saved_, signal_number) == 0)
      sigaddset(&blocked_since, signal_number);
  // A zero timeout makes sigtimedwait poll; the loop goes on until none of the set is pending.
  const timespec no_wait{};
  while (sigtimedwait(&blocked_since, nullptr, &no_wait) > 0) {
  }
  pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}

}  // namespace testkit
