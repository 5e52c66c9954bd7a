/*
 * Puts process-wide state back to its start value, mostly by assigning a fresh object through an
 * accessor that returns a reference. One function covers the run's data, the other the screen and
 * the idle routine. Neither calls the other, so a test that has touched both kinds of state needs
 * both calls.
 */
#include "testkit/program_state.h"

#include "areadb/database_screens.h"
#include "areadb/database_settings.h"
#include "areadb/lock_retry.h"
#include "config/bbs_config.h"
#include "config/suite_environment.h"
#include "config/system_config.h"
#include "hatch/screens/lock_window.h"
#include "platform/wait_hook.h"
#include "screens/colour_set.h"
#include "screens/help_start.h"
#include "screens/message_box.h"
#include "screens/message_device.h"
#include "screens/pick_help_topic.h"
#include "screens/status_items.h"
#include "tic/name_wait_notice.h"
#include "tic/tic_name_search.h"
#include "timing/idle_key_reader.h"
#include "timing/idle_step.h"
#include "timing/multitasker.h"
#include "toolkit/settings.h"

namespace testkit {

void ResetProgramState() {
  tic::NameWindow() = {};
  config::Suite() = {};
  config::SystemConfig() = {};
  config::Bbs() = {};
  areadb::Settings() = {};
  areadb::ScreenHooks() = {};
  areadb::LockRetryCount() = 0;
  screens::PickHelpTopic() = 0;
  screens::EndHelp();
  screens::HelpSectionBase() = 0;
}

void ResetScreenState() {
  // Its window goes while the toolkit still holds it: the toolkit's reset frees every window.
  hatch::RemoveLockWindow();
  toolkit::ResetToolkit();
  // Taking the text is what empties the device; the copy is dropped, so the next test does not
  // find words left by this one.
  Text255 unread;
  screens::TakeDeviceText(unread);
  screens::Colours() = screens::ColourSet{};
  screens::QuietFlag() = false;
  timing::KeyReader() = timing::KeyReaderState{};
  timing::Multitasker() = timing::MultitaskerState{};
  // A null callback takes out what a test installed, which might otherwise be called after the
  // test's objects are gone.
  timing::SetIdleWork(nullptr);
  screens::ForgetShownClock();
  platform::SetWaitHook(nullptr);
  tic::SetNameWaitNotice(nullptr);
}

}  // namespace testkit
