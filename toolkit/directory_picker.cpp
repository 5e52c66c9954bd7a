/*
 * Lets the user walk through directories in a pick-list window until a file is taken, the list is
 * left or an error ends the pick. The mask gives the directory, the pattern and the entry to start
 * on; each pass of the loop builds a view over the current entries, places its window, runs the
 * list and takes the window down before acting on the choice. A chosen directory is read into a
 * second list, which replaces the current one only when the read worked. The view shows names in
 * CP437, while the result is built from the entries' own names.
 */
#include "toolkit/directory_picker.h"

#include <algorithm>
#include <vector>

#include "platform/charset.h"
#include "platform/dos_names.h"
#include "platform/services.h"
#include "text/cp437_conversion.h"
#include "toolkit/beep.h"
#include "toolkit/date_format.h"
#include "toolkit/directory_listing.h"
#include "toolkit/screen_write.h"
#include "toolkit/toolkit_state.h"

namespace toolkit {

namespace {

constexpr platform::DosError kInsufficientMemory = 8;  // no room for the window
constexpr int kNameMinWidth = 12;                      // an 8.3 name
constexpr int kSizeWidth = 10;
constexpr int kDateWidth = 8;  // mm/dd/yy
constexpr std::uint8_t kCutMark = 0xAF;  // » at the end of a name cut to its column

// The switch lives in the shared toolkit state, so it holds for every picker. Place() and
// ItemText() both read it, and the window's width fits its lines only while both see the same
// value.
bool& DateDisplay() { return TheState().Components.PickerDates; }

// Gives exactly width bytes, so the columns line up: "README.TXT" at width 5 is cut to "READM" and
// its last byte replaced, giving "READ»". The width must not be negative, as it is cast to an
// unsigned size.
std::string Fitted(std::string text, int width) {
  if (static_cast<int>(text.size()) > width) {
    text.resize(static_cast<std::size_t>(width));
    if (width > 0) text.back() = static_cast<char>(kCutMark);
  }
  text.resize(static_cast<std::size_t>(width), ' ');
  return text;
}

std::string RightAligned(std::string text, int width) {
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
  return text;
}

std::string DateText(std::uint16_t dos_date) {
  // Zero stands for no date and gives blanks, which keep the column's width. Otherwise the word
  // holds the years since 1980 in its top 7 bits, then 4 bits of month and 5 of day: 0x5A6F gives
  // 45, 3 and 15, so 03/15/25.
  if (dos_date == 0) return std::string(kDateWidth, ' ');
  platform::DateTime when;
  when.Year = static_cast<std::uint16_t>(1980 + (dos_date >> 9));
  when.Month = static_cast<std::uint8_t>((dos_date >> 5) & 0x0F);
  when.Day = static_cast<std::uint8_t>(dos_date & 0x1F);
  return FormatDate("mm/dd/yy", when);
}

// One directory on the screen: its window and the texts of its entries.
class DirectoryView {
 public:
  DirectoryView(const std::vector<DirectoryEntry>& entries, int columns)
      : entries_(entries), columns_(std::max(1, columns)) {
    for (const auto& e : entries_) shown_.push_back(text::DecodeToCp437(e.Name, platform::LocaleCharset()));
  }

  // Works out the window's place and the width of the names.
  void Place(int left, int top, int bottom) {
    int longest = kNameMinWidth;
    for (const auto& s : shown_) longest = std::max(longest, static_cast<int>(s.size()));
    const int screen = ScreenColumns();
    // Size and date are shown in the one-column layout only: 2 + 10 = 12 cells, or 22 with dates.
    const int details = columns_ == 1 ? 2 + kSizeWidth + (DateDisplay() ? 2 + kDateWidth : 0) : 0;
    const int per_name = columns_ == 1 ? 0 : 1;  // a blank between columns
    // Two cells go to the frame. On an 80-column screen one column without dates leaves 78 - 12 =
    // 66 cells for the name, and four columns leave 78 / 4 - 1 = 18 each.
    const int room = std::max(1, (screen - 2) / columns_ - details - per_name);
    name_width_ = std::min(longest, room);
    const int inner = columns_ == 1 ? name_width_ + details : columns_ * (name_width_ + per_name);
    // A window that would pass the right edge is moved left: with 80 columns and 24 cells inside,
    // left 70 becomes 55 and right 80. The inner max keeps the clamp's upper bound from falling
    // below its lower one.
    rect_.Left = std::clamp(left, 1, std::max(1, screen - inner - 1));
    rect_.Right = std::min(screen, rect_.Left + inner + 1);
    // Rounded up, so that 10 entries in 3 columns get 4 rows.
    const int rows_per_column = (static_cast<int>(entries_.size()) + columns_ - 1) / columns_;
    const int most_rows = std::max(1, std::min(bottom, ScreenRows()) - top - 1);
    rect_.Top = top;
    rect_.Bottom = top + 1 + std::clamp(rows_per_column, 1, most_rows);
  }

