#include "platform/archive_description.h"

#include <archive.h>
#include <archive_entry.h>

#include <cstddef>
#include <memory>
#include <string_view>

namespace platform {
namespace {

constexpr std::size_t kArchiveBlockSize = 64 * 1024;

bool IsDizName(std::string_view name) {
  if (name.starts_with("./")) name.remove_prefix(2);
  constexpr std::string_view kDiz = "FILE_ID.DIZ";
  if (name.size() != kDiz.size()) return false;
  for (std::size_t i = 0; i < kDiz.size(); ++i) {
    const char c = name[i] >= 'a' && name[i] <= 'z' ? static_cast<char>(name[i] - 'a' + 'A') : name[i];
    if (c != kDiz[i]) return false;
  }
  return true;
}

bool HoldsText(std::string_view line) {
  for (const char c : line)
    if (static_cast<unsigned char>(c) > ' ' && c != '\x7f') return true;
  return false;
}

// The first line of text that holds more than blanks; lines end with CR LF, LF or CR.
std::optional<std::string> FirstTextLine(std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find_first_of("\r\n");
    const std::string_view line = text.substr(0, end);
    if (HoldsText(line)) return std::string(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ArchiveDizLine(const std::string& host_path) {
  const std::unique_ptr<archive, decltype(&archive_read_free)> reader(archive_read_new(), archive_read_free);
  if (!reader) return std::nullopt;
  archive_read_support_filter_all(reader.get());
  archive_read_support_format_all(reader.get());
  if (archive_read_open_filename(reader.get(), host_path.c_str(), kArchiveBlockSize) != ARCHIVE_OK)
    return std::nullopt;
  archive_entry* entry = nullptr;
  // A damaged entry ends the search: nothing after it can be trusted to be where it says.
  while (archive_read_next_header(reader.get(), &entry) == ARCHIVE_OK) {
    const char* name = archive_entry_pathname(entry);
    if (name == nullptr || !IsDizName(name) || archive_entry_filetype(entry) != AE_IFREG) continue;
    std::string text(kDizReadLimit, '\0');
    std::size_t length = 0;
    while (length < text.size()) {
      const la_ssize_t got = archive_read_data(reader.get(), text.data() + length, text.size() - length);
      if (got < 0) return std::nullopt;
      if (got == 0) break;
      length += static_cast<std::size_t>(got);
    }
    text.resize(length);
    return FirstTextLine(text);
  }
  return std::nullopt;
}

}  // namespace platform
