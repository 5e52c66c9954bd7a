#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/suite_environment.h"
#include "hatch/screens/database_screens.h"
#include "hatch/exit_codes.h"
#include "tic/hatch_outcome.h"
#include "tic/hatch_request.h"
#include "tic/program_identity.h"
#include "hatch/run_modes.h"
#include "tic/tic_writer.h"
#include "hatch/screens/window_wait_notice.h"
#include "platform/charset.h"
#include "platform/services.h"
#include "platform/terminal/tty_terminal.h"
#include "platform/wait_hook.h"
#include "platform/cp437.h"
#include "text/cp437_conversion.h"
#include "toolkit/screen_write.h"
#include "hatch/screens/hatch_entry_screen.h"
#include "screens/help_start.h"
#include "screens/message_box.h"
#include "screens/screen_frame.h"
#include "screens/screen_setup.h"
#include "screens/yes_no_prompt.h"
#include "timing/idle_key_reader.h"
#include "timing/multitasker.h"

namespace hatch {
namespace {

// The run's screen: a terminal already in the services (a test's headless one), else the
// host's, which is put in force with the services for the screens and taken out again before
// it goes (its going puts the terminal back as it was).  While it is open every wait of the
// platform writes out first what has been drawn, and a wait for the next window of control
// file names shows a box.
class RunTerminal {
 public:
  explicit RunTerminal(const platform::Services& services) : services_(services) {}
  ~RunTerminal() {
    platform::SetWaitHook(nullptr);
    tic::SetNameWaitNotice(nullptr);
  }
  RunTerminal(const RunTerminal&) = delete;
  RunTerminal& operator=(const RunTerminal&) = delete;

  // False, with the reason in message, when there is no terminal the screens fit on.
  bool Open(std::string& message) {
    if (services_.terminal == nullptr) {
      host_ = platform::OpenHostTerminal(platform::kCp437Characters, message);
      if (!host_) return false;
      services_.terminal = host_.get();
      in_force_.emplace(services_);
    }
    platform::SetWaitHook(toolkit::FlushScreen);
    tic::SetNameWaitNotice(OpenWindowWaitNotice);
    return true;
  }
  // The run's services with the terminal.
  const platform::Services& Services() const { return services_; }

 private:
  platform::Services services_;
  std::unique_ptr<platform::Terminal> host_;
  std::optional<platform::ScopedServices> in_force_;  // gone before the terminal
};

constexpr std::uint32_t kNotHatchedMs = 10000;
constexpr std::string_view kHelpFileName = "VRHATCH.HLP";

// Where the help file is looked for: beside the program, then in the installation's data
// folder.  Host paths, as the user knows them: the program's folder may be deeper than a
// DOS name can say.
std::vector<std::string> HelpPlaces() {
  std::vector<std::string> places = {config::Suite().ProgramHostDir + std::string(kHelpFileName)};
  const std::string installed = std::string(VRHATCH_DATA_DIR) + "/" + std::string(kHelpFileName);
  if (installed != places.front()) places.push_back(installed);
  return places;
}

// Hatches until the user aborts the entry screen or wants no other hatch.  A hatch that
// was not written says why and goes back to the entry screen with its values.
void HatchLoop(const platform::Services& services, tic::HatchRequest& request, std::string_view tic_dir) {
  while (EditHatchRequest(services, request)) {
    std::string host_reason;
    const tic::HatchOutcome outcome = tic::WriteTicFile(services, request, tic_dir, nullptr, {}, &host_reason);
    if (outcome != tic::HatchOutcome::Hatched) {
      // The name and the host's words come in the locale's set; the box shows code page 437.
      const std::string message = text::DecodeToCp437(
          std::string(request.FileName.View()) + " not hatched: " + tic::OutcomeReason(outcome, host_reason),
          platform::LocaleCharset());
      screens::ShowMessage(message, kNotHatchedMs, false);
      continue;
    }
    if (!screens::AskYesNo("Create Another Hatch?", 'Y', 0)) return;
  }
}

}  // namespace

int RunInteractiveMode(const platform::Services& services, std::string_view tic_dir) {
  platform::Output& output = *services.output;
  std::string message;
  RunTerminal terminal(services);
  // Nothing is drawn unless the whole screen fits.
  if (!terminal.Open(message)) {
    output.Line(message);
    return kExitNotDone;
  }

  timing::DetectMultitasker();
  screens::SetUpScreen();
  timing::InstallIdleKeyReader();
  InstallDatabaseScreens();

  toolkit::ClearWindow();
  screens::DrawScreenFrame(tic::kProgramTitle, tic::kNoticeLine, true);
  screens::StartHelp(*services.dos, HelpPlaces());

  tic::HatchRequest request;
  HatchLoop(terminal.Services(), request, tic_dir);
  screens::EndHelp();

  toolkit::ClearWindow();
  toolkit::FlushScreen();
  return kExitDone;
}

}  // namespace hatch
