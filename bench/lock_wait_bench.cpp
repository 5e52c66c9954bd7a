// How much processor a station uses while it waits for a lock: a writer station holds the
// exclusive lock of a shared area database (its own open file descriptions: a real rival),
// and this process's engine keeps asking for the next entry of key 1 for the given seconds;
// each step waits up to kLockWaitMs for its read lock and gives up with 10399.  Prints the
// wall time waited, the attempts, the processor time of the whole process (std::clock) and
// that as a share of one core.
//
//   lock_wait_bench DIRECTORY SECONDS
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "isam/engine.h"
#include "platform/services.h"
#include "testkit/changing_area_database.h"
#include "testkit/writer_station.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: lock_wait_bench DIRECTORY SECONDS\n");
    return 2;
  }
  platform::SetHostArguments(argc, argv);
  const std::string base = std::string(argv[1]) + "/AREAS";
  const double seconds = std::atof(argv[2]);
  if (!testkit::ChangingAreaDatabase(100, 0).WriteTo(base)) return 1;

  isam::Engine engine;
  engine.EngineInit(2, isam::kMinimalPageBuffers, 0);
  isam::Fileblock* fileblock = nullptr;
  engine.OpenFileblock(fileblock, base, {.Network = true});
  if (!engine.EngineOk) {
    std::fprintf(stderr, "lock_wait_bench: open: engine error %d\n", engine.EngineError);
    return 1;
  }
  testkit::WriterStation holder(*platform::Host().dos, base, 2);
  if (!holder.Join() || !holder.Hold(testkit::WriterStation::Region::Exclusive)) return 1;

  std::int32_t number = 0;
  isam::KeyText key;
  int attempts = 0;
  int refused = 0;
  const std::clock_t cpu_start = std::clock();
  const auto start = std::chrono::steady_clock::now();
  std::chrono::duration<double> waited{0};
  while (waited.count() < seconds) {
    engine.NextKeyInOrder(fileblock, 1, number, key);
    ++attempts;
    if (engine.EngineError == isam::error::kReadLockFailed) ++refused;
    waited = std::chrono::steady_clock::now() - start;
  }
  const double cpu = static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
  std::printf("waited %.1f s, %d attempts (%d refused with 10399), processor %.3f s: %.3f %% of a core\n",
              waited.count(), attempts, refused, cpu, 100.0 * cpu / waited.count());
  holder.Release(testkit::WriterStation::Region::Exclusive);
  engine.CloseFileblock(fileblock);
  engine.EngineDone();
  return refused == attempts ? 0 : 1;
}
