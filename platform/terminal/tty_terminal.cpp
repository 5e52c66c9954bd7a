#include "platform/terminal/tty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/charset.h"
#include "platform/terminal/ansi_writer.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/terminfo.h"

namespace platform {
namespace {

// What the signal handlers need to put the terminal back: kept in plain static storage,
// because a handler may only call async-signal-safe functions (write, tcsetattr).
struct RestoreState {
  volatile sig_atomic_t Active = 0;
  int Fd = -1;
  termios Saved{};
  // The open file status flags before O_NONBLOCK was added: a terminal reached through
  // standard input shares them with the shell, which must get its blocking reads back.
  int Flags = -1;
  char Sequence[256] = {};
  std::size_t Length = 0;
};
RestoreState g_restore;

volatile sig_atomic_t g_resized = 0;
// Set when the program goes on after a stop: the terminal is in whatever mode the shell left
// it, and the screen shows the shell's lines.
volatile sig_atomic_t g_continued = 0;
int g_wake_pipe[2] = {-1, -1};

void RestoreTerminalNow() {
  if (!g_restore.Active) return;
  g_restore.Active = 0;
  std::size_t done = 0;
  while (done < g_restore.Length) {
    ssize_t n = write(g_restore.Fd, g_restore.Sequence + done, g_restore.Length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  tcsetattr(g_restore.Fd, TCSAFLUSH, &g_restore.Saved);
  if (g_restore.Flags >= 0) fcntl(g_restore.Fd, F_SETFL, g_restore.Flags);
}

constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT,
                                  SIGSEGV, SIGBUS,  SIGFPE, SIGILL, SIGABRT};

// Puts the terminal back, then lets the signal do what it would have done.
void OnEndingSignal(int signal_number) {
  int saved_errno = errno;
  RestoreTerminalNow();
  errno = saved_errno;
  raise(signal_number);  // the handler was reset to the default on entry
}

// Wakes the main loop out of its poll: the signal is handled there.
void WakeMainLoop() {
  if (g_wake_pipe[1] >= 0) {
    char byte = 0;
    [[maybe_unused]] ssize_t n = write(g_wake_pipe[1], &byte, 1);
  }
}

void OnResize(int) {
  int saved_errno = errno;
  g_resized = 1;
  WakeMainLoop();
  errno = saved_errno;
}

// Ctrl-Z (or kill -TSTP): the terminal goes back as it was, then the program stops as the
// signal's default would stop it.  Going on, the main loop takes the terminal again.
void OnStopRequest(int signal_number) {
  int saved_errno = errno;
  RestoreTerminalNow();
  struct sigaction stop{};
  sigemptyset(&stop.sa_mask);
  stop.sa_handler = SIG_DFL;
  struct sigaction ours{};
  sigaction(signal_number, &stop, &ours);
  // The handler runs with SA_NODEFER, so the signal stops the program here; where no
  // shell can go on with it (an orphaned process group) it does not, and the program
  // goes on at once.
  raise(signal_number);
  sigaction(signal_number, &ours, nullptr);
  g_continued = 1;
  WakeMainLoop();
  errno = saved_errno;
}

// Going on after any stop, also one the program could not see coming (SIGSTOP).
void OnContinue(int) {
  int saved_errno = errno;
  g_continued = 1;
  WakeMainLoop();
  errno = saved_errno;
}

// A signal the program was started to ignore (nohup) stays ignored.
void CatchUnlessIgnored(int signal_number, const struct sigaction& action) {
  struct sigaction previous{};
  if (sigaction(signal_number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) return;
  sigaction(signal_number, &action, nullptr);
}

struct sigaction HandlerAction(void (*handler)(int), int flags) {
  struct sigaction action{};
  sigemptyset(&action.sa_mask);
  action.sa_handler = handler;
  action.sa_flags = flags;
  return action;
}

void InstallSignalHandlers() {
  const struct sigaction ending = HandlerAction(OnEndingSignal, SA_RESETHAND);
  for (int signal_number : kEndingSignals) CatchUnlessIgnored(signal_number, ending);
  // No SA_RESTART for the stop and the going on: a screen write cut short by them is
  // given up (the whole screen is drawn again), not finished on the shell's screen.
  CatchUnlessIgnored(SIGTSTP, HandlerAction(OnStopRequest, SA_NODEFER));
  const struct sigaction on_continue = HandlerAction(OnContinue, 0);
  sigaction(SIGCONT, &on_continue, nullptr);
  const struct sigaction resize = HandlerAction(OnResize, SA_RESTART);
  sigaction(SIGWINCH, &resize, nullptr);
}

void RemoveSignalHandlers() {
  const struct sigaction default_action = HandlerAction(SIG_DFL, 0);
  auto remove = [&default_action](int signal_number, void (*handler)(int)) {
    struct sigaction current{};
    if (sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == handler) {
      sigaction(signal_number, &default_action, nullptr);
    }
  };
  for (int signal_number : kEndingSignals) remove(signal_number, OnEndingSignal);
  remove(SIGTSTP, OnStopRequest);
  remove(SIGCONT, OnContinue);
  remove(SIGWINCH, OnResize);
}

bool TerminalSize(int fd, int& rows, int& columns) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return false;
  rows = size.ws_row;
  columns = size.ws_col;
  return true;
}

using SteadyClock = std::chrono::steady_clock;

class TtyTerminal : public Terminal {
 public:
  TtyTerminal(int fd, int rows, const TerminalDescription& description, const CellCharacters& cells,
              const Charset& charset)
      : fd_(fd),
        grid_(rows, ScreenGrid::kMinColumns),
        writer_(description.Colours >= 16 ? ColourDepth::Sixteen : ColourDepth::Eight,
                GlyphsFor(cells, charset, description.LineDrawing)),
        decoder_(cells, charset) {
    for (const auto& [bytes, key] : description.Keys) decoder_.AddSequence(bytes, key);
  }

  ~TtyTerminal() override {
    RestoreTerminalNow();
    RemoveSignalHandlers();
    for (int& end : g_wake_pipe) {
      if (end >= 0) close(end);
      end = -1;
    }
    close(fd_);
  }

  bool Start(const TerminalDescription& description, std::string& message);

  ScreenGrid& Grid() override { return grid_; }

  int RowsAvailable() override {
    int rows = 0, columns = 0;
    if (too_small_ || !TerminalSize(fd_, rows, columns) || rows < ScreenGrid::kMinRows ||
        columns < ScreenGrid::kMinColumns) {
      return grid_.Rows();
    }
    return rows;
  }

  void Present() override {
    if (too_small_) return;
    std::string out;
    writer_.Compose(grid_, cursor_row_, cursor_column_, shape_, out);
    WriteAll(out);
  }

  void SetCursor(int row, int column, CursorShape shape) override {
    cursor_row_ = row;
    cursor_column_ = column;
    shape_ = shape;
  }

  bool KeyWaiting() override {
    ReadAvailable();
    ExpireEscapeDelay();
    if (too_small_) {
      // Keys typed at a screen that cannot be seen are not taken.
      KeyWord ignored;
      while (decoder_.Next(ignored)) {
      }
    }
    return decoder_.HasKey() || lost_;
  }

  bool WaitForInput(std::uint32_t ms) override {
    const bool forever = ms == kWaitForever;
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(forever ? 0 : ms);
    for (;;) {
      if (KeyWaiting()) return true;
      if (g_resized || g_continued) return false;
      int timeout = -1;
      if (!forever) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
        if (left.count() <= 0) return false;
        timeout = static_cast<int>(std::min<long long>(left.count(), 1 << 30));
      }
      if (decoder_.Pending()) {
        auto since = std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - last_input_);
        int delay = static_cast<int>(std::max<long long>(0, KeyDecoder::kEscapeDelayMs - since.count()));
        timeout = timeout < 0 ? delay : std::min(timeout, delay);
      }
      pollfd fds[2] = {{fd_, POLLIN, 0}, {g_wake_pipe[0], POLLIN, 0}};
      int ready = poll(fds, 2, timeout);
      if (ready < 0 && errno != EINTR) {
        lost_ = true;
        return true;
      }
      if (ready > 0 && (fds[1].revents & POLLIN)) DrainWakePipe();
    }
  }

