#include "testkit/writer_station.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace testkit {

namespace {

namespace dos = platform::dos;

constexpr std::uint8_t kShared = dos::kReadWrite | dos::kDenyNone | dos::kNoInherit;
constexpr std::uint32_t kLastSlotByte = 0x7FFFFFFF;
constexpr std::uint32_t kRetryStepMs = 20;
constexpr int kWriteRetries = 50;
constexpr std::uint16_t kPiece = 32768;

}  // namespace

WriterStation::WriterStation(platform::Dos& dos, std::string_view name, int key_count, int workstations)
    : dos_(dos), name_(name), key_count_(key_count), workstations_(workstations),
      set_size_(ChangeSetBytes(key_count)) {}

WriterStation::~WriterStation() { Leave(); }

bool WriterStation::Open() {
  if (dialog_ != -1) return true;
  if (dos_.Open(name_ + ".DIA", kShared, dialog_) != dos::kOk) return false;
  if (dos_.Open(name_ + ".DAT", kShared, data_) != dos::kOk ||
      (key_count_ > 0 && dos_.Open(name_ + ".IX", kShared, index_) != dos::kOk)) {
    Leave();
    return false;
  }
  return true;
}

bool WriterStation::Join() {
  if (!Open()) return false;
  for (int s = 1; s <= workstations_; ++s) {
    // Slot s is the byte s below kLastSlotByte, so slot 1 locks 0x7FFFFFFE. When none is free, the
    // files stay open.
    if (dos_.LockRegion(dialog_, kLastSlotByte - static_cast<std::uint32_t>(s), 1) == dos::kOk) {
      slot_ = s;
      return true;
    }
  }
  return false;
}

void WriterStation::Leave() {
  // The dialog file goes last, so the slot's lock is kept until the other two are closed. The -1
  // lets a second call close nothing.
  for (int* handle : {&index_, &data_, &dialog_}) {
    if (*handle != -1) (void)dos_.Close(*handle);
    *handle = -1;
  }
  slot_ = 0;
}

// Sets lie end to end from kChangeSetsOffset, set 0 belonging to no slot. The exclusive lock
// leaves a gap at the station's own set: with 4-byte sets, slot 2 of 3 gets bytes 0 to 7 and 12 to
// 15 from there.
std::vector<WriterStation::Span> WriterStation::Spans(Region region) const {
  const auto z = static_cast<std::uint32_t>(set_size_);
  const auto s = static_cast<std::uint32_t>(slot_);
  const auto w = static_cast<std::uint32_t>(workstations_);
  switch (region) {
    case Region::Open: return {{kChangeSetsOffset, 1}};
    case Region::Sets: return {{kChangeSetsOffset + z, w * z}};
    case Region::Read: return {{kChangeSetsOffset + s * z, z}};
    case Region::Exclusive: {
      std::vector<Span> spans;
      if (s > 0) spans.push_back({kChangeSetsOffset, s * z});
      if (s < w) spans.push_back({kChangeSetsOffset + (s + 1) * z, (w - s) * z});
      return spans;
    }
    case Region::AllSlots: return {{kLastSlotByte - w, w}};
  }
  return {};
}

bool WriterStation::Hold(Region region) {
  std::vector<Span> spans = Spans(region);
  for (std::size_t i = 0; i < spans.size(); ++i) {
    // All or nothing: when a later span is refused, the earlier ones are unlocked, so no half-held
    // lock remains.
    if (dos_.LockRegion(dialog_, spans[i].Offset, spans[i].Length) != dos::kOk) {
      while (i-- > 0) (void)dos_.UnlockRegion(dialog_, spans[i].Offset, spans[i].Length);
      return false;
    }
  }
  return true;
}

bool WriterStation::HoldWaiting(Region region, std::uint32_t wait_ms) {
  // Counts the sleeps, not the time the attempts take: a wait_ms of 0 still makes one attempt, and
  // 30 makes three, at 0, 20 and 40.
  for (std::uint32_t waited = 0;; waited += kRetryStepMs) {
    if (Hold(region)) return true;
    if (waited >= wait_ms) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(kRetryStepMs));
  }
}

void WriterStation::Release(Region region) {
  for (const Span& span : Spans(region)) (void)dos_.UnlockRegion(dialog_, span.Offset, span.Length);
}

bool WriterStation::WriteAt(int handle, std::uint32_t offset, std::string_view bytes, bool ends_file) {
  std::uint32_t position = 0;
  if (dos_.Seek(handle, static_cast<std::int32_t>(offset), dos::kFromStart, position) != dos::kOk) return false;
  for (std::size_t done = 0; done < bytes.size();) {
    auto piece = static_cast<std::uint16_t>(std::min<std::size_t>(kPiece, bytes.size() - done));
    std::uint16_t written = 0;
    if (dos_.Write(handle, bytes.data() + done, piece, written) != dos::kOk || written != piece) return false;
    done += piece;
  }
  std::uint16_t none = 0;
  return !ends_file || dos_.Write(handle, bytes.data(), 0, none) == dos::kOk;  // the file ends here
}

