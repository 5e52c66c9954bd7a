// The watch mode's timers on the fake clock, in the program's own process: the news of the
// folder is scripted, the files are real, and no test sleeps for the two seconds a file must
// stand still.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/hatch/in_process_watch.h"
#include "tic/tic_name.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using testkit::Writing;
using testkit::Written;

class WatchTimersTest : public InProcessWatchTest {};

TEST_F(WatchTimersTest, AFileIsHatchedOnceItHasStoodTwoSecondsAfterItsClose) {
  const std::string first(3000, 'a'), second(3000, 'b');
  watches_.At(0, Written("A.ZIP"), [&] { platform_.WriteFile("IN/A.ZIP", "whole"); });
  watches_.At(0, Writing("SLOW.ZIP"), [&] { platform_.WriteFile("IN/SLOW.ZIP", first); });
  watches_.At(1999, {}, [&] { EXPECT_EQ(suite_.TicFiles().size(), 0u) << "hatched before it stood still"; });
  // Written, still open, for longer than the settle time: it waits for the close.
  watches_.At(4000, {}, [&] { EXPECT_EQ(Crcs(), Lines{CrcText("whole")}); });
  watches_.At(5000, Written("SLOW.ZIP"), [&] {
    platform_.WriteFile("IN/SLOW.ZIP", first + second);
  });
  watches_.At(6999, {}, [&] { EXPECT_EQ(suite_.TicFiles().size(), 1u); });
  watches_.At(8000, {}, [] {});
  EXPECT_EQ(Watch(), 0);
  EXPECT_EQ(platform_.Output().Lines(),
            (Lines{"Watching C:\\IN for AREA", " ! C:\\IN\\A.ZIP hatched to AREA", " ! C:\\IN\\SLOW.ZIP hatched to AREA"}));
  std::vector<std::string> crcs = Crcs();
  std::sort(crcs.begin(), crcs.end());
  std::vector<std::string> expected{CrcText("whole"), CrcText(first + second)};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(crcs, expected);
  EXPECT_FALSE(watches_.Spun());
  EXPECT_EQ(platform_.Clock().SleptMs(), 0u) << "the settle time is waited for in the watch, not slept";
  EXPECT_EQ(Elapsed(), 8000);
}

// The tag is code page 437 in the control file and in the locale's set on every line.
TEST_F(WatchTimersTest, TheTagShowsInTheLocalesCharacterSet) {
  struct Case {
    const char* locale;
    std::string tag;  // as typed, in the locale's set
  };
  for (const Case& c : {Case{"C.UTF-8", "\xC3\x84RA"}, Case{"de_DE.ISO-8859-1", "\xC4RA"}}) {
    SCOPED_TRACE(c.locale);
    fs::remove(platform_.HostPath("IN/A.ZIP"));
    watches_.At(Elapsed(), Written("A.ZIP"), [&] { platform_.WriteFile("IN/A.ZIP", "a"); });
    watches_.At(Elapsed() + 3000, {}, [] {});
    platform_.Environment().SetVariable("LC_ALL", c.locale);
    EXPECT_EQ(suite_.Run({"/T", c.tag, "/D", "d", "/W", "C:\\IN"}), 0);
    EXPECT_EQ(platform_.Output().Lines(), (Lines{"Watching C:\\IN for " + c.tag, " ! C:\\IN\\A.ZIP hatched to " + c.tag}));
  }
  for (const std::string& name : suite_.TicFiles()) EXPECT_EQ(ControlFileLine(suite_.TicFile(name), "Area "), "\x8ERA");
}

TEST_F(WatchTimersTest, AFileThatChangesWhileItSettlesWaitsAgainAndIsHatchedOnceWhole) {
  watches_.At(0, Written("A.ZIP"), [&] { platform_.WriteFile("IN/A.ZIP", "one"); });
  // Written again without news (a second link outside the folder): seen when it is due.
  watches_.At(1000, {}, [&] { platform_.WriteFile("IN/A.ZIP", "one and two"); });
  watches_.At(2500, {}, [&] { EXPECT_EQ(suite_.TicFiles().size(), 0u) << "hatched as it changed"; });
  watches_.At(6000, {}, [] {});
  EXPECT_EQ(Watch(), 0);
  EXPECT_EQ(Crcs(), Lines{CrcText("one and two")});
  EXPECT_FALSE(watches_.Spun());
}

