#include "hatch/screens/hatch_entry_screen.h"

#include <string>

#include "hatch/screens/area_pick_list.h"
#include "platform/charset.h"
#include "text/cp437_conversion.h"
#include "toolkit/beep.h"
#include "toolkit/directory_picker.h"
#include "toolkit/entry_keys.h"
#include "toolkit/pick_list.h"
#include "toolkit/screen_write.h"
#include "screens/colour_set.h"
#include "screens/form_window.h"
#include "screens/help_start.h"
#include "screens/message_box.h"
#include "timing/wrap_index.h"

namespace hatch {
namespace {

namespace keys = platform::keys;
using toolkit::EntryCommand;

constexpr int kFieldRows = 4;
constexpr int kPromptColumn = 2;
constexpr int kFieldColumn = 28;
constexpr int kWindowLeft = 3;
constexpr int kWindowWidth = 70;
constexpr int kPickLabelColumn = 16;
constexpr std::uint32_t kValidationMs = 10000;

// Where the F2 label lies, for the before-edit hook.
struct PickKeyPlaces {
  int FileFieldId;
  int TagFieldId;
  int KeyLineRow;
};

// Lights the F2 label up on the two fields that have a pick list, dims it elsewhere.
void HighlightPickKey(const PickKeyPlaces& places, int field) {
  if (field == places.FileFieldId || field == places.TagFieldId) {
    toolkit::RecolourCells(4, places.KeyLineRow, kPickLabelColumn, 0x3E);
    toolkit::RecolourCells(6, places.KeyLineRow, kPickLabelColumn + 4, 0x3F);
  } else {
    toolkit::RecolourCells(10, places.KeyLineRow, kPickLabelColumn, 0x17);
  }
}

// The file field shows a name as the screen can, in code page 437; the File line needs the
// host's bytes.  A name left as the field shows it keeps the host's spelling (a picked name
// with a letter that 437 lacks); one typed or changed is turned into the locale's set.
class FileNameField {
 public:
  explicit FileNameField(std::string_view host_name) { Take(host_name); }
  CountedText<79>& Shown() { return shown_; }
  void Take(std::string_view host_name) {
    host_ = host_name;
    shown_ = text::DecodeToCp437(host_name, platform::LocaleCharset());
    shown_of_host_ = shown_.Str();
  }
  std::string HostName() const {
    if (shown_.View() == shown_of_host_) return host_;
    return text::Cp437ToCharset(shown_.View(), platform::LocaleCharset());
  }

