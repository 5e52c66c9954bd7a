/*
 * Asks the terminfo database, through curses, for the terminal's strings and colour count and
 * gathers them in one plain structure. setupterm has to come first, because tigetstr and tigetnum
 * read the entry it loads. Absent strings come out empty, and absent keys are left out of the
 * list.
 */
#include "platform/terminal/terminfo.h"

#include <curses.h>
#include <term.h>

namespace platform {
namespace {

// tigetstr gives null for an absent string and -1 for a name that is no string capability; both
// become an empty string.
std::string StringCapability(const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return value;
}

struct KeyCapability {
  const char* Name;
  KeyWord Key;
};

// The terminal's own strings for the keys the program knows; the decoder's built-in
// sequences cover the common VT and xterm forms besides these.
constexpr KeyCapability kKeyCapabilities[] = {
    {"kcuu1", keys::kUp},     {"kcud1", keys::kDown},   {"kcub1", keys::kLeft},
    {"kcuf1", keys::kRight},  {"khome", keys::kHome},   {"kend", keys::kEnd},
    {"kpp", keys::kPgUp},     {"knp", keys::kPgDn},     {"kich1", keys::kIns},
    {"kdch1", keys::kDel},    {"kbs", keys::kBackspace}, {"kcbt", keys::kShiftTab},
    {"kent", keys::kGreyEnter},
    {"kf1", 0x3B00},  {"kf2", 0x3C00},  {"kf3", 0x3D00},  {"kf4", 0x3E00},
    {"kf5", 0x3F00},  {"kf6", 0x4000},  {"kf7", 0x4100},  {"kf8", 0x4200},
    {"kf9", 0x4300},  {"kf10", 0x4400}, {"kf11", 0x8500}, {"kf12", 0x8600},
    {"kLFT5", keys::kCtrlLeft}, {"kRIT5", keys::kCtrlRight},
};

}  // namespace

TerminalDescription LoadTerminalDescription(int fd) {
  TerminalDescription description;
  int error = 0;
  // Given a place for the error, setupterm returns on failure instead of ending the program; the
  // caller then gets Found false, 16 colours and no strings.
  if (setupterm(nullptr, fd, &error) != OK) return description;
  description.Found = true;
  int colours = tigetnum(const_cast<char*>("colors"));
  // A missing count comes back negative and becomes 8, while 256 stays 256.
  description.Colours = colours > 0 ? colours : 8;
  description.KeypadOn = StringCapability("smkx");
  description.KeypadOff = StringCapability("rmkx");
  description.AlternateOn = StringCapability("smcup");
  description.AlternateOff = StringCapability("rmcup");
  description.LineDrawing.Pairs = StringCapability("acsc");
  description.LineDrawing.Enter = StringCapability("smacs");
  description.LineDrawing.Leave = StringCapability("rmacs");
  description.LineDrawing.Enable = StringCapability("enacs");
  for (const auto& capability : kKeyCapabilities) {
    std::string bytes = StringCapability(capability.Name);
    if (!bytes.empty()) description.Keys.emplace_back(std::move(bytes), capability.Key);
  }
  return description;
}

}  // namespace platform
