/*
 * Turns a WatchState into text and back, and compares a folder entry with what was recorded.
 * WatchStateText writes the parts in the order in which ParseWatchState reads them, so the head
 * line, the field order and the number bases must change in both together. The parser eats its way
 * through one shrinking view with NextLine and TakeNumber, and gathers the result aside until the
 * whole text has proved well formed.
 */
#include "hatch/watch_state.h"

#include <charconv>
#include <cstdio>

#include "platform/crc32.h"
#include "text/number_text.h"

namespace hatch {
namespace {

constexpr std::string_view kHead = "VRHATCH WATCH STATE 1";
constexpr std::string_view kFolderHead = "FOLDER ";

// The next line of text without its LF; false at the end.
bool NextLine(std::string_view& text, std::string_view& line) {
  if (text.empty()) return false;
  const std::size_t end = text.find('\n');
  if (end == std::string_view::npos) return false;  // a line without its end is cut off
  line = text.substr(0, end);
  text.remove_prefix(end + 1);
  return true;
}

// The number must be followed by a blank, which is taken too: "120 7 " yields 120 and leaves "7 ".
// A value too large for Number fails, as does a minus sign before an unsigned one.
template <typename Number>
bool TakeNumber(std::string_view& line, Number& value, int base) {
  const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value, base);
  if (error != std::errc() || end == line.data() || end == line.data() + line.size() || *end != ' ') return false;
  line.remove_prefix(static_cast<std::size_t>(end - line.data()) + 1);
  return true;
}

}  // namespace

bool WatchState::Holds(const platform::FolderFile& file) const {
  const auto found = Files.find(file.Name);
  return found != Files.end() && found->second.Size == file.Size && found->second.WrittenNs == file.WrittenNs;
}

std::string WatchStateText(const WatchState& state) {
  std::string text = std::string(kHead) + "\n" + std::string(kFolderHead) + state.Folder + "\n";
  for (const auto& [name, file] : state.Files) {
    char numbers[64];
    // At most 20 + 1 + 20 + 1 + 8 + 1 characters and the closing zero, 52 bytes; the name has no
    // such bound and is joined on outside the buffer.
    std::snprintf(numbers, sizeof numbers, "%llu %lld %08X ", static_cast<unsigned long long>(file.Size),
                  static_cast<long long>(file.WrittenNs), static_cast<unsigned>(file.Crc));
    text += numbers + name + "\n";
  }
  return text;
}

bool ParseWatchState(std::string_view text, WatchState& state) {
  state = WatchState();
  std::string_view line;
  if (!NextLine(text, line) || line != kHead) return false;
  if (!NextLine(text, line) || !line.starts_with(kFolderHead)) return false;
  WatchState read;
  read.Folder = std::string(line.substr(kFolderHead.size()));
  while (NextLine(text, line)) {
    HatchedFile file;
    if (!TakeNumber(line, file.Size, 10) || !TakeNumber(line, file.WrittenNs, 10) || !TakeNumber(line, file.Crc, 16) ||
        line.empty())
      return false;
    read.Files[std::string(line)] = file;
  }
  // NextLine leaves a last line without its LF in text, so a file cut off in mid-line is refused
  // here.
  if (!text.empty()) return false;
  state = std::move(read);
  return true;
}

std::string WatchStateName(std::string_view system_dir, std::string_view folder, std::string_view extension,
                           unsigned number) {
  const std::uint32_t crc = platform::Crc32(0, folder.data(), folder.size()) + number;
  return std::string(system_dir) + std::string(text::HexLong(crc).View()) + std::string(extension);
}

}  // namespace hatch
