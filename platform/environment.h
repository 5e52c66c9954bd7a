// The program's parameters, its path and its environment, as DOS hands them over.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/settings_file.h"

namespace platform {

class Environment {
 public:
  virtual ~Environment() = default;
  // The words of the command tail: split at runs of characters up to 20 hexadecimal.
  virtual const std::vector<std::string>& Parameters() = 0;
  // Whether parameter number (from 1) was a host argument as it stands, not a piece of one
  // that a blank or a control character split into words.
  virtual bool WholeArgument(std::size_t number) = 0;
  // Parameter 0: the program's full path in DOS form.
  virtual std::string ProgramPath() = 0;
  // The value after "=" of the entry whose name matches exactly; for the variables the
  // settings file may set (kFileSettings), the file's value when the environment has none.
  // Empty when missing.
  virtual std::string Variable(std::string_view name) = 0;
  // Where Variable's value comes from.
  virtual SettingOrigin VariableOrigin(std::string_view name) = 0;
  // The settings file that was read, with its state.
  virtual const SettingsFile& Settings() = 0;
};

}  // namespace platform