  KeyWord ReadKey(std::uint32_t timeout_ms) override {
    if (!WaitForInput(timeout_ms)) return kNoKey;
    KeyWord key = kNoKey;
    if (decoder_.Next(key)) return key;
    // The terminal is gone (hung up, closed): Esc ends whatever screen is waiting.
    return lost_ ? keys::kEsc : kNoKey;
  }

  bool TakeResizeEvent() override {
    if (!g_resized && !g_continued) return false;
    DrainWakePipe();
    if (g_continued) {
      g_continued = 0;
      // Refused from the background, the terminal stops the program again, and the next
      // going on tries again.
      static_cast<void>(EnterScreenMode());
    }
    g_resized = 0;
    CheckSize();
    return true;
  }

  void Redraw() override { writer_.Invalidate(); }

  void Bell() override { WriteAll("\a"); }

 private:
  void ReadAvailable() {
    // A stop puts the descriptor back to blocking reads: it is read only while it is the
    // screen's, and a stop cannot come between that check and the read.
    sigset_t stop, previous;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    pthread_sigmask(SIG_BLOCK, &stop, &previous);
    if (!g_continued) ReadWhatIsThere();
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  }

  void ReadWhatIsThere() {
    char buffer[256];
    for (;;) {
      ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n > 0) {
        decoder_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
        last_input_ = SteadyClock::now();
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) lost_ = true;
      return;
    }
  }

