// A station of another user: work done in a child process under an unprivileged user, so that
// the rights of files and folders count (root passes them all).
//
//   testkit::OpenToOtherUsers(platform.Directory());
//   testkit::OtherUserRun run = testkit::RunAsOtherUser([] { return std::string("answer"); });
//   if (!run.Unavailable.empty()) GTEST_SKIP() << run.Unavailable;
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace testkit {

struct OtherUserRun {
  std::string Unavailable;  // why the work could not be run as another user; empty when it could
  bool Ended = false;       // the child returned from work and handed its answer over
  std::string Answer;       // what the work returned
};

// Runs work in a child process of this one, as the user nobody (65534) when this process is
// root, else as this process's own user, and hands back what it returns.  The child ends
// when work returns and touches nothing of the parent.
OtherUserRun RunAsOtherUser(const std::function<std::string()>& work);

// Rights that leave a file or a folder to nobody for writing, the owner included.
constexpr std::filesystem::perms kReadOnlyForAll =
    std::filesystem::perms::owner_read | std::filesystem::perms::group_read | std::filesystem::perms::others_read;
constexpr std::filesystem::perms kNoWritingForAll = kReadOnlyForAll | std::filesystem::perms::owner_exec |
                                                    std::filesystem::perms::group_exec |
                                                    std::filesystem::perms::others_exec;

// Lets every user enter the folder and the folders below it and read their files (a test's
// folder is private to its maker).
void OpenToOtherUsers(const std::string& folder);

}  // namespace testkit
