// Turns the bytes a terminal sends into DOS key words.  A small parser, fed byte strings;
// it knows the common VT and xterm sequences, the modifier forms CSI 1;m X and CSI n;m ~,
// CSI Z, the extended forms CSI k;m u and CSI 27;m;k ~ (the only way a terminal tells
// Ctrl-Enter from Enter), 8-bit meta, the characters of the terminal's character set (UTF-8,
// ISO-8859-1, ...) as the cells that show them, and whatever sequences the terminal's own
// description adds (AddSequence).
//
// ESC starts a sequence, so a lone ESC cannot be told from the start of one until a little
// time has passed: the backend waits the escape delay while Pending() and then calls Expire,
// which makes ESC alone Esc and ESC + character Alt with that character.
//
// What a terminal sends besides keys is taken whole and gives no key: control strings
// (OSC, DCS, APC, PM, SOS, up to BEL or ST), control sequences of any length, X10 mouse
// reports, and the 8-bit forms of the introducers.  A string or sequence whose end does not
// come within the escape delay ends there, so the keys after it are keys again.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/charset.h"
#include "platform/terminal/cell_characters.h"
#include "platform/terminal/keys.h"

namespace platform {

class KeyDecoder {
 public:
  // How long a lone ESC waits for the rest of a sequence: short enough that Esc feels
  // immediate, long enough for a sequence split across reads on a remote link.
  static constexpr std::uint32_t kEscapeDelayMs = 40;

  // Characters arrive in charset and become the cells (of cells) that show them; one that
  // no cell shows gives no key.  Both must outlive the decoder.
  KeyDecoder(const CellCharacters& cells, const Charset& charset) : cells_(&cells), charset_(&charset) {}

  // Adds (or overrides) a whole sequence, such as a terminfo key string.  Sequences must
  // start with ESC or be a single byte; others are ignored.
  void AddSequence(std::string_view bytes, KeyWord key);

  // Takes bytes from the terminal.  Complete keys become available through Next at once.
  void Feed(std::string_view bytes);

  // True while held bytes may still become a longer sequence, or while the rest of a
  // foreign sequence is being skipped.
  bool Pending() const { return !held_.empty() || skip_ != Skip::None; }

  // The escape delay has passed: resolves the held bytes as they stand.
  void Expire();

  // True when a decoded key is waiting.
  bool HasKey() const { return !ready_.empty(); }

  // Takes the next decoded key; false when none is waiting.
  bool Next(KeyWord& key);

 private:
  enum class Match { None, Prefix, Whole };
  // The rest of a foreign sequence that is dropped as it comes, without being held.
  enum class Skip { None, ControlString, ControlSequence };
  struct Sequence {
    std::string Bytes;
    KeyWord Key;
  };

  void Decode(bool expired);
  // Tries the held bytes from the start; returns the number of bytes used, 0 when more
  // are needed (and not expired).
  std::size_t DecodeOne(bool expired);
  std::size_t DecodeEscape(bool expired);
  std::size_t DecodeControlSequence(std::size_t start, bool expired);
  std::size_t DecodeSs3(std::size_t start, bool expired);
  // Starts skipping a control string whose introducer takes length bytes.
  std::size_t BeginControlString(std::size_t length);
  // Drops held bytes of the sequence being skipped; ends the skip at its end.
  std::size_t SkipRest(bool expired);
  std::size_t DecodeCharacter(bool expired);
  Match MatchTable(std::size_t& length, KeyWord& key) const;
  void Emit(KeyWord key);

  const CellCharacters* cells_;
  const Charset* charset_;
  std::vector<Sequence> extra_;
  std::string held_;
  Skip skip_ = Skip::None;
  std::deque<KeyWord> ready_;
};

}  // namespace platform
