// An Environment whose parameters, program path and variables a test sets.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "platform/environment.h"
#include "platform/environment_host.h"

namespace testkit {

class FakeEnvironment final : public platform::Environment {
 public:
  // The words as the program will see them (no further splitting).
  void SetParameters(std::vector<std::string> words) {
    parameters_ = std::move(words);
    whole_.assign(parameters_.size(), true);
  }
  // The words the host would make of these arguments, each split as DOS splits its command
  // tail.
  void SetHostArguments(const std::vector<std::string>& arguments) {
    std::vector<const char*> argv{"vrhatch"};
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    platform::CommandTail tail = platform::SplitCommandTail(static_cast<int>(argv.size()), argv.data());
    parameters_ = std::move(tail.Words);
    whole_ = std::move(tail.Whole);
  }
  // A DOS-form path such as C:\VR\VRHATCH.EXE.
  void SetProgramPath(std::string path) { program_path_ = std::move(path); }
  // Names are matched exactly, as the host's are.
  void SetVariable(const std::string& name, std::string value) { variables_[name] = std::move(value); }
  void RemoveVariable(const std::string& name) { variables_.erase(name); }
  // A line of the settings file, which counts where the environment lacks the variable.
  void SetFileSetting(const std::string& name, std::string value) {
    settings_.Status = platform::SettingsFile::State::Read;
    settings_.Values[name] = std::move(value);
  }
  // The settings file as the host would have read it.
  void SetSettingsFile(platform::SettingsFile file) { settings_ = std::move(file); }

  const std::vector<std::string>& Parameters() override { return parameters_; }
  bool WholeArgument(std::size_t number) override { return number >= 1 && number <= whole_.size() && whole_[number - 1]; }
  std::string ProgramPath() override { return program_path_; }
  std::string Variable(std::string_view name) override {
    if (auto it = variables_.find(std::string(name)); it != variables_.end()) return it->second;
    auto it = settings_.Values.find(std::string(name));
    return it == settings_.Values.end() ? std::string() : it->second;
  }
  platform::SettingOrigin VariableOrigin(std::string_view name) override {
    if (variables_.contains(std::string(name))) return platform::SettingOrigin::Environment;
    if (settings_.Values.contains(std::string(name))) return platform::SettingOrigin::SettingsFile;
    return platform::SettingOrigin::Unset;
  }
  const platform::SettingsFile& Settings() override { return settings_; }

 private:
  std::vector<std::string> parameters_;
  std::vector<bool> whole_;
  std::string program_path_;
  std::map<std::string, std::string> variables_;
  platform::SettingsFile settings_ = [] {
    platform::SettingsFile file;
    file.Path = platform::kDefaultSettingsFile;
    return file;
  }();
};

}  // namespace testkit
