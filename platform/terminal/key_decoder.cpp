#include "platform/terminal/key_decoder.h"

#include <algorithm>
#include <array>


namespace platform {
namespace {

constexpr char kEscByte = 0x1B;
// The 8-bit forms of ESC [ and ESC O.
constexpr std::uint8_t kCsi8 = 0x9B;
constexpr std::uint8_t kSs38 = 0x8F;
// A control sequence longer than this without its final byte is no key: it is skipped
// up to its final byte without being held.
constexpr std::size_t kLongestSequence = 32;
// The modifier parameter is 1 + the modifier bits; the extended forms have eight bits.
constexpr std::uint32_t kLargestModifier = 256;
// An X10 mouse report: ESC [ M and three bytes of button, column and row.
constexpr std::size_t kMouseReportBytes = 3;

// ESC ] (OSC), ESC P (DCS), ESC X (SOS), ESC ^ (PM) and ESC _ (APC) start a control string,
// which runs to BEL or ST (ESC \).
bool IsStringIntroducer(std::uint8_t c) { return c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_'; }
bool IsStringIntroducer8(std::uint8_t b) { return b == 0x9D || b == 0x90 || b == 0x98 || b == 0x9E || b == 0x9F; }

// Modifier bits of the xterm forms: parameter m = 1 + bits.
constexpr int kShift = 1;
constexpr int kAlt = 2;
constexpr int kCtrl = 4;
constexpr int kMeta = 8;

int ModifierBits(int m) {
  int bits = m >= 1 ? m - 1 : 0;
  if (bits & kMeta) bits |= kAlt;
  return bits;
}

// A key of the editing block or the arrows, with its DOS words: plain, Ctrl, Alt.
struct NavigationKey {
  KeyWord Plain, Ctrl, Alt;
};
constexpr NavigationKey kUp{0x4800, 0x8D00, 0x9800};
constexpr NavigationKey kDown{0x5000, 0x9100, 0xA000};
constexpr NavigationKey kRight{0x4D00, 0x7400, 0x9D00};
constexpr NavigationKey kLeft{0x4B00, 0x7300, 0x9B00};
constexpr NavigationKey kHome{0x4700, 0x7700, 0x9700};
constexpr NavigationKey kEnd{0x4F00, 0x7500, 0x9F00};
constexpr NavigationKey kPgUp{0x4900, 0x8400, 0x9900};
constexpr NavigationKey kPgDn{0x5100, 0x7600, 0xA100};
constexpr NavigationKey kIns{0x5200, 0x9200, 0xA200};
constexpr NavigationKey kDel{0x5300, 0x9300, 0xA300};

// Shift leaves these keys as they are, as it did on DOS without Num Lock.
KeyWord WithModifiers(const NavigationKey& key, int bits) {
  if (bits & kCtrl) return key.Ctrl;
  if (bits & kAlt) return key.Alt;
  return key.Plain;
}

// F1 to F12 with modifiers: DOS has separate words for Shift, Ctrl and Alt.
KeyWord FunctionKeyWith(int n, int bits) {
  if (n < 1 || n > 12) return kNoKey;
  if (n <= 10) {
    int base = (bits & kCtrl) ? 0x5E : (bits & kAlt) ? 0x68 : (bits & kShift) ? 0x54 : 0x3B;
    return static_cast<KeyWord>((base + n - 1) << 8);
  }
  int base = (bits & kCtrl) ? 0x89 : (bits & kAlt) ? 0x8B : (bits & kShift) ? 0x87 : 0x85;
  return static_cast<KeyWord>((base + n - 11) << 8);
}

// The key of one byte below 0x20 (or DEL) as a terminal sends it.
KeyWord ControlByteKey(std::uint8_t b) {
  switch (b) {
    case 0x00: return 0x0300;  // Ctrl-@, Ctrl-Space
    case 0x08: return keys::kBackspace;
    case 0x09: return keys::kTab;
    case 0x0A: return keys::kCtrlEnter;  // Ctrl-J
    case 0x0D: return keys::kEnter;
    case 0x1C: return 0x2B1C;
    case 0x1D: return 0x1B1D;
    case 0x1E: return 0x071E;
    case 0x1F: return 0x0C1F;
    case 0x7F: return keys::kBackspace;
    default: return b >= 0x01 && b <= 0x1A ? CtrlKeyFor(static_cast<std::uint8_t>('A' + b - 1)) : kNoKey;
  }
}

// A key given by its Unicode value and modifiers (CSI k;m u and CSI 27;m;k ~).
KeyWord CodepointKey(std::uint32_t k, int bits, const CellCharacters& cells) {
  const bool ctrl = bits & kCtrl, alt = bits & kAlt, shift = bits & kShift;
  switch (k) {
    case 13: return ctrl ? keys::kCtrlEnter : alt ? keys::kAltEnter : keys::kEnter;
    case 9: return ctrl ? 0x9400 : alt ? 0xA500 : shift ? keys::kShiftTab : keys::kTab;
    case 27: return alt ? 0x0100 : keys::kEsc;
    case 8:
    case 127: return ctrl ? 0x0E7F : alt ? 0x0E00 : keys::kBackspace;
    case 57414: return ctrl ? keys::kGreyCtrlEnter : keys::kGreyEnter;  // keypad Enter
    case 57410: return keys::kGreySlash;                                 // keypad slash
    default: break;
  }
  if (k >= 0x20 && k < 0x7F) {
    auto ch = static_cast<std::uint8_t>(k);
    const bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
    if (ctrl && letter) return CtrlKeyFor(ch);
    if (alt) return AltKeyFor(ch);
    if (shift && ch >= 'a' && ch <= 'z') ch = static_cast<std::uint8_t>(ch - 'a' + 'A');
    return KeyForCharacter(ch);
  }
  if (k >= 0xE000 && k <= 0xF8FF) return kNoKey;  // other functional keys of the extended form
  const int cell = CellOfCharacter(cells, static_cast<char32_t>(k));
  return cell >= 0 ? KeyForCharacter(static_cast<std::uint8_t>(cell)) : kNoKey;
}

// CSI n ~ (and n;m ~).
KeyWord TildeKey(int n, int bits) {
  switch (n) {
    case 1: case 7: return WithModifiers(kHome, bits);
    case 2: return WithModifiers(kIns, bits);
    case 3: return WithModifiers(kDel, bits);
    case 4: case 8: return WithModifiers(kEnd, bits);
    case 5: return WithModifiers(kPgUp, bits);
    case 6: return WithModifiers(kPgDn, bits);
    case 11: case 12: case 13: case 14: case 15: return FunctionKeyWith(n - 10, bits);
    case 17: case 18: case 19: case 20: case 21: return FunctionKeyWith(n - 11, bits);
    case 23: case 24: return FunctionKeyWith(n - 12, bits);
    default: return kNoKey;
  }
}

// The final letter of CSI ... X or SS3 X for the arrows, Home, End and F1 to F4.
KeyWord LetterKey(char final, int bits) {
  switch (final) {
    case 'A': return WithModifiers(kUp, bits);
    case 'B': return WithModifiers(kDown, bits);
    case 'C': return WithModifiers(kRight, bits);
    case 'D': return WithModifiers(kLeft, bits);
    case 'H': return WithModifiers(kHome, bits);
    case 'F': return WithModifiers(kEnd, bits);
    case 'P': return FunctionKeyWith(1, bits);
    case 'Q': return FunctionKeyWith(2, bits);
    case 'R': return FunctionKeyWith(3, bits);
    case 'S': return FunctionKeyWith(4, bits);
    default: return kNoKey;
  }
}

// The keypad in application mode (SS3 forms): grey Enter and slash keep their E0 words;
// the digits and operators are the keypad's own keys.
KeyWord KeypadKey(char final) {
  switch (final) {
    case 'M': return keys::kGreyEnter;
    case 'o': return keys::kGreySlash;
    case 'j': return 0x372A;
    case 'k': return 0x4E2B;
    case 'm': return 0x4A2D;
    case 'n': return 0x532E;
    case 'X': return KeyForCharacter('=');
    default: break;
  }
  if (final >= 'p' && final <= 'y') {
    static constexpr std::array<std::uint8_t, 10> kDigitScan = {0x52, 0x4F, 0x50, 0x51, 0x4B,
                                                               0x4C, 0x4D, 0x47, 0x48, 0x49};
    int digit = final - 'p';
    return static_cast<KeyWord>(kDigitScan[digit] << 8 | ('0' + digit));
  }
  return kNoKey;
}

}  // namespace

void KeyDecoder::AddSequence(std::string_view bytes, KeyWord key) {
  if (bytes.empty() || (bytes.size() > 1 && bytes[0] != kEscByte)) return;
  for (auto& sequence : extra_) {
    if (sequence.Bytes == bytes) {
      sequence.Key = key;
      return;
    }
  }
  extra_.push_back({std::string(bytes), key});
}

void KeyDecoder::Feed(std::string_view bytes) {
  held_.append(bytes);
  Decode(false);
}

void KeyDecoder::Expire() {
  Decode(true);
  skip_ = Skip::None;
}

bool KeyDecoder::Next(KeyWord& key) {
  if (ready_.empty()) return false;
  key = ready_.front();
  ready_.pop_front();
  return true;
}

void KeyDecoder::Emit(KeyWord key) {
  if (key != kNoKey) ready_.push_back(key);
}

void KeyDecoder::Decode(bool expired) {
  while (!held_.empty()) {
    if (skip_ != Skip::None) {
      held_.erase(0, SkipRest(expired));
      if (skip_ != Skip::None) break;  // all of it skipped, or a final ESC waits for its '\'
      continue;
    }
    std::size_t used = DecodeOne(expired);
    if (used == 0) break;
    held_.erase(0, used);
  }
}

std::size_t KeyDecoder::BeginControlString(std::size_t length) {
  skip_ = Skip::ControlString;
  return length;
}

std::size_t KeyDecoder::SkipRest(bool expired) {
  for (std::size_t i = 0; i < held_.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(held_[i]);
    if (skip_ == Skip::ControlSequence) {
      if (b >= 0x40 && b <= 0x7E) {  // its final byte
        skip_ = Skip::None;
        return i + 1;
      }
      if (b < 0x20 || b > 0x7E) {  // not part of it: decoded on its own
        skip_ = Skip::None;
        return i;
      }
      continue;
    }
    // A control string ends at BEL or ST; CAN and SUB cancel it; another ESC ends it and
    // starts what follows.
    if (b == 0x07 || b == 0x18 || b == 0x1A) {
      skip_ = Skip::None;
      return i + 1;
    }
    if (b == static_cast<std::uint8_t>(kEscByte)) {
      if (i + 1 == held_.size() && !expired) return i;
      skip_ = Skip::None;
      return i + 1 < held_.size() && held_[i + 1] == '\\' ? i + 2 : i;
    }
  }
  return held_.size();
}

KeyDecoder::Match KeyDecoder::MatchTable(std::size_t& length, KeyWord& key) const {
  Match best = Match::None;
  for (const auto& sequence : extra_) {
    const std::string& s = sequence.Bytes;
    if (held_.size() >= s.size()) {
      if (held_.compare(0, s.size(), s) == 0) {
        length = s.size();
        key = sequence.Key;
        return Match::Whole;
      }
    } else if (s.compare(0, held_.size(), held_) == 0) {
      best = Match::Prefix;
    }
  }
  return best;
}

std::size_t KeyDecoder::DecodeOne(bool expired) {
  std::size_t length = 0;
  KeyWord key = kNoKey;
  Match match = MatchTable(length, key);
  if (match == Match::Whole) {
    Emit(key);
    return length;
  }
  if (match == Match::Prefix && !expired) return 0;

  auto b = static_cast<std::uint8_t>(held_[0]);
  if (b == kEscByte) return DecodeEscape(expired);
  if (b == kCsi8) return DecodeControlSequence(1, expired);
  if (b == kSs38) return DecodeSs3(1, expired);
  if (IsStringIntroducer8(b)) return BeginControlString(1);
  if (b >= 0x80) return DecodeCharacter(expired);
  if (b < 0x20 || b == 0x7F) {
    Emit(ControlByteKey(b));
  } else {
    Emit(KeyForCharacter(b));
  }
  return 1;
}

std::size_t KeyDecoder::DecodeEscape(bool expired) {
  if (held_.size() == 1) {
    if (!expired) return 0;
    Emit(keys::kEsc);
    return 1;
  }
  auto c = static_cast<std::uint8_t>(held_[1]);
  if (c == '[' || c == 'O') {
    if (held_.size() == 2) {
      if (!expired) return 0;
      Emit(AltKeyFor(c));  // ESC [ alone was Alt+[ (or Alt+O)
      return 2;
    }
    return c == '[' ? DecodeControlSequence(2, expired) : DecodeSs3(2, expired);
  }
  if (IsStringIntroducer(c)) {
    if (held_.size() == 2 && !expired) return 0;
    // Alone, or before another ESC (the key held down), it was Alt with the character.
    if (held_.size() > 2 && held_[2] != kEscByte) return BeginControlString(2);
    Emit(AltKeyFor(c));
    return 2;
  }
  if (c >= 0x20 && c < 0x7F) {
    Emit(AltKeyFor(c));
    return 2;
  }
  switch (c) {
    case 0x7F:
    case 0x08: Emit(0x0E00); return 2;  // Alt-Backspace
    case 0x0D: Emit(keys::kAltEnter); return 2;
    case 0x09: Emit(0xA500); return 2;  // Alt-Tab
    default: break;
  }
  // ESC before ESC, another control byte or a non-ASCII character: Esc, then that key.
  Emit(keys::kEsc);
  return 1;
}

std::size_t KeyDecoder::DecodeControlSequence(std::size_t start, bool expired) {
  if (held_.size() == start) {
    if (!expired) return 0;
    return start;  // an introducer alone is no key
  }
  // The Linux console's F1 to F5: ESC [ [ A to ESC [ [ E.
  if (held_[start] == '[') {
    if (held_.size() == start + 1) {
      if (!expired) return 0;
      return held_.size();  // cut short: noise
    }
    char f = held_[start + 1];
    if (f >= 'A' && f <= 'E') Emit(FunctionKeyWith(f - 'A' + 1, 0));
    return start + 2;
  }

  std::size_t i = start;
  while (i < held_.size()) {
    auto b = static_cast<std::uint8_t>(held_[i]);
    if (b >= 0x40 && b <= 0x7E) break;   // final byte
    if (b < 0x20 || b > 0x7E) {          // not part of a sequence: drop what came so far
      return i;
    }
    if (i - start >= kLongestSequence) {
      skip_ = Skip::ControlSequence;
      return i;
    }
    ++i;
  }
  if (i == held_.size()) {
    if (!expired) return 0;
    return held_.size();  // a sequence cut short is dropped
  }
  const char final = held_[i];
  const std::string_view body(held_.data() + start, i - start);
  const std::size_t used = i + 1;

  if (body.empty() && final == 'M') {
    if (held_.size() < used + kMouseReportBytes) return expired ? held_.size() : 0;
    return used + kMouseReportBytes;
  }

  // Private forms (mouse reports, answers to queries) are no keys.
  if (!body.empty() && (body[0] == '<' || body[0] == '=' || body[0] == '>' || body[0] == '?')) {
    return used;
  }

  // Numeric parameters separated by ';'; of sub-parameters (':') only the first counts.
  std::array<std::uint32_t, 4> params{};
  std::array<bool, 4> present{};
  std::size_t count = 0;
  bool in_sub = false;
  for (char ch : body) {
    if (ch == ';') {
      if (++count >= params.size()) return used;
      in_sub = false;
    } else if (ch == ':') {
      in_sub = true;
    } else if (ch >= '0' && ch <= '9') {
      if (in_sub) continue;
      if (params[count] > 1000000) return used;
      params[count] = params[count] * 10 + static_cast<std::uint32_t>(ch - '0');
      present[count] = true;
    } else {
      return used;  // intermediate bytes: no key of ours
    }
  }
  ++count;
  auto param = [&](std::size_t n, std::uint32_t fallback) {
    return n < count && present[n] ? params[n] : fallback;
  };
  // Parameters no key has (a count before an arrow's letter, a modifier beyond every
  // modifier bit) make the sequence something else than a key.
  if (param(1, 1) > kLargestModifier) return used;
  if (final != '~' && final != 'u' && param(0, 1) != 1) return used;

  switch (final) {
    case 'Z': Emit(keys::kShiftTab); break;
    case '~':
      if (param(0, 0) == 27) {
        Emit(CodepointKey(param(2, 0), ModifierBits(static_cast<int>(param(1, 1))), *cells_));
      } else {
        Emit(TildeKey(static_cast<int>(param(0, 0)), ModifierBits(static_cast<int>(param(1, 1)))));
      }
      break;
    case 'u': Emit(CodepointKey(param(0, 0), ModifierBits(static_cast<int>(param(1, 1))), *cells_)); break;
    default: Emit(LetterKey(final, ModifierBits(static_cast<int>(param(1, 1))))); break;
  }
  return used;
}

std::size_t KeyDecoder::DecodeSs3(std::size_t start, bool expired) {
  // ESC O [modifier digits] final
  std::size_t i = start;
  std::uint32_t modifier = 0;
  while (i < held_.size() && held_[i] >= '0' && held_[i] <= '9') {
    if (i - start >= kLongestSequence) {
      skip_ = Skip::ControlSequence;
      return i;
    }
    modifier = std::min<std::uint32_t>(modifier * 10 + static_cast<std::uint32_t>(held_[i] - '0'), kLargestModifier + 1);
    ++i;
  }
  if (i == held_.size()) {
    if (!expired) return 0;
    return held_.size();
  }
  const char final = held_[i];
  if (modifier > kLargestModifier) return i + 1;
  KeyWord key = LetterKey(final, ModifierBits(modifier == 0 ? 1 : static_cast<int>(modifier)));
  if (key == kNoKey) key = KeypadKey(final);
  Emit(key);
  return i + 1;
}

std::size_t KeyDecoder::DecodeCharacter(bool expired) {
  char32_t value = 0;
  int length = charset_->Decode(held_, value);
  if (length == 0 && !expired) return 0;
  if (length <= 0) {
    // No character of the set: the byte is an 8-bit meta key, Alt with the character of
    // its low 7 bits.
    Emit(AltKeyFor(static_cast<std::uint8_t>(held_[0] & 0x7F)));
    return 1;
  }
  const int cell = CellOfCharacter(*cells_, value);
  if (cell >= 0) Emit(KeyForCharacter(static_cast<std::uint8_t>(cell)));
  return static_cast<std::size_t>(length);
}

}  // namespace platform
