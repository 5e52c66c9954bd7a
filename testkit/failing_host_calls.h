// Puts functions of its own in the host call table (platform/host_calls.h) for its lifetime:
// each passes its call on to the host and counts it, and a chosen use of a call fails with a
// chosen errno without reaching the host (once, or that use and every later one), except
// that a failing close still closes, as the host's does.  A fault may be kept to the
// descriptors opened from paths that hold a text ("the close of the control file's
// temporary").  Counts and faults are process-wide: only one object may be alive at a time.
//
//   testkit::FailingHostCalls calls;
//   calls.Fail(testkit::HostCall::Close, 1, ENOSPC, false, ".TMP");
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/host_calls.h"

namespace testkit {

enum class HostCall : std::uint8_t {
  Open, Read, Pread, Write, Pwrite, Close, Fsync, Fdatasync, Link, Rename, Unlink, Fcntl, kCount
};

// The call's name as the host spells it ("fdatasync").
std::string_view HostCallName(HostCall call);
// The errno's own name ("ENOSPC").
std::string ErrnoName(int error);

class FailingHostCalls {
 public:
  FailingHostCalls();
  ~FailingHostCalls();
  FailingHostCalls(const FailingHostCalls&) = delete;
  FailingHostCalls& operator=(const FailingHostCalls&) = delete;

  // The nth use of the call from now on (1 = the next one; with a path text, the nth use on a
  // path that holds it: open's path, the descriptor's open path, link's and rename's either)
  // fails with error; with for_good every later use fails too.  One fault at a time: it
  // replaces the one before.
  void Fail(HostCall call, int nth, int error, bool for_good = false, std::string_view path_text = {});
  void Clear();
  // While set, every call passes to the host uncounted and never fails: a rival's in the same
  // process (a writer station's) is none of the run's.
  void SetAside(bool aside);
  // Uses of the call so far (faulted ones included).
  int Calls(HostCall call) const;
};

}  // namespace testkit
