// A folder watched through the kernel, for the watch mode: what happens to the files in it,
// the end of the folder itself, and SIGINT or SIGTERM as a request to stop.  Every wait
// sleeps in the kernel; nothing is looked at while nothing happens.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// A regular file of a folder as it is now.
struct FolderFile {
  std::string Name;
  std::uint64_t Size = 0;
  std::int64_t WrittenNs = 0;  // the time of the last write, in nanoseconds
};

// What one wait saw, each list in the order of the events.
struct WatchNews {
  std::vector<std::string> Written;  // closed after writing, moved in, or linked in
  std::vector<std::string> Writing;  // created or written to, not yet closed
  std::vector<std::string> Touched;  // times or rights changed
  std::vector<std::string> Gone;     // removed or moved away
  bool Rescan = false;      // the kernel lost events: the folder must be listed again
  bool FolderGone = false;  // the folder was removed, moved away or unmounted
  bool StopAsked = false;   // SIGINT or SIGTERM arrived
  [[nodiscard]] bool Empty() const {
    return Written.empty() && Writing.empty() && Touched.empty() && Gone.empty() && !Rescan && !FolderGone &&
           !StopAsked;
  }
};

class FolderWatch {
 public:
  // Starts watching the folder (a host path).  SIGINT and SIGTERM are blocked in the
  // process from now on, and stay so after the watch ends: they arrive as StopAsked and
  // end nothing half-way.  Null when the folder cannot be watched; why_not says why.
  [[nodiscard]] static std::unique_ptr<FolderWatch> Start(const std::string& host_folder, std::string& why_not);
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Waits in the kernel up to timeout_ms (negative: until something happens; 0: only
  // collects what has happened) and returns what happened meanwhile.
  [[nodiscard]] WatchNews Wait(int timeout_ms);

 private:
  FolderWatch(std::string folder, int events, int signals)
      : folder_(std::move(folder)), events_(events), signals_(signals) {}
  std::string folder_;
  int events_;
  int signals_;
};

// The folder's absolute host path with every link resolved; empty when it is no folder.
[[nodiscard]] std::string CanonicalFolder(const std::string& host_path);
// The regular files of the folder (no links, subfolders or devices); false when it cannot
// be listed.
[[nodiscard]] bool ListFolder(const std::string& host_folder, std::vector<FolderFile>& files);
// The file of that name in the folder; false when there is none or it is no regular file.
[[nodiscard]] bool LookAtFile(const std::string& host_folder, std::string_view name, FolderFile& file);

}  // namespace platform
