#include "platform/dos_host.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <dirent.h>

#include "platform/clock_host.h"
#include "platform/dos_errors.h"
#include "platform/host_calls.h"

namespace platform {
namespace {

using namespace dos;

std::string HostCurrentDirectory() {
  // With a null buffer glibc allocates one of the right length, which must be freed here. When the
  // directory cannot be told, the root stands in for it.
  char* cwd = getcwd(nullptr, 0);
  if (!cwd) return "/";
  std::string path(cwd);
  std::free(cwd);
  return path;
}

// "/a/b" gives "/a"; "/a", "/" and a path without a slash give "/". A loop that climbs by this
// function therefore ends at "/".
std::string ParentOf(const std::string& path) {
  std::size_t cut = path.find_last_of('/');
  return cut == 0 || cut == std::string::npos ? std::string("/") : path.substr(0, cut);
}

// Follows links, so a link to a directory counts as one.
bool IsDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A symbolic link stands under the name itself, whatever it leads to (or fails to).
bool IsLink(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// The sysop's folders hold links and other programs' entries: only a plain file (never a
// link, directory, FIFO or device) is renamed or removed.
bool PlainFileEntry(const std::string& path) {
  struct stat info;
  // A path that lstat cannot look at passes, so that the unlink or rename that follows reports the
  // real error, such as a missing file.
  return lstat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode);
}

// The DOS attributes of a host entry: hidden for dot names, read-only without the owner's
// write permission (a property of the file, as the DOS bit is, not of who asks), archive for
// every plain file, system for anything that is neither a plain file nor a directory.
std::uint8_t AttributesOf(std::string_view name, const struct stat& info) {
  std::uint8_t attributes = 0;
  if (S_ISDIR(info.st_mode)) {
    attributes |= kAttrDirectory;
  } else if (S_ISREG(info.st_mode)) {
    attributes |= kAttrArchive;
    if (!(info.st_mode & S_IWUSR)) attributes |= kAttrReadOnly;
  } else {
    attributes |= kAttrSystem;
  }
  // "." has only one character and ".." is excluded by name, so neither is hidden and a search for
  // directories finds both.
  if (name.size() > 1 && name.front() == '.' && name != "..") attributes |= kAttrHidden;
  return attributes;
}

// Packs local time into the two DOS words. 2024-03-15 13:45:30 gives date 44<<9 | 3<<5 | 15 =
// 0x586F and time 13<<11 | 45<<5 | 15 = 0x6DAF; an odd second is rounded down.
void PackDosTime(std::time_t when, std::uint16_t& date, std::uint16_t& time) {
  struct tm local {};
  // tm_year counts from 1900, so 80 is 1980, the first year the format holds. Earlier or
  // unconvertible times become its first moment instead of a negative year.
  if (!localtime_r(&when, &local) || local.tm_year < 80) {
    date = (1 << 5) | 1;  // 1980-01-01 00:00:00
    time = 0;
    return;
  }
  // The year field has seven bits: 207 - 80 = 127 is 2107, the last that fits. Later times become
  // 2107-12-31 23:59:58.
  if (local.tm_year > 207) {
    date = static_cast<std::uint16_t>((127 << 9) | (12 << 5) | 31);
    time = static_cast<std::uint16_t>((23 << 11) | (59 << 5) | 29);
    return;
  }
  date = static_cast<std::uint16_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
  time = static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
}

// Case-insensitive glob: "*" any run, "?" exactly one character.
bool Glob(std::string_view pattern, std::string_view name) {
  // star is the place of the last "*" met and resume the name position where its run ends so far.
  // Only the last star needs to be remembered: an earlier one has already matched, and lengthening
  // it would gain nothing.
  std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || UpperAscii(pattern[p]) == UpperAscii(name[n]))) {
      ++p, ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      // A mismatch after a star lets the star take one more character and tries again. With
      // "*.TXT" and "a.b.txt" the first dot matches, "b" fails against "T", and the star grows to
      // "a.b" before the rest fits.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The name is used up, so the match holds only if nothing but stars was left in the pattern.
  return p == pattern.size();
}

// DOS patterns: "NAME.*" and "NAME." also find a name without an extension, so "*.*" finds
// everything.
bool MatchesPattern(std::string_view pattern, std::string_view name) {
  if (Glob(pattern, name)) return true;
  bool without_extension = name.find('.') == std::string_view::npos;
  // "README.*" is tried again as "README", and "*.*" as "*". This is done only for names without a
  // dot, so "NAME." does not find "NAME.TXT".
  if (without_extension && pattern.ends_with(".*")) return Glob(pattern.substr(0, pattern.size() - 2), name);
  if (without_extension && pattern.ends_with('.')) return Glob(pattern.substr(0, pattern.size() - 1), name);
  return false;
}

// The file system type /proc/self/mounts gives for the mount that holds path.
std::string MountTypeOf(const std::string& path) {
  std::ifstream mounts("/proc/self/mounts");
  std::string device, point, type, rest, best, best_type;
  while (mounts >> device >> point >> type && std::getline(mounts, rest)) {
    std::string decoded;  // the table writes blanks and the like as \ooo
    for (std::size_t i = 0; i < point.size(); ++i) {
      auto octal = [&](std::size_t at) { return at < point.size() && point[at] >= '0' && point[at] <= '7'; };
      if (point[i] == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
        // Three octal digits make one byte: "\040" is 0*64 + 4*8 + 0 = 32, a blank. Without
        // decoding, a mount point with a blank in its name would not match the path.
        decoded += static_cast<char>((point[i + 1] - '0') * 64 + (point[i + 2] - '0') * 8 + (point[i + 3] - '0'));
        i += 3;
      } else {
        decoded += point[i];
      }
    }
    // The slash is added so that a mount at "/mnt/a" does not claim "/mnt/ab".
    bool holds = decoded == "/" || path == decoded || path.starts_with(decoded + "/");
    // The longest mount point that holds the path wins. With equal lengths the later line wins,
    // since a mount made over another at the same point hides it.
    if (holds && decoded.size() >= best.size()) {
      best = decoded;
      best_type = type;
    }
  }
  return best_type;
}

// SMB keeps a file's write time as of its opening while it is open (Samba too, for writes
// that do not go through it).
bool StaleWriteTimes(const struct statfs& info) {
  switch (static_cast<unsigned long>(info.f_type)) {
    case 0x517B:      // SMB
    case 0xFF534D42:  // CIFS
    case 0xFE534D42:  // SMB2
      return true;
    default:
      return false;
  }
}

// Whether the file system statfs described for path is a network one.
bool NetworkFileSystem(const struct statfs& info, const std::string& path) {
  switch (static_cast<unsigned long>(info.f_type)) {
    case 0x6969:      // NFS
    case 0x517B:      // SMB
    case 0xFF534D42:  // CIFS
    case 0xFE534D42:  // SMB2
    case 0x564C:      // NCP (NetWare)
    case 0x5346414F:  // AFS
    case 0x00C36400:  // Ceph
    case 0x01021997:  // 9P
      return true;
    case 0x65735546:  // FUSE: remote only for the network file systems built on it
      return MountTypeOf(path) == "fuse.sshfs";
    default:
      return false;
  }
}

// The result of one FindFirst: the matching entries gathered at once, and the index of the one
// FindNext hands out next. FoundEntry keeps it alive through its Search pointer.
struct Search {
  std::vector<FoundEntry> Entries;
  std::size_t Next = 0;
};

// On a network file system, where every read is a request to the server and the bytes
// between the pieces cost next to nothing, ReadPieces reads pieces at most this many bytes
// apart in one host read, up to this many bytes in all.  A local read costs a copy from the
// page cache: the pieces are read alone.
constexpr std::uint64_t kJoinGap = 4096;
constexpr std::uint64_t kMostJoined = 65536;

// Ranges are half open, so 0+10 and 10+5 only touch and do not overlap. The 64-bit sums cannot
// wrap for 32-bit DOS offsets and lengths.
bool Overlaps(std::uint64_t a_start, std::uint64_t a_length, std::uint64_t b_start, std::uint64_t b_length) {
  return a_start < b_start + b_length && b_start < a_start + a_length;
}

// Describes a range from the start of the file for the fcntl lock calls. A length of 0 would mean
// "to the end of the file and beyond" to the kernel, so callers sort out empty ranges first.
struct flock RangeLock(short type, std::uint64_t offset, std::uint64_t length) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = static_cast<off_t>(offset);
  lock.l_len = static_cast<off_t>(length);
  lock.l_pid = 0;  // OFD locks require it
  return lock;
}

