#include "testkit/interactive_run.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace testkit {
namespace {

namespace fs = std::filesystem;

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

InteractiveRun::InteractiveRun() {
  binary_ = Variable("VRHATCH_BINARY");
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
  folder_ = (fs::temp_directory_path(error) / ("vrhatch-e2e-" + std::to_string(random()))).string();
  // The program stands at the top of the build folder, the tools in its tools/ folder.
  const fs::path maker = fs::path(binary_).parent_path() / "tools" / "make_sample_system";
  const std::string command = ShellQuote(maker.string()) + " " + ShellQuote(folder_) + " >/dev/null";
  if (std::system(command.c_str()) != 0) unavailable_ = "the sample system cannot be made";
}

InteractiveRun::~InteractiveRun() {
  std::error_code error;
  if (!folder_.empty()) fs::remove_all(folder_, error);
}

bool InteractiveRun::Start(int columns, int rows) {
  const std::string command = "cd " + ShellQuote(folder_) + " && VRDRIVES=" + ShellQuote("V=" + folder_) +
                              " VRSYS=" + ShellQuote("V:\\SYSTEM") + " KVNODEID=1 " + ShellQuote(binary_) +
                              "; echo EXIT=$?; echo MODES: $(stty -a | tr ' ;' '\\n\\n' | grep -xE -- '-?(icanon|echo|isig|icrnl|opost)') END;"
                              " sleep 600";
  return tmux_.Start(command, columns, rows);
}

int InteractiveRun::ProgramPid() {
  // The pane's shell has one child while the program runs: the program itself.
  const int shell = tmux_.PanePid();
  std::ifstream children("/proc/" + std::to_string(shell) + "/task/" + std::to_string(shell) + "/children");
  int pid = 0;
  children >> pid;
  return pid;
}

}  // namespace testkit
