// Key words as DOS delivers them: scan code x 256 + character.  A key that produces a
// character carries its scan code and the code-page-437 character; a key without one
// (arrows, function keys, Alt combinations) carries its scan code and 0.
#pragma once

#include <cstdint>

namespace platform {

using KeyWord = std::uint16_t;

constexpr KeyWord kNoKey = 0;  // nothing was read

namespace keys {

constexpr KeyWord kEsc = 0x011B;
constexpr KeyWord kEnter = 0x1C0D;
constexpr KeyWord kCtrlEnter = 0x1C0A;  // also Ctrl-J, as on DOS
constexpr KeyWord kAltEnter = 0x1C00;
constexpr KeyWord kTab = 0x0F09;
constexpr KeyWord kShiftTab = 0x0F00;
constexpr KeyWord kBackspace = 0x0E08;
constexpr KeyWord kSpace = 0x3920;

constexpr KeyWord kUp = 0x4800;
constexpr KeyWord kDown = 0x5000;
constexpr KeyWord kLeft = 0x4B00;
constexpr KeyWord kRight = 0x4D00;
constexpr KeyWord kHome = 0x4700;
constexpr KeyWord kEnd = 0x4F00;
constexpr KeyWord kPgUp = 0x4900;
constexpr KeyWord kPgDn = 0x5100;
constexpr KeyWord kIns = 0x5200;
constexpr KeyWord kDel = 0x5300;

constexpr KeyWord kCtrlLeft = 0x7300;
constexpr KeyWord kCtrlRight = 0x7400;
constexpr KeyWord kCtrlHome = 0x7700;
constexpr KeyWord kCtrlEnd = 0x7500;
constexpr KeyWord kCtrlPgUp = 0x8400;
constexpr KeyWord kCtrlPgDn = 0x7600;

constexpr KeyWord kF1 = 0x3B00;
constexpr KeyWord kF2 = 0x3C00;
constexpr KeyWord kF3 = 0x3D00;
constexpr KeyWord kF10 = 0x4400;
constexpr KeyWord kF11 = 0x8500;
constexpr KeyWord kF12 = 0x8600;
constexpr KeyWord kAltF1 = 0x6800;

// The grey keys of an enhanced keyboard that a terminal can tell apart from their twins
// (the keypad's Enter and slash, in application keypad mode).  Their scan code is 0xE0;
// a component that treats them like the main keys maps them with MainKeyOf.
constexpr KeyWord kGreyEnter = 0xE00D;
constexpr KeyWord kGreyCtrlEnter = 0xE00A;
constexpr KeyWord kGreySlash = 0xE02F;

}  // namespace keys

// The key word of a typed code-page-437 character: the scan code of its key on a US
// keyboard for ASCII characters (so 'a' is 0x1E61 and 'A' 0x1E41), scan code 0 for the
// characters above 0x7F, which DOS users typed on the numeric keypad.
KeyWord KeyForCharacter(std::uint8_t ch);

// Alt with a letter, digit or punctuation key: (scan code, 0), so Alt+H is 0x2300.
// kNoKey when ch has no key of its own.
KeyWord AltKeyFor(std::uint8_t ch);

// Ctrl with a letter (either case): (scan code, 1..26), so Ctrl-Y is 0x1519.
// kNoKey when letter is not a letter.
KeyWord CtrlKeyFor(std::uint8_t letter);

// The main-keyboard key a grey key stands for (keypad Enter is Enter); other keys unchanged.
KeyWord MainKeyOf(KeyWord key);

}  // namespace platform