// A lock call's failure.  The handle is one this Dos opened, so a bad descriptor, a stale
// handle or an I/O error there is the network client's: it lost the open, and its locks.
DosError LockCallError(int error) {
  switch (error) {
    case EAGAIN:
    case EACCES: return kLockViolation;
    case EBADF:
    case EIO:
    case ESTALE: return kNetworkNameDeleted;
    default: return DosErrorFromErrno(error);
  }
}

// A byte-range lock call (it never waits), made again when interrupted.  Giving a lock back is
// made again after any failure, a few times: it may always be repeated, and a lock left held
// stops every other station until the file is closed.
int LockCall(int fd, int command, struct flock& lock) {
  constexpr int kMostGiveBacks = 3;
  constexpr std::uint32_t kGiveBackPauseMs = 20;
  int give_backs = 0;
  for (;;) {
    if (Syscalls().fcntl(fd, command, &lock) == 0) return 0;
    if (errno == EINTR) continue;
    if (command != F_OFD_SETLK || lock.l_type != F_UNLCK || ++give_backs == kMostGiveBacks) return -1;
    SleepMilliseconds(kGiveBackPauseMs);
  }
}

// Repeats a read or write until count bytes have moved, the end of the file, or an error
// (left in error); returns the bytes moved.
template <typename Transfer>
std::size_t MoveAll(std::size_t count, int& error, Transfer transfer) {
  std::size_t total = 0;
  unsigned refusals = 0;
  error = 0;
  while (total < count) {
    ssize_t moved = transfer(total);
    if (moved < 0 && MadeAgainAfter(errno, refusals)) continue;
    if (moved < 0) error = errno;
    if (moved <= 0) break;
    total += static_cast<std::size_t>(moved);
  }
  return total;
}

}  // namespace

HostDos::HostDos() : HostDos(DriveTable::FromHostEnvironment()) {}

HostDos::HostDos(DriveTable drives)
    : drives_(std::move(drives)), handler_([](std::uint8_t) { return CriticalAnswer::Abort; }) {}

HostDos::~HostDos() {
  for (const auto& [fd, description] : handles_) Syscalls().close(fd);
}

// Returns null for a number that is not in handles_, which is how a descriptor this object did not
// open is refused. The pointer stays good until the last handle of that open is closed.
HostDos::Description* HostDos::Find(int handle) {
  auto it = handles_.find(handle);
  return it == handles_.end() ? nullptr : it->second.get();
}

DosError HostDos::Fail(DosError code) {
  last_ = ExtendedErrorFor(code);
  last_errno_ = 0;
  read_at_errno_.store(0, std::memory_order_relaxed);
  return code;
}

DosError HostDos::FailErrno(int error, const std::string& path) {
  DosError code = DosErrorFromErrno(error);
  if (code == kFileNotFound && !IsDirectory(ParentOf(path))) code = kPathNotFound;
  return FailHost(code, error);
}

DosError HostDos::FailHost(DosError code, int error) {
  Fail(code);
  last_errno_ = error;
  return code;
}

DosError HostDos::FailLockCall(int error) {
  const DosError code = LockCallError(error);
  return code == kLockViolation ? Fail(code) : FailHost(code, error);
}

DosError HostDos::DeviceFault(bool& retry) {
  DosError result = kOk;
  retry = !Critical(kCritDriveNotReady, kDriveNotReady, result);
  last_errno_ = EIO;
  return result;
}

