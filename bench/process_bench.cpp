// Two commands as whole processes, side by side: runs them alternately PAIRS times (spawned
// directly, their output to /dev/null) and prints the median wall-clock time of each in
// microseconds and the median of the pairs' ratios, first/second:
//   "first_us second_us ratio"
//
//   process_bench PAIRS COMMAND... -- COMMAND...
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Microseconds from spawn to exit; negative when it cannot run or fails.
double RunUs(const std::vector<char*>& argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> first;
  std::vector<char*> second;
  int i = 2;
  for (; i < argc && std::string(argv[i]) != "--"; ++i) first.push_back(argv[i]);
  for (++i; i < argc; ++i) second.push_back(argv[i]);
  const int pairs = argc > 1 ? std::atoi(argv[1]) : 0;
  if (pairs < 1 || first.empty() || second.empty()) {
    std::fprintf(stderr, "usage: process_bench PAIRS COMMAND... -- COMMAND...\n");
    return 2;
  }
  first.push_back(nullptr);
  second.push_back(nullptr);
  std::vector<double> firsts, seconds, ratios;
  for (int pair = 0; pair < pairs; ++pair) {
    // The order alternates, so that neither always runs on a warmer machine.
    const bool first_first = pair % 2 == 0;
    const double a0 = first_first ? RunUs(first) : 0;
    const double b = RunUs(second);
    const double a = first_first ? a0 : RunUs(first);
    if (a < 0 || b < 0) {
      std::fprintf(stderr, "process_bench: %s failed\n", a < 0 ? first[0] : second[0]);
      return 1;
    }
    firsts.push_back(a);
    seconds.push_back(b);
    ratios.push_back(a / b);
  }
  std::printf("%.0f %.0f %.3f\n", Median(firsts), Median(seconds), Median(ratios));
  return 0;
}
