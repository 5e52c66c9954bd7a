/*
 * Runs the built program in a tmux session on a throwaway sample system. The constructor finds
 * what is needed and makes the folder; the Use functions then change which binary or user
 * ProgramCommand puts into its shell line, so they have no effect on a session already started.
 * Start wraps that line so that modes and exit status follow it, while StartUnderJobControl types
 * it into a shell.
 */
#include "testkit/interactive_run.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

namespace testkit {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPidFile = "VRHATCH.PID";
// A shell command that shows the terminal's line modes after label.
std::string ModesLine(const std::string& label) {
  // tr puts each word of the stty output on a line of its own, so that grep -x matches whole names
  // only: echo or -echo, but not echoe. The unquoted substitution joins the hits into one line
  // again. The -- is needed because the pattern starts with a dash.
  return "echo " + label + " $(stty -a | tr ' ;' '\\n\\n' | grep -xE -- '-?(icrnl|opost|isig|icanon|echo)') END";
}

}  // namespace

InteractiveRun::InteractiveRun() {
  const char* binary = std::getenv("VRHATCH_BINARY");
  binary_ = binary ? binary : "";
  if (binary_.empty() || !fs::exists(binary_)) {
    unavailable_ = "VRHATCH_BINARY does not name the built program";
    return;
  }
  if (!TmuxSession::Available()) {
    unavailable_ = "tmux is not installed";
    return;
  }
  std::random_device random;
  std::error_code error;
  // Set before the tool runs, so that the destructor also removes a half-made system.
  folder_ = (fs::temp_directory_path(error) / ("vrhatch-e2e-" + std::to_string(random()))).string();
  // The program stands at the top of the build folder, the tools in its tools/ folder.
  const fs::path maker = fs::path(binary_).parent_path() / "tools" / "make_sample_system";
  const std::string command = ShellQuote(maker.string()) + " " + ShellQuote(folder_) + " >/dev/null";
  if (std::system(command.c_str()) != 0) unavailable_ = "the sample system cannot be made";
}

InteractiveRun::~InteractiveRun() {
  // The session goes first, as its shell works inside the folder removed next.
  tmux_.reset();
  std::error_code error;
  if (!folder_.empty()) fs::remove_all(folder_, error);
}

std::string InteractiveRun::ProgramCommand() const {
  // The inner shell notes its process id and becomes the program, so that a test can
  // signal the program itself.  The program runs in a UTF-8 locale, as tmux shows it.
  const std::string program = "echo $$ >" + std::string(kPidFile) + "; VRDRIVES=" + ShellQuote("V=" + folder_) +
                              " VRSYS=" + ShellQuote("V:\\SYSTEM") + " KVNODEID=1 LC_ALL=C.UTF-8 exec " + as_user_ +
                              ShellQuote(binary_);
  // Quoting the whole line keeps the outer shell from expanding $$ to its own process id.
  return "sh -c " + ShellQuote(program);
}

bool InteractiveRun::Start(int columns, int rows) { return StartWith("", "", columns, rows); }

bool InteractiveRun::StartWith(const std::string& before, const std::string& after, int columns, int rows) {
  // The status is saved at once, because the commands that show the modes overwrite $?.
  const std::string command = "cd " + ShellQuote(folder_) + " && " + before + ProgramCommand() + after +
                              "; status=$?; " + ModesLine("MODES:") + "; exit $status";
  tmux_ = std::make_unique<TmuxSession>(command, columns, rows);
  return tmux_->Started();
}

bool InteractiveRun::UseOtherUser() {
  // Without root there is no user to switch to, and file rights count already.
  if (geteuid() != 0) return true;
  if (std::system("command -v setpriv >/dev/null 2>&1") != 0) return false;
  as_user_ = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
  return true;
}

bool InteractiveRun::UseCopyWithoutHelp() { return UseCopy("PROGRAM", false); }

bool InteractiveRun::UseCopyWithHelpIn(const std::string& folder) { return UseCopy(folder, true); }

bool InteractiveRun::UseCopy(const std::string& folder, bool with_help) {
  const fs::path copy = fs::path(folder_) / folder / "vrhatch";
  std::error_code error;
  fs::create_directories(copy.parent_path(), error);
  if (!fs::copy_file(binary_, copy, fs::copy_options::overwrite_existing, error)) return false;
  if (with_help) {
    const fs::path help = fs::path(binary_).parent_path() / "VRHATCH.HLP";
    if (!fs::copy_file(help, copy.parent_path() / "VRHATCH.HLP", fs::copy_options::overwrite_existing, error))
      return false;
  }
  // Changed last: the help file is looked up beside the old binary_, and a failed copy leaves the
  // earlier program in use.
  binary_ = copy.string();
  return true;
}

bool InteractiveRun::StartUnderJobControl() {
  if (std::system("command -v bash >/dev/null 2>&1") != 0) {
    unavailable_ = "bash is not installed";
    return false;
  }
  tmux_ = std::make_unique<TmuxSession>(
      "cd " + ShellQuote(folder_) + " && PS1=" + ShellQuote(std::string(kShellPrompt) + " ") +
      " exec bash --norc --noprofile -i");
  // The prompt shows that bash is ready for the line typed next.
  if (!tmux_->Started() || !tmux_->WaitFor(kShellPrompt)) return false;
  TypeShellLine(ProgramCommand());
  return true;
}

void InteractiveRun::TypeShellLine(const std::string& line) {
  tmux_->SendText(line);
  tmux_->SendKeys("Enter");
}

std::string InteractiveRun::ShowModes() {
  const std::string label = "MODES" + std::to_string(++modes_shown_) + ":";
  TypeShellLine("clear; " + ModesLine(label));
  return label;
}

int InteractiveRun::ProgramPid() {
  std::ifstream file(fs::path(folder_) / kPidFile);
  int pid = 0;
  // pid stays 0 when the file is missing or still empty, as it is between the shell creating it
  // and echo writing to it.
  file >> pid;
  return pid;
}

}  // namespace testkit
