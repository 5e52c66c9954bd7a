// A data-entry form of the toolkit on a real terminal: a check of the entry screen, the
// pick list and the directory picker as a user meets them.  F2 on the first field picks a
// file from the current directory, F2 on the second picks from a list of tags; Esc or
// F10 ends, and the values are written to standard output.
#include <cstdio>
#include <string>
#include <vector>

#include "hatch/text/counted_text.h"
#include "platform/services.h"
#include "platform/terminal/tty_terminal.h"
#include "platform/toolkit/directory_picker.h"
#include "platform/toolkit/entry_keys.h"
#include "platform/toolkit/entry_screen.h"
#include "platform/toolkit/pick_list.h"
#include "platform/toolkit/screen_write.h"
#include "platform/toolkit/settings.h"
#include "platform/toolkit/window.h"

namespace {

namespace keys = platform::keys;
using toolkit::EntryCommand;

// Runs an entry screen of three text fields and a yes/no field in a framed window, looping until a
// command other than the F2 one ends it. F2 leaves the screen, fills the current field from a
// picker that writes straight into the variable bound to it, and enters the screen again at the
// same field. The terminal has to be active before anything is drawn, and is given up before the
// results are printed.
const std::vector<std::string> kTags = {"ARCHIVE", "BBSUTIL", "DOSGAMES", "FIDONEWS", "HAMRADIO",
                                        "LINUX",   "NODELIST", "PASCAL",  "SOURCES",  "TEXTFILE",
                                        "UTILS",   "VANTREL",  "WINDOWS", "ZIPTOOLS", "ZMODEM",
                                        "ZZ-TEST"};

const toolkit::PickColours kPickerColours{0x1F, 0x1F, 0x1E, 0x2F, 0x1E, 0x78, 0x78};
const toolkit::PickColours kTagColours{0x1F, 0x1A, 0x1F, 0x2F, 0x1E, 0x2F, 0x12};

// Leaves the tag as it was unless an entry is selected, so a cancelled list or a window that
// cannot be shown loses nothing.
void PickTag(CountedText<30>& tag) {
  toolkit::WindowHandle window;
  // Rows 6 to 17 make 12 lines; less the two of the frame, 10 remain for the 16 tags, so the list
  // has to scroll.
  const int rows = 10;
  if (!toolkit::CreateWindow(window, 20, 6, 45, 7 + rows, true, true, false, kTagColours.Body,
                             kTagColours.Frame, kTagColours.Title, "[ Pick Area Tag ]") ||
      !toolkit::ShowWindow(window)) {
    toolkit::FreeWindow(window);
    return;
  }
  // Pick list positions count from 1, the vector from 0: position 1 is kTags[0], hence the n - 1
  // here and the chosen - 1 below.
  int chosen = 1;
  toolkit::SelectPickLayout(1);
  toolkit::PickSearchMode(1);
  const auto command = toolkit::RunPickList(
      window, [](int n) { return kTags[static_cast<std::size_t>(n - 1)]; }, static_cast<int>(kTags.size()),
      kTagColours, chosen);
  if (command == toolkit::PickCommand::Select) tag = kTags[static_cast<std::size_t>(chosen - 1)];
  toolkit::FreeWindow(window);
}

// Both results are three characters wide, like the field's "XXX" picture, so "NO " overwrites all
// of "YES". A step in either direction toggles, and a typed Y or N sets the value outright; a call
// with neither just returns the current text.
std::string YesNo(std::span<std::uint8_t> value, int step, std::uint8_t typed) {
  if (step != 0) value[0] = value[0] ? 0 : 1;
  if (typed == 'Y' || typed == 'y') value[0] = 1;
  if (typed == 'N' || typed == 'n') value[0] = 0;
  if (step == 0 && typed != 0 && typed != 'Y' && typed != 'y' && typed != 'N' && typed != 'n') toolkit::ToolkitBeep();
  return value[0] ? "YES" : "NO ";
}

}  // namespace

