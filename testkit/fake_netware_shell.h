// A NetWare shell for tests, over the host's byte-range locks: it answers the file-server
// request with a server name and logs and clears physical records as locks of the Dos it
// wraps, so stations of network type 1 are rivals exactly as those of type 2 are.  A request
// with a timeout tries again every clock tick (about 55 ms), sleeping on the given clock, and
// ends with completion code 0xFF when the timeout passes.
//
//   testkit::FakeNetwareShell shell(platform.HostDos(), platform.Clock());
//   platform.UseDos(shell);
//   engine.EngineInit(1, isam::kMinimalPageBuffers, 0);
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/dos_wrapper.h"

namespace testkit {

class FakeNetwareShell final : public platform::DosWrapper {
 public:
  // REQUIRES: target and clock outlive the shell.
  FakeNetwareShell(platform::Dos& target, platform::Clock& clock, std::string server = "VANTREL")
      : DosWrapper(target), clock_(clock), server_(std::move(server)) {}

  std::string FileServerName() override { return server_; }
  std::uint8_t LogPhysicalRecord(int handle, std::uint32_t offset, std::uint32_t length,
                                 std::uint16_t timeout_ticks) override;
  std::uint8_t ClearPhysicalRecord(int handle, std::uint32_t offset, std::uint32_t length) override;

  // The timeouts of the log requests made so far, in order.
  const std::vector<std::uint16_t>& LogTimeouts() const { return timeouts_; }

 private:
  platform::Clock& clock_;
  std::string server_;
  std::vector<std::uint16_t> timeouts_;
};

}  // namespace testkit
