/*
 * Ties the toolkit's help window to the program's entry screens and pick lists. Starting help
 * tries the places in turn, and once a file is loaded installs one hook for both kinds of screen.
 * The hook turns a request into a topic number, which is then shown with the toolkit's settings
 * changed for that time and put back. The loaded file, the shadow setting and the section base
 * live in one static state, so there is one help file at a time.
 */
#include "screens/help_start.h"

#include <string>

#include "platform/charset.h"
#include "platform/dos.h"
#include "platform/terminal/keys.h"
#include "screens/colour_set.h"
#include "screens/message_box.h"
#include "screens/pick_help_topic.h"
#include "screens/screen_frame.h"
#include "text/cp437_conversion.h"
#include "text/number_text.h"
#include "timing/idle_key_reader.h"
#include "toolkit/beep.h"
#include "toolkit/help_file.h"
#include "toolkit/help_window.h"
#include "toolkit/keyboard.h"
#include "toolkit/pick_list.h"
#include "toolkit/screen_write.h"
#include "toolkit/settings.h"

namespace screens {

namespace {

constexpr int kHelpLeft = 2;
// The help window's rows on the DOS screen; moved up on a shorter one.
constexpr int kHelpTop = 3;
constexpr int kHelpBottom = 23;
constexpr int kHelpIndexColumns = 2;
constexpr int kTopicListLayout = 3;  // columns filled top to bottom
constexpr std::uint32_t kStartFailureMs = 20000;
constexpr std::uint8_t kStatusAttr = 0x7F;
constexpr int kHelpKindPickList = 1;
constexpr int kHelpKindEntryField = 4;

// Shared by starting, showing and ending help; a null Handle means that no help is loaded.
struct HelpState {
  toolkit::HelpHandle Handle = nullptr;
  bool Shadow = false;  // the window shadow setting when help was started
  int SectionBase = 0;
};

HelpState& Help() {
  static HelpState state;
  return state;
}

bool NotThere(int error) { return error == platform::dos::kFileNotFound || error == platform::dos::kPathNotFound; }

std::string StartFailure(int error, const std::vector<std::string>& places) {
  if (NotThere(error)) {
    // The places are host paths: shown as the directory picker shows host names.
    std::vector<std::string> lines;
    // Host names are in the locale's character set, while the message box writes CP437.
    for (const std::string& place : places) lines.push_back(text::DecodeToCp437(place, platform::LocaleCharset()));
    lines.emplace_back("Help File Not Found. Help Disabled");
    return MessageLines(lines);
  }
  switch (error) {
    case toolkit::help::kInvalidFormat: return "Help file has invalid format";
    case toolkit::help::kNoHeapSpace: return "Insufficient heap space available";
    default: return "Help initialization error " + std::to_string(error);
  }
}

// An empty hook takes help out of both kinds of screen again.
void InstallHook(const toolkit::ContextHelpHook& hook) {
  toolkit::Hooks().EntryScreen.ContextHelp = hook;
  toolkit::Hooks().PickList.ContextHelp = hook;
}

// The status row is written first, so it appears even when there is no topic or no help file to
// show.
void ShowHelp(int section, int topic) {
  std::string status = "help sect: ";
  status += text::LongToText(section, 5).View();
  status += " idx: ";
  status += text::LongToText(topic, 5).View();
  // The row above the status line.
  toolkit::WriteAt(status, toolkit::ScreenRows() - 1, 1, kStatusAttr);
  HelpState& help = Help();
  if (topic == 0 || help.Handle == nullptr) return;

  const bool shadow = toolkit::CurrentSettings().Shadow;
  toolkit::WindowShadow(help.Shadow);
  // The whole filter is saved because help may be asked for from a focused button, whose button
  // mode would keep the help window's keys out.
  const timing::KeyFilterState filter = timing::KeyReader().Filter;
  const int search = toolkit::PickSearch();
  toolkit::PickSearchMode(1);
  timing::KeyReader().Filter.ButtonMode = false;
  // A failed display only beeps and goes on, so that the settings below are put back in either
  // case.
  if (!toolkit::DisplayHelpTopic(help.Handle, topic)) toolkit::ToolkitBeep();
  toolkit::PickSearchMode(search);
  timing::KeyReader().Filter = filter;
  toolkit::WindowShadow(shadow);
}

}  // namespace

int& HelpSectionBase() { return Help().SectionBase; }

void StartHelp(platform::Dos& dos, const std::vector<std::string>& places) {
  // A second start first gives up the file and the hook of the one before.
  EndHelp();
  HelpState& help = Help();
  // Stays in force when places is empty, which is then reported as a file not found.
  int error = platform::dos::kFileNotFound;
  for (const std::string& place : places) {
    error = toolkit::LoadHelpFile(dos, help.Handle, place, kHelpLeft, kHelpTop - RowsShortOfDosScreen(),
                                  kHelpBottom - RowsShortOfDosScreen(), kHelpIndexColumns,
                                  Colours().HelpColours);
    // Success ends the search, but so does any error except a missing file or path: a file with a
    // bad format is reported, not passed over for the next place.
    if (!NotThere(error)) break;
  }
  if (error != 0) {
    // The program goes on without its frame: the message stands on an empty screen.
    toolkit::ClearWindow();
    ShowMessage(StartFailure(error, places), kStartFailureMs, false);
    return;
  }
  // On a screen of another size (a resized terminal) it stands as a fresh start of that size
  // puts it.
  toolkit::PlaceHelpOnResize(help.Handle, [](int rows) { return kHelpTop - RowsShortOfDosScreen(rows); });
  // Reached only with a file loaded; after a failure the return above leaves the hook out.
  InstallHook(HelpRequestHook);
  toolkit::BindHelpKey(toolkit::HelpCommand::Back, platform::keys::kF2);
  toolkit::BindHelpKey(toolkit::HelpCommand::TopicList, platform::keys::kF1);
  toolkit::SelectHelpListLayout(help.Handle, kTopicListLayout);
  help.Shadow = toolkit::CurrentSettings().Shadow;
}

void EndHelp() {
  HelpState& help = Help();
  if (help.Handle == nullptr) return;
  // The hook goes before the file, so that no help request can reach a file already freed.
  InstallHook({});
  toolkit::FreeHelpFile(help.Handle);
}

void HelpRequestHook(int kind, int item, int index) {
  if (kind == kHelpKindPickList) {
    ShowHelp(PickHelpTopic(), PickHelpTopic());
  } else if (kind == kHelpKindEntryField) {
    // With a base of 100, a field whose help index is 5 shows topic 105 of section 100.
    ShowHelp(HelpSectionBase(), index + HelpSectionBase());
  }
}

void DisplayContextHelp(int topic) { ShowHelp(HelpSectionBase(), topic); }

}  // namespace screens