// Asks the handler what to do about a fault. False means Retry, and the caller goes round its loop
// again with result untouched; true means the call ends with result. An Abort on
// kCritGeneralFailure gives 150 + 12 = 162.
bool HostDos::Critical(std::uint8_t code, DosError extended, DosError& result) {
  // Set before the handler runs, because the handler may ask for the extended error.
  last_ = ExtendedErrorFor(extended);
  CriticalAnswer answer = handler_ ? handler_(code) : CriticalAnswer::Abort;
  switch (answer) {
    case CriticalAnswer::Retry: return false;
    case CriticalAnswer::Ignore: result = kOk; return true;
    case CriticalAnswer::Fail: result = kFailOnCriticalError; return true;
    case CriticalAnswer::Abort: break;
  }
  result = static_cast<DosError>(kCriticalBase + code);
  return true;
}

bool HostDos::LockedElsewhere(int handle, const Description& d, std::uint64_t offset, std::uint64_t length,
                              Access access) const {
  // The first look is not a retry: with sharing_retries_ at 3 there are up to four looks and three
  // pauses. It touches neither last_ nor the handler, as ReadAt needs when several threads call
  // it.
  for (unsigned attempt = 0;; ++attempt) {
    if (!LockStops(handle, d, offset, length, access)) return false;
    if (attempt >= sharing_retries_) return true;
    if (sharing_delay_ms_) SleepMilliseconds(sharing_delay_ms_);
  }
}

bool HostDos::LockedByOther(int handle, std::uint64_t offset, std::uint64_t length, Access access) {
  const Description* d = Find(handle);
  // An empty range is answered here, before the probe: its length of 0 would reach to the end of
  // the file.
  return d && length > 0 && LockStops(handle, *d, offset, length, access);
}

// Inside its own locks an open meets no rival's lock that stops it: each of them excludes
// every exclusive lock of another, and writes go through opens whose locks are exclusive.
// Testing there would also convert or drop them, so only the gaps between them are looked at.
bool HostDos::LockStops(int handle, const Description& d, std::uint64_t offset, std::uint64_t length,
                        Access access) const {
  // Walks the range from start to end, stepping over own locks and probing each gap. For bytes 0
  // to 100 with own locks 20+10 and 50+10, it probes 0 to 20, 30 to 50 and 60 to 100.
  std::uint64_t start = offset;
  const std::uint64_t end = offset + length;
  while (start < end) {
    std::uint64_t gap_end = end;
    bool inside = false;
    for (const Region& held : d.Locks) {
      // Computed in 64 bits, since a lock near 4 GiB can end beyond what 32 bits hold.
      const std::uint64_t held_end = std::uint64_t{held.Offset} + held.Length;
      // The start lies in an own lock: jump to its end and begin the scan anew, as the locks are
      // in the order they were taken, not sorted by offset.
      if (held.Offset <= start && start < held_end) {
        start = held_end;
        inside = true;
        break;
      }
      // A lock further on ends the gap. Taking the smallest such offset keeps the probe clear of
      // every own lock.
      if (held.Offset > start) gap_end = std::min<std::uint64_t>(gap_end, held.Offset);
    }
    if (inside) continue;
    if (RivalLockIn(handle, d, start, gap_end - start, access)) return true;
    start = gap_end;
  }
  return false;
}

bool HostDos::RivalLockIn(int handle, const Description& d, std::uint64_t offset, std::uint64_t length,
                          Access access) const {
  const short type = access == Access::Read ? F_RDLCK : F_WRLCK;
  if (!d.NetworkFile && !as_network_) {
    struct flock test = RangeLock(type, offset, length);
    // A test that failed tells nothing: taken for a rival's lock, which is looked at again.
    return LockCall(handle, F_OFD_GETLK, test) != 0 || test.l_type != F_UNLCK;
  }
  // A network client's lock test cannot be trusted either way: one answers from this host's
  // locks alone ("free" for a range another host holds), another reports the open's own locks
  // as a stranger's.  Taking the lock asks the server; without waiting, and given back at once.
  struct flock take = RangeLock(type, offset, length);
  if (LockCall(handle, F_OFD_SETLK, take) != 0) return true;  // another's, or nothing known
  struct flock give_back = RangeLock(F_UNLCK, offset, length);
  return LockCall(handle, F_OFD_SETLK, give_back) != 0;  // still held: not free to use
}

// A positioned open keeps its place in the Description, which saves a system call for each
// transfer. For others the kernel is asked; a pipe or terminal that cannot seek gives -1.
std::int64_t HostDos::TransferPosition(int handle, const Description& d) {
  return d.Positioned ? d.Position : static_cast<std::int64_t>(lseek(handle, 0, SEEK_CUR));
}

// True lets the transfer go ahead. False means that the caller returns result at once, which is
// kOk with nothing transferred when the handler answered Ignore.
bool HostDos::TransferAllowed(int handle, const Description& d, std::int64_t position, std::uint64_t count,
                              Access access, DosError& result) {
  if (!d.Shared || count == 0 || position < 0) return true;  // not seekable: nothing can be locked
  const auto start = static_cast<std::uint64_t>(position);
  // The whole transfer must lie within one marked region. With 0+100 and 100+100 marked, a read of
  // 90+20 is still probed, since the two marks are not joined.
  for (const Region& free : d.NeverLocked)
    if (start >= free.Offset && start + count <= std::uint64_t{free.Offset} + free.Length) return true;
  for (;;) {
    // Each Retry from the handler starts the full round of sharing retries again.
    if (!LockedElsewhere(handle, d, start, count, access)) return true;
    if (Critical(kCritGeneralFailure, kLockViolation, result)) return false;
  }
}