  // Raw mode, the alternate screen and the key modes; what the screen showed is unknown.
  // False (errno says why) when the terminal refuses raw mode.
  [[nodiscard]] bool EnterScreenMode() {
    g_restore.Active = 1;
    if (tcsetattr(fd_, TCSAFLUSH, &raw_) != 0) return false;
    fcntl(fd_, F_SETFL, (g_restore.Flags >= 0 ? g_restore.Flags : 0) | O_NONBLOCK);
    WriteAll(screen_mode_);
    writer_.Invalidate();
    return true;
  }

  // A terminal smaller than the least screen would cut the screen off: it shows what is
  // wrong instead until it is large enough again.
  void CheckSize() {
    int rows = 0, columns = 0;
    const bool was_too_small = too_small_;
    too_small_ = TerminalSize(fd_, rows, columns) &&
                 (rows < ScreenGrid::kMinRows || columns < ScreenGrid::kMinColumns);
    if (too_small_) {
      // Autowrap on for the message, so that it wraps on a narrow terminal.
      WriteAll("\x1b[0m\x1b[2J\x1b[H\x1b[?25l\x1b[?7hThe terminal is " + std::to_string(columns) + " x " +
               std::to_string(rows) + "; the screen needs " + std::to_string(ScreenGrid::kMinColumns) + " x " +
               std::to_string(ScreenGrid::kMinRows) + " or more.\r\nMake the terminal larger to go on.\x1b[?7l");
    }
    if (too_small_ || was_too_small) writer_.Invalidate();
  }