  // Items count from 1, the vectors from 0. The backslash is added before fitting, so on a
  // directory name that fills its column the cut mark takes its place.
  std::string ItemText(int item) const {
    const DirectoryEntry& e = entries_[static_cast<std::size_t>(item - 1)];
    const std::string& name = shown_[static_cast<std::size_t>(item - 1)];
    if (columns_ > 1) return Fitted(e.IsDirectory && e.Name != ".." ? name + '\\' : name, name_width_);
    std::string text = Fitted(name, name_width_) + "  " +
                       RightAligned(e.IsDirectory ? "<DIR>" : std::to_string(e.Size), kSizeWidth);
    if (DateDisplay()) text += "  " + (e.Name == ".." ? std::string(kDateWidth, ' ') : DateText(e.DosDate));
    return text;
  }

  const ScreenRect& Rect() const { return rect_; }

 private:
  // Held by reference: the vector must outlive the view and stay unchanged while the list runs.
  const std::vector<DirectoryEntry>& entries_;
  int columns_;
  std::vector<std::string> shown_;
  int name_width_ = kNameMinWidth;
  ScreenRect rect_;
};

// The title: the directory and the pattern, cut at the front to fit the frame.
std::string Title(const std::string& listed, int frame_width) {
  std::string text = text::DecodeToCp437(listed, platform::LocaleCharset());
  const int room = frame_width - 4;
  if (room < 4) return {};
  // The end is kept, since it holds the pattern: with room for 20, a longer title becomes "..."
  // and its last 17 characters.
  if (static_cast<int>(text.size()) > room) text = "..." + text.substr(text.size() - static_cast<std::size_t>(room - 3));
  return " " + text + " ";
}

// Gives the entry's number from 1; a name that matches nothing opens the list on its first item.
int FindEntry(const std::vector<DirectoryEntry>& entries, std::string_view name) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (platform::EqualIgnoringCase(entries[i].Name, name)) return static_cast<int>(i) + 1;
  }
  return 1;
}

}  // namespace

void PickerDateDisplay(bool on) { DateDisplay() = on; }

int PickFileFromDirectory(platform::Dos& dos, std::string_view mask, std::uint8_t attributes, int left, int top,
                          int bottom, int columns, const PickColours& colours, std::string& name) {
  PickerMask where = ReadPickerMask(mask, dos);
  std::vector<DirectoryEntry> entries;
  if (const platform::DosError error = ReadDirectory(dos, where.Directory, where.Pattern, attributes, entries);
      error != platform::dos::kOk) {
    ToolkitBeep();
    return error;
  }
  if (entries.empty()) {
    ToolkitBeep();
    return platform::dos::kNoMoreFiles;
  }
  std::string start_on = where.Preselect;

  for (;;) {
    DirectoryView view(entries, columns);
    view.Place(left, top, bottom);
    const ScreenRect& r = view.Rect();
    WindowHandle window = nullptr;
    if (!CreateWindow(window, r.Left, r.Top, r.Right, r.Bottom, true, true, false, colours.Body,
                      colours.Frame, colours.Title,
                      Title(where.Directory.Text() + where.Pattern, r.Width())) ||
        !ShowWindow(window)) {
      FreeWindow(window);
      return kInsufficientMemory;
    }
    int chosen = FindEntry(entries, start_on);
    PickListOptions options;
    options.Columns = columns;
    options.Marked = [&entries](int item) { return entries[static_cast<std::size_t>(item - 1)].IsDirectory; };
    const PickCommand command = RunPickList(
        window, [&view](int item) { return view.ItemText(item); }, static_cast<int>(entries.size()),
        colours, chosen, options);
    RemoveTopWindow();
    FreeWindow(window);
    // A directory entered later may list nothing, and then there is no entry for the index below.
    if (command != PickCommand::Select || entries.empty()) return kPickerCancelled;

    const DirectoryEntry picked = entries[static_cast<std::size_t>(chosen - 1)];
    if (!picked.IsDirectory) {
      std::string full = where.Directory.Text() + picked.Name;
      if (full.size() <= kPickerMaxName) {
        name = std::move(full);
        return kPickerChosen;
      }
      ToolkitBeep();
      start_on = picked.Name;
      continue;
    }
    // Works on a copy, so a failed read leaves the current directory and its entries as they were.
    DirectoryPath next = where.Directory;
    next.GoInto(picked.Name);
    std::vector<DirectoryEntry> next_entries;
    if (ReadDirectory(dos, next, where.Pattern, attributes, next_entries) != platform::dos::kOk) {
      ToolkitBeep();  // a directory that cannot be read: stay where we are
      start_on = picked.Name;
      continue;
    }
    // Has to come before the directory changes: on the way up, the name of the directory just left
    // is looked up in its parent's list, so the user lands on it.
    start_on = picked.Name == ".." ? where.Directory.LastPart() : std::string();
    where.Directory = next;
    entries = std::move(next_entries);
  }
}

}  // namespace toolkit
