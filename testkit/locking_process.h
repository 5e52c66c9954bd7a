// Another program holding a byte-range lock on a file, in a process of its own: the rival a
// station meets when the sysop's other software locks the files the program reads or shares.
//
//   testkit::LockingProcess other(platform.HostPath("BBS/MAKEKELV.DAT"),
//                                 testkit::LockingProcess::Kind::Shared);
//   ASSERT_TRUE(other.Held());
//   ... the code under test meets the lock; it goes when `other` does ...
#pragma once

#include <cstdint>
#include <string>

namespace testkit {

class LockingProcess {
 public:
  enum class Kind { Shared, Exclusive };
  // Classic record locks (fcntl F_SETLK, as lockf and most programs take them) belong to
  // the process; open-file-description locks (F_OFD_SETLK) to the open, as a station's are.
  enum class Owner { Process, OpenFile };

  // Forks a child that opens host_path (for reading and writing, else for reading), takes
  // the lock over length bytes from offset (length 0: to the end of any file) without
  // waiting, reports whether it got it and keeps it until this object goes.
  LockingProcess(const std::string& host_path, Kind kind, Owner owner = Owner::Process, std::uint64_t offset = 0,
                 std::uint64_t length = 0);
  // Ends the child (its lock goes with it) and waits for it.
  ~LockingProcess();
  LockingProcess(const LockingProcess&) = delete;
  LockingProcess& operator=(const LockingProcess&) = delete;

  bool Held() const { return held_; }

 private:
  int child_ = -1;
  int stay_ = -1;  // the child holds on while this pipe end is open
  bool held_ = false;
};

}  // namespace testkit