DosError HostDos::OpenHost(const std::string& path, int flags, unsigned permissions, Description description,
                           int& handle) {
  handle = -1;
  if (path.empty()) return Fail(kPathNotFound);
  // O_NONBLOCK keeps a FIFO from hanging the open; it is refused below anyway.
  const int fd = OpenMadeAgain(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, permissions);
  if (fd < 0) {
    const int error = errno;
    // A link that leads nowhere or loops is there, not missing: it cannot be opened (as DOS
    // cannot open a directory), and no create may take its place.
    if ((error == ENOENT || error == ELOOP) && IsLink(path)) return Fail(kAccessDenied);
    return FailErrno(error, path);
  }
  struct stat info;
  if (fstat(fd, &info) != 0 || !(S_ISREG(info.st_mode) || S_ISCHR(info.st_mode))) {
    Syscalls().close(fd);
    return Fail(kAccessDenied);
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  struct statfs file_system;
  const bool described = fstatfs(fd, &file_system) == 0;
  description.NetworkFile = description.Shared && described && NetworkFileSystem(file_system, path);
  description.StaleWriteTime = described && StaleWriteTimes(file_system);
  description.Stream = S_ISCHR(info.st_mode);
  description.Positioned = !description.Stream;
  handles_[fd] = std::make_shared<Description>(std::move(description));
  handle = fd;
  last_errno_ = 0;  // a reason of before is not this file's
  read_at_errno_.store(0, std::memory_order_relaxed);
  return kOk;
}

DosError HostDos::Create(std::string_view name, std::uint8_t attributes, int& handle) {
  // Of the attributes only read-only has an effect. Even with mode 0444 the new handle can write,
  // because the mode binds later opens and not the one that creates the file.
  unsigned permissions = (attributes & kAttrReadOnly) ? 0444 : 0666;
  // Emptying a file never goes through a link to the file it leads to, nor creates one there.
  return OpenHost(HostPath(name), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW, permissions, Description{}, handle);
}

DosError HostDos::CreateNew(std::string_view name, std::uint8_t attributes, int& handle) {
  unsigned permissions = (attributes & kAttrReadOnly) ? 0444 : 0666;
  // O_EXCL makes the test for an existing name and the creation one step, so of two programs
  // creating the same name only one succeeds. A link under the name counts as existing, too.
  return OpenHost(HostPath(name), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, permissions, Description{}, handle);
}

DosError HostDos::CreateNewAsSpelt(std::string_view name, std::uint8_t attributes, int& handle) {
  unsigned permissions = (attributes & kAttrReadOnly) ? 0444 : 0666;
  return OpenHost(HostPathAsSpelt(name), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, permissions, Description{}, handle);
}

DosError HostDos::LinkNew(std::string_view existing, std::string_view new_name) {
  const std::string source = HostPath(existing);
  const std::string target = HostPathAsSpelt(new_name);
  if (source.empty() || target.empty()) return Fail(kPathNotFound);
  if (Syscalls().link(source.c_str(), target.c_str()) == 0) return kOk;
  switch (errno) {
    case EEXIST: return Fail(kFileExists);
    case EPERM:
    case EOPNOTSUPP:
    case ENOSYS:
    case EXDEV: return Fail(kInvalidFunction);
    default: return FailErrno(errno, target);
  }
}

DosError HostDos::DeletePlainFile(std::string_view name, std::uint32_t min_age_seconds) {
  const std::string path = HostPathAsSpelt(name);
  if (path.empty()) return Fail(kPathNotFound);
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return FailErrno(errno, path);
  if (!S_ISREG(info.st_mode) || info.st_nlink != 1) return Fail(kAccessDenied);
  // Looked at again here: the file a caller's listing found old may have been replaced since.
  // No age asked, no clock read: a file written this very second may carry a time stamp a
  // little ahead of the clock's second.
  if (min_age_seconds > 0 && std::time(nullptr) - info.st_mtime < static_cast<std::time_t>(min_age_seconds))
    return Fail(kAccessDenied);
  if (Syscalls().unlink(path.c_str()) != 0) return FailErrno(errno, path);
  return kOk;
}

DosError HostDos::Open(std::string_view name, std::uint8_t mode, int& handle) {
  handle = -1;
  std::uint8_t access = mode & 0x07;
  std::uint8_t sharing = (mode >> 4) & 0x07;
  // Access values 3 to 7 and sharing values 5 to 7 are refused. Mode 0x42 splits into access 2 and
  // sharing 4, a deny-none open for reading and writing. Bit 7 is not looked at, since every host
  // open is close-on-exec.
  if (access > kReadWrite || sharing > (kDenyNone >> 4)) return Fail(kInvalidAccessCode);
  Description d;
  d.Shared = sharing == (kDenyNone >> 4);
  d.Readable = access != kWriteOnly;
  d.Writable = access != kReadOnly;
  int flags = access == kReadOnly ? O_RDONLY : access == kWriteOnly ? O_WRONLY : O_RDWR;
  // The kernel grants an exclusive lock only through a descriptor open for writing, so a read-only
  // open starts with shared ones. LockRegion tries to change that at the first lock.
  d.ExclusiveLocks = access != kReadOnly;
  d.ReopenForLocks = d.Shared && access == kReadOnly;  // see the header
  return OpenHost(HostPath(name), flags, 0, d, handle);
}

DosError HostDos::OpenStandardInput(int& handle) {
  // A duplicate numbered 3 or higher, so that closing the handle leaves descriptor 0 open for a
  // later call.
  handle = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
  if (handle < 0) return Fail(DosErrorFromErrno(errno));
  Description d;
  d.Writable = false;
  d.ExclusiveLocks = false;
  struct stat info;
  // Anything but a regular file, such as a pipe or terminal, is read as a stream, where a read
  // returns what has come. Input redirected from a file is read up to the full count.
  d.Stream = fstat(handle, &info) != 0 || !S_ISREG(info.st_mode);
  handles_[handle] = std::make_shared<Description>(std::move(d));
  return kOk;
}

DosError HostDos::Close(int handle) {
  if (!Find(handle)) return Fail(kInvalidHandle);
  handles_.erase(handle);
  if (Syscalls().close(handle) == 0) return kOk;
  // The descriptor is gone whatever close says.  Its failure is a write-back that did not
  // reach the file: network clients report one at close, as EIO, ENOSPC or EDQUOT.
  const int error = errno;
  if (error != EIO) return FailHost(DosErrorFromErrno(error), error);
  bool retry = false;
  const DosError result = DeviceFault(retry);
  return retry ? kFailOnCriticalError : result;  // a retry cannot be honoured
}

DosError HostDos::Read(int handle, void* buffer, std::uint16_t count, std::uint16_t& transferred) {
  transferred = 0;
  Description* d = Find(handle);
  if (!d) return Fail(kInvalidHandle);
  if (!d->Readable) return Fail(kAccessDenied);
  auto* bytes = static_cast<unsigned char*>(buffer);
  for (;;) {
    DosError result = kOk;
    const std::int64_t position = TransferPosition(handle, *d);
    if (!TransferAllowed(handle, *d, position, count, Access::Read, result)) return result;
    int error = 0;
    // A stream's read ends with what one host read brings; a file's goes on to the count.
    const std::size_t wanted = d->Stream ? std::min<std::size_t>(count, 1) : count;
    std::size_t total = MoveAll(wanted, error, [&](std::size_t done) {
      return d->Positioned ? Syscalls().pread(handle, bytes + done, count - done, static_cast<off_t>(position + done))
                           : Syscalls().read(handle, bytes + done, count - done);
    });
    if (d->Positioned) d->Position += static_cast<std::int64_t>(total);
    if (error && total == 0) {
      if (error != EIO) return FailHost(DosErrorFromErrno(error), error);
      bool retry = false;
      result = DeviceFault(retry);
      if (!retry) return result;
      continue;
    }
    transferred = static_cast<std::uint16_t>(total);
    return kOk;
  }
}

DosError HostDos::ReadAt(int handle, std::uint64_t offset, void* buffer, std::uint32_t count,
                         std::uint32_t& transferred) {
  transferred = 0;
  const auto it = handles_.find(handle);
  if (it == handles_.end()) return kInvalidHandle;
  const Description& d = *it->second;
  if (!d.Readable) return kAccessDenied;
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) - count) return kInvalidFunction;
  if (d.Shared && count > 0 && LockedElsewhere(handle, d, offset, count, Access::Read)) return kLockViolation;
  auto* bytes = static_cast<unsigned char*>(buffer);
  int error = 0;
  const std::size_t total = MoveAll(count, error, [&](std::size_t done) {
    return Syscalls().pread(handle, bytes + done, count - done, static_cast<off_t>(offset + done));
  });
  if (error && total == 0) {
    read_at_errno_.store(error, std::memory_order_relaxed);
    return error == EIO ? kDriveNotReady : DosErrorFromErrno(error);
  }
  transferred = static_cast<std::uint32_t>(total);
  return kOk;
}

