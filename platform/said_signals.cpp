#include "platform/said_signals.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

namespace platform {
namespace {

struct Said {
  int Number;
  const char* Name;
};

constexpr Said kSaid[] = {
    {SIGQUIT, "SIGQUIT"}, {SIGUSR1, "SIGUSR1"}, {SIGUSR2, "SIGUSR2"},     {SIGALRM, "SIGALRM"},
    {SIGVTALRM, "SIGVTALRM"}, {SIGPROF, "SIGPROF"}, {SIGXCPU, "SIGXCPU"}, {SIGXFSZ, "SIGXFSZ"},
    {SIGPIPE, "SIGPIPE"}, {SIGIO, "SIGIO"},     {SIGPWR, "SIGPWR"},       {SIGSYS, "SIGSYS"},
    {SIGSTKFLT, "SIGSTKFLT"},
};
constexpr std::size_t kCount = sizeof kSaid / sizeof kSaid[0];
constexpr std::size_t kLineCapacity = 512;

// Made before any signal can come: the handler only writes what is here.
char g_lines[kCount][kLineCapacity];
std::size_t g_lengths[kCount];

void OnEndingSignal(int number) {
  const int saved_errno = errno;
  for (std::size_t i = 0; i < kCount; ++i)
    if (kSaid[i].Number == number) {
      [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, g_lines[i], g_lengths[i]);
    }
  errno = saved_errno;
  // The disposition is the default again (SA_RESETHAND); blocked while this runs, the signal
  // ends the program once the handler returns.
  raise(number);
}

}  // namespace

void SayEndingSignals(std::string_view head) {
  for (std::size_t i = 0; i < kCount; ++i) {
    struct sigaction previous{};
    // Ignored, or handled by whoever set a handler first: it does not end the program.
    if (sigaction(kSaid[i].Number, nullptr, &previous) != 0 || (previous.sa_flags & SA_SIGINFO) != 0 ||
        previous.sa_handler != SIG_DFL)
      continue;
    const std::string_view tail = "ended by ";
    const std::string_view name = kSaid[i].Name;
    const std::size_t head_size = std::min(head.size(), kLineCapacity - tail.size() - name.size() - 1);
    char* line = g_lines[i];
    std::memcpy(line, head.data(), head_size);
    std::memcpy(line + head_size, tail.data(), tail.size());
    std::memcpy(line + head_size + tail.size(), name.data(), name.size());
    line[head_size + tail.size() + name.size()] = '\n';
    g_lengths[i] = head_size + tail.size() + name.size() + 1;
    struct sigaction action{};
    sigemptyset(&action.sa_mask);
    action.sa_handler = OnEndingSignal;
    action.sa_flags = SA_RESETHAND;
    sigaction(kSaid[i].Number, &action, nullptr);
  }
}

}  // namespace platform