bool WriterStation::WriteFile(int handle, const std::string& bytes) { return WriteAt(handle, 0, bytes, true); }

bool WriterStation::ReadFile(int handle, std::string& bytes) {
  bytes.clear();
  std::uint32_t position = 0;
  if (dos_.Seek(handle, 0, dos::kFromStart, position) != dos::kOk) return false;
  for (;;) {
    char piece[kPiece];
    std::uint16_t moved = 0;
    if (dos_.Read(handle, piece, kPiece, moved) != dos::kOk) return false;
    bytes.append(piece, moved);
    if (moved < kPiece) return true;
  }
}

void WriterStation::MarkOtherStations(std::string& dialog) const {
  for (int s = 1; s <= workstations_; ++s) {
    if (s == slot_) continue;
    for (int bit = 0; bit <= key_count_ + 1; ++bit) {
      dialog[kChangeSetsOffset + static_cast<std::size_t>(s * set_size_ + bit / 8)] |= static_cast<char>(1 << (bit % 8));
    }
  }
}

bool WriterStation::Rewrite(const FileblockImage& image) { return RewriteWithin(image, std::string::npos); }

bool WriterStation::RewriteHalf(const FileblockImage& image) { return RewriteWithin(image, image.Index.size() / 2); }

bool WriterStation::RewriteWithin(const FileblockImage& image, std::size_t index_bytes) {
  // Under the exclusive lock only a reader's look for locks can meet a write of this station:
  // on a network file system that look takes a lock for a moment.  As a program of the suite
  // answers the critical error, the write is tried again after a pause, for a while.
  const platform::CriticalErrorHandler before = dos_.GetCriticalErrorHandler();
  int retries = 0;
  dos_.SetCriticalErrorHandler([&](std::uint8_t) {
    if (++retries > kWriteRetries) return platform::CriticalAnswer::Fail;
    std::this_thread::sleep_for(std::chrono::milliseconds(kRetryStepMs));
    return platform::CriticalAnswer::Retry;
  });
  const bool rewritten = RewriteFiles(image, index_bytes);
  dos_.SetCriticalErrorHandler(before);
  return rewritten;
}

bool WriterStation::RewriteFiles(const FileblockImage& image, std::size_t index_bytes) {
  std::string dialog;
  std::string data;
  std::string index;
  if (!ReadFile(dialog_, dialog) || !ReadFile(data_, data) || (key_count_ > 0 && !ReadFile(index_, index))) {
    return false;
  }
  // The journal goes to the server before any page: from then on a station killed in the
  // middle leaves what the next writer puts back.  A journal already there (a change of this
  // station that failed, a station that died) stays, as the files may be half written: its
  // stations' sets are gone under it, so each of them re-reads everything.
  const std::string clean = ChangeSets(key_count_, workstations_);
  const bool pending = dialog.size() != clean.size() || dialog.compare(1, 2, clean, 1, 2) != 0;
  if (pending) {
    dialog = clean;
  } else if (!WriteJournal(JournalOf(data, index))) {
    return false;
  }
  MarkOtherStations(dialog);
  // Committed before the change is marked: a network client may otherwise keep the pages
  // until after the exclusive lock is gone, and a station that sees the mark reads old ones.
  // The index never gets shorter: pages a change gives up stay in the file, as a writer of the
  // suite keeps them on its free list, and a journal's page written back lands inside it.
  const std::string_view index_part = std::string_view(image.Index).substr(0, index_bytes);
  if (!WriteFile(data_, image.Data) || (key_count_ > 0 && !WriteAt(index_, 0, index_part, false)) ||
      dos_.Commit(data_) != dos::kOk || (key_count_ > 0 && dos_.Commit(index_) != dos::kOk)) {
    return false;
  }
  if (index_part.size() < image.Index.size()) return true;  // a station that stops here
  // The marker, which is also the journal's end word, empties the journal: then the sets.
  const std::string_view sets(dialog);
  return WriteAt(dialog_, 1, sets.substr(1, 2), false) && dos_.Commit(dialog_) == dos::kOk &&
         WriteAt(dialog_, kChangeSetsOffset, sets.substr(kChangeSetsOffset), true);
}

// Each step reaches the server before the next, as a client may send the pages of one file in
// any order: the entries behind the marker, then the first type word over the marker.  Until
// then the journal is empty, after it whole.  A write of the first three bytes is one the disk
// does not tear.
bool WriterStation::WriteJournal(std::string_view journal) {
  return WriteAt(dialog_, kChangeSetsOffset, journal.substr(kChangeSetsOffset), true) &&
         dos_.Commit(dialog_) == dos::kOk && WriteAt(dialog_, 0, journal.substr(0, kChangeSetsOffset), false) &&
         dos_.Commit(dialog_) == dos::kOk;
}

bool WriterStation::Change(const FileblockImage& image, std::uint32_t wait_ms) {
  if (!HoldWaiting(Region::Exclusive, wait_ms)) return false;
  bool changed = Rewrite(image);
  Release(Region::Exclusive);
  return changed;
}

}  // namespace testkit
