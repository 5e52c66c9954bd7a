/*
 * Makes a temporary directory, enters it, maps it as drive C: and puts a set of fake and host
 * services in force over it. The destructor undoes this in reverse: services first, then the Dos,
 * the current directory and the files. The file helpers go straight to the host, past the Dos
 * under test.
 */
#include "testkit/scoped_platform.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace testkit {
namespace fs = std::filesystem;

ScopedPlatform::ScopedPlatform() {
  std::error_code error;
  previous_directory_ = fs::current_path(error).string();
  // Symbolic links are resolved, so the stored path is the real one.
  fs::path base = fs::canonical(fs::temp_directory_path(error), error);
  if (base.empty()) base = "/tmp";
  std::random_device random;
  fs::path made;
  for (int attempt = 0; attempt < 100 && made.empty(); ++attempt) {
    fs::path candidate = base / ("vrhatch-test-" + std::to_string(random()));
    // create_directory returns false for a name already there, so a directory of another run is
    // not taken over; the next turn tries a new random number.
    if (fs::create_directory(candidate, error)) made = candidate;
  }
  directory_ = made.string();
  fs::current_path(made, error);

  dos_.emplace(platform::DriveTable::Parse("C=" + directory_));
  environment_.SetProgramPath("C:\\VRHATCH.EXE");
  // Kept as a member besides the installed set, because the Use calls change both and Services()
  // hands out this one. No terminal is in force at first.
  in_force_ = platform::Services{&*dos_, &clock_, &heap_, &environment_, &output_, nullptr, &folder_watches_};
  services_.emplace(in_force_);
}

ScopedPlatform::~ScopedPlatform() {
  // The services hold a pointer to the Dos, so they must go out of force before it is destroyed.
  services_.reset();
  dos_.reset();
  std::error_code error;
  // Leaves the temporary directory before it is removed; the process would otherwise stand in a
  // folder that is gone.
  fs::current_path(previous_directory_, error);
  if (directory_.empty()) return;
  // Tests may leave read-only files and directories behind: give the owner access back.
  for (auto it = fs::recursive_directory_iterator(directory_, error); !error && it != fs::end(it); it.increment(error))
    if (!it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
  fs::remove_all(directory_, error);
}

std::string ScopedPlatform::HostPath(std::string_view relative) const {
  return directory_ + "/" + std::string(relative);
}

bool ScopedPlatform::WriteFile(std::string_view relative, std::string_view bytes) const {
  fs::path path = HostPath(relative);
  std::error_code error;
  fs::create_directories(path.parent_path(), error);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A stream keeps its error state, so this one check covers a failed open and a failed write as
  // well as the flush.
  return static_cast<bool>(out.flush());
}

std::string ScopedPlatform::ReadFile(std::string_view relative) const {
  std::ifstream in(HostPath(relative), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool ScopedPlatform::Exists(std::string_view relative) const {
  std::error_code error;
  // symlink_status looks at the link itself, so a link whose target is gone still counts as
  // existing.
  return fs::exists(fs::symlink_status(HostPath(relative), error));
}

// The map is ordered by path, so the results of two calls can be compared directly to show what a
// run changed.
std::map<std::string, std::string> ScopedPlatform::Files() const {
  std::map<std::string, std::string> files;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(directory_, error); !error && it != fs::end(it); it.increment(error)) {
    if (!it->is_regular_file()) continue;
    const std::string relative = fs::relative(it->path(), directory_).string();
    files[relative] = ReadFile(relative);
  }
  return files;
}

ScopedPlatform& FuzzTargetPlatform() {
  // The order of these statics matters: the folder is noted before the platform's constructor
  // changes it and restored after. Being static, each step runs on the first call alone, so later
  // calls leave the current directory as it is.
  static const fs::path here = fs::current_path();
  static ScopedPlatform platform;
  static const bool back = (fs::current_path(here), true);
  (void)back;
  return platform;
}

}  // namespace testkit
