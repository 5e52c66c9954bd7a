// The toolkit's program-wide settings and its one state, which tests reset.
//
// The toolkit draws into the grid of the active services' terminal
// (platform::Active().terminal); with no terminal every drawing call does nothing and
// no key is ever waiting.
#pragma once

#include <array>
#include <cstdint>

namespace toolkit {

struct Settings {
  // Frame characters: upper-left, upper-right, lower-left, lower-right, horizontal,
  // vertical.  Single lines until SetBorderCharacters.
  std::array<std::uint8_t, 6> Border = {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};
  bool Shadow = false;
  std::uint8_t ShadowAttr = 0x08;
  bool Explode = false;
  std::uint16_t ExplodeDelayMs = 15;  // per step of the opening animation
  bool Sound = false;                 // a click of the speaker as a window opens
  bool NoteCtrlBreak = true;
  bool DirectCursor = true;
  bool UseShadowVideoBuffer = false;
};

// The settings in force.
const Settings& CurrentSettings();

// Settings, with the names the screens use.  They act on windows shown afterwards.
void SetBorderCharacters(std::uint8_t upper_left, std::uint8_t upper_right,
                         std::uint8_t lower_left, std::uint8_t lower_right,
                         std::uint8_t horizontal, std::uint8_t vertical);
// The shadow recolours the cells right of (two columns) and below (one row) a window.
void WindowShadow(bool on);
void WindowShadowAttr(std::uint8_t attr);
// A window opens growing from its middle, one step per delay.
void WindowExplode(bool on);
void WindowExplodeDelay(std::uint16_t ms);
void WindowSound(bool on);

// With NoteCtrlBreak on, Ctrl-C and Ctrl-Break read as keys are also noted, and
// CtrlBreakNoted reports (and clears) that; off, they are ordinary keys.
void NoteCtrlBreak(bool on);
bool CtrlBreakNoted();

// Video settings of a PC screen.  A terminal has no video memory to write to directly and
// no multitasker shadow buffer: they are kept for the program's set-up, nothing more.
void DirectCursor(bool on);
void UseShadowVideoBuffer(bool on);

// (Re)binds the toolkit to the active terminal: the screen size is taken from its grid
// and the whole screen is repainted at the next flush.  Windows shown stay shown.
void ReinitScreen();

// Puts the whole toolkit back to its start: every window freed, settings and hooks to
// their defaults, cursor hidden.  For tests; the program never calls it.
void ResetToolkit();

}  // namespace toolkit