 private:
  CountedText<79> shown_;
  std::string host_;
  std::string shown_of_host_;
};

void PickFile(platform::Dos& dos, FileNameField& file_name) {
  toolkit::SelectPickLayout(1);
  toolkit::PickSearchMode(1);
  toolkit::PickerDateDisplay(true);
  const auto& c = screens::kDirectoryPickerColours;
  const toolkit::PickColours colours{c[0], c[1], c[2], c[3], c[4], c[5], c[6]};
  std::string chosen;
  if (toolkit::PickFileFromDirectory(dos, file_name.HostName(), 0x3F, 20, 4, 22, 1, colours, chosen) ==
      toolkit::kPickerChosen) {
    file_name.Take(chosen);
  }
}

}  // namespace

std::string YesNoStep(std::span<std::uint8_t> value, int step, std::uint8_t typed) {
  if (value.empty()) return "NO ";
  value[0] = static_cast<std::uint8_t>(timing::WrapIndex(static_cast<std::int16_t>(value[0] - step), 0, 1));
  if (step == 0 && typed != 0) {
    if (typed == 'Y' || typed == 'y') {
      value[0] = 1;
    } else if (typed == 'N' || typed == 'n') {
      value[0] = 0;
    } else {
      toolkit::ToolkitBeep();
    }
  }
  return value[0] == 1 ? "YES" : "NO ";
}

bool EditHatchRequest(const platform::Services& services, tic::HatchRequest& request) {
  screens::HelpSectionBase() = 0;
  const tic::HatchRequest saved = request;
  std::uint8_t update = request.UpdateFileBase ? 1 : 0;
  FileNameField file_name(request.FileName.View());

  toolkit::EntryScreen screen;
  toolkit::InitEntryScreen(screen);
  screens::SetFormDefaults(screen);
  // A DOS name is upper-cased as it is typed; a host path keeps its case, or it would name
  // another file.
  toolkit::SetEntryOption(screen, toolkit::EntryOption::HostPathsKeepCase, true);
  const int file_field = toolkit::AddTextField(screen,
                                               {.Prompt = "Complete File Name      : ", .PromptRow = 1,
                                                .PromptColumn = kPromptColumn, .Picture = std::string(60, '!'),
                                                .Row = 1, .Column = kFieldColumn, .VisibleWidth = 33, .HelpIndex = 1},
                                               file_name.Shown());
  toolkit::SetEntryOption(screen, toolkit::EntryOption::HostPathsKeepCase, false);
  const int tag_field = toolkit::AddTextField(screen,
                                              {.Prompt = "File Echo Area Tag      : ", .PromptRow = 2,
                                               .PromptColumn = kPromptColumn, .Picture = std::string(20, '!'), .Row = 2,
                                               .Column = kFieldColumn, .VisibleWidth = 20, .HelpIndex = 2},
                                              request.AreaTag);
  toolkit::AddTextField(screen,
                        {.Prompt = "File Description        : ", .PromptRow = 3, .PromptColumn = kPromptColumn,
                         .Picture = std::string(75, 'X'), .Row = 3, .Column = kFieldColumn, .VisibleWidth = 40,
                         .HelpIndex = 3},
                        request.Description);
  toolkit::AddCycleField(screen,
                         {.Prompt = "Update Kelvane Database : ", .PromptRow = 4, .PromptColumn = kPromptColumn,
                          .Picture = "XXX", .Row = 4, .Column = kFieldColumn, .HelpIndex = 5},
                         std::span(&update, 1), YesNoStep);

  std::unique_ptr<screens::KeyLine> key_line = screens::NewKeyLine();
  key_line->Entries[1] = {keys::kF2, " F2 Pick    "};
  key_line->DoneLabel = " F10 Save   ";
  const PickKeyPlaces places{file_field, tag_field, kFieldRows + 10};
  toolkit::SetBeforeEditHook(screen, [places](toolkit::EntryScreen&, int field, int) {
    HighlightPickKey(places, field);
  });

  const int top = places.KeyLineRow - kFieldRows - 2;
  toolkit::WindowHandle window = nullptr;
  EntryCommand command = EntryCommand::None;
  if (screens::OpenFormWindow(window, "[ Hatch a File ]", key_line.get(), screen, kWindowLeft, top, kWindowWidth,
                              kFieldRows)) {
    const toolkit::EntryKeyTable saved_keys = toolkit::EntryKeys();
    toolkit::BindEntryKey(EntryCommand::UserExit1, keys::kF10);
    toolkit::BindEntryKey(EntryCommand::UserExit3, keys::kF2);
    // Ctrl-C is a key of the program, not an interrupt: it leaves the form as Esc does
    // rather than typing a control character into the field.
    toolkit::BindEntryKey(EntryCommand::Quit, platform::CtrlKeyFor('C'));
    do {
      command = screens::RunForm(screen);
      if (command == EntryCommand::Done) {
        // The other refusals are shown by the hatch, with the values kept.  A name whose
        // host spelling is longer than the File line takes would be cut into another's.
        const std::string host_name = file_name.HostName();
        const tic::HatchOutcome refusal = tic::RequestRefusal(host_name, request.AreaTag.View());
        if (refusal == tic::HatchOutcome::FileNameTooLong) {
          screens::ShowMessage(std::string(tic::OutcomeReason(refusal)), kValidationMs, false);
          toolkit::SetCurrentField(screen, places.FileFieldId);
          command = EntryCommand::None;
        } else if (refusal == tic::HatchOutcome::NoFileName) {
          screens::ShowMessage("No File Name Defined.", kValidationMs, false);
          toolkit::SetCurrentField(screen, places.FileFieldId);
          command = EntryCommand::None;
        } else if (refusal == tic::HatchOutcome::NoAreaTag) {
          screens::ShowMessage("No File Echo Area Tag Defined.", kValidationMs, false);
          toolkit::SetCurrentField(screen, places.TagFieldId);
          command = EntryCommand::None;
        }
      } else if (command == EntryCommand::UserExit3) {
        // F2 on another field does nothing.
        const int field = toolkit::CurrentField(screen);
        if (field == places.FileFieldId) {
          PickFile(*services.dos, file_name);
        } else if (field == places.TagFieldId) {
          PickAreaTag(request.AreaTag);
        }
      }
    } while (command != EntryCommand::Quit && command != EntryCommand::Done);
    toolkit::EntryKeys() = saved_keys;
    screens::CloseForm(screen, window);
  } else {
    toolkit::FreeEntryScreen(screen);
  }
  screens::FreeKeyLine(key_line);

  if (command != EntryCommand::Done) {
    request = saved;
    return false;
  }
  request.FileName = file_name.HostName();
  request.UpdateFileBase = update == 1;
  return true;
}

}  // namespace hatch
