// The program's environment object: every service the rest of the program reaches the
// host through.  The program uses one set (the host's); tests install fakes for a scope.
#pragma once

#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/environment.h"
#include "platform/folder_watch.h"
#include "platform/heap.h"
#include "platform/output.h"

namespace platform {

class Terminal;  // the screen and keyboard backend, see platform/terminal/

struct Services {
  Dos* dos = nullptr;
  Clock* clock = nullptr;
  Heap* heap = nullptr;
  Environment* environment = nullptr;
  Output* output = nullptr;
  Terminal* terminal = nullptr;  // null until the interactive mode sets up the screen
  FolderWatches* folder_watches = nullptr;
};

// The services in force: the host's unless a ScopedServices is alive.
Services& Active();

// The host's services, built on first use from the process's arguments and environment.
// REQUIRES: SetHostArguments was called by main before the first call.
Services& Host();
void SetHostArguments(int argc, char** argv);

// Installs a set of services for its lifetime and puts the previous set back afterwards.
class ScopedServices {
 public:
  explicit ScopedServices(const Services& services);
  ~ScopedServices();
  ScopedServices(const ScopedServices&) = delete;
  ScopedServices& operator=(const ScopedServices&) = delete;

 private:
  Services previous_;
};

}  // namespace platform
