/*
 * Reads NAME=value assignments from a settings file and answers lookups of single settings.
 * HostSetting asks the process environment first and then, for names listed in kFileSettings, the
 * file that HostSettingsFile loads once. ReadSettingsFile fetches the bytes through Contents, and
 * only a complete read goes on to ParseEnvironmentFile. Its Parser takes one character at a time
 * and stores a pair when the assignment ends. A failed read gives a Reason in place of values.
 */
#include "platform/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/utf8.h"

namespace platform {
namespace {

// A settings file is a few lines; anything larger is no settings file.
constexpr std::size_t kLargestSettingsFile = 1 << 20;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

bool IsName(std::string_view key) {
  if (key.empty() || (key[0] >= '0' && key[0] <= '9')) return false;
  for (char c : key)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

// The characters that \ escapes inside double quotes, as in the shell.
bool EscapedInDoubleQuotes(char c) { return c == '"' || c == '\\' || c == '`' || c == '$'; }

// The map must outlive the parser, which keeps a reference to it. Finish has to follow the last
// character, or a final assignment without a line end is lost.
class Parser {
 public:
  explicit Parser(std::map<std::string, std::string>& values) : values_(values) {}

  void Feed(char c) {
    switch (state_) {
      case State::PreKey:
        if (c == '#' || c == ';') state_ = State::Comment;
        else if (!IsBlank(c)) StartKey(c);
        break;
      case State::Key:
        if (IsLineEnd(c)) {
          Reset();  // a line without "=" assigns nothing
        } else if (c == '=') {
          state_ = State::PreValue;
        } else {
          // key_end_ marks where the current run of blanks began; a further character clears it.
          // "KEY  =v" leaves key_ 5 long and key_end_ at 3, so Push cuts it to "KEY". "A B=1"
          // keeps its inner blank, and IsName refuses it.
          if (!IsBlank(c)) key_end_ = std::string::npos;
          else if (key_end_ == std::string::npos) key_end_ = key_.size();
          key_ += c;
        }
        break;
      case State::PreValue:
        // This state comes back after a closing quote, so "a" "b" joins to ab. "KEY=" with nothing
        // after it stores an empty value.
        if (IsLineEnd(c)) Push();
        else if (c == '\'') state_ = State::SingleQuoted;
        else if (c == '"') state_ = State::DoubleQuoted;
        else if (c == '\\') state_ = State::ValueEscape;
        else if (!IsBlank(c)) Append(c);
        break;
      case State::Value:
        if (IsLineEnd(c)) {
          Push();
        } else if (c == '\\') {
          state_ = State::ValueEscape;
          // An escaped blank belongs to the value: of two blanks after "a\", the first stays and
          // the second is trimmed.
          value_end_ = std::string::npos;
        } else {
          if (!IsBlank(c)) value_end_ = std::string::npos;
          else if (value_end_ == std::string::npos) value_end_ = value_.size();
          value_ += c;
        }
        break;
      case State::ValueEscape:
        state_ = State::Value;
        if (!IsLineEnd(c)) value_ += c;  // an escaped line end continues the line
        break;
      case State::SingleQuoted:
        if (c == '\'') state_ = State::PreValue;
        else value_ += c;
        break;
      case State::DoubleQuoted:
        if (c == '"') state_ = State::PreValue;
        else if (c == '\\') state_ = State::DoubleQuotedEscape;
        else value_ += c;
        break;
      case State::DoubleQuotedEscape:
        state_ = State::DoubleQuoted;
        if (EscapedInDoubleQuotes(c)) {
          value_ += c;
        } else if (c != '\n') {
          // The backslash stays before an ordinary character, so "\d" keeps both; before LF both
          // are dropped and the value goes on.
          value_ += '\\';
          value_ += c;
        }
        break;
      case State::Comment:
        if (c == '\\') state_ = State::CommentEscape;
        else if (IsLineEnd(c)) state_ = State::PreKey;
        break;
      case State::CommentEscape:
        state_ = IsLineEnd(c) ? State::PreKey : State::Comment;
        break;
    }
  }

  void Finish() {
    // A value already begun is stored even with its quote still open; a key without "=" is not.
    if (state_ != State::PreKey && state_ != State::Key && state_ != State::Comment &&
        state_ != State::CommentEscape)
      Push();
  }

 private:
  enum class State {
    PreKey, Key, PreValue, Value, ValueEscape, SingleQuoted, DoubleQuoted, DoubleQuotedEscape, Comment, CommentEscape
  };

  void StartKey(char c) {
    state_ = State::Key;
    key_.assign(1, c);
    key_end_ = std::string::npos;
  }
  void Append(char c) {
    state_ = State::Value;
    value_end_ = std::string::npos;
    value_ += c;
  }
  void Push() {
    if (key_end_ != std::string::npos) key_.resize(key_end_);
    // A value that ends with its closing quote is in PreValue here, so blanks inside the quotes
    // stay.
    if (state_ == State::Value && value_end_ != std::string::npos) value_.resize(value_end_);
    // A refused pair is dropped without a word; of two accepted ones with the same name, the later
    // wins.
    if (IsName(key_) && IsValidUtf8(value_)) values_[key_] = value_;
    Reset();
  }
  void Reset() {
    state_ = State::PreKey;
    key_.clear();
    value_.clear();
    key_end_ = value_end_ = std::string::npos;
  }

  std::map<std::string, std::string>& values_;
  State state_ = State::PreKey;
  std::string key_, value_;
  std::size_t key_end_ = std::string::npos;    // where trailing blanks of the key start
  std::size_t value_end_ = std::string::npos;  // where trailing blanks of an unquoted value start
};

std::string Unreadable(SettingsFile& file, std::string reason) {
  file.Status = SettingsFile::State::Unreadable;
  file.Reason = std::move(reason);
  return {};
}

std::string ReasonOf(int error) {
  if (error == EACCES || error == EPERM) return "access denied";
  if (error == EISDIR) return "a directory, not a file";
  return std::strerror(error);
}

// The file's bytes; sets Status and Reason when it cannot be read.
std::string Contents(SettingsFile& file) {
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO.
  const int fd = open(file.Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // A file that is not there is no failure: Status and Reason stay as they were.
    if (errno == ENOENT || errno == ENOTDIR) return {};
    return Unreadable(file, ReasonOf(errno));
  }
  std::string bytes;
  struct stat info{};
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    // info starts zeroed, so after a failed fstat S_ISDIR is false and errno is taken, before
    // close can change it.
    const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
    close(fd);
    return Unreadable(file, ReasonOf(error));
  }
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      close(fd);
      return Unreadable(file, ReasonOf(error));
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
    // Checked after each piece, so bytes grows to at most 1 MiB plus 4096; exactly 1 MiB passes.
    if (bytes.size() > kLargestSettingsFile) {
      close(fd);
      return Unreadable(file, "larger than 1 MiB");
    }
  }
  close(fd);
  file.Status = SettingsFile::State::Read;
  return bytes;
}

}  // namespace

