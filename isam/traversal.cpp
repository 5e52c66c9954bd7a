// Key search and sequential traversal.  A key's position is a root-to-leaf path in its
// descriptor; a lost position is found again from the last entry the caller received.
#include "isam/engine.h"
#include "isam/engine_call.h"
#include "isam/key_compare.h"

namespace isam {

namespace {

void ForgetLastEntry(KeyDescriptor& d) { d.HasLastEntry = false; }

}  // namespace

// Adds a page to the path.  The path has room for 8 levels, which a sound tree of order 31
// never exceeds; a deeper one is damaged or cyclic.
bool Engine::PushPathPage(KeyDescriptor& d, std::int32_t page) {
  if (d.PathDepth == kMaxPathDepth) {
    Fail(error::kFileDefect);
    return false;
  }
  ++d.PathDepth;
  d.KeyPath[d.PathDepth] = {page, 0};
  return true;
}

bool Engine::SearchKey(Fileblock& fileblock, int k, const KeyText& key, std::int32_t& record_number) {
  KeyDescriptor& d = fileblock.Keys[k];
  d.PositionValid = false;
  d.PathDepth = 0;
  bool found = false;
  std::int32_t page = d.RootPage;
  while (page != 0 && !found) {
    if (!PushPathPage(d, page)) return false;
    const PageImage* image = pages_.GetPage(fileblock, k, page);
    if (!image) return false;
    int lo = 1;
    int hi = image->ItemCount;
    int mid = 0;
    while (lo <= hi) {
      mid = (lo + hi) / 2;
      const PageItem& item = image->Item(mid);
      int c = CompareKeys(key.View(), item.Key(), record_number, item.RecordNumber, d.AllowDuplicates);
      if (c <= 0) hi = mid - 1;
      if (c >= 0) lo = mid + 1;
    }
    if (lo - hi > 1) {
      found = true;
      record_number = image->Item(mid).RecordNumber;
      hi = mid;
    } else {
      page = image->ChildAfter(hi);
    }
    d.KeyPath[d.PathDepth].Index = static_cast<std::uint8_t>(hi);
  }
  if (!found) {
    while (d.PathDepth > 0 && d.KeyPath[d.PathDepth].Index == 0) --d.PathDepth;
  }
  d.PositionValid = true;
  return found;
}

void Engine::ResetKeyPosition(Fileblock* fileblock, std::int16_t k) {
  Call call(*this, fileblock, false, k);
  if (!call.Entered()) return;
  KeyDescriptor& d = fileblock->Keys[k];
  d.PathDepth = 0;
  d.PositionValid = true;
  ForgetLastEntry(d);
}

void Engine::NextKeyInOrder(Fileblock* fileblock, std::int16_t k, std::int32_t& record_number, KeyText& key) {
  Call call(*this, fileblock, false, k);
  if (call.Entered()) NextKey(*fileblock, k, record_number, key);
}

void Engine::NextKeyInRun(Fileblock* fileblock, std::int16_t k, std::int32_t& record_number, KeyText& key) {
  Call call(*this, fileblock, false, k, true);
  if (call.Entered()) NextKey(*fileblock, k, record_number, key);
}

// The entry protocol ends the run: this is no step of it.
void Engine::EndKeyRun(Fileblock* fileblock) { Call call(*this, fileblock, false); }

void Engine::NextKey(Fileblock& fileblock, std::int16_t k, std::int32_t& record_number, KeyText& key) {
  KeyDescriptor& d = fileblock.Keys[k];
  if (d.PathDepth == 0) {
    d.PositionValid = true;
    ForgetLastEntry(d);
  }
  if (!d.PositionValid) {
    if (!d.SequentialAllowed) {
      Fail(error::kSequentialNotAllowed);
      return;
    }
    std::int32_t searched = record_number;
    SearchKey(fileblock, k, key, searched);
    if (EngineError != error::kNone) return;
    ClearEngineStatus();
    d.HasLastEntry = true;
    d.LastRecord = record_number;
    d.LastKey = key;
  }
  d.PositionValid = false;

  // Into the subtree after the position, down to its first entry; image is the deepest page.
  const PageImage* image = nullptr;
  std::int32_t child = d.RootPage;
  if (d.PathDepth > 0) {
    const PathEntry& deepest = d.KeyPath[d.PathDepth];
    image = pages_.GetPage(fileblock, k, deepest.Page);
    if (!image) return;
    child = image->ChildAfter(deepest.Index);
  }
  while (child != 0) {
    if (!PushPathPage(d, child)) return;
    image = pages_.GetPage(fileblock, k, child);
    if (!image) return;
    child = image->LeftChild;
  }
  if (d.PathDepth > 0) {
    // Up past the pages whose items are all behind the position.
    while (d.PathDepth > 1 && d.KeyPath[d.PathDepth].Index >= image->ItemCount) {
      --d.PathDepth;
      image = pages_.GetPage(fileblock, k, d.KeyPath[d.PathDepth].Page);
      if (!image) return;
    }
    PathEntry& deepest = d.KeyPath[d.PathDepth];
    if (deepest.Index < image->ItemCount) {
      ++deepest.Index;
      const PageItem& item = image->Item(deepest.Index);
      if (d.HasLastEntry && CompareKeys(item.Key(), d.LastKey.View(), item.RecordNumber, d.LastRecord, true) <= 0) {
        Fail(error::kFileDefect);
        return;
      }
      key = item.Key();
      record_number = item.RecordNumber;
      d.HasLastEntry = true;
      d.LastKey = key;
      d.LastRecord = record_number;
    } else {
      d.PathDepth = 0;
    }
  }
  d.PositionValid = true;
  if (d.PathDepth == 0) {
    ForgetLastEntry(d);
    Fail(error::kNoLargerKey);
  }
}

}  // namespace isam
