/*
 * Swaps the function table that platform::Syscalls() returns for wrappers that decide, before the
 * host is reached, whether a use is to fail. Calls that take paths ask Strike directly, and calls
 * that take a descriptor go through StrikeOn, which first looks up the path it was opened from. A
 * nonzero answer becomes errno and -1; zero leads on to the saved host function. All state sits in
 * the one State behind Shared(), because the wrappers are free functions with no object to carry
 * it. The mutex guards counts, fault and paths but not Saved, so install and remove the wrappers
 * while no other thread makes calls.
 */
#include "testkit/failing_host_calls.h"

#include <cerrno>
#include <map>
#include <mutex>

namespace testkit {
namespace {

// Indexed by the enum's value, so the order must follow HostCall's.
constexpr std::array<std::string_view, static_cast<std::size_t>(HostCall::kCount)> kNames = {
    "open", "read", "pread", "write", "pwrite", "close", "fsync", "fdatasync", "link", "rename", "unlink", "fcntl"};

struct Fault {
  bool Armed = false;
  HostCall Call = HostCall::Open;
  int At = 0;  // the matching use that fails
  // Matching uses since the fault was armed; Strike compares it with At.
  int Matched = 0;
  int Error = 0;
  bool ForGood = false;
  // Empty matches any path.
  std::string PathText;
};

struct State {
  platform::HostCalls Saved{};
  std::mutex Mutex;  // the CRC pass reads on worker threads
  std::array<int, static_cast<std::size_t>(HostCall::kCount)> Calls{};
  Fault Armed;
  // While set, Strike returns before counting, so neither Calls nor Matched moves.
  bool Aside = false;
  // Only Open adds entries. A descriptor from elsewhere has an empty path here, so a fault with a
  // path text never hits it.
  std::map<int, std::string> Paths;  // the path each descriptor was opened from
};

State& Shared() {
  static State state;
  return state;
}

// Counts the use; the errno it must fail with, or 0.
int Strike(HostCall call, std::string_view path, std::string_view other_path = {}) {
  State& s = Shared();
  std::lock_guard<std::mutex> lock(s.Mutex);
  if (s.Aside) return 0;
  // Counted before the fault is looked at, so failed uses and uses on other paths are included.
  ++s.Calls[static_cast<std::size_t>(call)];
  Fault& f = s.Armed;
  if (!f.Armed || f.Call != call) return 0;
  if (!f.PathText.empty() && path.find(f.PathText) == std::string_view::npos &&
      other_path.find(f.PathText) == std::string_view::npos)
    return 0;
  ++f.Matched;
  // With At 2, the first match returns 0 and the second returns Error; the third returns 0 again
  // unless ForGood is set.
  return f.Matched == f.At || (f.ForGood && f.Matched > f.At) ? f.Error : 0;
}

int StrikeOn(HostCall call, int fd) {
  std::string path;
  {
    // The path is copied and the lock released before Strike, which takes the same non-recursive
    // mutex and would otherwise deadlock.
    State& s = Shared();
    std::lock_guard<std::mutex> lock(s.Mutex);
    if (const auto found = s.Paths.find(fd); found != s.Paths.end()) path = found->second;
  }
  return Strike(call, path);
}

template <typename Result>
Result Failed(int error) {
  errno = error;
  return static_cast<Result>(-1);
}

int Open(const char* path, int flags, mode_t mode) {
  if (const int error = Strike(HostCall::Open, path)) return Failed<int>(error);
  const int fd = Shared().Saved.open(path, flags, mode);
  // Only a successful open is recorded. Assignment replaces an entry left under a reused
  // descriptor number.
  if (fd >= 0) {
    std::lock_guard<std::mutex> lock(Shared().Mutex);
    Shared().Paths[fd] = path;
  }
  return fd;
}

ssize_t Read(int fd, void* buffer, size_t count) {
  if (const int error = StrikeOn(HostCall::Read, fd)) return Failed<ssize_t>(error);
  return Shared().Saved.read(fd, buffer, count);
}

ssize_t Pread(int fd, void* buffer, size_t count, off_t offset) {
  if (const int error = StrikeOn(HostCall::Pread, fd)) return Failed<ssize_t>(error);
  return Shared().Saved.pread(fd, buffer, count, offset);
}

ssize_t Write(int fd, const void* buffer, size_t count) {
  if (const int error = StrikeOn(HostCall::Write, fd)) return Failed<ssize_t>(error);
  return Shared().Saved.write(fd, buffer, count);
}

ssize_t Pwrite(int fd, const void* buffer, size_t count, off_t offset) {
  if (const int error = StrikeOn(HostCall::Pwrite, fd)) return Failed<ssize_t>(error);
  return Shared().Saved.pwrite(fd, buffer, count, offset);
}

int Close(int fd) {
  // Asked first, while the descriptor's path is still in the map for a path text to match.
  const int error = StrikeOn(HostCall::Close, fd);
  {
    // Erased before the host closes: once the number is free, another thread's Open may get it and
    // record its path, which a later erase would lose.
    std::lock_guard<std::mutex> lock(Shared().Mutex);
    Shared().Paths.erase(fd);
  }
  const int closed = Shared().Saved.close(fd);  // gone whatever close reports
  // Failed runs after the host's close, so the chosen errno replaces whatever that close left.
  return error ? Failed<int>(error) : closed;
}

int Fsync(int fd) {
  if (const int error = StrikeOn(HostCall::Fsync, fd)) return Failed<int>(error);
  return Shared().Saved.fsync(fd);
}

int Fdatasync(int fd) {
  if (const int error = StrikeOn(HostCall::Fdatasync, fd)) return Failed<int>(error);
  return Shared().Saved.fdatasync(fd);
}

int Link(const char* existing, const char* new_name) {
  if (const int error = Strike(HostCall::Link, existing, new_name)) return Failed<int>(error);
  return Shared().Saved.link(existing, new_name);
}

int Rename(const char* from, const char* to, unsigned int flags) {
  // The descriptor map is not updated, so a descriptor open on the renamed file still matches by
  // the path it was opened with.
  if (const int error = Strike(HostCall::Rename, from, to)) return Failed<int>(error);
  return Shared().Saved.rename(from, to, flags);
}

int Unlink(const char* path) {
  if (const int error = Strike(HostCall::Unlink, path)) return Failed<int>(error);
  return Shared().Saved.unlink(path);
}

int Fcntl(int fd, int command, struct flock* lock) {
  // All commands share one count, so nth runs across them whatever the command.
  if (const int error = StrikeOn(HostCall::Fcntl, fd)) return Failed<int>(error);
  return Shared().Saved.fcntl(fd, command, lock);
}

}  // namespace

// REQUIRES: a real call, not kCount; the index is not checked.
std::string_view HostCallName(HostCall call) { return kNames[static_cast<std::size_t>(call)]; }

std::string ErrnoName(int error) {
  switch (error) {
    case EIO: return "EIO";
    case ENOSPC: return "ENOSPC";
    case EDQUOT: return "EDQUOT";
    case EINTR: return "EINTR";
    case EAGAIN: return "EAGAIN";
    case ESTALE: return "ESTALE";
    case EACCES: return "EACCES";
    case EROFS: return "EROFS";
    // Any other number is still readable in a message: 2 gives "errno 2".
    default: return "errno " + std::to_string(error);
  }
}

FailingHostCalls::FailingHostCalls() {
  State& s = Shared();
  platform::HostCalls& table = platform::Syscalls();
  // Must come before the table is overwritten. Were a second object made while one lives, it would
  // save the wrappers themselves, and each would then call itself without end.
  s.Saved = table;
  s.Calls.fill(0);
  s.Armed = {};
  s.Aside = false;
  // Filled by position, so the order must be that of the table's members.
  table = {Open, Read, Pread, Write, Pwrite, Close, Fsync, Fdatasync, Link, Rename, Unlink, Fcntl};
}

FailingHostCalls::~FailingHostCalls() {
  // The host's functions go back first; then the paths are dropped, so that the next object does
  // not match descriptors by stale names.
  platform::Syscalls() = Shared().Saved;
  std::lock_guard<std::mutex> lock(Shared().Mutex);
  Shared().Paths.clear();
}

void FailingHostCalls::Fail(HostCall call, int nth, int error, bool for_good, std::string_view path_text) {
  std::lock_guard<std::mutex> lock(Shared().Mutex);
  // Matched restarts at 0, so nth counts from here whatever Calls says. The path text is copied
  // and need not outlive the call.
  Shared().Armed = {true, call, nth, 0, error, for_good, std::string(path_text)};
}

void FailingHostCalls::Clear() {
  std::lock_guard<std::mutex> lock(Shared().Mutex);
  // Disarms the fault only; counts and recorded paths stay.
  Shared().Armed = {};
}

void FailingHostCalls::SetAside(bool aside) {
  std::lock_guard<std::mutex> lock(Shared().Mutex);
  // Open and Close keep the path map up to date even while this is set, so a descriptor opened
  // then can match a fault later.
  Shared().Aside = aside;
}

int FailingHostCalls::Calls(HostCall call) const {
  std::lock_guard<std::mutex> lock(Shared().Mutex);
  return Shared().Calls[static_cast<std::size_t>(call)];
}

}  // namespace testkit
