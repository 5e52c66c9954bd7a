// A folder watched for the watch mode: what happens to the files in it, the end of the
// folder itself, and a request to stop.  The host's watch (platform/folder_watch_host.h)
// sleeps in the kernel; tests and fuzz targets script one (testkit/scripted_folder_watch.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform {

// What one wait saw, each list in the order of the events.
struct WatchNews {
  std::vector<std::string> Written;  // closed after writing, moved in, or linked in
  std::vector<std::string> Writing;  // created or written to, not yet closed
  std::vector<std::string> Touched;  // times or rights changed
  std::vector<std::string> Gone;     // removed or moved away
  bool Rescan = false;      // events were lost: the folder must be listed again
  bool FolderGone = false;  // the folder was removed, moved away or unmounted
  bool StopAsked = false;   // the program is asked to end (SIGINT or SIGTERM on the host)
  [[nodiscard]] bool Empty() const {
    return Written.empty() && Writing.empty() && Touched.empty() && Gone.empty() && !Rescan && !FolderGone &&
           !StopAsked;
  }
};

class FolderWatch {
 public:
  virtual ~FolderWatch() = default;
  // Waits up to timeout_ms (negative: until something happens; 0: only collects what has
  // happened) and returns what happened meanwhile.  A wait never spins: it sleeps until news
  // or the timeout, and the watch mode's timers are measured on the Clock's SteadyMs.
  [[nodiscard]] virtual WatchNews Wait(int timeout_ms) = 0;
  // Whether a request to stop has come and not yet been handed out by Wait: asked between
  // the parts of a long step, so that it ends within a second.  Takes nothing away: the next
  // Wait still reports StopAsked.
  [[nodiscard]] virtual bool StopPending() = 0;
};

// Starts watches: the host's set of services holds the kernel's.
class FolderWatches {
 public:
  virtual ~FolderWatches() = default;
  // Starts watching the folder (a host path).  Null when it cannot be watched; why_not says
  // why.
  [[nodiscard]] virtual std::unique_ptr<FolderWatch> Start(const std::string& host_folder, std::string& why_not) = 0;
};

}  // namespace platform
