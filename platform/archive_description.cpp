#include "platform/archive_description.h"

#include <archive.h>
#include <archive_entry.h>
#include <dlfcn.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/control_characters.h"
#include "platform/dos_names.h"
#include "platform/stop_request.h"

namespace platform {
namespace {

constexpr std::size_t kArchiveBlockSize = 64 * 1024;

// The archive library is loaded the first time an archive is read, not at every start: with
// the compression and XML libraries it brings it would double the start of a command-line
// hatch, which never reads one.  Nothing loads: no archive is read.
using Support = int (*)(archive*);

struct ArchiveLibrary {
  decltype(&archive_read_new) ReadNew = nullptr;
  decltype(&archive_read_free) ReadFree = nullptr;
  std::vector<Support> Formats;
  std::vector<Support> Filters;  // only those that decompress in the process
  decltype(&archive_read_open_filename) OpenFilename = nullptr;
  decltype(&archive_read_next_header) NextHeader = nullptr;
  decltype(&archive_entry_pathname) EntryPathname = nullptr;
  decltype(&archive_entry_filetype) EntryFiletype = nullptr;
  decltype(&archive_read_data) ReadData = nullptr;
  decltype(&archive_read_data_block) ReadDataBlock = nullptr;

  bool Loaded() const { return ReadData != nullptr; }
};

// The formats that can hold a FILE_ID.DIZ, and the decompression filters the library may
// have built in.  Never "all": for lrzip, lzop, grzip and the like the library starts an
// outside program from PATH on a stranger's file.
constexpr const char* kFormats[] = {
    "archive_read_support_format_zip",  "archive_read_support_format_7zip",
    "archive_read_support_format_rar",  "archive_read_support_format_rar5",
    "archive_read_support_format_lha",  "archive_read_support_format_cab",
    "archive_read_support_format_tar",  "archive_read_support_format_cpio",
    "archive_read_support_format_iso9660",
};
constexpr const char* kFilters[] = {
    "archive_read_support_filter_gzip", "archive_read_support_filter_bzip2", "archive_read_support_filter_xz",
    "archive_read_support_filter_lzma", "archive_read_support_filter_zstd",  "archive_read_support_filter_lz4",
};

template <typename Function>
bool Bind(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

// A filter the library would run as an outside program (it was built without the
// decompressor) says so with ARCHIVE_WARN when it is enabled: such a filter is left out.
bool DecompressesInProcess(const ArchiveLibrary& library, Support filter) {
  const std::unique_ptr<archive, decltype(&archive_read_free)> probe(library.ReadNew(), library.ReadFree);
  return probe && filter(probe.get()) == ARCHIVE_OK;
}

const ArchiveLibrary& Archives() {
  static const ArchiveLibrary library = [] {
    ArchiveLibrary loaded;
    void* handle = dlopen(VRHATCH_ARCHIVE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return loaded;
    ArchiveLibrary bound;
    if (!Bind(handle, "archive_read_new", bound.ReadNew) || !Bind(handle, "archive_read_free", bound.ReadFree) ||
        !Bind(handle, "archive_read_open_filename", bound.OpenFilename) ||
        !Bind(handle, "archive_read_next_header", bound.NextHeader) ||
        !Bind(handle, "archive_entry_pathname", bound.EntryPathname) ||
        !Bind(handle, "archive_entry_filetype", bound.EntryFiletype) ||
        !Bind(handle, "archive_read_data", bound.ReadData) ||
        !Bind(handle, "archive_read_data_block", bound.ReadDataBlock))
      return loaded;
    for (const char* name : kFormats)
      if (Support format = nullptr; Bind(handle, name, format)) bound.Formats.push_back(format);
    for (const char* name : kFilters)
      if (Support filter = nullptr; Bind(handle, name, filter) && DecompressesInProcess(bound, filter))
        bound.Filters.push_back(filter);
    loaded = bound;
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

// The first line of text that holds more than blanks once its colour sequences are gone,
// without them; lines end with CR LF, LF or CR.
std::optional<std::string> FirstTextLine(std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find_first_of("\r\n");
    std::string line = DropEscapeSequences(text.substr(0, end));
    if (HoldsText(line)) return line;
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return std::nullopt;
}

// Reads the rest of the entry's data, adding to read what it decompresses; false when the
// budget is spent, the program is asked to end or the data is damaged.
bool ReadPast(const ArchiveLibrary& lib, archive* reader, std::uint64_t& read) {
  for (;;) {
    const void* block = nullptr;
    std::size_t size = 0;
    la_int64_t offset = 0;
    const int got = lib.ReadDataBlock(reader, &block, &size, &offset);
    if (got == ARCHIVE_EOF) return true;
    if (got != ARCHIVE_OK && got != ARCHIVE_WARN) return false;
    read += size;
    if (read > kArchiveReadBudget || StopAsked()) return false;
  }
}

}  // namespace

std::optional<std::string> ArchiveDizLine(const std::string& host_path) {
  const ArchiveLibrary& lib = Archives();
  if (!lib.Loaded()) return std::nullopt;
  const std::unique_ptr<archive, decltype(&archive_read_free)> reader(lib.ReadNew(), lib.ReadFree);
  if (!reader) return std::nullopt;
  for (const Support filter : lib.Filters) filter(reader.get());
  for (const Support format : lib.Formats) format(reader.get());
  if (lib.OpenFilename(reader.get(), host_path.c_str(), kArchiveBlockSize) != ARCHIVE_OK) return std::nullopt;
  archive_entry* entry = nullptr;
  std::uint64_t read = 0;
  // A damaged entry ends the search: nothing after it can be trusted to be where it says.
  for (std::size_t entries = 0; entries < kArchiveEntryLimit && lib.NextHeader(reader.get(), &entry) == ARCHIVE_OK;
       ++entries) {
    if (StopAsked()) return std::nullopt;
    const char* name = lib.EntryPathname(entry);
    if (name == nullptr || !IsDizName(name) || lib.EntryFiletype(entry) != AE_IFREG) {
      // Read here rather than skipped by the next header, which would decompress it whole,
      // however much it is, without a look at the budget or for a stop.
      if (!ReadPast(lib, reader.get(), read)) return std::nullopt;
      continue;
    }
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
