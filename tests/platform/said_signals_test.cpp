// The signals that end the program are said before they end it; one that something else
// already handles is left to its handler.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/said_signals.h"

namespace {

volatile sig_atomic_t g_handled = 0;

void Handle(int) { g_handled = g_handled + 1; }

// In a child, so that the handlers put in stay there: SIGUSR2 handled before the call, SIGUSR1
// not.  Returns the child's wait status after it raised the signal.
int StatusAfter(int signal_number) {
  const pid_t child = fork();
  if (child == 0) {
    struct sigaction action{};
    sigemptyset(&action.sa_mask);
    action.sa_handler = Handle;
    sigaction(SIGUSR2, &action, nullptr);
    platform::SayEndingSignals("test: ");
    struct sigaction now{};
    if (sigaction(SIGUSR2, nullptr, &now) != 0 || now.sa_handler != Handle) _exit(98);
    raise(signal_number);
    _exit(g_handled == 1 ? 0 : 99);
  }
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, 0), child);
  return status;
}

TEST(SaidSignalsTest, ASignalWithAHandlerAlreadyKeepsItAndOneWithoutEndsTheProgram) {
  const int handled = StatusAfter(SIGUSR2);
  ASSERT_TRUE(WIFEXITED(handled));
  EXPECT_EQ(WEXITSTATUS(handled), 0) << "the handler set first was not the one called";
  const int ended = StatusAfter(SIGUSR1);
  ASSERT_TRUE(WIFSIGNALED(ended));
  EXPECT_EQ(WTERMSIG(ended), SIGUSR1);
}

}  // namespace