int main(int argc, char** argv) {
  platform::SetHostArguments(argc, argv);
  std::string message;
  if (!platform::CheckInteractiveTerminal(message)) {
    std::printf("%s\r\n", message.c_str());
    return 3;
  }
  auto terminal = platform::OpenHostTerminal(message);
  if (!terminal) {
    std::printf("%s\r\n", message.c_str());
    return 3;
  }
  // This is a borrowed pointer: the local variable keeps ownership, so it must be cleared before
  // the terminal is destroyed.
  platform::Active().terminal = terminal.get();
  toolkit::SetBorderCharacters(0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA);
  toolkit::WindowShadow(true);
  toolkit::FillCells(toolkit::ScreenRows() * toolkit::ScreenColumns(), 0xB1, 1, 1, 0x07);

  CountedText<79> file;
  CountedText<30> tag;
  CountedText<80> description;
  bool update = true;
  // This value is what gets reported if the window cannot be created or shown.
  EntryCommand command = EntryCommand::Quit;
  toolkit::WindowHandle window;
  if (toolkit::CreateWindow(window, 3, 8, 74, 15, true, true, true, 0x1A, 0x1A, 0x1F, "[ Form ]") &&
      toolkit::ShowWindow(window)) {
    // Row comes before column here, unlike in CreateWindow: row 14 is the last line inside the
    // frame, below the entry area.
    toolkit::WriteAt("F2 Pick   F10 Done   Esc Abort", 14, 5, 0x1E);
    toolkit::EntryScreen screen;
    toolkit::InitEntryScreen(screen);
    toolkit::SetPromptAttr(screen, 0x1A);
    toolkit::SetFieldAttr(screen, 0x1F);
    toolkit::SetSelectedPromptAttr(screen, 0x17);
    toolkit::SetSelectedFieldAttr(screen, 0x17);
    toolkit::SetControlCharAttr(screen, 0x4F);
    toolkit::SetEntryOption(screen, toolkit::EntryOption::DisplayControlChars, true);
    toolkit::SetEntryOption(screen, toolkit::EntryOption::InsertMode, false);
    // One cell inside the frame on each side; rows 9 to 12 hold the four fields.
    toolkit::SetEntryArea(screen, 4, 9, 73, 12, false, 0x07, 0x07);
    toolkit::SetFieldWrap(screen, true);
    toolkit::SetEntryBeep(screen, true);
    // Prompts are 26 characters from column 2, so they end at 27 and the fields start at 28. The
    // order of these calls matters, because the F2 handling below knows the fields by their index,
    // 0 for the file and 1 for the tag.
    toolkit::AddTextField(screen, "Complete File Name      : ", 1, 2, std::string(60, '!'), 1, 28, 33, 1, file);
    toolkit::AddTextField(screen, "File Echo Area Tag      : ", 2, 2, std::string(20, '!'), 2, 28, 20, 2, tag);
    toolkit::AddTextField(screen, "File Description        : ", 3, 2, std::string(75, 'X'), 3, 28, 40, 3, description);
    toolkit::AddCycleField(screen, "Update Kelvane Database : ", 4, 2, 4, 28, "XXX", 5, 1, YesNo, &update);
    toolkit::BindEntryKey(EntryCommand::UserExit1, keys::kF10);
    toolkit::BindEntryKey(EntryCommand::UserExit3, keys::kF2);
    for (;;) {
      command = toolkit::RunEntryScreen(screen, toolkit::CurrentField(screen));
      // On the other two fields F2 matches neither branch, and the screen is simply entered again.
      if (command != EntryCommand::UserExit3) break;
      if (toolkit::CurrentField(screen) == 0) {
        std::string chosen;
        toolkit::SelectPickLayout(1);
        toolkit::PickSearchMode(1);
        toolkit::PickerDateDisplay(true);
        if (toolkit::PickFileFromDirectory(file.View(), 0x3F, 20, 4, 22, 1, kPickerColours, chosen) ==
            toolkit::kPickerChosen) {
          file = chosen;
        }
      } else if (toolkit::CurrentField(screen) == 1) {
        PickTag(tag);
      }
    }
    toolkit::FreeEntryScreen(screen);
    toolkit::FreeWindow(window);
  }
  toolkit::ClearWindow();
  toolkit::FlushScreen();
  platform::Active().terminal = nullptr;
  // Destroyed before printing, so that the results go to the ordinary screen and not into the
  // toolkit's display.
  terminal.reset();
  std::printf("ended with %d\r\nfile        %s\r\ntag         %s\r\ndescription %s\r\nupdate      %s\r\n",
              static_cast<int>(command), file.Str().c_str(), tag.Str().c_str(), description.Str().c_str(),
              update ? "yes" : "no");
  return 0;
}
