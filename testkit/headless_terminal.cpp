/*
 * Plays a terminal from one queue of steps, in which keys and size changes keep the order they
 * were pushed in. The input calls look at the head of that queue: a key stays until ReadKey takes
 * it, while a resize is moved into the pending flag by whichever call meets it first and is then
 * collected through TakeResizeEvent. Drawing goes into the grid, which the text and attribute
 * getters read back.
 */
#include "testkit/headless_terminal.h"

#include "platform/charset.h"
#include "platform/services.h"
#include "platform/terminal/key_decoder.h"
#include "platform/cp437.h"

namespace testkit {

HeadlessTerminal::HeadlessTerminal(int rows, int columns) : grid_(rows, columns), rows_available_(rows) {}

void HeadlessTerminal::PushKey(platform::KeyWord key) { keys_.push_back({key}); }

void HeadlessTerminal::PushKeys(std::initializer_list<platform::KeyWord> keys) {
  for (platform::KeyWord key : keys) keys_.push_back({key});
}

void HeadlessTerminal::PushText(std::string_view text) {
  for (char c : text) keys_.push_back({platform::KeyForCharacter(static_cast<std::uint8_t>(c))});
}

void HeadlessTerminal::SimulateResize(int rows) {
  // Only the rows reported as available change; the grid keeps the size it was built with.
  if (rows > 0) rows_available_ = rows;
  resize_pending_ = true;
}

// rows must be above 0, because a step with Rows 0 counts as a key.
void HeadlessTerminal::PushResize(int rows) { keys_.push_back({platform::kNoKey, rows}); }

bool HeadlessTerminal::TakeScriptedResize() {
  if (keys_.empty() || keys_.front().Rows == 0) return false;
  SimulateResize(keys_.front().Rows);
  keys_.pop_front();
  return true;
}

void HeadlessTerminal::PushBytes(std::string_view bytes) {
  platform::KeyDecoder decoder(platform::kCp437Characters, platform::Utf8Charset());
  decoder.Feed(bytes);
  // Input ends here, so a lone ESC still held as a possible sequence start has to be let go as a
  // key.
  decoder.Expire();
  platform::KeyWord key;
  while (decoder.Next(key)) keys_.push_back({key});
}

std::string HeadlessTerminal::RowText(int row) const { return TextAt(row, 1, grid_.Columns()); }

std::string HeadlessTerminal::TextAt(int row, int column, int count) const {
  std::string text;
  // Stops at the grid's edge, so the text can be shorter than count: column 78 with count 10 on 80
  // columns gives 3 characters.
  for (int c = column; c < column + count && grid_.Contains(row, c); ++c) {
    text += static_cast<char>(grid_.At(row, c).Char);
  }
  return text;
}

std::uint8_t HeadlessTerminal::AttrAt(int row, int column) const {
  return grid_.Contains(row, column) ? grid_.At(row, column).Attr : 0;
}

std::uint8_t HeadlessTerminal::CharAt(int row, int column) const {
  return grid_.Contains(row, column) ? grid_.At(row, column).Char : 0;
}

std::vector<std::string> HeadlessTerminal::Lines() const {
  std::vector<std::string> lines;
  for (int row = 1; row <= grid_.Rows(); ++row) lines.push_back(RowText(row));
  return lines;
}

void HeadlessTerminal::Present() {
  ++presents_;
  grid_.ClearDamage();
}

void HeadlessTerminal::SetCursor(int row, int column, platform::CursorShape shape) {
  cursor_row_ = row;
  cursor_column_ = column;
  shape_ = shape;
}

bool HeadlessTerminal::KeyWaiting() {
  if (TakeScriptedResize()) return false;
  return !keys_.empty() || when_empty_ != platform::kNoKey;
}

bool HeadlessTerminal::WaitForInput(std::uint32_t ms) {
  if (KeyWaiting()) return true;
  // Tested after KeyWaiting, which may just have made a scripted resize pending; the wait then
  // ends without moving the clock.
  if (resize_pending_) return false;
  // Nothing scripted can arrive: the time passes on the clock in force.
  platform::Clock* clock = platform::Active().clock;
  if (clock != nullptr && ms != kWaitForever) clock->Sleep(ms);
  return false;
}

platform::KeyWord HeadlessTerminal::ReadKey(std::uint32_t timeout_ms) {
  if (TakeScriptedResize()) return platform::kNoKey;
  if (keys_.empty()) {
    // With the script empty this call can only pass the time, so its result is not needed.
    if (when_empty_ == platform::kNoKey) WaitForInput(timeout_ms);
    return when_empty_;
  }
  platform::KeyWord key = keys_.front().Key;
  keys_.pop_front();
  return key;
}

bool HeadlessTerminal::TakeResizeEvent() {
  bool pending = resize_pending_;
  resize_pending_ = false;
  return pending;
}

void HeadlessTerminal::Redraw() {
  ++redraws_;
  grid_.DamageAll();
}

}  // namespace testkit
