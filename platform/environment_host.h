// The program's parameters, path and environment from the host process.
#pragma once

#include <string>
#include <vector>

#include "platform/dos_names.h"
#include "platform/environment.h"

namespace platform {

// The DOS command-tail words of the host arguments (argv[1] on): each argument is split at
// runs of characters up to 0x20, as DOS splits its command tail, so one quoted argument
// "/D big file" gives three words.  With them, for each word whether it was an argument as
// it stands.
struct CommandTail {
  std::vector<std::string> Words;
  std::vector<bool> Whole;
};
CommandTail SplitCommandTail(int argc, const char* const* argv);

class HostEnvironment final : public Environment {
 public:
  HostEnvironment(int argc, const char* const* argv, DriveTable drives);

  const std::vector<std::string>& Parameters() override;
  bool WholeArgument(std::size_t number) override;
  // /proc/self/exe in DOS form; argv[0] made absolute when that cannot be read.
  std::string ProgramPath() override;
  std::string Variable(std::string_view name) override;
  SettingOrigin VariableOrigin(std::string_view name) override;
  const SettingsFile& Settings() override;

 private:
  CommandTail tail_;
  std::string program_path_;
};

}  // namespace platform
