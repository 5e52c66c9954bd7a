// A terminal for tests: a grid of a fixed size, keys from a script, and the grid handed
// back as text lines and attributes.  ReadKey never waits for a key that cannot come:
// with the script empty it gives kNoKey at once (or the key set by DeliverWhenEmpty),
// so a test never hangs.  WaitForInput with nothing scripted passes the time on the
// active services' clock (a fake clock moves on), so timed waits end.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/terminal.h"

namespace testkit {

class HeadlessTerminal : public platform::Terminal {
 public:
  explicit HeadlessTerminal(int rows = 25, int columns = 80);

  // The script.
  void PushKey(platform::KeyWord key);
  void PushKeys(std::initializer_list<platform::KeyWord> keys);
  // Each character as the key that types it (KeyForCharacter).
  void PushText(std::string_view text);
  // Terminal bytes, decoded as the host terminal of a UTF-8 locale decodes them (lone ESC
  // included).
  void PushBytes(std::string_view bytes);
  std::size_t KeysLeft() const { return keys_.size(); }
  // Once the script is empty, KeyWaiting is true and ReadKey gives this key (kNoKey, the
  // default, turns that off): a guard that ends loops which would otherwise wait on.
  void DeliverWhenEmpty(platform::KeyWord key) { when_empty_ = key; }
  // Simulates the terminal changing its size (rows 0: keeping it): TakeResizeEvent reports
  // it once.  PushResize puts such a change into the script, after the keys before it.
  void SimulateResize(int rows = 0);
  void PushResize(int rows);

  // The grid.  Rows and columns from 1.
  std::string RowText(int row) const;                    // code-page-437 bytes
  std::string TextAt(int row, int column, int count) const;
  std::uint8_t AttrAt(int row, int column) const;
  std::uint8_t CharAt(int row, int column) const;
  std::vector<std::string> Lines() const;                // RowText of every row

  // What the toolkit did with the terminal.
  int Presents() const { return presents_; }
  int Redraws() const { return redraws_; }
  int Bells() const { return bells_; }
  int CursorRow() const { return cursor_row_; }
  int CursorColumn() const { return cursor_column_; }
  platform::CursorShape Shape() const { return shape_; }

  // platform::Terminal
  platform::ScreenGrid& Grid() override { return grid_; }
  int RowsAvailable() override { return rows_available_; }
  void Present() override;
  void SetCursor(int row, int column, platform::CursorShape shape) override;
  bool KeyWaiting() override;
  bool WaitForInput(std::uint32_t ms) override;
  platform::KeyWord ReadKey(std::uint32_t timeout_ms) override;
  bool TakeResizeEvent() override;
  void Redraw() override;
  void Bell() override { ++bells_; }

 private:
  platform::ScreenGrid grid_;
  // A scripted key, or a resize to Rows when Rows > 0.
  struct Step {
    platform::KeyWord Key = platform::kNoKey;
    int Rows = 0;
  };
  // A resize at the head of the script becomes the pending event: true when one did.
  bool TakeScriptedResize();

  std::deque<Step> keys_;
  int rows_available_;
  platform::KeyWord when_empty_ = platform::kNoKey;
  bool resize_pending_ = false;
  int presents_ = 0;
  int redraws_ = 0;
  int bells_ = 0;
  int cursor_row_ = 1;
  int cursor_column_ = 1;
  platform::CursorShape shape_ = platform::CursorShape::Hidden;
};

}  // namespace testkit
