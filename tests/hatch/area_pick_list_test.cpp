// F2 on the tag field of the hatch screen: the areas of the database in a pick list, the
// first word of the one picked in the field.
#include "hatch/screens/area_pick_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "areadb/database_settings.h"
#include "areadb/engine_start.h"
#include "hatch/screens/database_screens.h"
#include "hatch/screens/hatch_entry_screen.h"
#include "screens/help_start.h"
#include "screens/pick_help_topic.h"
#include "testkit/help_file_fixture.h"
#include "testkit/faulty_dos.h"
#include "testkit/interactive_screen.h"
#include "testkit/sample_area_database.h"
#include "testkit/sample_suite.h"
#include "timing/idle_key_reader.h"
#include "toolkit/keyboard.h"

namespace hatch {
namespace {

namespace keys = platform::keys;
using platform::KeyWord;

class AreaPickListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit::ResetProgramState();
    screen_.SetUpLikeTheProgram();
    screen_.Platform().UseDos(faulty_);
    std::filesystem::create_directory(screen_.Platform().HostPath("SYSTEM"));
    areadb::Settings() = areadb::SettingsForBbs(0, false, "C:\\SYSTEM\\");
    ASSERT_TRUE(areadb::EngineStart());
    InstallDatabaseScreens();
    request_.FileName = "X.ZIP";
    request_.AreaTag = "OLDTAG";
    request_.Description = "d";
  }
  void TearDown() override {
    areadb::EngineStop();
    testkit::ResetProgramState();
  }
  testkit::SnapshotTerminal& Terminal() { return screen_.Terminal(); }
  void InstallSample() { ASSERT_TRUE(testkit::WriteSampleAreaDatabase(screen_.Platform().HostPath("SYSTEM"))); }
  // Down to the tag field, F2, the keys for the list, then F10 to save.
  bool PickOnTheScreen(std::initializer_list<KeyWord> list_keys) {
    Terminal().PushKeys({keys::kDown, keys::kF2});
    Terminal().PushKeys(list_keys);
    Terminal().PushKey(keys::kF10);
    return EditHatchRequest(screen_.Platform().Services(), request_);
  }

  testkit::InteractiveScreen screen_;
  testkit::FaultyDos faulty_{screen_.Platform().HostDos()};
  tic::HatchRequest request_;
};

TEST_F(AreaPickListTest, EnterPutsTheFirstWordOfTheAreaInTheTagField) {
  InstallSample();
  ASSERT_TRUE(PickOnTheScreen({keys::kDown, keys::kDown, keys::kEnter}));
  EXPECT_EQ(request_.AreaTag, "AGN_COMM");  // the third in tag order; the record is the 16th

  // The list as it first showed: in its window from column 20, row 6, 15 rows, excluded
  // areas left out.
  ASSERT_EQ(Terminal().Snapshots().at(2).Key, keys::kDown);  // the list's first key
  const std::vector<std::string>& rows = Terminal().Snapshots().at(2).Lines;
  EXPECT_NE(rows[5].find("[ Pick Area Tag ]"), std::string::npos);
  EXPECT_EQ(rows[5][19], '\xC9');
  EXPECT_EQ(rows[6].substr(20, 41), "AGN_ARC         Archivers and compressors");
  EXPECT_EQ(rows[7].substr(20, 8), "AGN_BBS ");
  EXPECT_EQ(rows[21][19], '\xC8');  // 15 rows of the 34 areas offered
  EXPECT_EQ(rows[5][79], '\xBB') << "the longest text takes the window to the edge";
  EXPECT_EQ(Terminal().Snapshots().at(2).Attributes[6][20], '\x2F');
  for (const std::string& row : rows) EXPECT_EQ(row.find("KV_BETA"), std::string::npos);
}

TEST_F(AreaPickListTest, EscOrAnEmptyDatabaseLeavesTheTagAlone) {
  InstallSample();
  ASSERT_TRUE(PickOnTheScreen({keys::kDown, keys::kEsc}));
  EXPECT_EQ(request_.AreaTag, "OLDTAG");

  // No database: one is created and the empty list comes and goes.
  std::filesystem::remove(screen_.Platform().HostPath("SYSTEM/VRFECHO.DAT"));
  std::filesystem::remove(screen_.Platform().HostPath("SYSTEM/VRFECHO.IX"));
  CountedText<30> tag = "OLDTAG";
  EXPECT_FALSE(PickAreaTag(tag));
  EXPECT_EQ(tag, "OLDTAG");
  EXPECT_TRUE(screen_.Platform().Exists("SYSTEM/VRFECHO.DAT"));
  EXPECT_TRUE(screen_.Platform().Exists("SYSTEM/VRFECHO.IX"));
}

