#include "hatch/screens/database_error_window.h"

#include <algorithm>
#include <string_view>

#include "platform/charset.h"
#include "platform/place_reason.h"
#include "platform/services.h"
#include "screens/colour_set.h"
#include "screens/message_box.h"
#include "screens/message_device.h"
#include "text/cp437_conversion.h"
#include "toolkit/screen_write.h"
#include "toolkit/window.h"

namespace hatch {
namespace {

constexpr int kLeft = 5;
constexpr int kTop = 5;
constexpr int kRight = 75;
constexpr int kBottom = 17;
constexpr int kTextColumn = 2;
constexpr std::size_t kTextWidth = kRight - kLeft - kTextColumn;
constexpr std::uint32_t kLongestWaitMs = 60000;

// Writes to the device and takes the line back.
template <class Value>
std::string DeviceLine(std::string_view label, const Value& value) {
  screens::MessageDevice() << label << value;
  Text255 line;
  screens::TakeDeviceText(line);
  return line.Str();
}

}  // namespace

std::vector<std::string> DatabaseErrorLines(const areadb::DatabaseErrorReport& report, platform::Dos& dos,
                                            std::uint64_t free_heap) {
  // A failed open or create has no fileblock yet: the file it met (the dialog file, say) is
  // what the sysop must look at.
  const isam::FileName& file = report.FileblockName.Empty() ? report.FailedFile : report.FileblockName;
  std::vector<std::string> lines = {
      DeviceLine("FILEBLOCK : ", file.View()),
      DeviceLine("NETWORK   : ", static_cast<unsigned>(report.NetworkType)),
      DeviceLine("SAVE MODE : ", report.SaveMode ? 1 : 0),
      DeviceLine("READ ONLY : ", report.ReadOnly ? 1 : 0),
      DeviceLine("ISAM ERROR: ", report.EngineError),
      DeviceLine("ISAM CLASS: ", report.ErrorClass),
      DeviceLine("MESSAGE   : ", report.Message.View()),
      DeviceLine("COMMENT   : ", report.Comment),
  };
  if (!report.Cause.empty()) lines.push_back("CAUSE     : " + report.Cause);
  // Where the file is on the host, and what the host has against it (rights above all,
  // which no retry cures).
  if (!file.Empty()) {
    const std::string host_path = dos.HostPath(file.View());
    const std::string why = platform::WhyNotWritable(host_path);
    lines.push_back("HOST PATH : " + host_path + (why.empty() ? "" : ": " + why));
  }
  lines.push_back(DeviceLine("MEMORY    : ", free_heap));
  // The names are the system folder's (VRSYS) and the host's, in the locale's set.
  for (std::string& line : lines) line = text::DecodeToCp437(line, platform::LocaleCharset());
  return lines;
}

void ShowDatabaseErrorWindow(const areadb::DatabaseErrorReport& report) {
  const platform::Services& services = platform::Active();
  const std::vector<std::string> lines = DatabaseErrorLines(report, *services.dos, services.heap->FreeHeap());
  int rows = 0;
  for (const std::string& line : lines) rows += static_cast<int>(std::max<std::size_t>(1, (line.size() + kTextWidth - 1) / kTextWidth));
  // The key prompt's window takes the three rows above the status line.
  const int lowest_bottom = toolkit::ScreenRows() - 3;
  const int bottom = std::clamp(kTop + 1 + rows, kBottom, lowest_bottom);
  toolkit::WindowHandle window = nullptr;
  if (!toolkit::CreateWindow(window, kLeft, kTop, kRight, bottom, true, true, false, screens::kMessageAttr,
                             screens::kMessageAttr, screens::kMessageAttr, "[ UNEXPECTED DATABASE ERROR ]") ||
      !toolkit::ShowWindow(window)) {
    toolkit::FreeWindow(window);
    return;
  }
  // A line wider than the window (a long file name in the comment, the cause) runs on to the
  // rows below rather than losing its end: the name is what the sysop needs to see.
  const toolkit::ScreenRect inside = toolkit::WindowInside(window);
  const std::size_t width = static_cast<std::size_t>(inside.Width() - kTextColumn + 1);
  int row = 1;
  for (const std::string& line : lines) {
    std::string_view rest = line;
    do {
      if (row > inside.Height()) break;
      toolkit::WriteInWindow(rest.substr(0, width), row++, kTextColumn, screens::kMessageAttr);
      rest.remove_prefix(std::min(width, rest.size()));
    } while (!rest.empty());
  }
  screens::WaitForKeyOrTimeout(kLongestWaitMs, false, true);
  toolkit::FreeWindow(window);  // removed first, as it is on top
}

}  // namespace hatch
