// The description a well-kept archive carries: the FILE_ID.DIZ in its root.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// Only this much of a FILE_ID.DIZ is read: a description is one line at its start.
constexpr std::size_t kDizReadLimit = 64 * 1024;
// The search for it reads no more than this of the entries before it, decompressed, and
// looks at no more entries than this: a small archive may unpack to gigabytes.
constexpr std::uint64_t kArchiveReadBudget = std::uint64_t{64} << 20;
constexpr std::size_t kArchiveEntryLimit = 10000;

// The first line of the FILE_ID.DIZ in the root of the archive at host_path (its name in
// any letter case) that holds more than blanks, control characters and ANSI colour
// sequences, as its bytes without the line end and without those sequences
// (DropEscapeSequences).  Only the formats that can hold one are read (zip, 7z, rar, rar5, lha, cab,
// tar, cpio, iso9660), through the decompressors built into the archive library (gzip,
// bzip2, xz, lzma, zstd, lz4): no outside program is ever started for a file.  Nothing when
// the file is no such archive, is damaged or encrypted there, or holds no such line, when the
// search spends its budget first, and when the program is asked to end meanwhile
// (platform/stop_request.h, looked at after every block).
[[nodiscard]] std::optional<std::string> ArchiveDizLine(const std::string& host_path);

}  // namespace platform