std::map<std::string, std::string> ParseEnvironmentFile(std::string_view text) {
  std::map<std::string, std::string> values;
  Parser parser(values);
  for (char c : text) parser.Feed(c);
  parser.Finish();
  return values;
}

SettingsFile ReadSettingsFile(std::string path) {
  SettingsFile file;
  file.Path = std::move(path);
  if (file.Path.empty()) return file;
  const std::string bytes = Contents(file);
  if (file.Status == SettingsFile::State::Read) file.Values = ParseEnvironmentFile(bytes);
  return file;
}

const SettingsFile& HostSettingsFile() {
  // Made once per process, so later changes to the file or the variable are not seen. A variable
  // set to nothing gives an empty path, and no file is read.
  static const SettingsFile file = [] {
    const char* named = std::getenv(std::string(kSettingsFileVariable).c_str());
    return ReadSettingsFile(named ? std::string(named) : std::string(kDefaultSettingsFile));
  }();
  return file;
}

std::string HostSetting(std::string_view name, SettingOrigin* origin) {
  SettingOrigin found = SettingOrigin::Unset;
  std::string value;
  // A variable set to an empty text still hides the file's value; origin tells it from an unset
  // one.
  if (const char* set = std::getenv(std::string(name).c_str())) {
    found = SettingOrigin::Environment;
    value = set;
  } else if (std::find(kFileSettings.begin(), kFileSettings.end(), name) != kFileSettings.end()) {
    const std::map<std::string, std::string>& values = HostSettingsFile().Values;
    if (auto it = values.find(std::string(name)); it != values.end()) {
      found = SettingOrigin::SettingsFile;
      value = it->second;
    }
  }
  if (origin) *origin = found;
  return value;
}

}  // namespace platform
