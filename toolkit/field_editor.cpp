/*
 * Edits one field held as two strings of equal length, the text shown and the text as typed. An
 * edit changes both at the same index, lets Recase rework the shown one when the host path rule
 * starts or stops applying, and ends in Settle, which brings cursor and scroll back into range.
 * The cursor moves therefore set a rough position and leave the limits to Settle.
 */
#include "toolkit/field_editor.h"

#include <algorithm>

#include "platform/control_characters.h"
#include "toolkit/keyboard.h"

namespace toolkit {

FieldEditor::FieldEditor(const FieldRules& rules, int visible_width)
    : rules_(rules), visible_(std::max(1, visible_width)) {}

void FieldEditor::Load(std::string_view text) {
  text_.assign(text);
  typed_.assign(text);
  cursor_ = 0;
  scroll_ = 0;
  past_end_ = false;
}

int FieldEditor::MaxLength() const {
  return std::max(static_cast<int>(rules_.Picture.size()), static_cast<int>(text_.size()));
}

int FieldEditor::CursorLimit() const {
  const int length = static_cast<int>(text_.size());
  const int picture = static_cast<int>(rules_.Picture.size());
  // With a picture of five places, a text of three lets the cursor stand at 3, behind the text,
  // while a text of five stops it at 4, on the last character.
  if (length >= picture) return std::max(0, length - 1);
  return length;
}

bool FieldEditor::Accepts(std::uint8_t ch) const {
  if (platform::IsControlCharacter(static_cast<char>(ch)) && !rules_.ControlChars) return false;
  if (rules_.Numeric && !((ch >= '0' && ch <= '9') || ch == '-' || ch == '.')) return false;
  return true;
}

bool FieldEditor::KeepsCase() const {
  return rules_.HostPathsKeepCase && !typed_.empty() && typed_[0] == '/';
}

std::uint8_t FieldEditor::Cased(int place, std::uint8_t ch, bool keeps_case) const {
  const bool upper = !keeps_case && place < static_cast<int>(rules_.Picture.size()) && rules_.Picture[place] == '!';
  return upper ? UpcaseChar(ch) : ch;
}

// The caller must take KeepsCase before it changes typed_, since only the difference shows that
// the rule switched. Inserting '/' before a typed "abc" under '!' places turns the shown "ABC"
// into "/abc".
void FieldEditor::Recase(bool kept_case_before) {
  const bool keeps_case = KeepsCase();
  if (keeps_case == kept_case_before) return;
  for (std::size_t i = 0; i < typed_.size(); ++i) {
    text_[i] = static_cast<char>(Cased(static_cast<int>(i), static_cast<std::uint8_t>(typed_[i]), keeps_case));
  }
}

bool FieldEditor::Type(std::uint8_t ch, bool insert) {
  const int picture = static_cast<int>(rules_.Picture.size());
  if (picture == 0 || past_end_ || !Accepts(ch)) return false;
  const int length = static_cast<int>(text_.size());
  const bool kept_case = KeepsCase();
  const char typed = static_cast<char>(ch);

  // Overwriting comes first because it needs no room, so it also works in a full field or a loaded
  // text longer than the picture.
  if (cursor_ < length && !insert) {
    typed_[cursor_] = typed;
  } else if (length < picture) {
    typed_.insert(typed_.begin() + cursor_, typed);
    text_.insert(text_.begin() + cursor_, typed);
  } else if (insert && rules_.InsertPushesOut && cursor_ < length) {
    // The last character goes before the new one is inserted, so the length stays the same;
    // cursor_ < length keeps the insertion point within the shortened strings.
    typed_.pop_back();
    text_.pop_back();
    typed_.insert(typed_.begin() + cursor_, typed);
    text_.insert(text_.begin() + cursor_, typed);
  } else {
    return false;
  }
  // Recase does nothing when the path rule is unchanged, so the new character must be cased here,
  // by the rule as it stands after the edit.
  text_[cursor_] = static_cast<char>(Cased(cursor_, ch, KeepsCase()));
  Recase(kept_case);
  ++cursor_;
  // Taken before Settle, which moves the cursor back and clears past_end_. In an empty field of
  // three places the third character leaves the cursor at 3, Settle returns it to 2, and the flag
  // then makes a fourth be refused.
  const bool filled = cursor_ >= picture;
  Settle();
  past_end_ = filled;
  return true;
}

bool FieldEditor::DeleteLeft() {
  const int length = static_cast<int>(text_.size());
  // In a full field the cursor stops on the last character instead of after it; there
  // Backspace takes that character, as if the cursor stood behind it.
  if (length > 0 && length >= static_cast<int>(rules_.Picture.size()) && cursor_ == length - 1) {
    Erase(length - 1);
    Settle();
    return true;
  }
  if (cursor_ == 0) return false;
  --cursor_;
  Erase(cursor_);
  Settle();
  return true;
}

bool FieldEditor::DeleteAtCursor() {
  if (cursor_ >= static_cast<int>(text_.size())) return false;
  Erase(cursor_);
  Settle();
  return true;
}

void FieldEditor::Erase(int place) {
  const bool kept_case = KeepsCase();
  text_.erase(text_.begin() + place);
  typed_.erase(typed_.begin() + place);
  Recase(kept_case);
}

void FieldEditor::Clear() {
  text_.clear();
  typed_.clear();
  cursor_ = 0;
  Settle();
}

void FieldEditor::Left() {
  if (cursor_ > 0) --cursor_;
  Settle();
}

void FieldEditor::Right() {
  ++cursor_;
  Settle();
}

void FieldEditor::Home() {
  cursor_ = 0;
  Settle();
}

void FieldEditor::End() {
  cursor_ = CursorLimit();
  Settle();
}

void FieldEditor::WordLeft() {
  int i = cursor_;
  while (i > 0 && text_[i - 1] == ' ') --i;
  while (i > 0 && text_[i - 1] != ' ') --i;
  cursor_ = i;
  Settle();
}

void FieldEditor::WordRight() {
  const int length = static_cast<int>(text_.size());
  int i = cursor_;
  while (i < length && text_[i] != ' ') ++i;
  while (i < length && text_[i] == ' ') ++i;
  cursor_ = i;
  Settle();
}

void FieldEditor::Settle() {
  past_end_ = false;
  cursor_ = std::clamp(cursor_, 0, CursorLimit());
  if (cursor_ < scroll_) scroll_ = cursor_;
  if (cursor_ >= scroll_ + visible_) scroll_ = cursor_ - visible_ + 1;
  // Show as much of the text as fits once it has been shortened.
  const int shown_end = std::min(static_cast<int>(text_.size()) + 1, MaxLength());
  // With 10 columns, a picture of 20 and a text of 12, shown_end is 13 and the scroll at most 3,
  // which keeps the place behind the text visible.
  scroll_ = std::max(0, std::min(scroll_, shown_end - visible_));
}

}  // namespace toolkit