TEST_F(WatchTimersTest, AFileBeingWrittenWhoseCloseWasLostWithOtherEventsIsHatchedOnceItStandsStill) {
  watches_.At(0, Writing("SLOW.ZIP"), [&] { platform_.WriteFile("IN/SLOW.ZIP", "part"); });
  platform::WatchNews lost;
  lost.Rescan = true;
  watches_.At(1000, lost, [&] { platform_.WriteFile("IN/SLOW.ZIP", "part and the rest"); });
  watches_.At(2999, {}, [&] { EXPECT_EQ(suite_.TicFiles().size(), 0u) << "hatched before it stood still"; });
  watches_.At(6000, {}, [] {});
  EXPECT_EQ(Watch(), 0);
  EXPECT_EQ(Crcs(), Lines{CrcText("part and the rest")});
  EXPECT_FALSE(watches_.Spun());
}

// One wait's news keeps the order of events for each kind only: a file removed and made anew
// under the same name in between two waits is there, and hatched as any new file, whichever
// of the two the news tells first; one made and then removed is not.
TEST_F(WatchTimersTest, AFileRemovedAndMadeAnewWithinOneWaitIsHatchedOnceItStandsStill) {
  watches_.At(0, Written("A.ZIP"), [&] { platform_.WriteFile("IN/A.ZIP", "first"); });
  platform::WatchNews anew = Written("A.ZIP");
  anew.Writing.push_back("A.ZIP");
  anew.Gone.push_back("A.ZIP");
  watches_.At(3000, anew, [&] {
    fs::remove(platform_.HostPath("IN/A.ZIP"));
    platform_.WriteFile("IN/A.ZIP", "second, longer");
  });
  platform::WatchNews fleeting = Written("B.ZIP");
  fleeting.Gone.push_back("B.ZIP");
  watches_.At(3000, fleeting);  // B.ZIP was written and removed before the wait
  watches_.At(5001, {}, [&] { EXPECT_EQ(suite_.TicFiles().size(), 2u) << "not hatched 2 s after it was made anew"; });
  watches_.At(6000, {});
  EXPECT_EQ(Watch(), 0);
  EXPECT_EQ(Crcs(), (Lines{CrcText("first"), CrcText("second, longer")}));
  EXPECT_FALSE(watches_.Spun());
}

// The TIC directory's window of names is full: the hatch waits for the next one, and a stop
// that comes meanwhile ends the mode within a quarter of a second, the file not hatched and
// not in the state: the next run hatches it.
TEST_F(WatchTimersTest, AStopDuringTheWaitForTheNextWindowOfNamesEndsTheMode) {
  for (unsigned counter = 0; counter < tic::kNamesPerWindow; ++counter)
    platform_.WriteFile("TIC/" + tic::TicFileName("", "6144", static_cast<std::uint16_t>(counter)), "");
  watches_.At(0, Written("A.ZIP"), [&] { platform_.WriteFile("IN/A.ZIP", "data"); });
  watches_.At(7000, testkit::Stop());
  EXPECT_EQ(Watch(), 0);
  EXPECT_EQ(platform_.Output().Lines(),
            (Lines{"Watching C:\\IN for AREA", " ! C:\\IN\\A.ZIP not hatched: the program was asked to end first"}));
  EXPECT_LE(Elapsed(), 7250);
  EXPECT_EQ(suite_.TicFiles().size(), tic::kNamesPerWindow);

  fs::remove_all(platform_.HostPath("TIC"));
  fs::create_directory(platform_.HostPath("TIC"));
  watches_.At(3000, {});
  EXPECT_EQ(Watch(), 0);
  EXPECT_EQ(platform_.Output().Lines(), (Lines{"Watching C:\\IN for AREA", " ! C:\\IN\\A.ZIP hatched to AREA"}));
  EXPECT_EQ(Crcs(), Lines{CrcText("data")});
}

