/*
 * Loads a help file and shows its topics in a window until the user leaves. LoadHelpFile keeps the
 * tables in memory and closes the file; ReadTopic reopens it whenever a topic is to be shown.
 * HelpSession then loops: it draws the page, turns keys into a command and changes here_, from
 * which the next drawing is made. back_ holds the places to return to, and the topic list runs as
 * a pick list in the same window. A handle is given up with FreeHelpFile, and the Dos object must
 * outlive it.
 */
#include "toolkit/help_window.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/services.h"
#include "toolkit/beep.h"
#include "toolkit/help_file.h"
#include "toolkit/help_topic.h"
#include "toolkit/pick_list.h"
#include "toolkit/screen_write.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/window.h"

namespace toolkit {

namespace keys = platform::keys;

class HelpFile {
 public:
  platform::Dos* Dos = nullptr;  // the file is read through, topic by topic
  std::string Name;
  std::uint64_t FileSize = 0;
  HelpTables Tables;
  ScreenRect Rect;  // as loaded; TopRow, when set, places its rows at each showing
  RowPlacement TopRow;
  int IndexColumns = 1;
  int ListLayout = 3;
  HelpColourSet Colours{};
  void* Buffer = nullptr;  // the topic buffer, from the program's heap
  std::size_t BufferSize = 0;
  // Nothing is stored in this block here; the tables themselves live in Tables.
  void* TablesBlock = nullptr;  // what the tables cost the heap
  std::size_t TablesBytes = 0;
};

namespace {

// The length of " PgUp/PgDn "; the minimum width of 17 leaves three columns on either side of it.
constexpr int kFramePieceWidth = 11;
constexpr int kFramePieceMinWidth = 17;
constexpr int kFramePieceGap = 3;  // columns between the piece's end and the right edge
constexpr int kMinWindowWidth = 5;  // a frame, two margins and one character

HelpKeyTable& HelpKeys() { return TheState().Components.HelpKeys; }

platform::KeyWord Ctrl(char letter) { return platform::CtrlKeyFor(static_cast<std::uint8_t>(letter)); }

// Reads exactly size bytes from the handle's position; false on an error or a short read.
bool ReadExactly(platform::Dos& dos, int handle, std::uint8_t* buffer, std::uint64_t size, int& error) {
  while (size > 0) {
    // A read takes a 16-bit count, so 70000 bytes go as 65535 and then 4465. A short read returns
    // false with error still 0, which ReadTables turns into kInvalidFormat.
    const auto count = static_cast<std::uint16_t>(std::min<std::uint64_t>(size, 0xFFFF));
    std::uint16_t transferred = 0;
    error = dos.Read(handle, buffer, count, transferred);
    if (error != 0) return false;
    if (transferred != count) return false;
    buffer += count;
    size -= count;
  }
  return true;
}

// The topic's text from the file, laid out; false when it cannot be read or is malformed.
bool ReadTopic(const HelpFile& file, int topic, HelpTopicLayout& layout) {
  HelpDirectoryEntry place;
  // This also ensures that the coded length is within the topic buffer, which the pointer
  // arithmetic below relies on: 300 coded bytes in a 1000-byte buffer start at 700.
  if (!HelpTopicPlace(file.Tables, topic, file.FileSize, place)) return false;
  platform::Dos& dos = *file.Dos;
  int handle = -1;
  if (dos.Open(file.Name, platform::dos::kReadOnly | platform::dos::kDenyNone, handle) != 0) return false;
  // The coded bytes go into the end of the topic buffer.
  auto* coded = static_cast<std::uint8_t*>(file.Buffer) + (file.BufferSize - place.CodedLength);
  std::uint32_t position = 0;
  int error = 0;
  const bool read = dos.Seek(handle, static_cast<std::int32_t>(place.Offset), platform::dos::kFromStart, position) == 0 &&
                    position == place.Offset && ReadExactly(dos, handle, coded, place.CodedLength, error);
  // Closed before the result is looked at, so that a failed seek or read does not leave the handle
  // open.
  static_cast<void>(dos.Close(handle));
  if (!read) return false;
  std::string text;
  if (!DecodeHelpText({coded, place.CodedLength}, file.Tables.Header.CodeTable, file.BufferSize, text)) return false;
  // The frame and a one-column margin on both sides take four columns, the frame's top and bottom
  // lines two rows.
  const int width = file.Rect.Width() - 4;
  const int page_lines = file.Rect.Height() - 2;
  return LayOutHelpTopic(text, width, page_lines, file.Tables.Header.TopicCount, layout);
}

// Passed to Show, a Link of -1 asks for the first one on the page; in here_ it means that the page
// has none to choose.
struct Place {
  int Topic = 0;
  int Page = 0;
  int Link = -1;
};

// Between commands here_.Page is a page of layout_, and here_.Link is a choosable link on that
// page, or -1 when there is none. Show and GoToPage establish this, and drawing and selecting
// index with it unchecked.
class HelpSession {
 public:
  HelpSession(HelpFile& file, WindowHandle window) : file_(file), window_(window) {}

