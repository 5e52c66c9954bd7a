// The text of one entry field while it is edited: the characters, the cursor, the insert
// state and the window of visible columns that follows the cursor.  No drawing and no
// keys: the entry screen turns keys into these operations and draws what they leave.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace toolkit {

// What a field accepts, fixed when it is added to its screen.
struct FieldRules {
  // One picture character per place: '!' upper-cases what is typed there, 'X' (and any
  // other picture character) takes it as typed.  Its length bounds what can be typed.
  std::string Picture;
  bool Numeric = false;          // only digits, '-' and '.'
  bool ControlChars = false;     // control characters (below 0x20, and DEL) may be typed
  bool InsertPushesOut = false;  // inserting into a full field drops its last character
  // A text that starts with '/' is a host path, whose letter case matters: it keeps the
  // case it is typed in, '!' places included.
  bool HostPathsKeepCase = false;
};

class FieldEditor {
 public:
  FieldEditor(const FieldRules& rules, int visible_width);

  // Starts editing a text with the cursor on its first character.  A text longer than the
  // picture (set by the program, not typed) is kept whole: it can be shortened and
  // overwritten, never lengthened.
  void Load(std::string_view text);

  const std::string& Text() const { return text_; }
  int Cursor() const { return cursor_; }
  // The index of the first character shown in the visible columns.
  int Scroll() const { return scroll_; }

  // Types a character at the cursor, inserting or overwriting; false when the field
  // refuses it (not allowed here, or no room).
  bool Type(std::uint8_t ch, bool insert);
  // False when there was nothing to delete.
  bool DeleteLeft();
  bool DeleteAtCursor();
  void Clear();

  void Left();
  void Right();
  void Home();
  void End();
  // To the start of the previous word, or of the next one (the end when there is none).
  void WordLeft();
  void WordRight();

 private:
  int MaxLength() const;
  // The last place the cursor may stand: after the text, or on its last character when
  // the field is full.
  int CursorLimit() const;
  bool Accepts(std::uint8_t ch) const;
  bool KeepsCase() const;
  // The character shown and stored at a place for one typed there.
  std::uint8_t Cased(int place, std::uint8_t ch, bool keeps_case) const;
  // After an edit: a text that became a host path, or stopped being one, is cased anew
  // from what was typed.
  void Recase(bool kept_case_before);
  void Erase(int place);
  void Settle();  // clamps the cursor and moves the visible window to it

  FieldRules rules_;
  int visible_;
  std::string text_;
  // The text as typed (or loaded), place for place, before the '!' places upper-cased it.
  std::string typed_;
  int cursor_ = 0;
  int scroll_ = 0;
  // The last place was just typed: the cursor shows on it, but stands behind it, so that
  // a further character is refused instead of overwriting it.
  bool past_end_ = false;
};

}  // namespace toolkit
