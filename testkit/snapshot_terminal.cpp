/*
 * Wraps the headless terminal's key reading so that each key is stored with the screen it was
 * pressed on. The screen is copied before the wait, and the copy is dropped when the wait ends
 * without a key.
 */
#include "testkit/snapshot_terminal.h"

namespace testkit {

// The pointer leads into the vector, so a later ReadKey that stores a snapshot may invalidate it.
const KeySnapshot* SnapshotTerminal::SnapshotAt(platform::KeyWord key) const {
  for (const KeySnapshot& snapshot : snapshots_) {
    if (snapshot.Key == key) return &snapshot;
  }
  return nullptr;
}

platform::KeyWord SnapshotTerminal::ReadKey(std::uint32_t timeout_ms) {
  // The cells as they would be presented before the wait: Lines() reads the grid itself.
  KeySnapshot snapshot;
  snapshot.Lines = Lines();
  for (int row = 1; row <= Grid().Rows(); ++row) {
    std::string attributes;
    for (int column = 1; column <= Grid().Columns(); ++column) attributes += static_cast<char>(AttrAt(row, column));
    snapshot.Attributes.push_back(attributes);
  }
  snapshot.CursorRow = CursorRow();
  snapshot.CursorColumn = CursorColumn();
  const platform::KeyWord key = HeadlessTerminal::ReadKey(timeout_ms);
  snapshot.Key = key;
  if (key != platform::kNoKey) snapshots_.push_back(std::move(snapshot));
  return key;
}

}  // namespace testkit