  // Runs from the topic already read into layout.
  void Run(int topic, HelpTopicLayout layout) {
    Show({topic, 0, -1}, std::move(layout));
    for (;;) {
      DrawPage();
      const HelpCommand command = NextCommand();
      switch (command) {
        case HelpCommand::Quit: return;
        case HelpCommand::LinkUp: SelectByLine(-1); break;
        case HelpCommand::LinkDown: SelectByLine(+1); break;
        case HelpCommand::LinkLeft: SelectOnPage(-1); break;
        case HelpCommand::LinkRight: SelectOnPage(+1); break;
        case HelpCommand::PageUp: GoToPage(here_.Page - 1); break;
        case HelpCommand::PageDown: GoToPage(here_.Page + 1); break;
        case HelpCommand::FirstPage: GoToPage(0); break;
        case HelpCommand::LastPage: GoToPage(PageCount() - 1); break;
        case HelpCommand::FollowLink:
          if (here_.Link >= 0) {
            const int target = layout_.Links[here_.Link].Target;
            if (target == 0) {
              // Quitting the list ends the whole help session, not just the list.
              if (TopicList() == ListExit::Leave) return;
            } else {
              Follow(target);
            }
          }
          break;
        case HelpCommand::Back: GoBack(); break;
        case HelpCommand::TopicList:
          if (TopicList() == ListExit::Leave) return;
          break;
        default: break;
      }
    }
  }

 private:
  enum class ListExit { Stay, Leave };

  // After the prefix key, R or C counts in either case and with or without Ctrl. Another second
  // key is dropped along with the prefix and reading starts over. When the key source has no key
  // to give, the session quits.
  HelpCommand NextCommand() {
    for (;;) {
      const platform::KeyWord key = ReadKeyFrom(Hooks().HelpWindow.KeySource);
      if (key == platform::kNoKey) return HelpCommand::Quit;
      const HelpCommand command = HelpKeys().Find(key);
      if (command != HelpCommand::PagePrefix) return command;
      const platform::KeyWord second = ReadKeyFrom(Hooks().HelpWindow.KeySource);
      if (second == platform::kNoKey) return HelpCommand::Quit;
      const std::uint8_t letter = UpcaseChar(second & 0xFF);
      if (second == Ctrl('R') || letter == 'R') return HelpCommand::FirstPage;
      if (second == Ctrl('C') || letter == 'C') return HelpCommand::LastPage;
    }
  }

  int PageCount() const { return static_cast<int>(layout_.Pages.size()); }

  // layout_ has to be replaced first, because page and link are checked against the new layout. A
  // place from back_ gets its page and link back if they still fit; otherwise the page is clamped
  // and its first link chosen.
  void Show(const Place& place, HelpTopicLayout layout) {
    layout_ = std::move(layout);
    here_ = place;
    here_.Page = std::clamp(here_.Page, 0, PageCount() - 1);
    if (here_.Link < 0 || here_.Link >= layout_.ChoosableLinks() || layout_.Links[here_.Link].Page != here_.Page) {
      here_.Link = FirstLinkOn(here_.Page);
    }
  }

