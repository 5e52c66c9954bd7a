/*
 * Watches one folder through inotify and takes SIGINT and SIGTERM through a signalfd, so that a
 * single poll sleeps on both. Start opens the two descriptors and hands them to a KernelWatch,
 * whose Wait drains them and lets Sort file each event into the lists of WatchNews. The stop
 * signals must stay blocked for this to work, since they are read from the pending set.
 */
#include "platform/folder_watch_host.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <utility>

namespace platform {
namespace {

constexpr std::uint32_t kFileEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB | IN_CREATE |
                                      IN_DELETE | IN_MOVED_FROM;
constexpr std::uint32_t kFolderEvents = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED;

sigset_t StopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

// A new name for a file that exists already (a hard link made in the folder) is whole at once.
bool IsLinkedIn(const std::string& folder, const std::string& name) {
  struct stat status{};
  // Making a hard link raises IN_CREATE but no IN_CLOSE_WRITE, so without this test the name would
  // stay in Writing. A newly created file has a link count of 1, a linked one at least 2.
  return lstat((folder + "/" + name).c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_nlink > 1;
}

void Sort(const std::string& folder, const inotify_event& event, WatchNews& news) {
  if (event.mask & IN_Q_OVERFLOW) news.Rescan = true;
  if (event.mask & kFolderEvents) news.FolderGone = true;
  // Events about the folder itself carry no name, and subfolders are not reported.
  if (event.len == 0 || (event.mask & IN_ISDIR)) return;
  const std::string name(event.name);  // the kernel pads the name with NULs
  if (event.mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) news.Written.push_back(name);
  else if ((event.mask & IN_CREATE) && IsLinkedIn(folder, name)) news.Written.push_back(name);
  // A new file is being written until it is closed.
  else if (event.mask & (IN_MODIFY | IN_CREATE)) news.Writing.push_back(name);
  else if (event.mask & IN_ATTRIB) news.Touched.push_back(name);
  else if (event.mask & (IN_DELETE | IN_MOVED_FROM)) news.Gone.push_back(name);
}

class KernelWatch final : public FolderWatch {
 public:
  KernelWatch(std::string folder, int events, int signals)
      : folder_(std::move(folder)), events_(events), signals_(signals) {}
  ~KernelWatch() override {
    close(events_);
    close(signals_);
  }
  KernelWatch(const KernelWatch&) = delete;
  KernelWatch& operator=(const KernelWatch&) = delete;

  WatchNews Wait(int timeout_ms) override;
  bool StopPending() override {
    // Blocked, the signals wait in the process's pending set until the signalfd reads them.
    sigset_t pending;
    // A signal that Wait has read from the signalfd is no longer pending, so this turns false once
    // the stop is handed out.
    return sigpending(&pending) == 0 && (sigismember(&pending, SIGINT) == 1 || sigismember(&pending, SIGTERM) == 1);
  }

 private:
  std::string folder_;
  int events_;
  int signals_;
};

WatchNews KernelWatch::Wait(int timeout_ms) {
  WatchNews news;
  pollfd ready[2] = {{events_, POLLIN, 0}, {signals_, POLLIN, 0}};
  // An interrupted poll returns empty news before the timeout is up, so the caller must measure
  // time itself.
  if (poll(ready, 2, timeout_ms < 0 ? -1 : timeout_ms) <= 0) return news;  // timed out, or EINTR
  signalfd_siginfo signal{};
  while (read(signals_, &signal, sizeof signal) == static_cast<ssize_t>(sizeof signal)) news.StopAsked = true;
  // The events are read in place as structs, hence the alignment. The kernel returns whole events
  // only, so none is split between two reads.
  alignas(inotify_event) char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = read(events_, buffer, sizeof buffer);
    if (got <= 0) break;  // EAGAIN: all read
    for (std::size_t at = 0; at + sizeof(inotify_event) <= static_cast<std::size_t>(got);) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      Sort(folder_, *event, news);
      // The length includes the padding: with a 16-byte header and a name padded to 16, the next
      // event starts 32 bytes on.
      at += sizeof(inotify_event) + event->len;
    }
  }
  return news;
}

}  // namespace

std::unique_ptr<FolderWatch> HostFolderWatches::Start(const std::string& host_folder, std::string& why_not) {
  const int events = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (events < 0) {
    why_not = strerror(errno);
    return nullptr;
  }
  // IN_ONLYDIR makes the call fail for anything but a folder, and IN_EXCL_UNLINK ends the events
  // of files that are still open after being unlinked from it.
  if (inotify_add_watch(events, host_folder.c_str(), kFileEvents | kFolderEvents | IN_ONLYDIR | IN_EXCL_UNLINK) < 0) {
    // The reason is taken before close, which may change errno.
    why_not = strerror(errno);
    close(events);
    return nullptr;
  }
  const sigset_t stop = StopSignals();
  // Blocked before the signalfd exists, as the default action would otherwise end the process.
  // Threads started later by this one inherit the mask.
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);
  const int signals = signalfd(-1, &stop, SFD_NONBLOCK | SFD_CLOEXEC);
  if (signals < 0) {
    why_not = strerror(errno);
    close(events);
    return nullptr;
  }
  // From here the KernelWatch owns both descriptors and closes them in its destructor.
  return std::make_unique<KernelWatch>(host_folder, events, signals);
}

}  // namespace platform