  void ExpireEscapeDelay() {
    if (!decoder_.Pending()) return;
    auto since = std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - last_input_);
    if (since.count() >= static_cast<long long>(KeyDecoder::kEscapeDelayMs)) decoder_.Expire();
  }

  void DrainWakePipe() {
    char buffer[64];
    while (read(g_wake_pipe[0], buffer, sizeof buffer) > 0) {
    }
  }

  void WriteAll(std::string_view bytes) {
    while (!bytes.empty()) {
      // Stopped on the way: the rest would land on the shell's screen; the whole screen is
      // drawn again once the terminal is taken back.
      if (g_continued) return;
      ssize_t n = write(fd_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) {
        pollfd out{fd_, POLLOUT, 0};
        poll(&out, 1, 100);
        continue;
      }
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  int fd_;
  termios raw_{};
  std::string screen_mode_;  // what puts the terminal into the screen's modes
  bool too_small_ = false;
  ScreenGrid grid_;
  AnsiWriter writer_;
  KeyDecoder decoder_;
  SteadyClock::time_point last_input_{};
  bool lost_ = false;
  int cursor_row_ = 1;
  int cursor_column_ = 1;
  CursorShape shape_ = CursorShape::Hidden;
};

bool TtyTerminal::Start(const TerminalDescription& description, std::string& message) {
  termios saved{};
  if (tcgetattr(fd_, &saved) != 0) {
    message = "CANNOT SET UP THE TERMINAL: " + std::string(std::strerror(errno));
    return false;
  }
  if (pipe2(g_wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    message = "CANNOT SET UP THE TERMINAL: " + std::string(std::strerror(errno));
    return false;
  }

  const std::string alternate_on = description.AlternateOn.empty() ? "\x1b[?1049h" : description.AlternateOn;
  const std::string alternate_off = description.AlternateOff.empty() ? "\x1b[?1049l" : description.AlternateOff;
  // Colours off, cursor shown in the terminal's own shape, modified keys and keypad back,
  // autowrap on, main screen.
  const std::string restore =
      description.LineDrawing.Leave + "\x1b[0m\x1b[?25h\x1b[0 q\x1b[>4m" + description.KeypadOff + "\x1b[?7h" +
      alternate_off;
  g_restore.Fd = fd_;
  g_restore.Saved = saved;
  g_restore.Flags = fcntl(fd_, F_GETFL);
  g_restore.Length = std::min(restore.size(), sizeof g_restore.Sequence);
  std::memcpy(g_restore.Sequence, restore.data(), g_restore.Length);

  raw_ = saved;
  raw_.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON | IXOFF);
  raw_.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw_.c_cflag |= CS8;
  raw_.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
  // Of the signal characters only the suspend character (Ctrl-Z) is left, so the program
  // can be stopped as any other; Ctrl-C and Ctrl-\ are keys of the program, as on DOS.
  raw_.c_lflag |= ISIG;
  raw_.c_cc[VINTR] = _POSIX_VDISABLE;
  raw_.c_cc[VQUIT] = _POSIX_VDISABLE;
  // VMIN 1 with O_NONBLOCK: an empty read fails with EAGAIN, so that a read of 0 bytes
  // can only mean the terminal hung up (VMIN 0 would give 0 for "nothing yet").
  raw_.c_cc[VMIN] = 1;
  raw_.c_cc[VTIME] = 0;
  // Alternate screen, keypad in application mode (grey Enter and slash told apart),
  // modified keys reported where they would be ambiguous (xterm's modifyOtherKeys 1, so
  // Ctrl-Enter arrives as CSI 27;5;13 ~; terminals without it ignore the request),
  // autowrap off so the last cell of the screen can be written, cursor hidden.
  // The line drawing enabled where the terminal wants that first (enacs).
  screen_mode_ = alternate_on + description.KeypadOn + "\x1b[>4;1m\x1b[?7l\x1b[?25l" + description.LineDrawing.Enable;

  g_resized = 0;
  g_continued = 0;
  InstallSignalHandlers();
  static const bool restore_at_exit = std::atexit(RestoreTerminalNow) == 0;
  (void)restore_at_exit;
  if (!EnterScreenMode()) {
    message = "CANNOT SET UP THE TERMINAL: " + std::string(std::strerror(errno));
    return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<Terminal> OpenHostTerminal(const CellCharacters& cells, std::string& message) {
  // The session's terminal, whatever standard input and output are (a menu that sends the
  // output elsewhere, a list piped in); without one (setsid), a terminal on standard input.
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 && isatty(STDIN_FILENO)) fd = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  if (fd < 0 || !isatty(fd)) {
    if (fd >= 0) close(fd);
    message = "THE INTERACTIVE MODE NEEDS A TERMINAL, AND THIS SESSION HAS NONE.";
    return nullptr;
  }
  int rows = 0, columns = 0;
  if (!TerminalSize(fd, rows, columns)) {
    close(fd);
    message = "THE INTERACTIVE MODE CANNOT TELL THE SIZE OF THIS TERMINAL.";
    return nullptr;
  }
  if (rows < ScreenGrid::kMinRows || columns < ScreenGrid::kMinColumns) {
    close(fd);
    message = "THE TERMINAL IS " + std::to_string(columns) + " X " + std::to_string(rows) +
              "; THE INTERACTIVE MODE NEEDS 80 X 24 OR MORE.";
    return nullptr;
  }
  const TerminalDescription description = LoadTerminalDescription(fd);
  // The terminal is the object's from here: its going closes it.
  // The terminal's character set is the locale's, as with every program in it.
  auto terminal = std::make_unique<TtyTerminal>(fd, rows, description, cells, LocaleCharset());
  if (!terminal->Start(description, message)) return nullptr;
  return terminal;
}

}  // namespace platform
