/*
 * Wipes a status line from standard error when an ending signal arrives. Arming saves the
 * dispositions in g_previous and installs one shared handler, which writes the clearing sequence,
 * puts the saved disposition back and raises the signal again. Disarming undoes the installation,
 * and g_armed turns a repeated call of either into a no-op.
 */
#include "platform/progress_signals.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr char kClearLine[] = "\r\x1b[K";

// Plain static storage: the handler may only touch what is async-signal-safe.
struct sigaction g_previous[sizeof kEndingSignals / sizeof kEndingSignals[0]];
volatile sig_atomic_t g_armed = 0;

void OnEndingSignal(int signal_number) {
  const int saved_errno = errno;
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kClearLine, sizeof kClearLine - 1);
  for (std::size_t i = 0; i < sizeof kEndingSignals / sizeof kEndingSignals[0]; ++i)
    if (kEndingSignals[i] == signal_number) sigaction(signal_number, &g_previous[i], nullptr);
  errno = saved_errno;
  // Blocked while this handler runs, it arrives with the old disposition once it returns.
  raise(signal_number);
}

}  // namespace

void ArmProgressClearing() {
  if (g_armed) return;
  struct sigaction action{};
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnEndingSignal;
  for (std::size_t i = 0; i < sizeof kEndingSignals / sizeof kEndingSignals[0]; ++i) {
    // The query fills g_previous first; a signal found ignored gets no handler, so SIGHUP under
    // nohup stays harmless.
    if (sigaction(kEndingSignals[i], nullptr, &g_previous[i]) != 0 || g_previous[i].sa_handler == SIG_IGN) continue;
    sigaction(kEndingSignals[i], &action, nullptr);
  }
  g_armed = 1;
}

void DisarmProgressClearing() {
  if (!g_armed) return;
  for (std::size_t i = 0; i < sizeof kEndingSignals / sizeof kEndingSignals[0]; ++i) {
    struct sigaction current{};
    // Restores only where the handler is still in place, so a disposition set by other code
    // meanwhile survives.
    if (sigaction(kEndingSignals[i], nullptr, &current) == 0 && current.sa_handler == OnEndingSignal)
      sigaction(kEndingSignals[i], &g_previous[i], nullptr);
  }
  g_armed = 0;
}

}  // namespace platform
