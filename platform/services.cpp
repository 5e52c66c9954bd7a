/*
 * Builds the host's services once and hands out the set in force. Host makes its set on the first
 * call; Current starts as a copy of it. ScopedServices replaces that copy and later restores it,
 * so a swap leaves Host's own set untouched.
 */
#include "platform/services.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/clock_host.h"
#include "platform/dos_host.h"
#include "platform/environment_host.h"
#include "platform/folder_watch_host.h"
#include "platform/heap_budget.h"
#include "platform/output_host.h"

namespace platform {
namespace {

std::vector<std::string> host_arguments;

struct HostSet {
  // Members are made in the order they stand: dos is built from drives, so drives must come first.
  DriveTable drives = DriveTable::FromHostEnvironment();
  HostDos dos{drives};
  HostClock clock;
  HeapBudget heap;
  std::unique_ptr<HostEnvironment> environment;
  HostOutput output;
  HostFolderWatches folder_watches;
  Services services;

  HostSet() {
    std::vector<const char*> argv;
    for (const std::string& argument : host_arguments) argv.push_back(argument.c_str());
    environment = std::make_unique<HostEnvironment>(static_cast<int>(argv.size()), argv.data(), drives);
    services = Services{&dos, &clock, &heap, environment.get(), &output, nullptr, &folder_watches};
  }
};

Services& Current() {
  static Services current = Host();
  return current;
}

}  // namespace

void SetHostArguments(int argc, char** argv) { host_arguments.assign(argv, argv + argc); }

Services& Host() {
  static HostSet host;
  return host.services;
}

Services& Active() { return Current(); }

// Scopes must end in reverse order, as each puts back the set it found.
ScopedServices::ScopedServices(const Services& services) : previous_(Current()) { Current() = services; }

ScopedServices::~ScopedServices() { Current() = previous_; }

}  // namespace platform