DosError HostDos::ReadPieces(int handle, std::span<const ReadPiece> pieces) {
  const Description* d = Find(handle);
  if (!d || !d->Readable || d->Stream) return kInvalidFunction;
  if (pieces.empty()) return kOk;
  std::uint64_t low = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t high = 0;
  for (const ReadPiece& piece : pieces) {
    if (piece.Offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) - piece.Count) {
      return kInvalidFunction;
    }
    low = std::min(low, piece.Offset);
    high = std::max(high, piece.Offset + piece.Count);
  }
  if (d->Shared && high > low && LockedElsewhere(handle, *d, low, high - low, Access::Read)) return kLockViolation;
  std::vector<const ReadPiece*> order;
  order.reserve(pieces.size());
  for (const ReadPiece& piece : pieces) order.push_back(&piece);
  std::sort(order.begin(), order.end(), [](const ReadPiece* a, const ReadPiece* b) { return a->Offset < b->Offset; });
  std::vector<unsigned char> joined;
  for (std::size_t first = 0; first < order.size();) {
    const std::uint64_t start = order[first]->Offset;
    std::uint64_t end = start + order[first]->Count;
    std::size_t next = first + 1;
    for (; (d->NetworkFile || as_network_) && next < order.size(); ++next) {
      const std::uint64_t piece_end = std::max(end, order[next]->Offset + order[next]->Count);
      if (order[next]->Offset > end + kJoinGap || piece_end - start > kMostJoined) break;
      end = piece_end;
    }
    const bool alone = next == first + 1;
    if (!alone) joined.resize(end - start);
    unsigned char* bytes = alone ? static_cast<unsigned char*>(order[first]->Buffer) : joined.data();
    const std::size_t count = end - start;
    int error = 0;
    const std::size_t total = MoveAll(count, error, [&](std::size_t done) {
      return Syscalls().pread(handle, bytes + done, count - done, static_cast<off_t>(start + done));
    });
    // The span ends with the end of one of its pieces: a short read leaves a piece unread.
    if (total != count) return error == EIO ? kDriveNotReady : error ? DosErrorFromErrno(error) : kGeneralFailure;
    for (std::size_t i = first; !alone && i < next; ++i) {
      std::memcpy(order[i]->Buffer, joined.data() + (order[i]->Offset - start), order[i]->Count);
    }
    first = next;
  }
  return kOk;
}

void HostDos::MarkNeverLocked(int handle, std::uint32_t offset, std::uint32_t length) {
  // Kept in the Description, so duplicates profit as well. Only TransferAllowed uses the marks;
  // ReadAt and ReadPieces still look. A wrong mark would let Read and Write pass over a real lock.
  if (Description* d = Find(handle)) d->NeverLocked.push_back({offset, length});
}

DosError HostDos::GetFileState(int handle, FileState& state) {
  state = {};
  const auto it = handles_.find(handle);
  if (it == handles_.end()) return kInvalidHandle;
  // A network client answers from attributes it keeps for a while: a change another host made
  // meanwhile would not show.
  const int sync = it->second->NetworkFile ? AT_STATX_FORCE_SYNC : AT_STATX_SYNC_AS_STAT;
  struct statx info;
  if (statx(handle, "", AT_EMPTY_PATH | sync, STATX_SIZE | STATX_MTIME, &info) != 0) return DosErrorFromErrno(errno);
  state.Size = info.stx_size;
  if (!it->second->StaleWriteTime) {
    state.WrittenNs = static_cast<std::int64_t>(info.stx_mtime.tv_sec) * 1'000'000'000 + info.stx_mtime.tv_nsec;
  }
  return kOk;
}

