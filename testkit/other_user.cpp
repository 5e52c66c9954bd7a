/*
 * Runs a callback in a forked child that first gives up root, and brings its returned string back
 * through a pipe. The child's exit status tells the parent whether the rights could not be
 * dropped, the answer could not be written or all went well. A companion function opens a folder
 * tree so that such a child can read it.
 */
#include "testkit/other_user.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/write_all.h"

namespace testkit {
namespace {

constexpr uid_t kNobody = 65534;
// An exit status apart from 0 and 1, which the child uses for an answer written or not written.
constexpr int kNotDropped = 3;

}  // namespace

OtherUserRun RunAsOtherUser(const std::function<std::string()>& work) {
  OtherUserRun run;
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) {
    run.Unavailable = "no pipe for the child";
    return run;
  }
  const pid_t child = fork();
  if (child < 0) {
    close(pipe_ends[0]);
    close(pipe_ends[1]);
    run.Unavailable = "cannot fork";
    return run;
  }
  if (child == 0) {
    close(pipe_ends[0]);
    // The user id goes last: once it is no longer root, the process may not change its groups any
    // more.
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
         setresuid(kNobody, kNobody, kNobody) != 0)) {
      _exit(kNotDropped);
    }
    _exit(platform::WriteAll(pipe_ends[1], work()) ? 0 : 1);
  }
  close(pipe_ends[1]);
  char bytes[512];
  // Reads to end of file before waiting for the child, since an answer larger than the pipe's
  // buffer would block the child until somebody reads it.
  for (;;) {
    const ssize_t n = read(pipe_ends[0], bytes, sizeof bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    run.Answer.append(bytes, static_cast<std::size_t>(n));
  }
  close(pipe_ends[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == kNotDropped)
    run.Unavailable = "root cannot become the unprivileged user nobody (65534) here";
  run.Ended = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

void OpenToOtherUsers(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code error;
  const auto others = fs::perms::others_read | fs::perms::others_exec | fs::perms::group_read | fs::perms::group_exec;
  fs::permissions(folder, others, fs::perm_options::add, error);
  for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::end(it); it.increment(error)) {
    // Setting permissions follows links, so a link could otherwise change a file outside the
    // folder.
    if (it->is_symlink()) continue;
    fs::permissions(it->path(), it->is_directory() ? others : fs::perms::others_read | fs::perms::group_read,
                    fs::perm_options::add, error);
  }
}

}  // namespace testkit
