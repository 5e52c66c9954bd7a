// The kernel's watch of a folder (inotify), with SIGINT and SIGTERM as the request to stop.
// Every wait sleeps in the kernel; nothing is looked at while nothing happens.
#pragma once

#include <memory>
#include <string>

#include "platform/folder_watch.h"

namespace platform {

class HostFolderWatches final : public FolderWatches {
 public:
  // SIGINT and SIGTERM are blocked in the process from the first start on, and stay so
  // after the watch ends: they arrive as StopAsked and end nothing half-way.
  [[nodiscard]] std::unique_ptr<FolderWatch> Start(const std::string& host_folder, std::string& why_not) override;
};

}  // namespace platform
