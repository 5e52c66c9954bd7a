// Folder watches whose news a test or a fuzz target scripts, on the fake clock: a wait hands
// out the next piece of news once its time has come, moving the clock on to it as the kernel
// would have slept until then.  When the script is done, the next wait asks the program to
// stop, so a run of the watch mode ends by itself.
//
//   testkit::ScriptedFolderWatches watches(platform.Clock());
//   platform.UseFolderWatches(watches);
//   watches.At(0, Written("A.ZIP"), [&] { platform.WriteFile("IN/A.ZIP", "data"); });
//   suite.Run({"/W", "C:\\IN", "/T", "AREA"});   // hatches A.ZIP 2 s later, then ends
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/folder_watch.h"
#include "testkit/fake_clock.h"

namespace testkit {

// News of one kind for one file.
platform::WatchNews Written(const std::string& name);
platform::WatchNews Writing(const std::string& name);
platform::WatchNews Gone(const std::string& name);
// A request to stop (SIGTERM on the host): StopPending says so once it is due.
platform::WatchNews Stop();

class ScriptedFolderWatches final : public platform::FolderWatches {
 public:
  // REQUIRES: clock outlives this object.
  explicit ScriptedFolderWatches(FakeClock& clock) : clock_(clock) {}

  // News due ms after the watch started; act runs first, when the news is handed out (a test
  // writes there the files the news tells of).  Steps are handed out in the order of their
  // times, those of one time in the order they were added; a step added while the watch runs
  // for a time already past is due at the next wait.
  void At(std::int64_t ms, platform::WatchNews news, std::function<void()> act = {});
  // Start fails with this reason from now on.
  void Refuse(std::string why_not) { refusal_ = std::move(why_not); }

  std::unique_ptr<platform::FolderWatch> Start(const std::string& host_folder, std::string& why_not) override;

  // The folder of the last start, and every timeout the program waited with, in order.
  const std::string& Folder() const { return folder_; }
  const std::vector<int>& Waits() const { return waits_; }
  // True when the program waited with a timeout of 0 a hundred thousand times in a row while
  // nothing came: it spun, and was asked to stop.
  bool Spun() const { return spun_; }

 private:
  class Watch;
  struct Step {
    std::int64_t At = 0;
    platform::WatchNews News;
    std::function<void()> Act;
  };
  platform::WatchNews Wait(int timeout_ms);
  bool StopPending() const;

  FakeClock& clock_;
  std::deque<Step> script_;
  std::string refusal_;
  std::string folder_;
  std::int64_t started_ms_ = 0;
  std::vector<int> waits_;
  int idle_zero_waits_ = 0;
  bool spun_ = false;
};

}  // namespace testkit
