/*
 * Pairs digits taken from the clock with a running counter until an exclusive create succeeds. The
 * static hint carries the last success into the next call.
 */
#include "hatch/tic_name_search.h"

#include "text/dos_path.h"
#include "hatch/tic_name.h"
#include "platform/services.h"

namespace hatch {

TicNameHint& NameHint() {
  static TicNameHint hint;
  return hint;
}

HatchOutcome CreateFreeTicFile(std::string_view ticDir, std::string& name, int& handle) {
  platform::Services& services = platform::Active();
  TicNameHint& hint = NameHint();
  std::uint16_t counter = 0;
  CountedText<4> window;
  unsigned triedInWindow = 0;
  for (;;) {
    const CountedText<4> digits = TicNameDigits(TicTimeNumber());
    if (!(digits == window)) {
      window = digits;
      // Only the tally restarts with a new window; the counter runs on.
      triedInWindow = 0;
      if (counter == 0 && hint.Directory == ticDir && hint.Window == digits) {
        // One less, since the loop adds one before use: with Next at 6, counter becomes 5 and
        // suffix 6 is tried first.
        counter = static_cast<std::uint16_t>(hint.Next - 1);
        triedInWindow = hint.Known;
      }
    }
    if (triedInWindow >= kNamesPerWindow) {
      services.clock->Sleep(1000);
      continue;
    }
    ++counter;
    ++triedInWindow;
    name = TicFileName(ticDir, digits.View(), counter);
    if (name.size() > Text79::kCapacity) return HatchOutcome::ControlFileNameTooLong;
    // Spares a create call; the create below still decides, and kFileExists there just continues
    // the loop.
    if (text::FileExists(name)) continue;
    const platform::DosError error = services.dos->CreateNew(name, 0, handle);
    if (error == platform::dos::kOk) {
      hint = {Text255(ticDir), digits, static_cast<std::uint16_t>(counter + 1), triedInWindow};
      return HatchOutcome::Hatched;
    }
    if (error != platform::dos::kFileExists) return HatchOutcome::CannotCreateControlFile;
  }
}

}  // namespace hatch
