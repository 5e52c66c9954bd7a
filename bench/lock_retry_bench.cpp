// The processor time the real program takes while it waits for another station's lock: the
// sample system on a network (type 2), this process holding the area database's exclusive
// lock, the program in tmux retrying F2's open (the engine's own waits for the open lock and
// the lock window's one-second waits).  Prints the CPU seconds over the span measured and the
// share of one core.
//
//   VRHATCH_BINARY=build/vrhatch lock_retry_bench SECONDS
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <unistd.h>

#include "platform/dos_host.h"
#include "testkit/bbs_config_builder.h"
#include "testkit/dialog_file_writer.h"
#include "testkit/interactive_run.h"
#include "testkit/writer_station.h"

namespace {

namespace fs = std::filesystem;

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// User and system time of a process, in clock ticks.
long CpuTicks(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int n = 3; fields >> field; ++n) {
    if (n == 14) utime = std::stol(field);
    if (n == 15) stime = std::stol(field);
  }
  return utime + stime;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
  testkit::InteractiveRun run;
  if (!run.Unavailable().empty()) {
    std::fprintf(stderr, "lock_retry_bench: %s\n", run.Unavailable().c_str());
    return 1;
  }
  const fs::path system = fs::path(run.Folder()) / "SYSTEM";
  Write(fs::path(run.Folder()) / "BBS" / "MAKEKELV.DAT", testkit::BbsConfigBuilder().NetworkType(2).Bytes());
  Write(system / "VRFECHO.DIA", testkit::ChangeSets(2));
  platform::HostDos dos;
  testkit::WriterStation rival(dos, (system / "VRFECHO").string(), 2);
  if (!rival.Join() || !rival.Hold(testkit::WriterStation::Region::Exclusive)) {
    std::fprintf(stderr, "lock_retry_bench: the rival cannot take the exclusive lock\n");
    return 1;
  }
  if (!run.Start()) return 1;
  testkit::TmuxSession& tmux = run.Tmux();
  if (!tmux.WaitFor("[ Hatch a File ]")) return 1;
  tmux.SendKeys("Down F2");
  if (!tmux.WaitFor("Lock retry #1", 20000)) {
    std::fprintf(stderr, "lock_retry_bench: no lock window\n%s\n", tmux.Capture().c_str());
    return 1;
  }
  const int pid = run.ProgramPid();
  const long before = CpuTicks(pid);
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const long after = CpuTicks(pid);
  const std::string shown = tmux.Capture();
  const auto retry = shown.rfind("Lock retry #");
  const int retries = retry == std::string::npos ? 0 : std::atoi(shown.c_str() + retry + 12);
  std::printf("retrying for %d s (up to retry %d): %.2f CPU seconds, %.2f%% of one core\n", seconds, retries,
              static_cast<double>(after - before) / static_cast<double>(sysconf(_SC_CLK_TCK)),
              100.0 * static_cast<double>(after - before) / static_cast<double>(sysconf(_SC_CLK_TCK)) / seconds);
  rival.Release(testkit::WriterStation::Region::Exclusive);
  tmux.SendKeys("Escape");
  tmux.WaitFor("[ Hatch a File ]", 20000);
  tmux.SendKeys("Escape");
  tmux.WaitFor("[exited", 10000);
  return 0;
}
