// A clock that lets a test look at the program whenever it sleeps: what a wait leaves on
// the screen or in a directory while it lasts.
#pragma once

#include <functional>
#include <utility>

#include "platform/clock.h"
#include "platform/services.h"

namespace testkit {

class WatchedClock final : public platform::Clock {
 public:
  // Calls on_sleep when the program sleeps, after the wait hook has run, and then lets clock
  // sleep.  REQUIRES: clock outlives this object.
  WatchedClock(platform::Clock& clock, std::function<void()> on_sleep) : clock_(clock), on_sleep_(std::move(on_sleep)) {}

  platform::DateTime Now() override { return clock_.Now(); }
  std::int64_t SteadyMs() override { return clock_.SteadyMs(); }

 protected:
  void Pause(std::uint32_t ms) override {
    on_sleep_();
    clock_.Sleep(ms);
  }

 private:
  platform::Clock& clock_;
  std::function<void()> on_sleep_;
};

// Makes a clock the active services' clock for its lifetime.
class ScopedClock {
 public:
  explicit ScopedClock(platform::Clock& clock) : previous_(platform::Active().clock) { platform::Active().clock = &clock; }
  ~ScopedClock() { platform::Active().clock = previous_; }
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

 private:
  platform::Clock* previous_;
};

}  // namespace testkit
