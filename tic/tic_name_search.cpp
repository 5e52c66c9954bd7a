#include "tic/tic_name_search.h"

#include <algorithm>
#include <memory>

#include "tic/name_wait_notice.h"
#include "platform/dos_names.h"
#include "platform/services.h"
#include "platform/stop_request.h"

namespace tic {
namespace {

namespace dos = platform::dos;

constexpr std::string_view kControlExtension = ".TIC";
constexpr std::string_view kTemporaryExtension = ".TMP";

int Base36Digit(char c) {
  c = platform::UpperAscii(c);
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return -1;
}

// A name of the program's form, VR + four digits + two suffix characters + extension, in any
// letter case.
struct OwnName {
  std::string_view Digits;
  int Suffix = -1;
  bool Temporary = false;
};

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSuffixCharacter(char c) { return IsDecimalDigit(c) || (c >= 'A' && c <= 'Z'); }

// Exactly a temporary as this program spells it: VR, four decimal digits, two upper-case
// base-36 characters, .TMP.  The suite's other programs keep names such as VRTOSS01.TMP or
// vrsetup1.tmp in the same directory; only this form is ever taken for a crash's leftover.
bool IsOwnTemporary(std::string_view name) {
  return name.size() == 12 && name.starts_with("VR") && std::all_of(name.begin() + 2, name.begin() + 6, IsDecimalDigit) &&
         IsSuffixCharacter(name[6]) && IsSuffixCharacter(name[7]) && name.substr(8) == kTemporaryExtension;
}

bool ParseOwnName(std::string_view name, OwnName& own) {
  if (name.size() != 12 || !platform::EqualIgnoringCase(name.substr(0, 2), "VR")) return false;
  const std::string_view extension = name.substr(8);
  own.Temporary = platform::EqualIgnoringCase(extension, kTemporaryExtension);
  if (!own.Temporary && !platform::EqualIgnoringCase(extension, kControlExtension)) return false;
  const int high = Base36Digit(name[6]);
  const int low = Base36Digit(name[7]);
  if (high < 0 || low < 0) return false;
  own.Digits = name.substr(2, 4);
  own.Suffix = high * 36 + low;
  return true;
}

// Seconds since a file was last written, from its DOS date and time against the clock.
std::int32_t AgeInSeconds(platform::Clock& clock, const platform::FoundEntry& entry) {
  const std::int32_t written =
      TicTimeNumberOf(static_cast<std::uint16_t>(1980 + (entry.DosDate >> 9)), (entry.DosDate >> 5) & 0x0F,
                      entry.DosDate & 0x1F, entry.DosTime >> 11, (entry.DosTime >> 5) & 0x3F, (entry.DosTime & 0x1F) * 2);
  // In unsigned arithmetic, so that the difference survives the wrap of 2038.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(TicTimeNumber(clock)) - static_cast<std::uint32_t>(written));
}

// The one read of the directory for a window.  A directory that cannot be read leaves every
// name free: the claim of a name still fails on one that exists.  Only a plain file is
// removed, never a link or what it leads to, nor a directory or device.
void ReadWindow(const platform::Services& services, std::string_view tic_dir, TicNameWindow& window, bool tidy) {
  platform::Dos& dos = *services.dos;
  const std::string directory(tic_dir);
  platform::FoundEntry entry;
  constexpr std::uint8_t kEveryEntry = dos::kAttrDirectory | dos::kAttrHidden | dos::kAttrSystem;
  for (platform::DosError found = dos.FindFirst(directory + "VR*.*", kEveryEntry, entry); found == dos::kOk;
       found = dos.FindNext(entry)) {
    OwnName own;
    if (!ParseOwnName(entry.Name, own)) continue;
    if (tidy && IsOwnTemporary(entry.Name) && AgeInSeconds(*services.clock, entry) > kStaleTemporarySeconds &&
        dos.DeletePlainFile(directory + entry.Name, kStaleTemporarySeconds) == dos::kOk)
      continue;
    if (platform::EqualIgnoringCase(own.Digits, window.Digits.View()))
      window.Taken.set(static_cast<std::size_t>(own.Suffix));
  }
}

}  // namespace

TicNameWindow& NameWindow() {
  static TicNameWindow window;
  return window;
}

NameClaim ClaimNextTicName(const platform::Services& services, std::string_view tic_dir, std::string& name,
                           bool tidy) {
  TicNameWindow& window = NameWindow();
  const CountedText<4> digits = TicNameDigits(TicTimeNumber(*services.clock));
  if (!(window.Directory == tic_dir) || !(window.Digits == digits)) {
    const bool without_links = window.Directory == tic_dir && window.WithoutLinks;
    window = {Text255(tic_dir), digits, {}, 0, without_links};
    ReadWindow(services, tic_dir, window, tidy);
  }
  if (window.Taken.all()) return NameClaim::WindowFull;
  do ++window.Counter;
  while (window.Taken.test(window.Counter % kNamesPerWindow));
  window.Taken.set(window.Counter % kNamesPerWindow);
  name = TicFileName(tic_dir, digits.View(), window.Counter);
  return name.size() > Text79::kCapacity ? NameClaim::TooLong : NameClaim::Claimed;
}

bool WaitForNextWindow(const platform::Services& services) {
  platform::Clock& clock = *services.clock;
  const CountedText<4> full = NameWindow().Digits;
  std::int32_t now = TicTimeNumber(clock);
  if (!(TicNameDigits(now) == full)) return true;
  unsigned shown = SecondsToNextWindow(now);
  const std::unique_ptr<NameWaitNotice> notice = OpenNameWaitNotice(*services.output, shown);
  for (;;) {
    if (platform::StopAsked()) return false;
    clock.Sleep(250);
    now = TicTimeNumber(clock);
    if (!(TicNameDigits(now) == full)) return true;
    if (const unsigned left = SecondsToNextWindow(now); left != shown) notice->Update(shown = left);
  }
}

std::string TemporaryName(std::string_view name) {
  std::string temporary(name.substr(0, name.size() - kControlExtension.size()));
  temporary += kTemporaryExtension;
  return temporary;
}

}  // namespace tic
