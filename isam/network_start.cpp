// The network start-up and shut-down: the lock primitives of the chosen type and the
// critical-error handler that turns lock and sharing faults into engine errors.
#include "isam/engine.h"

namespace isam {

namespace {

namespace fn {
constexpr std::uint16_t kSetSharingRetry = 0x440B;
constexpr std::uint16_t kConnectionServices = 0xE300;
}  // namespace fn

// The shell's file-server-information request and reply areas.
constexpr std::size_t kServerRequestArea = 133;
constexpr char kFirstDrive = 'A';
constexpr char kLastDrive = 'Z';

}  // namespace

bool Engine::StartNetwork(std::uint8_t type) {
  switch (type) {
    case 0:
      workstations_ = 0;
      locks_.Choose(NetworkKind::None);
      break;
    case 1:
      if (Settings.CheckNetworkPresence && !NetwarePresent()) return false;
      workstations_ = kMaxWorkstations;
      locks_.Choose(NetworkKind::Netware);
      break;
    case 2: {
      if (FirstDosError == 0) FirstDosFunction = fn::kSetSharingRetry;
      bool retries_set = files_.Dos().SetSharingRetry(1, 0) == platform::dos::kOk;
      if (!retries_set && !Settings.IgnoreRetryCountFailure) return false;
      if (Settings.CheckNetworkPresence && !files_.Dos().ShareLoaded() && !SomeDriveRemote()) return false;
      workstations_ = kMaxWorkstations;
      locks_.Choose(NetworkKind::DosSharing);
      break;
    }
    default:
      return false;
  }
  files_.InstallCriticalErrorHandler();
  return true;
}

bool Engine::NetworkShutDown() {
  files_.RemoveCriticalErrorHandler();
  return true;
}

// A shell attached to a file server names it; without one nobody answers.
bool Engine::NetwarePresent() {
  void* area = heap_->Allocate(kServerRequestArea);
  if (!area) return false;
  if (FirstDosError == 0) FirstDosFunction = fn::kConnectionServices;
  bool present = !files_.Dos().FileServerName().empty();
  heap_->Release(area, kServerRequestArea);
  return present;
}

bool Engine::SomeDriveRemote() {
  for (char drive = kFirstDrive; drive <= kLastDrive; ++drive) {
    if (files_.Dos().IsRemote(std::string{drive, ':', '\\'})) return true;
  }
  return false;
}

}  // namespace isam
