/*
 * Holds a byte-range lock in a forked child, so that the test process meets it as a rival's. One
 * pipe carries a single byte, y or n, back to the constructor; the other carries no data, and its
 * closing in the destructor tells the child to exit.
 */
#include "testkit/locking_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace testkit {

LockingProcess::LockingProcess(const std::string& host_path, Kind kind, Owner owner, std::uint64_t offset,
                               std::uint64_t length) {
  int report[2];
  int stay[2];
  if (pipe2(report, O_CLOEXEC) != 0) return;
  if (pipe2(stay, O_CLOEXEC) != 0) {
    close(report[0]);
    close(report[1]);
    return;
  }
  child_ = fork();
  if (child_ == 0) {
    close(report[0]);
    // While the child kept its own copy of this end, its read below would never see end of file.
    close(stay[1]);
    int fd = open(host_path.c_str(), O_RDWR);
    if (fd < 0) fd = open(host_path.c_str(), O_RDONLY);
    struct flock lock {};
    lock.l_type = kind == Kind::Shared ? F_RDLCK : F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(offset);
    lock.l_len = static_cast<off_t>(length);
    const char got = fd >= 0 && fcntl(fd, owner == Owner::Process ? F_SETLK : F_OFD_SETLK, &lock) == 0 ? 'y' : 'n';
    if (write(report[1], &got, 1) != 1) _exit(1);
    char end;
    while (read(stay[0], &end, 1) > 0) {
    }
    _exit(0);
  }
  // Without this close, a child that died before answering would leave the read below waiting
  // forever.
  close(report[1]);
  close(stay[0]);
  stay_ = stay[1];
  char got = 'n';
  if (child_ > 0) held_ = read(report[0], &got, 1) == 1 && got == 'y';
  close(report[0]);
}

LockingProcess::~LockingProcess() {
  if (stay_ >= 0) close(stay_);
  if (child_ > 0) {
    int status = 0;
    while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

}  // namespace testkit
