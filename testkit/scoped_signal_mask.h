// The calling thread's signal mask as it was, back at the end of a test.  The folder watch
// blocks SIGINT and SIGTERM for the rest of the process (so that they end nothing half-way);
// a test that starts one must not leave them blocked for the tests after it.  Signals that
// the test blocked and that are still pending are taken first, so that none ends the test
// program when the mask is put back.
#pragma once

#include <signal.h>

namespace testkit {

class ScopedSignalMask {
 public:
  ScopedSignalMask();
  ~ScopedSignalMask();
  ScopedSignalMask(const ScopedSignalMask&) = delete;
  ScopedSignalMask& operator=(const ScopedSignalMask&) = delete;

 private:
  sigset_t saved_;
};

}  // namespace testkit