  // Goes to a topic, keeping the one shown now for the way back.  A topic that cannot be
  // shown beeps and changes nothing.
  bool Follow(int topic) {
    HelpTopicLayout layout;
    if (!ReadTopic(file_, topic, layout)) {
      ToolkitBeep();
      return false;
    }
    // At kHelpBackDepth places the oldest is dropped to make room. here_ must be pushed before
    // Show overwrites it.
    if (static_cast<int>(back_.size()) == kHelpBackDepth) back_.erase(back_.begin());
    back_.push_back(here_);
    Show({topic, 0, -1}, std::move(layout));
    return true;
  }

  // Places whose topic can no longer be read are dropped on the way, and the beep comes when none
  // is left. The place being left is not kept, so there is no going forward again.
  void GoBack() {
    while (!back_.empty()) {
      const Place place = back_.back();
      back_.pop_back();
      HelpTopicLayout layout;
      if (ReadTopic(file_, place.Topic, layout)) {
        Show(place, std::move(layout));
        return;
      }
    }
    ToolkitBeep();
  }

  void GoToPage(int page) {
    // Run passes Page - 1 and Page + 1 unchecked, so paging past either end stops here. Asking for
    // the page already shown keeps the chosen link.
    if (page < 0 || page >= PageCount() || page == here_.Page) return;
    here_.Page = page;
    here_.Link = FirstLinkOn(page);
  }

  int FirstLinkOn(int page) const {
    for (int link = 0; link < layout_.ChoosableLinks(); ++link) {
      if (layout_.Links[link].Page == page) return link;
    }
    return -1;
  }

  std::vector<int> LinksOnPage() const {
    std::vector<int> links;
    for (int link = 0; link < layout_.ChoosableLinks(); ++link) {
      if (layout_.Links[link].Page == here_.Page) links.push_back(link);
    }
    return links;
  }

  // The previous or next cross-reference of the page, round from the last to the first.
  void SelectOnPage(int step) {
    const std::vector<int> links = LinksOnPage();
    if (links.empty()) return;
    const auto at = std::find(links.begin(), links.end(), here_.Link);
    const int n = static_cast<int>(links.size());
    const int i = at == links.end() ? 0 : static_cast<int>(at - links.begin());
    // Adding n keeps the remainder from going negative: with three links, a step of -1 from index
    // 0 gives (0 - 1 + 3) % 3 = 2, the last one.
    here_.Link = links[static_cast<std::size_t>((i + step + n) % n)];
  }

  // The cross-reference on the nearest earlier (or later) line, the one nearest in column
  // on that line.
  void SelectByLine(int direction) {
    if (here_.Link < 0) return;
    const HelpLink& from = layout_.Links[here_.Link];
    int best = -1;
    for (int link : LinksOnPage()) {
      const HelpLink& l = layout_.Links[link];
      if ((l.Line - from.Line) * direction <= 0) continue;
      if (best < 0) {
        best = link;
        continue;
      }
      const HelpLink& b = layout_.Links[best];
      const int line_gap = std::abs(l.Line - from.Line), best_gap = std::abs(b.Line - from.Line);
      if (line_gap < best_gap ||
          (line_gap == best_gap && std::abs(l.Column - from.Column) < std::abs(b.Column - from.Column))) {
        best = link;
      }
    }
    if (best >= 0) here_.Link = best;
  }

  // Cells and drawing code carry indexes into the help colours; the screen colours come from the
  // set given at load.
  std::uint8_t Colour(int index) const { return file_.Colours[static_cast<std::size_t>(index)]; }

  // The window's frame where it stands now: a resized screen may have moved it.
  ScreenRect Frame() const {
    const ScreenRect inside = WindowInside(window_);
    return {inside.Left - 1, inside.Top - 1, inside.Right + 1, inside.Bottom + 1};
  }

  void DrawFrame(std::string_view title) {
    const ScreenRect r = Frame();
    DrawFrameBox(r.Left, r.Top, r.Right, r.Bottom, Colour(help::kFrameColour), Colour(help::kTitleColour), title);
    const ScreenRect inside = WindowInside(window_);
    // Blanks the whole inside, since the new page may have fewer or shorter lines than what stood
    // there, the topic list included.
    for (int row = inside.Top; row <= inside.Bottom; ++row) {
      FillCells(inside.Width(), ' ', row, inside.Left, Colour(help::kTextColour));
    }
  }

