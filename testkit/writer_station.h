// A station of one of the suite's other programs, which change a shared fileblock: it takes a
// workstation slot and the dialog file's locks as the engine does, and under the exclusive lock
// it journals and rewrites the data and index files (a record added, one removed, pages split
// or joined) and marks the change in every other station's change set.  Its opens are open file
// descriptions of their own, so in one process it is a real rival of an engine's station;
// tools/writer_station runs it as a process of its own.
//
//   testkit::WriterStation writer(platform.HostDos(), "AREAS", 2);
//   writer.Join();
//   writer.Change(next_image, 5000);   // waits for the exclusive lock, rewrites, releases
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"
#include "testkit/dialog_file_writer.h"
#include "testkit/fileblock_writer.h"

namespace testkit {

class WriterStation {
 public:
  // name: the fileblock's DOS name without extension (NAME.DAT, NAME.IX, NAME.DIA).
  // REQUIRES: dos outlives the station.
  WriterStation(platform::Dos& dos, std::string_view name, int key_count, int workstations = kWorkstations);
  ~WriterStation();
  WriterStation(const WriterStation&) = delete;
  WriterStation& operator=(const WriterStation&) = delete;

  // Opens the three files shared (deny none); false when one cannot be opened.
  bool Open();
  // Open, then takes a free slot, trying each once; false when every slot is taken.
  bool Join();
  // Closes the files, which gives up every lock.
  void Leave();
  int Slot() const { return slot_; }

  // The dialog file's lock regions, as the engine's stations use them: the open lock, the sets
  // lock of an open (sets 1..W), the read lock (this station's own set), the exclusive lock
  // (every set but its own) and every slot at once (251 stations).
  enum class Region { Open, Sets, Read, Exclusive, AllSlots };
  // One attempt.
  bool Hold(Region region);
  // Attempts every 20 ms, sleeping between them, for up to wait_ms.
  bool HoldWaiting(Region region, std::uint32_t wait_ms);
  void Release(Region region);

  // REQUIRES: the exclusive lock is held.  As a writer of the suite in save mode: records the
  // save-mode journal of the files as they are in the dialog file (see JournalOf), writes the
  // image's files over them, then puts the change sets back with the data, key and "changed"
  // bits of every other station's set.  A transfer that meets another open's lock is tried
  // again every 20 ms for a second; a change that fails leaves its journal.
  bool Rewrite(const FileblockImage& image);
  // Rewrite up to half of the index file, then stops as a station that dies there: the journal
  // in place, the files half written, the locks held.
  bool RewriteHalf(const FileblockImage& image);
  // The exclusive lock (waiting up to wait_ms), Rewrite, release.
  bool Change(const FileblockImage& image, std::uint32_t wait_ms);

 private:
  struct Span {
    std::uint32_t Offset;
    std::uint32_t Length;
  };
  std::vector<Span> Spans(Region region) const;
  bool RewriteWithin(const FileblockImage& image, std::size_t index_bytes);
  bool RewriteFiles(const FileblockImage& image, std::size_t index_bytes);
  bool ReadFile(int handle, std::string& bytes);
  // Writes bytes from offset on; with ends_file the file ends after them.
  bool WriteAt(int handle, std::uint32_t offset, std::string_view bytes, bool ends_file);
  bool WriteFile(int handle, const std::string& bytes);
  bool WriteJournal(std::string_view journal);
  void MarkOtherStations(std::string& dialog) const;

  platform::Dos& dos_;
  std::string name_;
  int key_count_;
  int workstations_;
  int set_size_;
  int dialog_ = -1;
  int data_ = -1;
  int index_ = -1;
  int slot_ = 0;
};

}  // namespace testkit