TEST_F(AreaPickListTest, AFirstWordLongerThanATagIsCutTo30) {
  testkit::FileblockWriter writer(113);
  writer.AddKey(27, false).AddKey(27, true);
  writer.AddEntry(1, "LONG", writer.AddRecord(testkit::AreaRecord("  " + std::string(40, 'W') + " words after")));
  ASSERT_TRUE(writer.Build().WriteTo(screen_.Platform().HostPath("SYSTEM/VRFECHO")));
  CountedText<30> tag;
  Terminal().PushKey(keys::kEnter);
  EXPECT_TRUE(PickAreaTag(tag));
  EXPECT_EQ(tag.View(), std::string(30, 'W'));
}

// Control characters of an area's text show in the list as they show in the tag field once
// picked: the letter of the Ctrl key in the control-character colour.  The tag keeps the bytes.
TEST_F(AreaPickListTest, ControlCharactersShowTheSameInTheListAndInTheField) {
  testkit::FileblockWriter writer(113);
  writer.AddKey(27, false).AddKey(27, true);
  writer.AddEntry(1, "BAD", writer.AddRecord(testkit::AreaRecord("BAD\x1B\x07\x7FTAG with escape, bell and delete")));
  ASSERT_TRUE(writer.Build().WriteTo(screen_.Platform().HostPath("SYSTEM/VRFECHO")));
  ASSERT_TRUE(PickOnTheScreen({keys::kEnter}));
  EXPECT_EQ(request_.AreaTag, "BAD\x1B\x07\x7FTAG");

  struct Shown {
    const char* Where;
    const testkit::KeySnapshot* Screen;
    int Row, Column;  // of the tag's first cell, from 0
  };
  for (const Shown& shown : {Shown{"pick list", Terminal().SnapshotAt(keys::kEnter), 6, 20},
                             Shown{"tag field", Terminal().SnapshotAt(keys::kF10), 9, 30}}) {
    SCOPED_TRACE(shown.Where);
    ASSERT_NE(shown.Screen, nullptr);
    EXPECT_EQ(shown.Screen->Lines[shown.Row].substr(shown.Column, 9), "BAD[G?TAG");
    const std::string attrs = shown.Screen->Attributes[shown.Row].substr(shown.Column, 9);
    for (int cell : {3, 4, 5}) EXPECT_EQ(attrs[cell], '\x4F') << cell;
    for (int cell : {0, 6}) EXPECT_NE(attrs[cell], '\x4F') << cell;
  }
}

// Help inside the list sees the area topic; the key reader's filter is off for the list and
// back afterwards.
TEST_F(AreaPickListTest, TheHelpTopicAndTheKeyFilterArePutBack) {
  InstallSample();
  timing::KeyReader().Filter.ButtonMode = true;
  timing::KeyReader().Filter.HotKeyLetters = "YN";
  screens::PickHelpTopic() = 7;
  std::uint16_t topic_seen = 0;
  bool button_mode_seen = true;
  toolkit::Hooks().PickList.ContextHelp = [&](int, int, int) {
    topic_seen = screens::PickHelpTopic();
    button_mode_seen = timing::KeyReader().Filter.ButtonMode;
  };
  Terminal().PushKeys({keys::kF1, 'n', keys::kEnter});
  CountedText<30> tag;
  EXPECT_TRUE(PickAreaTag(tag));
  EXPECT_EQ(tag, "NET_5020") << "typed letters search";
  EXPECT_EQ(topic_seen, 1);
  EXPECT_FALSE(button_mode_seen);
  EXPECT_EQ(screens::PickHelpTopic(), 7);
  EXPECT_TRUE(timing::KeyReader().Filter.ButtonMode);
  EXPECT_EQ(timing::KeyReader().Filter.HotKeyLetters, "YN");
}