  void DrawPage() {
    const std::string& name = file_.Tables.Names[static_cast<std::size_t>(here_.Topic) - 1];
    DrawFrame(" " + name + " ");
    const ScreenRect inside = WindowInside(window_);
    const HelpPage& page = layout_.Pages[static_cast<std::size_t>(here_.Page)];
    for (std::size_t line = 0; line < page.Lines.size(); ++line) {
      const int row = inside.Top + static_cast<int>(line);
      int column = inside.Left + 1;
      for (const HelpCell& cell : page.Lines[line]) {
        // Plain text has Link -1, and so does here_ on a page without links; without the first
        // test all such text would show as chosen.
        const bool chosen = cell.Link >= 0 && cell.Link == here_.Link;
        const std::uint8_t colour = chosen ? std::uint8_t{help::kSelectedLinkColour} : cell.Colour;
        FillCells(1, cell.Char, row, column++, Colour(colour));
      }
    }
    DrawPagePiece();
    SetCursorShape(platform::CursorShape::Hidden);
  }

  // "PgUp", "PgDn" or both in the bottom frame line, ending three columns before the
  // right edge.
  void DrawPagePiece() {
    const ScreenRect r = Frame();
    if (PageCount() < 2 || r.Width() < kFramePieceMinWidth) return;
    std::string piece;
    if (here_.Page > 0) piece = "PgUp";
    if (here_.Page + 1 < PageCount()) piece += piece.empty() ? "PgDn" : "/PgDn";
    piece = " " + piece + " ";
    // Fills the front up to 11 columns, five of them for " PgDn ", so that the piece ends at the
    // same column whichever keys it names. With the right edge at 80 it spans columns 67 to 77.
    piece.insert(0, static_cast<std::size_t>(kFramePieceWidth) - piece.size(),
                 static_cast<char>(CurrentSettings().Border[4]));
    WriteAt(piece, r.Bottom, r.Right - kFramePieceGap - kFramePieceWidth + 1, Colour(help::kFrameColour));
  }

  // The list of topics.  Leave when the user left help from it.
  ListExit TopicList() {
    const std::vector<std::uint16_t>& topics = file_.Tables.TopicList;
    if (topics.empty()) {
      ToolkitBeep();
      return ListExit::Stay;
    }
    const int name_size = file_.Tables.Header.NameSize;
    int columns = std::max(1, file_.IndexColumns);
    // NameSize includes the length byte, so NameSize - 1 is the longest name, and the test keeps
    // the divisor above zero. A 60-column window with NameSize 15 has room for 56 / 14 = 4
    // columns; a smaller IndexColumns lowers that.
    if (name_size > 1) columns = std::clamp((file_.Rect.Width() - 4) / (name_size - 1), 1, columns);

    // Pick lists share one key table and one layout, so both are changed for this list and put
    // back after the loop. A new way out of the loop must still pass the restoring lines.
    const PickKeyTable saved_keys = PickKeys();
    const int saved_layout = PickLayout();
    // F2 and Alt-F1 end the list as UserExit1, which matches neither test in the loop: the list
    // closes and the topic shown before is drawn again.
    BindPickKey(PickCommand::UserExit1, keys::kF2);
    BindPickKey(PickCommand::UserExit1, keys::kAltF1);
    BindPickKey(PickCommand::None, keys::kF1);
    SelectPickLayout(file_.ListLayout);
    const PickColours colours{Colour(help::kTextColour),         Colour(help::kFrameColour),
                              Colour(help::kTitleColour),        Colour(help::kSelectedLinkColour),
                              Colour(help::kTextColour),         Colour(help::kSelectedLinkColour),
                              Colour(help::kFrameColour)};
    const auto item_text = [&](int item) {
      // Items count from 1 and so do the topic numbers they lead to, hence the two subtractions.
      // ReadHelpTables has already refused a list entry that names no topic.
      return " " + file_.Tables.Names[topics[static_cast<std::size_t>(item) - 1] - 1u];
    };
    ListExit exit = ListExit::Stay;
    int chosen = 1;
    for (bool listing = true; listing;) {
      DrawFrame(" Topics ");
      const PickCommand command = RunPickList(window_, item_text, static_cast<int>(topics.size()), colours, chosen,
                                              PickListOptions{columns, {}});
      listing = false;
      if (command == PickCommand::Quit) {
        exit = ListExit::Leave;
      } else if (command == PickCommand::Select) {
        // When the topic cannot be shown, Follow returns false and the list comes up again with
        // chosen unchanged. When it can, the topic shown before the list goes onto back_.
        listing = !Follow(topics[static_cast<std::size_t>(chosen) - 1]);
      }
    }
    PickKeys() = saved_keys;
    SelectPickLayout(saved_layout);
    return exit;
  }

