/*
 * Checks a request, takes the CRC of its file, claims a free control file name and writes the text
 * there. The order matters: whatever can refuse the hatch without touching the TIC directory runs
 * first, so those failures leave no file to clean up. Once the name is claimed, this code owns the
 * handle and must close it on success and failure alike.
 */
#include "hatch/tic_writer.h"

#include <algorithm>

#include "hatch/file_crc.h"
#include "hatch/program_identity.h"
#include "text/counted_text.h"
#include "text/number_text.h"
#include "hatch/tic_name_search.h"
#include "platform/control_characters.h"
#include "platform/services.h"

namespace hatch {
namespace {

namespace dos = platform::dos;

// The head brings its own trailing blank, so a bare word such as "Hatch" passes an empty value and
// gets none.
void AppendLine(std::string& text, std::string_view head, std::string_view value) {
  text += head;
  text += platform::BlankControlCharacters(value);
  text += "\r\n";
}

bool WriteWhole(platform::Dos& dos, int handle, const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    // The count handed to Write is 16 bits wide, so longer text goes out in pieces: 70000 bytes as
    // 65535 and then 4465.
    const auto count = static_cast<std::uint16_t>(std::min<std::size_t>(text.size() - written, 0xFFFF));
    std::uint16_t transferred = 0;
    // A short write is a full disk.
    if (dos.Write(handle, text.data() + written, count, transferred) != dos::kOk || transferred != count) return false;
    written += transferred;
  }
  return true;
}

}  // namespace

std::string ControlFileText(const HatchRequest& request, std::uint32_t crc) {
  std::string text;
  AppendLine(text, "Hatch", "");
  AppendLine(text, "Created by ", std::string(kProgramName) + " v" + std::string(kProgramVersion) + " " +
                                      std::string(kNoticeLine));
  AppendLine(text, "Area ", request.AreaTag.View());
  AppendLine(text, "File ", request.FileName.View());
  AppendLine(text, "Desc ", request.Description.View());
  AppendLine(text, "Crc ", text::HexLong(crc).View());
  if (!request.UpdateFileBase) AppendLine(text, "NoUpdate", "");
  return text;
}

HatchOutcome WriteTicFile(const HatchRequest& request, std::string_view tic_dir) {
  const HatchOutcome refusal = RequestRefusal(request.FileName.View(), request.AreaTag.View());
  if (refusal != HatchOutcome::Hatched) return refusal;

  // Each CRC failure returns its own outcome, and crc is used only after Done.
  std::uint32_t crc = 0;
  switch (FileCrc32(request.FileName, crc)) {
    case CrcPass::Done: break;
    case CrcPass::CannotRead: return HatchOutcome::CannotReadFile;
    case CrcPass::NotEnoughMemory: return HatchOutcome::NotEnoughMemory;
  }

  std::string name;
  int handle = -1;
  const HatchOutcome created = CreateFreeTicFile(tic_dir, name, handle);
  if (created != HatchOutcome::Hatched) return created;

  platform::Dos& dos = *platform::Active().dos;
  const bool written = WriteWhole(dos, handle, ControlFileText(request, crc));
  // Closed even after a failed write, and before the delete below; a failed close also counts as
  // not written.
  const bool closed = dos.Close(handle) == dos::kOk;
  if (written && closed) return HatchOutcome::Hatched;
  // The hatch is reported as not written either way; nothing more can be done about a
  // partial file that will not go.
  static_cast<void>(dos.Delete(name));
  return HatchOutcome::CannotWriteControlFile;
}

}  // namespace hatch
