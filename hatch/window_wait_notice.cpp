/*
 * Tells the user of the wait in one of two ways, chosen once at construction by whether a terminal
 * service is there. Without one, the constructor gives a notice and Update passes on a new
 * progress text; with one, Update replaces a message box. The destructor ends whichever is in use.
 */
#include "hatch/window_wait_notice.h"

#include <string>

#include "hatch/tic_name.h"
#include "platform/services.h"
#include "screens/message_box.h"

namespace hatch {
namespace {

std::string Waiting(unsigned seconds) { return "waiting " + std::to_string(seconds) + " s"; }

std::string AllTaken(std::string_view window) {
  return "all " + std::to_string(kNamesPerWindow) + " control file names of this " + std::string(window) + " are taken";
}

}  // namespace

WindowWaitNotice::WindowWaitNotice(unsigned seconds) : full_screen_(platform::Active().terminal != nullptr) {
  if (!full_screen_) platform::Active().output->Notice(AllTaken("100-second window") + "; " + Waiting(seconds));
  Update(seconds);
}

WindowWaitNotice::~WindowWaitNotice() {
  if (!full_screen_) {
    platform::Output& output = *platform::Active().output;
    if (output.ProgressShown()) output.Progress("");
    return;
  }
  toolkit::FreeWindow(box_);
}

void WindowWaitNotice::Update(unsigned seconds_left) {
  if (!full_screen_) {
    platform::Active().output->Progress(Waiting(seconds_left) + " for the next window of control file names");
    return;
  }
  // Drawn anew with each second, short enough for one line of the box.
  toolkit::FreeWindow(box_);
  std::string text = AllTaken("window") + "; " + Waiting(seconds_left);
  // AllTaken begins with a small "all"; the box text opens with it, so it becomes "All".
  text[0] = 'A';
  screens::DrawMessageBox(box_, text);  // on the terminal before each second's sleep (wait hook)
}

}  // namespace hatch
