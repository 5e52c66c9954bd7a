/*
 * Checks the saved state of a watched folder as text: what WatchStateText writes must come back
 * through ParseWatchState, and damaged text must be refused. Holds then compares a name, size and
 * write time with the entry read back. The last test covers the names of the state files
 * themselves.
 */
#include "hatch/watch_state.h"

#include <gtest/gtest.h>

namespace hatch {
namespace {

TEST(WatchStateTest, ReadsBackWhatItWrote) {
  WatchState state;
  state.Folder = "/srv/bbs/in bound";
  state.Files["NODEDIFF.A23"] = {1234, 1798156230548796951, 0xDEAFC37A};
  // Blanks belong to the name, two in a row included, and a write time may be negative.
  state.Files["with blanks  .zip"] = {0, -5, 0};
  WatchState read;
  ASSERT_TRUE(ParseWatchState(WatchStateText(state), read));
  EXPECT_EQ(read.Folder, state.Folder);
  ASSERT_EQ(read.Files.size(), 2u);
  EXPECT_EQ(read.Files["NODEDIFF.A23"].Crc, 0xDEAFC37Au);
  EXPECT_EQ(read.Files["with blanks  .zip"].WrittenNs, -5);
  EXPECT_TRUE(read.Holds({"NODEDIFF.A23", 1234, 1798156230548796951}));
  EXPECT_FALSE(read.Holds({"NODEDIFF.A23", 1235, 1798156230548796951}));  // grown
  EXPECT_FALSE(read.Holds({"NODEDIFF.A23", 1234, 1798156230548796952}));  // written again
  EXPECT_FALSE(read.Holds({"OTHER", 1234, 1798156230548796951}));
}

TEST(WatchStateTest, WhatIsNoStateIsRefused) {
  const std::string head = "VRHATCH WATCH STATE 1\nFOLDER /in\n";
  for (const std::string& text : {std::string(), std::string("VRHATCH WATCH STATE 2\nFOLDER /in\n"),
                                 std::string("VRHATCH WATCH STATE 1\n"), head + "12 34 0000000A\n",
                                 head + "12 34 0000000A A.ZIP", head + "x 34 0000000A A.ZIP\n",
                                 head + "12 34 G000000A A.ZIP\n", head + "12 34\n"}) {
    WatchState state;
    // A refused parse must also empty the caller's state, so this old folder may not survive.
    state.Folder = "kept?";
    EXPECT_FALSE(ParseWatchState(text, state)) << text;
    EXPECT_TRUE(state.Folder.empty() && state.Files.empty()) << text;
  }
}

TEST(WatchStateTest, EachFolderHasItsOwnName) {
  // The directory has 10 characters and the extension 4, which leaves 8 for the part that tells
  // folders apart.
  EXPECT_EQ(WatchStateName("V:\\SYSTEM\\", "/srv/in", ".VRW").size(), 10u + 12u);
  EXPECT_NE(WatchStateName("V:\\SYSTEM\\", "/srv/in", ".VRW"), WatchStateName("V:\\SYSTEM\\", "/srv/in2", ".VRW"));
  EXPECT_TRUE(WatchStateName("V:\\SYSTEM\\", "/srv/in", ".VRW").starts_with("V:\\SYSTEM\\"));
}

}  // namespace
}  // namespace hatch