TEST_F(AreaPickListTest, F1InTheListShowsTopic1AndEscGoesBackToTheList) {
  InstallSample();
  ASSERT_TRUE(screen_.Platform().WriteFile(
      "VRHATCH.HLP", testkit::CompiledHelpFile(".topic 1 File Name\nOne\n\n.topic 2 Area Tag\nTwo\n")));
  screens::StartHelp(*screen_.Platform().Services().dos, {"C:\\VRHATCH.HLP"});
  Terminal().PushKeys({keys::kF1, keys::kEsc, 'n', keys::kEnter});
  CountedText<30> tag;
  EXPECT_TRUE(PickAreaTag(tag));
  screens::EndHelp();
  EXPECT_EQ(tag, "NET_5020");
  const testkit::KeySnapshot* in_help = Terminal().SnapshotAt(keys::kEsc);
  ASSERT_NE(in_help, nullptr);
  EXPECT_NE(in_help->Lines[2].find(" File Name "), std::string::npos) << in_help->Lines[2];
  EXPECT_EQ(Terminal().RowText(24).substr(0, 27), "help sect:     1 idx:     1");
}

// The open meets a lock three times: the lock window counts the retries, goes, and the list
// appears.  A key pressed meanwhile is read (and dropped) by the first retry's wait, so the
// keys for the list are typed once it asks for them.
TEST_F(AreaPickListTest, ALockedDatabaseShowsTheLockWindowUntilTheListComes) {
  InstallSample();
  for (int n = 1; n <= 3; ++n) faulty_.FailCall(testkit::DosCall::Open, n, platform::dos::kPathNotFound);
  bool typed = false;
  toolkit::Hooks().PickList.KeySource = [this, &typed] {
    if (!typed) {
      typed = true;
      Terminal().PushKeys({keys::kEnter, keys::kF10});
      Terminal().DeliverWhenEmpty(keys::kEsc);
    }
    return timing::IdleKeyReader();
  };
  const std::uint64_t start = screen_.Platform().Clock().SleptMs();
  Terminal().PushKeys({keys::kDown, keys::kF2, 'x'});
  ASSERT_TRUE(EditHatchRequest(screen_.Platform().Services(), request_));
  EXPECT_EQ(request_.AreaTag, "AGN_ARC");
  EXPECT_GE(screen_.Platform().Clock().SleptMs() - start, 3000u);

  const testkit::KeySnapshot* waiting = Terminal().SnapshotAt('x');
  ASSERT_NE(waiting, nullptr);
  EXPECT_EQ(waiting->Lines[0][54], '\xC9');  // 72 minus the 17 of "<Not Defined Yet>"
  EXPECT_EQ(waiting->Lines[1].substr(55, 23), "File: <Not Defined Yet>");
  EXPECT_EQ(waiting->Lines[2].substr(55, 13), "Lock retry #1");
  const testkit::KeySnapshot* listed = Terminal().SnapshotAt(keys::kEnter);
  ASSERT_NE(listed, nullptr);
  EXPECT_NE(listed->Lines[0][54], '\xC9') << "the lock window is gone";
  EXPECT_NE(listed->Lines[5].find("[ Pick Area Tag ]"), std::string::npos);
}

// A damaged index: the error window, an empty list, nothing created or changed.
TEST_F(AreaPickListTest, ADatabaseThatCannotBeOpenedShowsTheErrorWindow) {
  InstallSample();
  ASSERT_TRUE(screen_.Platform().WriteFile("SYSTEM/VRFECHO.IX", ""));
  const auto before = screen_.Platform().Files();
  Terminal().PushKey('x');  // read by the error window
  CountedText<30> tag = "OLDTAG";
  EXPECT_FALSE(PickAreaTag(tag));
  EXPECT_EQ(tag, "OLDTAG");
  EXPECT_EQ(screen_.Platform().Files(), before);
  const testkit::KeySnapshot* error = Terminal().SnapshotAt('x');
  ASSERT_NE(error, nullptr);
  EXPECT_NE(error->Lines[4].find("[ UNEXPECTED DATABASE ERROR ]"), std::string::npos);
  EXPECT_EQ(error->Lines[12].substr(6, 64),
            "COMMENT   : COULD NOT OPEN DATABASE FILE: C:\\SYSTEM\\VRFECHO.DAT ");
}

}  // namespace
}  // namespace hatch
