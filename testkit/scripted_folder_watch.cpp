/*
 * Plays a list of timed steps against the fake clock. Start notes the clock's time as the zero of
 * the script, and the watch it returns passes its calls back to the owner, which holds the script
 * and the record of waits. The owner must therefore outlive its watches.
 */
#include "testkit/scripted_folder_watch.h"

#include <algorithm>
#include <utility>

namespace testkit {
namespace {

// A wait of 0 does not move the clock, so a program that polls that way would not reach a step
// still to come; this count ends such a loop.
constexpr int kSpinLimit = 100000;

}  // namespace

platform::WatchNews Written(const std::string& name) {
  platform::WatchNews news;
  news.Written.push_back(name);
  return news;
}

platform::WatchNews Writing(const std::string& name) {
  platform::WatchNews news;
  news.Writing.push_back(name);
  return news;
}

platform::WatchNews Gone(const std::string& name) {
  platform::WatchNews news;
  news.Gone.push_back(name);
  return news;
}

platform::WatchNews Stop() {
  platform::WatchNews news;
  news.StopAsked = true;
  return news;
}

class ScriptedFolderWatches::Watch final : public platform::FolderWatch {
 public:
  explicit Watch(ScriptedFolderWatches& owner) : owner_(owner) {}
  platform::WatchNews Wait(int timeout_ms) override { return owner_.Wait(timeout_ms); }
  bool StopPending() override { return owner_.StopPending(); }

 private:
  ScriptedFolderWatches& owner_;
};

void ScriptedFolderWatches::At(std::int64_t ms, platform::WatchNews news, std::function<void()> act) {
  // upper_bound finds the first step that is strictly later, which keeps equal times in the order
  // added: with steps at 0, 5 and 9, a new 5 goes between 5 and 9.
  const auto later = std::upper_bound(script_.begin(), script_.end(), ms,
                                      [](std::int64_t at, const Step& step) { return at < step.At; });
  script_.insert(later, Step{ms, std::move(news), std::move(act)});
}

std::unique_ptr<platform::FolderWatch> ScriptedFolderWatches::Start(const std::string& host_folder,
                                                                     std::string& why_not) {
  if (!refusal_.empty()) {
    why_not = refusal_;
    return nullptr;
  }
  folder_ = host_folder;
  started_ms_ = clock_.SteadyMs();
  return std::make_unique<Watch>(*this);
}

bool ScriptedFolderWatches::StopPending() const {
  // Looks at the front step alone, so a due stop stays unreported until the news before it has
  // been handed out.
  return !script_.empty() && script_.front().News.StopAsked && started_ms_ + script_.front().At <= clock_.SteadyMs();
}

platform::WatchNews ScriptedFolderWatches::Wait(int timeout_ms) {
  waits_.push_back(timeout_ms);
  platform::WatchNews news;
  if (script_.empty() || spun_) {
    news.StopAsked = true;
    return news;
  }
  const std::int64_t now = clock_.SteadyMs();
  const std::int64_t due = started_ms_ + script_.front().At;
  // The step lies beyond this wait. Started at 1000 with a step at 2000, it is due at 3000: a wait
  // of 500 moves the clock to 1500 and brings no news, while one of 5000 stops at 3000 and
  // delivers. A negative timeout has no limit and goes straight to the step.
  if (due > now && timeout_ms >= 0 && due > now + timeout_ms) {
    clock_.Advance(static_cast<std::uint64_t>(timeout_ms));
    if (timeout_ms == 0 && ++idle_zero_waits_ >= kSpinLimit) spun_ = true;
    return news;
  }
  idle_zero_waits_ = 0;
  if (due > now) clock_.Advance(static_cast<std::uint64_t>(due - now));
  // Taken off the script before Act runs, because Act may call At and so change the deque.
  Step step = std::move(script_.front());
  script_.pop_front();
  if (step.Act) step.Act();
  return std::move(step.News);
}

}  // namespace testkit