void HostDos::GrantRightsOf(int handle, std::string_view model) {
  const std::string path = HostPath(model);
  struct stat own;
  struct stat like;
  if (!Find(handle) || path.empty() || fstat(handle, &own) != 0 || stat(path.c_str(), &like) != 0) return;
  // The owner argument of -1 leaves the owner as it is. The group is settled before the mode,
  // because the rights to grant depend on whether the change succeeded.
  if (own.st_gid != like.st_gid && fchown(handle, static_cast<uid_t>(-1), like.st_gid) == 0) own.st_gid = like.st_gid;
  // In a group other than model's, the group counts as everyone else: what model lets others
  // do, which the group must not be denied.
  const mode_t others = like.st_mode & (S_IROTH | S_IWOTH);
  // With model mode 0664 and one's own 0600, the same group gives 0060 | 0004 and ends at 0664. In
  // a different group the others' 0004 is shifted to 0040, which ends at 0644.
  const mode_t group = own.st_gid == like.st_gid ? like.st_mode & (S_IRGRP | S_IWGRP) : others << 3;
  const mode_t granted = others | group;
  // Rights are only added by the OR, and nothing is called when they are there already.
  if ((own.st_mode | granted) != own.st_mode) (void)fchmod(handle, (own.st_mode | granted) & 07777);
}

