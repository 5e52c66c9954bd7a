/*
 * Splits the host arguments into DOS command-tail words and works out the program's own path once,
 * at construction, with the drive table turning it into DOS form. Later calls for words and path
 * answer from these stored results, while variables and the settings file are looked up anew
 * through the host settings functions.
 */
#include "platform/environment_host.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/settings_file.h"

namespace platform {
namespace {

std::string ExecutablePath(const char* argv0) {
  std::string path(4096, '\0');
  ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  // readlink adds no NUL and cuts a long target silently, so a result that fills the buffer counts
  // as a failure and argv[0] is used instead.
  if (length > 0 && static_cast<std::size_t>(length) < path.size()) {
    path.resize(static_cast<std::size_t>(length));
    return path;
  }
  std::string name = argv0 ? argv0 : "";
  if (name.empty() || name.front() == '/') return name;
  char* cwd = getcwd(nullptr, 0);
  std::string absolute = cwd ? std::string(cwd) + "/" + name : name;
  std::free(cwd);
  return absolute;
}

}  // namespace

CommandTail SplitCommandTail(int argc, const char* const* argv) {
  CommandTail tail;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument(argv[i]);
    std::string word;
    const auto take = [&] {
      if (word.empty()) return;
      // The sizes agree only if no character was dropped: "/D" is whole, while " /D" gives the
      // same word but not whole.
      tail.Whole.push_back(word.size() == argument.size());
      tail.Words.push_back(std::move(word));
      word.clear();
    };
    for (const char c : argument) {
      if (static_cast<unsigned char>(c) <= 0x20) take();
      else word += c;
    }
    take();
  }
  return tail;
}

HostEnvironment::HostEnvironment(int argc, const char* const* argv, DriveTable drives)
    : tail_(SplitCommandTail(argc, argv)) {
  std::string path = ExecutablePath(argc > 0 ? argv[0] : nullptr);
  // DosForm requires an absolute path, so an empty or relative one is kept as it is.
  program_path_ = path.empty() || path.front() != '/' ? path : DosForm(path, drives);
}

const std::vector<std::string>& HostEnvironment::Parameters() { return tail_.Words; }

bool HostEnvironment::WholeArgument(std::size_t number) {
  return number >= 1 && number <= tail_.Whole.size() && tail_.Whole[number - 1];
}

std::string HostEnvironment::ProgramPath() { return program_path_; }

std::string HostEnvironment::Variable(std::string_view name) { return HostSetting(name); }

SettingOrigin HostEnvironment::VariableOrigin(std::string_view name) {
  SettingOrigin origin = SettingOrigin::Unset;
  (void)HostSetting(name, &origin);
  return origin;
}

const SettingsFile& HostEnvironment::Settings() { return HostSettingsFile(); }

}  // namespace platform