// An upload that some process still holds open for writing when the folder is listed (at the
// start, or after the kernel lost events), or one told closed and then opened again when the
// kernel lost the news of it (told only of a change of its rights, or of nothing), is not
// whole, however long it stands still: it is hatched once after its close, as the watch would
// have hatched it.
TEST_F(WatchTimersTest, AListedFileStillOpenForWritingWaitsForItsClose) {
  const std::string first(3000, 'a'), second(3000, 'b');
  const auto open_half = [&](const std::string& name) {
    const int fd = ::open(platform_.HostPath("IN/" + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_EQ(::write(fd, first.data(), first.size()), static_cast<ssize_t>(first.size()));
    return fd;
  };
  const auto finish = [&](int fd) {
    EXPECT_EQ(::write(fd, second.data(), second.size()), static_cast<ssize_t>(second.size()));
    ::close(fd);
  };
  const int at_start = open_half("START.ZIP");
  int after_overflow = -1, reopened = -1, touched = -1;
  watches_.At(0, Written("AGAIN.ZIP"), [&] { platform_.WriteFile("IN/AGAIN.ZIP", "closed once"); });
  watches_.At(0, Written("TOUCHED.ZIP"), [&] { platform_.WriteFile("IN/TOUCHED.ZIP", "hatched once"); });
  platform::WatchNews lost;
  lost.Rescan = true;
  watches_.At(1000, lost, [&] {
    after_overflow = open_half("LOST.ZIP");
    reopened = open_half("AGAIN.ZIP");
  });
  // Hatched at 2 s; its rights changed, then opened again unseen, then its rights changed again.
  platform::WatchNews rights;
  rights.Touched.push_back("TOUCHED.ZIP");
  const auto change_rights = [&] {
    fs::permissions(platform_.HostPath("IN/TOUCHED.ZIP"), fs::perms::owner_exec, fs::perm_options::replace);
    fs::permissions(platform_.HostPath("IN/TOUCHED.ZIP"), fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::replace);
  };
  watches_.At(3000, rights, change_rights);
  watches_.At(3500, lost, [&] { touched = open_half("TOUCHED.ZIP"); });
  watches_.At(4000, rights, change_rights);
  watches_.At(10000, {}, [&] { EXPECT_EQ(Crcs(), Lines{CrcText("hatched once")}) << "hatched while held open"; });
  watches_.At(11000, Written("START.ZIP"), [&] { finish(at_start); });
  watches_.At(12000, Written("LOST.ZIP"), [&] { finish(after_overflow); });
  watches_.At(13000, Written("AGAIN.ZIP"), [&] { finish(reopened); });
  watches_.At(14000, Written("TOUCHED.ZIP"), [&] { finish(touched); });
  watches_.At(20000, {});
  EXPECT_EQ(Watch(), 0);
  const std::string whole = CrcText(first + second);
  EXPECT_EQ(Crcs(), (Lines{CrcText("hatched once"), whole, whole, whole, whole}));
  EXPECT_FALSE(watches_.Spun());
}

// Without its TIC directory no control file can be made: the file, unchanged, is tried again
// after 5 s, 10 s, 20 s ... up to 5 minutes between tries, and hatched by the first try once
// the directory is back.
TEST_F(WatchTimersTest, AHatchThatFailedOutsideTheFileIsTriedAgainAfterAGrowingPause) {
  fs::remove(platform_.HostPath("TIC"));
  std::vector<std::int64_t> tries;  // when each failed try was seen, on the steady clock
  const auto count_tries = [&] {
    const auto& lines = platform_.Output().Lines();
    while (tries.size() + 1 < lines.size()) tries.push_back(Elapsed());
  };
  watches_.At(0, Written("A.ZIP"), [&] { platform_.WriteFile("IN/A.ZIP", "data"); });
  // Looked at a millisecond after each try is due.
  for (const std::int64_t due : {2000, 7000, 17000, 37000, 77000, 157000, 317000, 617000, 917000})
    watches_.At(due + 1, {}, count_tries);
  watches_.At(918000, {}, [&] { fs::create_directory(platform_.HostPath("TIC")); });
  watches_.At(1300000, {});
  EXPECT_EQ(Watch(), 0);
  EXPECT_EQ(tries, (std::vector<std::int64_t>{2001, 7001, 17001, 37001, 77001, 157001, 317001, 617001, 917001}));
  const Lines& lines = platform_.Output().Lines();
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_TRUE(lines[1].starts_with(" ! C:\\IN\\A.ZIP not hatched: cannot create the control file")) << lines[1];
  EXPECT_EQ(lines.back(), " ! C:\\IN\\A.ZIP hatched to AREA");
  EXPECT_EQ(Crcs(), Lines{CrcText("data")});
  EXPECT_FALSE(watches_.Spun());
}

// What the kernel tells nothing of, or only half of: a file cut by truncate(2) (written to,
// never closed) and one written through a second link from outside the folder.  The next
// listing of the folder, a minute on, finds both.
TEST_F(WatchTimersTest, AChangeWithoutACloseIsFoundByTheNextListing) {
  platform_.WriteFile("IN/LINKED.ZIP", "first");
  fs::create_hard_link(platform_.HostPath("IN/LINKED.ZIP"), platform_.HostPath("OUTSIDE.ZIP"));
  platform_.WriteFile("IN/CUT.ZIP", "long contents");
  watches_.At(5000, {}, [&] { EXPECT_EQ(suite_.TicFiles().size(), 2u); });
  watches_.At(10000, Writing("CUT.ZIP"), [&] { fs::resize_file(platform_.HostPath("IN/CUT.ZIP"), 4); });
  watches_.At(10000, {}, [&] { platform_.WriteFile("OUTSIDE.ZIP", "second"); });
  watches_.At(59000, {}, [&] { EXPECT_EQ(suite_.TicFiles().size(), 2u); });
  watches_.At(70000, {});
  EXPECT_EQ(Watch(), 0);
  std::vector<std::string> crcs = Crcs();
  std::sort(crcs.begin(), crcs.end());
  std::vector<std::string> expected{CrcText("first"), CrcText("long contents"), CrcText("second"), CrcText("long")};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(crcs, expected);
}

// A file system mounted over the folder (or another folder put in its place without news of
// it) leaves the kernel watching the folder underneath: the mode ends with exit code 3, to be
// started anew on the new folder, when the mount table changes or at the next look.
TEST_F(WatchTimersTest, AFolderReplacedUnderTheWatchEndsTheMode) {
  const auto replace = [&] {
    fs::rename(platform_.HostPath("IN"), platform_.HostPath("UNDER"));
    fs::create_directory(platform_.HostPath("IN"));
  };
  const std::string line =
      "Watch folder C:\\IN is another folder now (a file system mounted over it, or a folder put in its place); "
      "ending, to be watched anew";
  platform::WatchNews mounted;
  mounted.FolderMayBeAnother = true;
  watches_.At(5000, {}, [] {});
  watches_.At(5000, mounted);  // a mount elsewhere: the folder is still the same
  watches_.At(7000, mounted, replace);
  watches_.At(9000, {});
  EXPECT_EQ(Watch(), 3);
  EXPECT_EQ(platform_.Output().Lines(), (Lines{"Watching C:\\IN for AREA", line}));
  EXPECT_EQ(Elapsed(), 7000);

  // Without news of the change, the next look at the folder finds it.
  fs::remove_all(platform_.HostPath("UNDER"));
  testkit::ScriptedFolderWatches quiet(platform_.Clock());
  platform_.UseFolderWatches(quiet);
  quiet.At(1000, {}, replace);
  quiet.At(200000, {});
  EXPECT_EQ(Watch(), 3);
  EXPECT_EQ(platform_.Output().Lines(), (Lines{"Watching C:\\IN for AREA", line}));
  EXPECT_EQ(Elapsed(), 60000);
}

TEST_F(WatchTimersTest, AWatchThatCannotStartIsSaid) {
  watches_.Refuse("No space left on device");
  EXPECT_EQ(Watch(), 3);
  EXPECT_EQ(platform_.Output().Lines(), Lines{"Watch folder C:\\IN cannot be watched: No space left on device"});
}

}  // namespace