  HelpFile& file_;
  WindowHandle window_;
  HelpTopicLayout layout_;
  Place here_;
  std::vector<Place> back_;
};

// Also runs for a file that got just one of its two blocks, so either pointer may be null on
// entry.
void Release(HelpFile& file) {
  GiveHeap(file.Buffer, file.BufferSize);
  GiveHeap(file.TablesBlock, file.TablesBytes);
  file.Buffer = file.TablesBlock = nullptr;
}

int ReadTables(platform::Dos& dos, int handle, HelpFile& file) {
  std::uint8_t header_bytes[help::kHeaderSize];
  std::uint16_t transferred = 0;
  if (const int error = dos.Read(handle, header_bytes, help::kHeaderSize, transferred); error != 0) return error;
  HelpHeader header;
  // A file under 28 bytes shows up as a short transferred count, not as a read error;
  // ReadHelpHeader answers it with kShortHeader.
  if (const int error = ReadHelpHeader({header_bytes, transferred}, header); error != 0) return error;
  std::uint32_t end = 0;
  if (const int error = dos.Seek(handle, 0, platform::dos::kFromEnd, end); error != 0) return error;
  file.FileSize = end;
  const std::uint64_t size = HelpTablesSize(header);
  // Compared before the vector is made, so that the header's counts cannot ask for more memory
  // than the file is long.
  if (size > file.FileSize - help::kHeaderSize) return help::kInvalidFormat;
  std::uint32_t position = 0;
  // Finding the file's size moved the position to its end.
  if (const int error = dos.Seek(handle, help::kHeaderSize, platform::dos::kFromStart, position); error != 0) {
    return error;
  }
  std::vector<std::uint8_t> tables(size);
  int error = 0;
  if (!ReadExactly(dos, handle, tables.data(), size, error)) return error != 0 ? error : help::kInvalidFormat;
  return ReadHelpTables(header, tables, file.FileSize, file.Tables);
}

}  // namespace

// Ctrl-Q is bound just as the start of a two-key command. Its second key is matched in NextCommand
// and not looked up here, so rebinding Ctrl-R or Ctrl-C leaves those pairs as they are.
HelpKeyTable DefaultHelpKeys() {
  HelpKeyTable table;
  const struct {
    HelpCommand Command;
    platform::KeyWord Key;
  } defaults[] = {
      {HelpCommand::LinkUp, keys::kUp},          {HelpCommand::LinkUp, Ctrl('E')},
      {HelpCommand::LinkUp, Ctrl('W')},          {HelpCommand::LinkDown, keys::kDown},
      {HelpCommand::LinkDown, Ctrl('X')},        {HelpCommand::LinkDown, Ctrl('Z')},
      {HelpCommand::LinkLeft, keys::kLeft},      {HelpCommand::LinkLeft, Ctrl('S')},
      {HelpCommand::LinkRight, keys::kRight},    {HelpCommand::LinkRight, Ctrl('D')},
      {HelpCommand::PageUp, keys::kPgUp},        {HelpCommand::PageUp, Ctrl('R')},
      {HelpCommand::PageDown, keys::kPgDn},      {HelpCommand::PageDown, Ctrl('C')},
      {HelpCommand::FirstPage, keys::kHome},     {HelpCommand::LastPage, keys::kEnd},
      {HelpCommand::PagePrefix, Ctrl('Q')},      {HelpCommand::FollowLink, keys::kEnter},
      {HelpCommand::Back, keys::kAltF1},         {HelpCommand::Quit, keys::kEsc},
  };
  for (const auto& d : defaults) table.Bind(d.Command, d.Key);
  return table;
}

bool BindHelpKey(HelpCommand command, platform::KeyWord key) { return HelpKeys().Bind(command, key); }

int LoadHelpFile(platform::Dos& dos, HelpHandle& handle, std::string_view name, int left, int top, int bottom,
                 int index_columns, const HelpColourSet& colours) {
  handle = nullptr;
  int file_handle = -1;
  if (const int error = dos.Open(name, platform::dos::kReadOnly | platform::dos::kDenyNone, file_handle);
      error != 0) {
    return error;
  }
  auto file = std::make_unique<HelpFile>();
  const int error = ReadTables(dos, file_handle, *file);
  static_cast<void>(dos.Close(file_handle));
  if (error != 0) return error;

  const int width = file->Tables.Header.WindowWidth;
  file->Rect = {left, top, left + width - 1, bottom};
  // The smallest window accepted leaves one text column (5 - 4) and one text row (3 - 2), so that
  // the layout gets sizes above zero. The rectangle is checked against the screen size at load
  // time.
  if (width < kMinWindowWidth || left < 1 || top < 1 || file->Rect.Right > ScreenColumns() ||
      bottom > ScreenRows() || file->Rect.Height() < 3) {
    return help::kInvalidFormat;
  }
  file->Dos = &dos;
  file->Name.assign(name);
  file->IndexColumns = index_columns;
  file->Colours = colours;
  file->BufferSize = file->Tables.Header.TopicBufferSize;
  // The extra byte keeps the request above zero for a file without topics.
  file->TablesBytes = static_cast<std::size_t>(HelpTablesSize(file->Tables.Header)) + 1;
  file->TablesBlock = TakeHeap(file->TablesBytes);
  file->Buffer = TakeHeap(std::max<std::size_t>(file->BufferSize, 1));
  if (file->TablesBlock == nullptr || file->Buffer == nullptr) {
    Release(*file);
    return help::kNoHeapSpace;
  }
  // The caller owns the object from here on. On each earlier return the unique_ptr deletes it and
  // handle stays null.
  handle = file.release();
  return 0;
}

// DisplayHelpTopic asks this function for the top row at its next showing; the rectangle from
// loading is not changed.
void PlaceHelpOnResize(HelpHandle handle, RowPlacement top_row) {
  if (handle != nullptr) handle->TopRow = std::move(top_row);
}

void SelectHelpListLayout(HelpHandle handle, int layout) {
  if (handle != nullptr && layout >= 1 && layout <= 3) handle->ListLayout = layout;
}

bool DisplayHelpTopic(HelpHandle handle, int topic) {
  if (handle == nullptr) return false;
  HelpTopicLayout layout;
  // Read before the window is made, so that a topic that cannot be shown leaves the screen alone.
  if (!ReadTopic(*handle, topic, layout)) return false;
  ScreenRect r = handle->Rect;
  if (handle->TopRow) {
    r.Top = handle->TopRow(ScreenRows());
    // The height must stay the loaded one, because ReadTopic cuts its pages for it: top row 20 and
    // height 15 give bottom row 34.
    r.Bottom = r.Top + handle->Rect.Height() - 1;
  }
  WindowHandle window = nullptr;
  if (!CreateWindow(window, r.Left, r.Top, r.Right, r.Bottom, true, true, false, handle->Colours[help::kTextColour],
                    handle->Colours[help::kFrameColour], handle->Colours[help::kTitleColour], "") ||
      !ShowWindow(window)) {
    FreeWindow(window);
    return false;
  }
  PlaceOnResize(window, handle->TopRow);
  // Taken before Run, since DrawPage hides the cursor, and put back once the window is gone.
  const int cursor_row = CursorRow(), cursor_column = CursorColumn();
  const platform::CursorShape shape = CursorShapeNow();
  HelpSession(*handle, window).Run(topic, std::move(layout));
  FreeWindow(window);
  PlaceCursor(cursor_row, cursor_column);
  SetCursorShape(shape);
  return true;
}

// Clears the caller's handle, so a second call with it does nothing; other copies of the handle
// are left dangling.
void FreeHelpFile(HelpHandle& handle) {
  if (handle == nullptr) return;
  Release(*handle);
  delete handle;
  handle = nullptr;
}

}  // namespace toolkit
