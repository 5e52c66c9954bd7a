#include "platform/archive_description.h"

#include <archive.h>
#include <archive_entry.h>
#include <dlfcn.h>

#include <cstddef>
#include <memory>
#include <string_view>

#include "platform/control_characters.h"
#include "platform/dos_names.h"

namespace platform {
namespace {

constexpr std::size_t kArchiveBlockSize = 64 * 1024;

// The archive library is loaded the first time an archive is read, not at every start: with
// the compression and XML libraries it brings it would double the start of a command-line
// hatch, which never reads one.  Nothing loads: no archive is read.
struct ArchiveLibrary {
  decltype(&archive_read_new) ReadNew = nullptr;
  decltype(&archive_read_free) ReadFree = nullptr;
  decltype(&archive_read_support_filter_all) SupportFilterAll = nullptr;
  decltype(&archive_read_support_format_all) SupportFormatAll = nullptr;
  decltype(&archive_read_open_filename) OpenFilename = nullptr;
  decltype(&archive_read_next_header) NextHeader = nullptr;
  decltype(&archive_entry_pathname) EntryPathname = nullptr;
  decltype(&archive_entry_filetype) EntryFiletype = nullptr;
  decltype(&archive_read_data) ReadData = nullptr;

  bool Loaded() const { return ReadData != nullptr; }
};

template <typename Function>
bool Bind(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

const ArchiveLibrary& Archives() {
  static const ArchiveLibrary library = [] {
    ArchiveLibrary loaded;
    void* handle = dlopen(VRHATCH_ARCHIVE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return loaded;
    ArchiveLibrary bound;
    if (Bind(handle, "archive_read_new", bound.ReadNew) && Bind(handle, "archive_read_free", bound.ReadFree) &&
        Bind(handle, "archive_read_support_filter_all", bound.SupportFilterAll) &&
        Bind(handle, "archive_read_support_format_all", bound.SupportFormatAll) &&
        Bind(handle, "archive_read_open_filename", bound.OpenFilename) &&
        Bind(handle, "archive_read_next_header", bound.NextHeader) &&
        Bind(handle, "archive_entry_pathname", bound.EntryPathname) &&
        Bind(handle, "archive_entry_filetype", bound.EntryFiletype) &&
        Bind(handle, "archive_read_data", bound.ReadData)) {
      loaded = bound;
    }
    return loaded;
  }();
  return library;
}

bool IsDizName(std::string_view name) {
  if (name.starts_with("./")) name.remove_prefix(2);
  return EqualIgnoringCase(name, "FILE_ID.DIZ");
}

bool HoldsText(std::string_view line) {
  for (const char c : line)
    if (c != ' ' && !IsControlCharacter(c)) return true;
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
  const ArchiveLibrary& lib = Archives();
  if (!lib.Loaded()) return std::nullopt;
  const std::unique_ptr<archive, decltype(&archive_read_free)> reader(lib.ReadNew(), lib.ReadFree);
  if (!reader) return std::nullopt;
  lib.SupportFilterAll(reader.get());
  lib.SupportFormatAll(reader.get());
  if (lib.OpenFilename(reader.get(), host_path.c_str(), kArchiveBlockSize) != ARCHIVE_OK) return std::nullopt;
  archive_entry* entry = nullptr;
  // A damaged entry ends the search: nothing after it can be trusted to be where it says.
  while (lib.NextHeader(reader.get(), &entry) == ARCHIVE_OK) {
    const char* name = lib.EntryPathname(entry);
    if (name == nullptr || !IsDizName(name) || lib.EntryFiletype(entry) != AE_IFREG) continue;
    std::string text(kDizReadLimit, '\0');
    std::size_t length = 0;
    while (length < text.size()) {
      const la_ssize_t got = lib.ReadData(reader.get(), text.data() + length, text.size() - length);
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
