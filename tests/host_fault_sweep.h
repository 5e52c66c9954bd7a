// The table of a host fault sweep: every call of the host call table with every errno a local
// or network file system gives, and the uses of a call a sweep makes fail.  A parameterised
// test per kind of run takes (call, errno) from it, counts the uses a clean run makes and runs
// again with each swept use failing once.
//
//   INSTANTIATE_TEST_SUITE_P(EveryCallAndError, MySweep, EveryCallAndError(), CallAndErrorName);
//   for (int nth : SweptUses(clean_uses)) { calls.Fail(call, nth, error); ... }
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <tuple>
#include <vector>

#include "testkit/failing_host_calls.h"

using CallAndError = std::tuple<testkit::HostCall, int>;

inline const std::vector<int>& FileSystemErrors() {
  static const std::vector<int> errors{EIO, ENOSPC, EDQUOT, EINTR, EAGAIN, ESTALE, EACCES, EROFS};
  return errors;
}

// Every call of the table with every one of FileSystemErrors().
inline ::testing::internal::ParamGenerator<CallAndError> EveryCallAndError() {
  std::vector<testkit::HostCall> calls;
  for (int call = 0; call < static_cast<int>(testkit::HostCall::kCount); ++call)
    calls.push_back(static_cast<testkit::HostCall>(call));
  return ::testing::Combine(::testing::ValuesIn(calls), ::testing::ValuesIn(FileSystemErrors()));
}

// "pwrite_ENOSPC", for the test's name.
inline std::string CallAndErrorName(const ::testing::TestParamInfo<CallAndError>& info) {
  return std::string(testkit::HostCallName(std::get<0>(info.param))) + "_" + testkit::ErrnoName(std::get<1>(info.param));
}

// Whether the host layer tries the call again after the error, so that a run meeting it once
// ends as a clean run does: EINTR at open, a transfer, a flush and a lock call; EAGAIN at open
// (a lease being broken) and at a transfer.  Not close (the descriptor is gone, and a
// write-back with it), nor link, rename and unlink (done or not on the server, no one can
// tell), nor a lock call's EAGAIN, which is another's lock.
inline bool RetriedByTheHost(testkit::HostCall call, int error) {
  using testkit::HostCall;
  switch (call) {
    case HostCall::Open:
    case HostCall::Read:
    case HostCall::Pread:
    case HostCall::Write:
    case HostCall::Pwrite: return error == EINTR || error == EAGAIN;
    case HostCall::Fsync:
    case HostCall::Fdatasync:
    case HostCall::Fcntl: return error == EINTR;
    default: return false;
  }
}

// The uses 1..count to fail: every one of the first `every`, then about `spread` more spread
// evenly up to the last.
inline std::vector<int> SweptUses(int count, int every = 12, int spread = 12) {
  std::vector<int> uses;
  for (int nth = 1; nth <= count && nth <= every; ++nth) uses.push_back(nth);
  const int rest = count - every;
  if (rest <= 0) return uses;
  const int step = rest <= spread ? 1 : (rest + spread - 1) / spread;
  for (int nth = count; nth > every; nth -= step) uses.push_back(nth);  // the last one always
  std::sort(uses.begin(), uses.end());
  return uses;
}

// "the 3rd pwrite failing with ENOSPC", for messages.
inline std::string FaultText(testkit::HostCall call, int nth, int error) {
  return "use " + std::to_string(nth) + " of " + std::string(testkit::HostCallName(call)) + " failing with " +
         testkit::ErrnoName(error);
}
