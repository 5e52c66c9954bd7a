/*
 * Runs DOS file calls against a real host directory and compares their DOS error codes, byte
 * counts and positions with what is then on disk. The fixture's scoped platform supplies that
 * directory and the HostDos under test, and small helpers create files and move text through open
 * handles. Tests mostly name files in DOS spelling to the calls but set up and inspect them by
 * host path, so a change made to the wrong file, or through a link, shows. Reads and writes move a
 * handle's position, so the order of the lines within a test matters.
 */
#include "platform/dos_host.h"

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/dos_errors.h"
#include "testkit/scoped_platform.h"

namespace {

namespace dos = platform::dos;
using platform::DosError;

TEST(DosErrors, ErrnoMapsToDosCodes) {
  // Several errno values share one DOS code, so the errno cannot be told from the result: EROFS,
  // EISDIR and ENOSPC all come out as access denied.
  const std::pair<int, DosError> cases[] = {
      {ENOENT, dos::kFileNotFound},   {ENOTDIR, dos::kPathNotFound},      {EMFILE, dos::kTooManyOpenFiles},
      {ENFILE, dos::kTooManyOpenFiles}, {EACCES, dos::kAccessDenied},     {EPERM, dos::kAccessDenied},
      {EROFS, dos::kAccessDenied},    {EBADF, dos::kInvalidHandle},       {EINVAL, dos::kInvalidAccessCode},
      {EEXIST, dos::kFileExists},     {ENAMETOOLONG, dos::kPathNotFound}, {EISDIR, dos::kAccessDenied},
      {ENOSPC, dos::kAccessDenied},   {EHOSTDOWN, dos::kGeneralFailure},
  };
  for (auto [error, code] : cases) EXPECT_EQ(platform::DosErrorFromErrno(error), code) << "errno " << error;
}

class HostDosTest : public ::testing::Test {
 protected:
  // Must stay declared before d, which is bound to what this member returns. Only namespaces and
  // types are looked up before a ::, so platform::HostDos still means the namespace although this
  // member hides the bare name.
  testkit::ScopedPlatform platform;
  platform::HostDos& d = platform.HostDos();