bool HostDos::StillNamed(int handle, std::string_view name) {
  const std::string path = HostPath(name);
  struct stat open_file;
  struct stat named;
  // Device and inode number together identify a file. A file replaced under the same name has
  // another inode, and a missing name makes stat fail; both give false.
  return Find(handle) && !path.empty() && fstat(handle, &open_file) == 0 && stat(path.c_str(), &named) == 0 &&
         open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

DosError HostDos::Write(int handle, const void* buffer, std::uint16_t count, std::uint16_t& transferred) {
  transferred = 0;
  Description* d = Find(handle);
  if (!d) return Fail(kInvalidHandle);
  if (!d->Writable) return Fail(kAccessDenied);
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  for (;;) {
    DosError result = kOk;
    int error = 0;
    std::size_t total = 0;
    const std::int64_t position = TransferPosition(handle, *d);
    if (count == 0) {
      // Setting the size writes the bytes it cuts off or adds: another's lock on them stops it.
      struct stat info;
      if (position >= 0 && fstat(handle, &info) == 0 && info.st_size != position) {
        const std::int64_t low = std::min<std::int64_t>(position, info.st_size);
        const auto changed = static_cast<std::uint64_t>(std::max<std::int64_t>(position, info.st_size) - low);
        if (!TransferAllowed(handle, *d, low, changed, Access::Write, result)) return result;
      }
      if (position >= 0 && ftruncate(handle, static_cast<off_t>(position)) == 0) return kOk;
      error = errno;
    } else {
      if (!TransferAllowed(handle, *d, position, count, Access::Write, result)) return result;
      total = MoveAll(count, error, [&](std::size_t done) {
        return d->Positioned ? Syscalls().pwrite(handle, bytes + done, count - done, static_cast<off_t>(position + done))
                             : Syscalls().write(handle, bytes + done, count - done);
      });
      if (d->Positioned) d->Position += static_cast<std::int64_t>(total);
    }
    bool disk_full = error == ENOSPC || error == EDQUOT || error == EFBIG;
    if (error && total == 0 && !(disk_full && count > 0)) {
      if (error != EIO) return FailHost(DosErrorFromErrno(error), error);
      bool retry = false;
      result = DeviceFault(retry);
      if (!retry) return result;
      continue;
    }
    if (error) last_errno_ = error;  // a short write: its reason
    transferred = static_cast<std::uint16_t>(total);
    return kOk;
  }
}

DosError HostDos::Seek(int handle, std::int32_t offset, std::uint8_t origin, std::uint32_t& new_position) {
  Description* d = Find(handle);
  if (!d) return Fail(kInvalidHandle);
  std::int64_t base = 0;
  if (origin == kFromCurrent) {
    base = TransferPosition(handle, *d);
  } else if (origin == kFromEnd) {
    struct stat info;
    base = fstat(handle, &info) == 0 ? info.st_size : -1;
  } else if (origin != kFromStart) {
    return Fail(kInvalidFunction);
  }
  // base is negative only when lseek or fstat failed just above, so errno still tells why.
  if (base < 0) return Fail(DosErrorFromErrno(errno));
  // Added in 64 bits, so it cannot wrap. From the end of a 100-byte file, an offset of -128 gives
  // -28, which is refused with the position unchanged.
  std::int64_t position = base + offset;
  if (position < 0 || position > 0xFFFFFFFFLL) return Fail(kInvalidFunction);
  // A positioned file needs no host call: the next transfer uses Position. A place beyond the end
  // is allowed, and a write there extends the file.
  if (!d->Positioned && lseek(handle, position, SEEK_SET) < 0) return Fail(DosErrorFromErrno(errno));
  d->Position = position;
  new_position = static_cast<std::uint32_t>(position);
  return kOk;
}

DosError HostDos::Delete(std::string_view name) {
  std::string path = HostPath(name);
  if (path.empty()) return Fail(kPathNotFound);
  if (!PlainFileEntry(path)) return Fail(kAccessDenied);
  if (Syscalls().unlink(path.c_str()) != 0) return FailErrno(errno, path);
  return kOk;
}

DosError HostDos::Rename(std::string_view from, std::string_view to) {
  std::string source = HostPath(from);
  std::string target = HostPath(to);
  if (source.empty() || target.empty()) return Fail(kPathNotFound);
  if (!PlainFileEntry(source)) return Fail(kAccessDenied);
  int result = Syscalls().rename(source.c_str(), target.c_str(), RENAME_NOREPLACE);
  // A file system without that flag: a hard link never replaces a file either.
  if (result != 0 && errno == EINVAL && Syscalls().link(source.c_str(), target.c_str()) == 0) result = Syscalls().unlink(source.c_str());
  if (result == 0) return kOk;
  if (errno == EEXIST) return Fail(kAccessDenied);
  // The file is there: the new name's directory is missing.
  struct stat info;
  if (errno == ENOENT && lstat(source.c_str(), &info) == 0) return Fail(kPathNotFound);
  return FailErrno(errno, source);
}

DosError HostDos::Duplicate(int handle, int& duplicate) {
  duplicate = -1;
  auto it = handles_.find(handle);
  if (it == handles_.end()) return Fail(kInvalidHandle);
  int fd = fcntl(handle, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return Fail(DosErrorFromErrno(errno));
  // Both numbers share one Description, as the two descriptors share one open file description in
  // the kernel. A seek through one thus moves the other, and a lock taken through one belongs to
  // both.
  handles_[fd] = it->second;
  duplicate = fd;
  return kOk;
}

DosError HostDos::Commit(int handle) {
  if (!Find(handle)) return Fail(kInvalidHandle);
  return Flushed(Syscalls().fsync, handle);
}

DosError HostDos::CommitData(int handle) {
  if (!Find(handle)) return Fail(kInvalidHandle);
  return Flushed(Syscalls().fdatasync, handle);
}

DosError HostDos::CommitFolder(std::string_view name) {
  const std::string path = HostPathAsSpelt(name);
  if (path.empty()) return Fail(kPathNotFound);
  const int fd = OpenMadeAgain(ParentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return FailErrno(errno, path);
  const DosError flushed = Flushed(Syscalls().fsync, fd);
  // Only read: its close has nothing to write back.
  static_cast<void>(Syscalls().close(fd));
  return flushed;
}

DosError HostDos::Flushed(int (*flush)(int), int fd) {
  const int result = FlushMadeAgain(flush, fd);
  if (result == 0 || errno == EINVAL || errno == EROFS) return kOk;  // nothing to flush here (a device)
  if (errno != EIO) return FailHost(DosErrorFromErrno(errno), errno);
  bool retry = false;
  const DosError fault = DeviceFault(retry);
  return retry ? kFailOnCriticalError : fault;
}

DosError HostDos::GetAttributes(std::string_view name, std::uint8_t& attributes) {
  attributes = 0;
  std::string path = HostPath(name);
  if (path.empty()) return Fail(kPathNotFound);
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    const int error = errno;
    // A link that leads nowhere or loops is an entry of its own: neither file nor directory.
    if ((error == ENOENT || error == ELOOP) && lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
      attributes = kAttrSystem;
      return kOk;
    }
    return FailErrno(error, path);
  }
  // The name comes from the host path, so the hidden bit follows the entry found on the host
  // rather than the spelling the caller gave.
  attributes = AttributesOf(path.substr(path.find_last_of('/') + 1), info);
  return kOk;
}

DosError HostDos::MakeDirectory(std::string_view name) {
  std::string path = HostPath(name);
  if (path.empty()) return Fail(kPathNotFound);
  // The mode is narrowed by the process's file creation mask. mkdir makes one level; a missing
  // parent comes back as ENOENT, which FailErrno turns into kPathNotFound.
  if (mkdir(path.c_str(), 0777) != 0) return FailErrno(errno, path);
  return kOk;
}

DosError HostDos::FindFirst(std::string_view pattern, std::uint8_t attributes, FoundEntry& entry) {
  entry = FoundEntry{};
  std::size_t cut = pattern.find_last_of("\\/");
  std::size_t name_start = cut == std::string_view::npos ? 0 : cut + 1;
  if (name_start == 0 && pattern.size() >= 2 && pattern[1] == ':') name_start = 2;
  std::string_view name_pattern = pattern.substr(name_start);
  std::string_view directory_name = pattern.substr(0, name_start);
  if (name_pattern.empty() || name_pattern.find('\0') != std::string_view::npos) return Fail(kFileNotFound);
  std::string directory = directory_name.empty() ? HostCurrentDirectory() : HostPath(directory_name);
  if (directory.empty() || !IsDirectory(directory)) return Fail(kPathNotFound);

  std::uint8_t special = kAttrDirectory | kAttrHidden | kAttrSystem;
  auto wanted = [&](std::uint8_t found) { return (found & special & ~attributes) == 0; };
  auto search = std::make_shared<Search>();
  auto add = [&](const std::string& name, const std::string& path) {
    struct stat info;
    if (!MatchesPattern(name_pattern, name)) return;
    // A link that leads nowhere or loops is listed as an entry of its own, as GetAttributes
    // tells it: its name is taken all the same.
    if (stat(path.c_str(), &info) != 0 && (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))) return;
    FoundEntry found;
    found.Name = name;
    found.Attributes = AttributesOf(name, info);
    if (!wanted(found.Attributes)) return;
    found.Size = S_ISREG(info.st_mode) ? static_cast<std::uint32_t>(std::min<off_t>(info.st_size, 0xFFFFFFFF)) : 0;
    PackDosTime(info.st_mtime, found.DosDate, found.DosTime);
    search->Entries.push_back(std::move(found));
  };

  // DOS lists "." and ".." in every directory but a root; the directory picker climbs by "..".
  bool root = directory == "/" || directory == drives_.Root(drives_.DriveOf(directory));
  if (!root) {
    add(".", directory);
    add("..", ParentOf(directory));
  }
  std::vector<std::string> names;
  if (DIR* dir = opendir(directory.c_str())) {
    while (const dirent* e = readdir(dir)) {
      std::string_view name = e->d_name;
      if (name != "." && name != "..") names.emplace_back(name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  std::string prefix = directory == "/" ? directory : directory + "/";
  for (const std::string& name : names) add(name, prefix + name);

  if (search->Entries.empty())
    return Fail(name_pattern.find_first_of("*?") == std::string_view::npos ? kFileNotFound : kNoMoreFiles);
  entry.Search = search;
  return FindNext(entry);
}

DosError HostDos::FindNext(FoundEntry& entry) {
  auto* search = static_cast<Search*>(entry.Search.get());
  if (!search || search->Next >= search->Entries.size()) return Fail(kNoMoreFiles);
  // The stored entries have no Search of their own, so the assignment below clears the one in
  // entry. This copy keeps the list from being freed while it is being read, and puts the pointer
  // back afterwards.
  std::shared_ptr<void> state = entry.Search;
  entry = search->Entries[search->Next++];
  entry.Search = std::move(state);
  return kOk;
}

DosError HostDos::LockRegion(int handle, std::uint32_t offset, std::uint32_t length) {
  Description* d = Find(handle);
  if (!d) return Fail(kInvalidHandle);
  if (length == 0) return kOk;
  for (const Region& held : d->Locks)
    if (Overlaps(offset, length, held.Offset, held.Length)) return Fail(kLockViolation);
  if (d->ReopenForLocks) ReopenForWriting(handle, *d);
  struct flock lock = RangeLock(d->ExclusiveLocks ? F_WRLCK : F_RDLCK, offset, length);
  if (LockCall(handle, F_OFD_SETLK, lock) != 0) return FailLockCall(errno);
  d->Locks.push_back({offset, length});
  return kOk;
}

void HostDos::ReopenForWriting(int handle, Description& d) {
  d.ReopenForLocks = false;
  // The open itself, not the name, which may stand for another file by now.
  const std::string self = "/proc/self/fd/" + std::to_string(handle);
  const int fd = OpenMadeAgain(self.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY, 0);
  if (fd < 0) return;  // a file that refuses writing: its locks stay shared ones
  const off_t position = lseek(handle, 0, SEEK_CUR);
  bool moved = position >= 0 && lseek(fd, position, SEEK_SET) == position;
  // Every duplicate of the open moves over with it, so that they keep sharing one.
  for (const auto& [number, description] : handles_)
    if (moved && description.get() == &d) moved = dup3(fd, number, O_CLOEXEC) == number;
  Syscalls().close(fd);
  d.ExclusiveLocks = moved;
}

DosError HostDos::UnlockRegion(int handle, std::uint32_t offset, std::uint32_t length) {
  Description* d = Find(handle);
  if (!d) return Fail(kInvalidHandle);
  if (length == 0) return kOk;
  auto held = std::find_if(d->Locks.begin(), d->Locks.end(),
                           [&](const Region& r) { return r.Offset == offset && r.Length == length; });
  if (held == d->Locks.end()) return Fail(kLockViolation);
  struct flock lock = RangeLock(F_UNLCK, offset, length);
  if (LockCall(handle, F_OFD_SETLK, lock) != 0) return FailLockCall(errno);
  d->Locks.erase(held);
  return kOk;
}

std::size_t HostDos::LockedRegions() const {
  // Duplicates share their open's locks: count each open once.
  std::vector<const Description*> seen;
  std::size_t regions = 0;
  for (const auto& [fd, description] : handles_) {
    if (std::find(seen.begin(), seen.end(), description.get()) != seen.end()) continue;
    seen.push_back(description.get());
    // Counts the regions recorded in Locks, which are those granted and not yet unlocked.
    regions += description->Locks.size();
  }
  return regions;
}

bool HostDos::ShareLoaded() {
  // Worked out once per process. The probe uses an anonymous memory file, so it needs no writable
  // directory; a kernel without this kind of lock rejects the command.
  static const bool works = [] {
    int fd = memfd_create("vrhatch-share-test", MFD_CLOEXEC);
    if (fd < 0) return false;
    struct flock probe = RangeLock(F_WRLCK, 0, 1);
    bool ok = fcntl(fd, F_OFD_GETLK, &probe) == 0;
    close(fd);
    return ok;
  }();
  return works;
}

bool HostDos::IsDevice(int handle) {
  struct stat info;
  return Find(handle) && fstat(handle, &info) == 0 && S_ISCHR(info.st_mode);
}

bool HostDos::IsRemote(std::string_view name) {
  std::string path = HostPath(name);
  if (path.empty()) return false;
  struct statfs info;
  // Climbs until some existing directory answers. The root ends the loop, so a name whose
  // directories are all missing is judged by the file system of the root.
  while (statfs(path.c_str(), &info) != 0) {
    if (path == "/") return false;
    path = ParentOf(path);  // a name that does not exist yet lives on its directory's drive
  }
  return NetworkFileSystem(info, path);
}

DosError HostDos::SetSharingRetry(std::uint16_t retries, std::uint16_t delay) {
  // Applies to every handle from the next look for locks on. The delay is used as milliseconds,
  // and a delay of 0 retries without pausing.
  sharing_retries_ = retries;
  sharing_delay_ms_ = delay;
  return kOk;
}

// Successful calls do not clear it, so it describes the last recorded failure, however many calls
// have succeeded since.
ExtendedError HostDos::LastExtendedError() { return last_; }

std::string HostDos::LastHostReason() {
  const int error = last_errno_ ? last_errno_ : read_at_errno_.load(std::memory_order_relaxed);
  return error ? std::strerror(error) : std::string();
}

CriticalErrorHandler HostDos::GetCriticalErrorHandler() { return handler_; }

// An empty handler is allowed: Critical then acts as if the answer were Abort.
void HostDos::SetCriticalErrorHandler(CriticalErrorHandler handler) { handler_ = std::move(handler); }

std::string HostDos::CurrentDirectory() { return DosForm(HostCurrentDirectory(), drives_); }

// The current directory only where the name's place depends on it (a getcwd for each name
// otherwise).
std::string HostDos::LexicalPath(std::string_view name) const {
  return LexicalHostPath(name, drives_, NeedsCurrentDirectory(name) ? HostCurrentDirectory() : std::string("/"));
}

bool HostDos::DriveMapped(std::string_view name) { return !HasDrivePrefix(name) || drives_.Maps(name[0]); }

std::string HostDos::HostPath(std::string_view name) {
  std::string lexical = LexicalPath(name);
  // An empty result means that the name has no host path, which the calls above answer with
  // kPathNotFound or false.
  return lexical.empty() ? lexical : MatchCase(lexical);
}

std::string HostDos::HostPathAsSpelt(std::string_view name) {
  const std::string lexical = LexicalPath(name);
  const std::size_t cut = lexical.find_last_of('/');
  // With no slash, or nothing after the last one, there is no final component to keep as spelt,
  // and the whole path is matched as in HostPath.
  if (cut == std::string::npos || cut + 1 == lexical.size()) return lexical.empty() ? lexical : MatchCase(lexical);
  const std::string directory = cut == 0 ? std::string("/") : MatchCase(lexical.substr(0, cut));
  // Joins the matched directory and the untouched last component: "/data/vr/New.Dat" may become
  // "/data/VR/New.Dat", even if "NEW.DAT" is there already. The root needs no second slash.
  return (directory == "/" ? directory : directory + "/") + lexical.substr(cut + 1);
}

}  // namespace platform
