/*
 * Chooses and words the notice shown while a hatch waits for free names. The notice lives as long
 * as the wait: making it prints the lasting line, Update counts down, and its destructor ends the
 * progress line.
 */
#include "tic/name_wait_notice.h"

#include "tic/tic_name.h"
#include "platform/output.h"

namespace tic {
namespace {

std::string Waiting(unsigned seconds) { return "waiting " + std::to_string(seconds) + " s"; }

NameWaitNoticeMaker& InstalledMaker() {
  // Being local to the function, it is ready at the first call, even one made during static
  // initialization.
  static NameWaitNoticeMaker maker = nullptr;
  return maker;
}

class StandardErrorNotice final : public NameWaitNotice {
 public:
  StandardErrorNotice(platform::Output& output, unsigned seconds) : output_(output) {
    output_.Notice(AllNamesTaken("100-second window", seconds));
    Update(seconds);
  }
  ~StandardErrorNotice() override {
    if (output_.ProgressShown()) output_.Progress("");
  }

  void Update(unsigned seconds_left) override {
    output_.Progress(Waiting(seconds_left) + " for the next window of control file names");
  }

 private:
  platform::Output& output_;
};

}  // namespace

void SetNameWaitNotice(NameWaitNoticeMaker maker) { InstalledMaker() = maker; }

std::unique_ptr<NameWaitNotice> OpenNameWaitNotice(platform::Output& output, unsigned seconds) {
  // The maker must not return null: WaitForNextWindow calls Update through the result unchecked.
  if (NameWaitNoticeMaker maker = InstalledMaker()) return maker(seconds);
  return std::make_unique<StandardErrorNotice>(output, seconds);
}

std::string AllNamesTaken(std::string_view window, unsigned seconds) {
  return "all " + std::to_string(kNamesPerWindow) + " control file names of this " + std::string(window) +
         " are taken; " + Waiting(seconds);
}

}  // namespace tic