  // A failed create is reported but does not end the test; the handle returned is then whatever
  // the call left, -1 if it stored nothing.
  int MustCreate(std::string_view name) {
    int handle = -1;
    EXPECT_EQ(d.Create(name, 0, handle), dos::kOk) << name;
    return handle;
  }
  // Checks the result code only and leaves the count to the caller. The length is cast to 16 bits,
  // so the text has to stay below 65536 bytes; an empty text is a write of 0 bytes, which sets the
  // file size.
  std::uint16_t WriteText(int handle, std::string_view text) {
    std::uint16_t written = 0;
    EXPECT_EQ(d.Write(handle, text.data(), static_cast<std::uint16_t>(text.size()), written), dos::kOk);
    return written;
  }
  // The buffer is cut to the count the call reports, so a short read shows as a shorter string and
  // a read at the end as an empty one.
  std::string ReadText(int handle, std::uint16_t count, DosError expected = dos::kOk) {
    std::string buffer(count, '\0');
    std::uint16_t got = 0;
    EXPECT_EQ(d.Read(handle, buffer.data(), count, got), expected);
    buffer.resize(got);
    return buffer;
  }
};

TEST_F(HostDosTest, CreateWriteSeekReadTruncate) {
  int h = MustCreate("DATA.BIN");
  EXPECT_EQ(WriteText(h, "0123456789"), 10);
  std::uint32_t position = 0;
  EXPECT_EQ(d.Seek(h, 4, dos::kFromStart, position), dos::kOk);
  EXPECT_EQ(position, 4u);
  EXPECT_EQ(ReadText(h, 3), "456");
  // The read of 3 bytes from offset 4 left the position at 7, so two back is 5.
  EXPECT_EQ(d.Seek(h, -2, dos::kFromCurrent, position), dos::kOk);
  EXPECT_EQ(position, 5u);
  EXPECT_EQ(d.Seek(h, -1, dos::kFromEnd, position), dos::kOk);
  EXPECT_EQ(position, 9u);
  EXPECT_EQ(ReadText(h, 100), "9") << "a read at the end is short";
  EXPECT_EQ(ReadText(h, 100), "");

  // A write of 0 bytes sets the size to the position, down or up.
  EXPECT_EQ(d.Seek(h, 6, dos::kFromStart, position), dos::kOk);
  // The position is 6 in a file of 10 bytes, so the last four are cut off.
  EXPECT_EQ(WriteText(h, ""), 0);
  EXPECT_EQ(platform.ReadFile("DATA.BIN"), "012345");
  EXPECT_EQ(d.Seek(h, 8, dos::kFromStart, position), dos::kOk);
  EXPECT_EQ(WriteText(h, ""), 0);
  // The file grows from 6 to 8 bytes and the gap reads as zeros. The length is given because a
  // string built from the bare literal would end at the first zero byte.
  EXPECT_EQ(platform.ReadFile("DATA.BIN"), std::string("012345\0\0", 8));

  // The file is 8 bytes long now, so 9 back from the end would be position -1.
  EXPECT_EQ(d.Seek(h, -9, dos::kFromEnd, position), dos::kInvalidFunction) << "below the start";
  EXPECT_EQ(d.Seek(h, 0, 3, position), dos::kInvalidFunction) << "bad origin";
  EXPECT_EQ(d.Commit(h), dos::kOk);
  EXPECT_EQ(d.Close(h), dos::kOk);
  EXPECT_EQ(d.Close(h), dos::kInvalidHandle);
  // The failed second close is also what the extended error reports afterwards.
  EXPECT_EQ(d.LastExtendedError().Code, dos::kInvalidHandle);
}

TEST_F(HostDosTest, OpenErrorsAndAccessModes) {
  ASSERT_TRUE(platform.WriteFile("Dir/File.Txt", "abc"));
  int h = -1;
  // The two codes tell what is missing: file not found when the directory exists and only the last
  // name does not, path not found when a directory on the way is absent or, as below, is a file.
  EXPECT_EQ(d.Open("C:\\DIR\\MISSING.TXT", dos::kReadOnly, h), dos::kFileNotFound);
  EXPECT_EQ(h, -1);
  EXPECT_EQ(d.Open("C:\\NODIR\\FILE.TXT", dos::kReadOnly, h), dos::kPathNotFound);
  EXPECT_EQ(d.Open("DIR\\FILE.TXT\\X", dos::kReadOnly, h), dos::kPathNotFound) << "a file as directory";
  EXPECT_EQ(d.Open("DIR", dos::kReadOnly, h), dos::kAccessDenied) << "a directory is no file";
  // The file exists and could be opened, so these two refusals can come only from the mode byte.
  EXPECT_EQ(d.Open("DIR\\FILE.TXT", 0x03, h), dos::kInvalidAccessCode);
  EXPECT_EQ(d.Open("DIR\\FILE.TXT", 0x50, h), dos::kInvalidAccessCode);
  EXPECT_EQ(d.Open("", dos::kReadOnly, h), dos::kPathNotFound);
  // The class belongs to the latest failure, the open with an empty name.
  EXPECT_EQ(d.LastExtendedError().Class, dos::kClassNotFound);

  // The name on disk is Dir/File.Txt; directory and file are both found in another case.
  ASSERT_EQ(d.Open("dir/file.txt", dos::kReadOnly | dos::kDenyNone, h), dos::kOk);
  // Starts at 5 so that the 0 checked below must have been stored by the refused write.
  std::uint16_t written = 5;
  EXPECT_EQ(d.Write(h, "x", 1, written), dos::kAccessDenied) << "read-only handle";
  EXPECT_EQ(written, 0);
  EXPECT_EQ(ReadText(h, 10), "abc");
  EXPECT_EQ(d.Close(h), dos::kOk);

  ASSERT_EQ(d.Open("DIR\\FILE.TXT", dos::kWriteOnly, h), dos::kOk);
  // The text is not needed here; the helper itself checks that a write-only handle refuses the
  // read.
  ReadText(h, 1, dos::kAccessDenied);
  EXPECT_EQ(d.Close(h), dos::kOk);

  std::uint16_t got = 0;
  char byte;
  // Descriptor 0 is normally the process's standard input, so passing the number straight to the
  // host could read from it.
  EXPECT_EQ(d.Read(0, &byte, 1, got), dos::kInvalidHandle) << "only handles this Dos opened";
}

TEST_F(HostDosTest, CreateEmptiesAndCreateNewRefusesExistingNamesAndLinks) {
  ASSERT_TRUE(platform.WriteFile("OLD.TIC", "old contents"));
  // The lower-case name has to find OLD.TIC. Had it made a second file instead, the old contents
  // would still be read back below.
  int h = MustCreate("old.tic");
  EXPECT_EQ(d.Close(h), dos::kOk);
  EXPECT_EQ(platform.ReadFile("OLD.TIC"), "");

  EXPECT_EQ(d.CreateNew("OLD.TIC", 0, h), dos::kFileExists);
  EXPECT_EQ(d.LastExtendedError().Class, dos::kClassAlreadyExists);
  // TARGET does not exist, so a create that followed the link would make it; the check after the
  // call looks for that.
  std::filesystem::create_symlink(platform.HostPath("TARGET"), platform.HostPath("LINK.TIC"));
  EXPECT_EQ(d.CreateNew("LINK.TIC", 0, h), dos::kFileExists) << "a dangling link is not followed";
  EXPECT_FALSE(platform.Exists("TARGET"));
  EXPECT_EQ(d.CreateNew("NOPE\\NEW.TIC", 0, h), dos::kPathNotFound);

  ASSERT_EQ(d.CreateNew("NEW.TIC", 0, h), dos::kOk);
  EXPECT_EQ(WriteText(h, "Area X\r\n"), 8);
  EXPECT_EQ(d.Close(h), dos::kOk);
  EXPECT_EQ(platform.ReadFile("NEW.TIC"), "Area X\r\n");
}

// The program's own names: the last component as spelt, with no twin in another case
// looked for (CreateNew finds one and refuses); links never replace a name.
TEST_F(HostDosTest, NamesAsSpeltAndLinksThatNeverReplace) {
  ASSERT_TRUE(platform.WriteFile("Tic/vr614401.tmp", "someone's"));
  int h = -1;
  // The lower-case file counts as the same name here, while the next call looks only for the exact
  // spelling and so creates a second file beside it.
  EXPECT_EQ(d.CreateNew("TIC\\VR614401.TMP", 0, h), dos::kFileExists);
  ASSERT_EQ(d.CreateNewAsSpelt("TIC\\VR614401.TMP", 0, h), dos::kOk) << "the directory is found in any case";
  EXPECT_EQ(WriteText(h, "Hatch\r\n"), 7);
  EXPECT_EQ(d.Close(h), dos::kOk);
  EXPECT_EQ(platform.ReadFile("Tic/VR614401.TMP"), "Hatch\r\n");
  EXPECT_EQ(d.CreateNewAsSpelt("TIC\\VR614401.TMP", 0, h), dos::kFileExists);

  ASSERT_EQ(d.LinkNew("TIC\\VR614401.TMP", "TIC\\VR614401.TIC"), dos::kOk);
  EXPECT_EQ(platform.ReadFile("Tic/VR614401.TIC"), "Hatch\r\n");
  // The source is the lower-case file holding other contents, so a replaced target would show in
  // the next read.
  EXPECT_EQ(d.LinkNew("TIC\\vr614401.tmp", "TIC\\VR614401.TIC"), dos::kFileExists);
  EXPECT_EQ(platform.ReadFile("Tic/VR614401.TIC"), "Hatch\r\n") << "never replaced";
  std::filesystem::create_symlink(platform.HostPath("VICTIM"), platform.HostPath("Tic/VR614402.TIC"));
  EXPECT_EQ(d.LinkNew("TIC\\VR614401.TMP", "TIC\\VR614402.TIC"), dos::kFileExists) << "a dangling link is a name";
  EXPECT_FALSE(platform.Exists("VICTIM"));
  // A missing source is file not found; a missing directory for the new name is path not found.
  EXPECT_EQ(d.LinkNew("TIC\\NONE.TMP", "TIC\\VR614403.TIC"), dos::kFileNotFound);
  EXPECT_EQ(d.LinkNew("TIC\\VR614401.TMP", "NODIR\\VR614403.TIC"), dos::kPathNotFound);
}

// The clean-up's removal: only a plain file under its one name, old enough as it is now.
TEST_F(HostDosTest, DeletePlainFileRemovesOnlyAnOldPlainFile) {
  namespace fs = std::filesystem;
  // What is put under the name to be deleted. OtherCase makes only a lower-case twin, so the exact
  // name is absent.
  enum class Kind { File, SymbolicLink, HardLink, Directory, Fifo, Nothing, OtherCase };
  // The age is how far back the write time is set, min_age what the call demands, both in seconds:
  // 3600 against 60 is old enough, 0 against 60 is not.
  const struct {
    Kind kind;
    int age_seconds;
    std::uint32_t min_age;
    DosError result;
  } cases[] = {
      {Kind::File, 3600, 60, dos::kOk},
      {Kind::File, 0, 60, dos::kAccessDenied},  // written again since the caller's listing
      {Kind::File, 0, 0, dos::kOk},
      {Kind::SymbolicLink, 3600, 60, dos::kAccessDenied},
      {Kind::HardLink, 3600, 60, dos::kAccessDenied},
      {Kind::Directory, 3600, 60, dos::kAccessDenied},
      {Kind::Fifo, 3600, 60, dos::kAccessDenied},
      {Kind::Nothing, 0, 60, dos::kFileNotFound},
      {Kind::OtherCase, 3600, 60, dos::kFileNotFound},  // as spelt: a twin in another case is another file
  };
  int n = 0;
  for (const auto& c : cases) {
    // A directory for each case keeps leftovers of a refused deletion away from the next one.
    const std::string dir = "CASE" + std::to_string(n++);
    std::filesystem::create_directory(platform.HostPath(dir));
    const std::string path = platform.HostPath(dir + "/VR614401.TMP");
    const std::string other = platform.HostPath(dir + "/OTHER");
    const auto old = fs::file_time_type::clock::now() - std::chrono::seconds(c.age_seconds);
    switch (c.kind) {
      case Kind::File: ASSERT_TRUE(platform.WriteFile(dir + "/VR614401.TMP", "left")); break;
      case Kind::SymbolicLink:
      case Kind::HardLink:
        ASSERT_TRUE(platform.WriteFile(dir + "/OTHER", "kept"));
        // The target is made old as well, so that the refusal of a link cannot be put down to its
        // age.
        fs::last_write_time(other, old);
        if (c.kind == Kind::SymbolicLink) {
          fs::create_symlink(other, path);
        } else {
          fs::create_hard_link(other, path);
        }
        break;
      case Kind::Directory: fs::create_directory(path); break;
      case Kind::Fifo: ASSERT_EQ(mkfifo(path.c_str(), 0666), 0); break;
      case Kind::Nothing: break;
      case Kind::OtherCase: ASSERT_TRUE(platform.WriteFile(dir + "/vr614401.tmp", "kept")); break;
    }
    // Setting the time follows a symbolic link, whose target was aged above, and fails where there
    // is no file. For a twin the lower-case file is aged, so only its spelling can keep it.
    if (c.kind != Kind::SymbolicLink && c.kind != Kind::Nothing)
      fs::last_write_time(c.kind == Kind::OtherCase ? platform.HostPath(dir + "/vr614401.tmp") : path, old);
    EXPECT_EQ(d.DeletePlainFile("C:\\" + dir + "\\VR614401.TMP", c.min_age), c.result) << dir;
    const bool was_there = c.kind != Kind::Nothing && c.kind != Kind::OtherCase;
    // The status is taken without following links, so the link itself is looked for, not its
    // target. The name must be gone after success and still there after a refusal.
    EXPECT_EQ(fs::exists(fs::symlink_status(path)), was_there && c.result != dos::kOk) << dir;
    if (c.kind == Kind::SymbolicLink || c.kind == Kind::HardLink) {
      EXPECT_EQ(platform.ReadFile(dir + "/OTHER"), "kept");
    }
    if (c.kind == Kind::OtherCase) {
      EXPECT_EQ(platform.ReadFile(dir + "/vr614401.tmp"), "kept");
    }
  }
}

// Positioned reads and the file's state, past 4 GiB (sparse, so it costs no disk).
TEST_F(HostDosTest, PositionedReadsAndTheStateOfAFile) {
  // 4 GiB + 10 = 4294967306, which does not fit in 32 bits; a size or offset cut to that width
  // would come out as 10 or less.
  const std::uint64_t size = (std::uint64_t{4} << 30) + 10;
  {
    int h = MustCreate("BIG.BIN");
    EXPECT_EQ(d.Close(h), dos::kOk);
    std::filesystem::resize_file(platform.HostPath("BIG.BIN"), size);
  }
  int h = -1;
  ASSERT_EQ(d.Open("BIG.BIN", dos::kReadWrite | dos::kDenyNone, h), dos::kOk);
  std::uint16_t written = 0;
  std::uint32_t position = 0;
  ASSERT_EQ(d.Seek(h, 100, dos::kFromStart, position), dos::kOk);
  // Fills bytes 100 to 105 and leaves the position at 106. The positioned reads below must not
  // move it.
  ASSERT_EQ(d.Write(h, "abcdef", 6, written), dos::kOk);
  platform::FileState state;
  ASSERT_EQ(d.GetFileState(h, state), dos::kOk);
  EXPECT_EQ(state.Size, size);
  EXPECT_NE(state.WrittenNs, 0);

  char buffer[16] = {};
  std::uint32_t got = 0;
  // Byte 100 is 'a', so three bytes from 102 are "cde".
  ASSERT_EQ(d.ReadAt(h, 102, buffer, 3, got), dos::kOk);
  EXPECT_EQ(std::string(buffer, got), "cde");
  ASSERT_EQ(d.Seek(h, 0, dos::kFromCurrent, position), dos::kOk);
  EXPECT_EQ(position, 106u) << "the position stays where it was";
  // Asks for 16 bytes where 4 are left, at an offset above 32 bits. Starting exactly at the end is
  // still a success, with 0 bytes.
  ASSERT_EQ(d.ReadAt(h, size - 4, buffer, 16, got), dos::kOk);
  EXPECT_EQ(got, 4u) << "short at the end";
  ASSERT_EQ(d.ReadAt(h, size, buffer, 16, got), dos::kOk);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(d.ReadAt(h + 100, 0, buffer, 1, got), dos::kInvalidHandle);

  // A write moves the state; so does a change of size.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // Overwrites a byte at 106, so the size stays and only the write time can tell the two states
  // apart. File times may advance in coarse steps, hence the pause before it.
  ASSERT_EQ(d.Write(h, "g", 1, written), dos::kOk);
  platform::FileState later;
  ASSERT_EQ(d.GetFileState(h, later), dos::kOk);
  EXPECT_EQ(later.Size, size);
  EXPECT_FALSE(later == state);

  // The name still stands for the open file until another file takes it, or none.
  EXPECT_TRUE(d.StillNamed(h, "big.bin"));
  ASSERT_TRUE(platform.WriteFile("OTHER.BIN", "other"));
  // On the host a rename replaces the old entry, while the handle keeps the first file open. The
  // name then exists but leads to another file, so finding the name is not enough.
  std::filesystem::rename(platform.HostPath("OTHER.BIN"), platform.HostPath("BIG.BIN"));
  EXPECT_FALSE(d.StillNamed(h, "BIG.BIN"));
  std::filesystem::remove(platform.HostPath("BIG.BIN"));
  EXPECT_FALSE(d.StillNamed(h, "BIG.BIN"));
  EXPECT_EQ(d.Close(h), dos::kOk);
}

TEST_F(HostDosTest, DeleteAttributesAndDirectories) {
  ASSERT_TRUE(platform.WriteFile("Sys/A.DAT", "1234"));
  std::uint8_t attributes = 0;
  EXPECT_EQ(d.GetAttributes("SYS", attributes), dos::kOk);
  EXPECT_EQ(attributes, dos::kAttrDirectory);
  EXPECT_EQ(d.GetAttributes("SYS\\A.DAT", attributes), dos::kOk);
  // A plain file carries just the archive attribute, and a directory just its own.
  EXPECT_EQ(attributes, dos::kAttrArchive);
  EXPECT_EQ(d.GetAttributes("SYS\\B.DAT", attributes), dos::kFileNotFound);

  EXPECT_EQ(d.MakeDirectory("SYS\\NEW"), dos::kOk);
  EXPECT_EQ(d.MakeDirectory("SYS\\NEW"), dos::kFileExists);
  EXPECT_EQ(d.MakeDirectory("MISSING\\NEW"), dos::kPathNotFound) << "one level only";

  // Delete removes files only; a directory is refused rather than reported missing.
  EXPECT_EQ(d.Delete("SYS"), dos::kAccessDenied);
  EXPECT_EQ(d.Delete("SYS\\A.DAT"), dos::kOk);
  EXPECT_EQ(d.Delete("SYS\\A.DAT"), dos::kFileNotFound);
  EXPECT_EQ(d.Delete("NODIR\\A.DAT"), dos::kPathNotFound);
}

TEST_F(HostDosTest, RenameNeverReplaces) {
  ASSERT_TRUE(platform.WriteFile("Sys/A.DAT", "1234"));
  ASSERT_TRUE(platform.WriteFile("Sys/B.DAT", "5678"));
  // The host's own rename would silently replace B.DAT, so the refusal has to come from this
  // layer.
  EXPECT_EQ(d.Rename("SYS\\A.DAT", "SYS\\B.DAT"), dos::kAccessDenied);
  EXPECT_EQ(platform.ReadFile("Sys/B.DAT"), "5678");
  EXPECT_EQ(d.Rename("sys\\a.dat", "SYS\\C.DAT"), dos::kOk);
  EXPECT_FALSE(platform.Exists("Sys/A.DAT"));
  EXPECT_EQ(platform.ReadFile("Sys/C.DAT"), "1234");
  // A.DAT became C.DAT above, so the source is missing. An absent directory on either side gives
  // path not found instead.
  EXPECT_EQ(d.Rename("SYS\\A.DAT", "SYS\\D.DAT"), dos::kFileNotFound);
  EXPECT_EQ(d.Rename("NODIR\\A.DAT", "SYS\\D.DAT"), dos::kPathNotFound);
  EXPECT_EQ(d.Rename("SYS\\C.DAT", "NODIR\\D.DAT"), dos::kPathNotFound);
  EXPECT_EQ(d.Rename("SYS", "OTHER"), dos::kAccessDenied);
}

// The sysop's links and other entries under a file's name: none is missing, none is opened
// as a file, emptied through, renamed or removed.
TEST_F(HostDosTest, LinksAndOtherEntriesAreNeitherMissingNorTouched) {
  namespace fs = std::filesystem;
  // The source for the renames onto the names below; it must still be there at the end.
  ASSERT_TRUE(platform.WriteFile("Sys/KEEP", ""));
  fs::create_symlink(platform.HostPath("Gone/VRFECHO.DAT"), platform.HostPath("Sys/INTO.DAT"));  // missing folder
  fs::create_symlink(platform.HostPath("Sys/NOTHERE"), platform.HostPath("Sys/DANGLING.DAT"));
  // A relative target is resolved from the link's own directory, so this link leads to itself, and
  // the next two lead to each other.
  fs::create_symlink("LOOP.DAT", platform.HostPath("Sys/LOOP.DAT"));
  fs::create_symlink("PING.DAT", platform.HostPath("Sys/PONG.DAT"));
  fs::create_symlink("PONG.DAT", platform.HostPath("Sys/PING.DAT"));
  fs::create_directory(platform.HostPath("Sys/FOLDER.DAT"));
  // Opening a FIFO to read normally waits for a writer, so a call that opened it without looking
  // could hang the test.
  ASSERT_EQ(mkfifo(platform.HostPath("Sys/FIFO.DAT").c_str(), 0666), 0);
  struct Case {
    const char* Name;
    std::uint8_t Attributes;
  };
  // Links are expected as system entries whatever they lead to, and so is the FIFO; only the real
  // directory gets the directory attribute.
  const Case cases[] = {{"INTO.DAT", dos::kAttrSystem},  {"DANGLING.DAT", dos::kAttrSystem},
                        {"LOOP.DAT", dos::kAttrSystem},  {"PING.DAT", dos::kAttrSystem},
                        {"FIFO.DAT", dos::kAttrSystem},  {"FOLDER.DAT", dos::kAttrDirectory}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string name = std::string("SYS\\") + c.Name;
    // Taken without following links, to be compared with the type after all the refused calls.
    const fs::file_status before = fs::symlink_status(platform.HostPath(std::string("Sys/") + c.Name));
    std::uint8_t attributes = 0;
    EXPECT_EQ(d.GetAttributes(name, attributes), dos::kOk) << "the name is there";
    EXPECT_EQ(attributes, c.Attributes);
    platform::FoundEntry found;
    // With no attributes asked for, the search passes over the entry and finds nothing, although
    // GetAttributes has just found the name.
    EXPECT_EQ(d.FindFirst(name, 0, found), dos::kFileNotFound) << "listed only when asked for";
    ASSERT_EQ(d.FindFirst(name, dos::kAttrSystem | dos::kAttrDirectory, found), dos::kOk) << "listed as the name it is";
    EXPECT_EQ(found.Name, c.Name);
    EXPECT_EQ(found.Attributes, c.Attributes);
    int h = -1;
    EXPECT_EQ(d.Open(name, dos::kReadWrite | dos::kDenyNone, h), dos::kAccessDenied);
    EXPECT_EQ(d.Open(name, dos::kReadOnly, h), dos::kAccessDenied);
    // Followed through DANGLING.DAT, this create would make NOTHERE, which is looked for after the
    // loop. Create answers access denied, CreateNew that the name exists.
    EXPECT_EQ(d.Create(name, 0, h), dos::kAccessDenied);
    EXPECT_EQ(d.CreateNew(name, 0, h), dos::kFileExists);
    EXPECT_EQ(d.Delete(name), dos::kAccessDenied);
    EXPECT_EQ(d.Rename(name, "SYS\\MOVED"), dos::kAccessDenied);
    EXPECT_EQ(d.Rename("SYS\\KEEP", name), dos::kAccessDenied) << "never replaced";
    EXPECT_EQ(fs::symlink_status(platform.HostPath(std::string("Sys/") + c.Name)).type(), before.type());
  }
  EXPECT_FALSE(fs::exists(platform.HostPath("Sys/NOTHERE"))) << "nothing made through the link";
  EXPECT_FALSE(fs::exists(platform.HostPath("Sys/MOVED")));
  EXPECT_TRUE(fs::exists(platform.HostPath("Sys/KEEP")));
  std::uint8_t attributes = 0;
  EXPECT_EQ(d.GetAttributes("SYS\\NONE.DAT", attributes), dos::kFileNotFound) << "only this is missing";
}

TEST_F(HostDosTest, DuplicateSharesThePosition) {
  int h = MustCreate("DUP.BIN");
  WriteText(h, "abcdef");
  int twin = -1;
  // Both handles share one position: the six bytes written through h put the duplicate at 6 as
  // well.
  ASSERT_EQ(d.Duplicate(h, twin), dos::kOk);
  EXPECT_NE(twin, h);
  std::uint32_t position = 0;
  EXPECT_EQ(d.Seek(twin, 0, dos::kFromCurrent, position), dos::kOk);
  EXPECT_EQ(position, 6u);
  EXPECT_EQ(d.Close(twin), dos::kOk) << "closing the duplicate flushes, the original stays open";
  // Seeking and reading through h after the duplicate is closed shows that only the duplicate was
  // closed.
  EXPECT_EQ(d.Seek(h, 1, dos::kFromStart, position), dos::kOk);
  EXPECT_EQ(ReadText(h, 2), "bc");
  EXPECT_EQ(d.Close(h), dos::kOk);
}

TEST_F(HostDosTest, FullDiskIsAShortWrite) {
  int h = -1;
  // The Linux device /dev/full fails each write with ENOSPC. That errno maps to access denied in
  // the table above, yet Write returns success with a count of 0, so callers must compare the
  // count to notice a full disk.
  ASSERT_EQ(d.Open("/dev/full", dos::kWriteOnly, h), dos::kOk);
  std::uint16_t written = 99;
  EXPECT_EQ(d.Write(h, "abc", 3, written), dos::kOk);
  EXPECT_EQ(written, 0);
  EXPECT_EQ(d.Close(h), dos::kOk);
}

TEST_F(HostDosTest, DevicesAreToldFromFiles) {
  int device = -1;
  int file = -1;
  // A character device of the host, opened by its host path, against a plain file in the test
  // directory.
  ASSERT_EQ(d.Open("/dev/zero", dos::kReadOnly, device), dos::kOk);
  ASSERT_EQ(d.Create("PLAIN.TXT", 0, file), dos::kOk);
  EXPECT_TRUE(d.IsDevice(device));
  EXPECT_FALSE(d.IsDevice(file));
  EXPECT_EQ(d.Close(device), dos::kOk);
  EXPECT_EQ(d.Close(file), dos::kOk);
  EXPECT_FALSE(d.IsDevice(device)) << "a closed handle is nothing";
}

TEST_F(HostDosTest, SharingRetryAndPresence) {
  EXPECT_EQ(d.SetSharingRetry(1, 0), dos::kOk);
  EXPECT_TRUE(d.ShareLoaded());
  EXPECT_FALSE(d.IsRemote("C:\\"));
  // The answer does not depend on the path existing.
  EXPECT_FALSE(d.IsRemote("C:\\NOT\\THERE\\YET.DAT"));
}

}  // namespace
