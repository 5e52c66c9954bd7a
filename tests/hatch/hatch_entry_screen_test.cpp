/*
 * Drives the hatch entry screen with scripted keys and checks what it shows and what it leaves in
 * the request. Keys are queued on a snapshot terminal, which records the screen as each key is
 * handed over, so a snapshot shows the state before its key takes effect. Edit() then runs the
 * screen until it closes and reports whether it saved. The request goes in and comes out through
 * request_, and it carries over from one Edit() to the next within a test.
 */
#include "hatch/screens/hatch_entry_screen.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "screens/help_start.h"
#include "testkit/help_file_fixture.h"
#include "testkit/interactive_screen.h"
#include "toolkit/keyboard.h"

namespace hatch {
namespace {

namespace keys = platform::keys;
using platform::KeyWord;

// A key word holds the scan code in its high byte and the character in its low byte: 0x1519 is
// scan code 15h with character 19h, Ctrl-Y. Alt-H has no character, so its low byte is 0.
constexpr KeyWord kCtrlY = 0x1519;
constexpr KeyWord kCtrlC = 0x2E03;
constexpr KeyWord kAltH = 0x2300;

class HatchEntryScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen_.SetUpLikeTheProgram();
    // Once the script runs out the terminal delivers Esc, so a screen still waiting for keys is
    // aborted instead of holding up the test.
    Terminal().DeliverWhenEmpty(keys::kEsc);
    request_.FileName = "V:\\FILES\\NODEDIFF.A23";
    request_.AreaTag = "NODEDIFF";
    request_.Description = "Weekly difference";
    request_.UpdateFileBase = true;
  }
  testkit::SnapshotTerminal& Terminal() { return screen_.Terminal(); }
  // Adds the keys behind those a test has already pushed, so long scripts can be queued beforehand
  // and closed with the last keys here. The count afterwards makes sure the screen did not close
  // before the script was used up.
  bool Edit(std::initializer_list<KeyWord> keys) {
    Terminal().PushKeys(keys);
    const bool saved = EditHatchRequest(screen_.Platform().Services(), request_);
    EXPECT_EQ(Terminal().KeysLeft(), 0u);
    return saved;
  }
  bool Same(const tic::HatchRequest& a, const tic::HatchRequest& b) {
    return a.FileName == b.FileName && a.AreaTag == b.AreaTag && a.Description == b.Description &&
           a.UpdateFileBase == b.UpdateFileBase;
  }

  testkit::InteractiveScreen screen_;
  tic::HatchRequest request_;
};

TEST_F(HatchEntryScreenTest, WindowFieldsAndKeyLineStandInTheirPlaces) {
  // Taken before the window opens, to compare with the screen after it has closed.
  const std::vector<std::string> before = Terminal().Lines();
  ASSERT_FALSE(Edit({keys::kEsc}));
  // RowText() counts rows from 1 and Lines from 0, hence the row - 1.
  for (int row = 1; row < 25; ++row) EXPECT_EQ(Terminal().RowText(row), before[row - 1]);  // gone again
  // The window as first drawn: this snapshot belongs to the Esc that closes it.
  const testkit::KeySnapshot& seen = Terminal().Snapshots().at(0);
  const std::vector<std::string>& rows = seen.Lines;
  const std::vector<std::string>& attrs = seen.Attributes;
  EXPECT_EQ(rows[7][2], '\xC9');  // columns 3 to 74, rows 8 to 15
  EXPECT_EQ(rows[7][73], '\xBB');
  EXPECT_EQ(rows[14][2], '\xC8');
  EXPECT_EQ(rows[14][73], '\xBC');
  // The title is centred: 16 characters in a window 72 wide leave 28 on each side, and 2 + 28 is
  // index 30.
  EXPECT_EQ(rows[7].substr(30, 16), "[ Hatch a File ]");
  // Each prompt takes 26 characters from index 4, so the values line up at index 30, which is
  // column 31.
  EXPECT_EQ(rows[8].substr(4, 47), "Complete File Name      : V:\\FILES\\NODEDIFF.A23");
  EXPECT_EQ(rows[9].substr(4, 34), "File Echo Area Tag      : NODEDIFF");
  EXPECT_EQ(rows[10].substr(4, 43), "File Description        : Weekly difference");
  EXPECT_EQ(rows[11].substr(4, 29), "Update Kelvane Database : YES");
  EXPECT_EQ(rows[12].substr(2, 72), "\xC7" + std::string(70, '\xC4') + "\xB6");  // the divider
  EXPECT_EQ(rows[13].substr(4, 21), " ESC Abort  F2 Pick  ");
  EXPECT_EQ(rows[13].substr(62, 10), " F10 Save ");
  EXPECT_EQ(seen.CursorRow, 9);  // the file name field, from column 31
  EXPECT_EQ(seen.CursorColumn, 31);

  // Attribute bytes hold the background in the high half and the foreground in the low half: 1Ah
  // is light green on blue, 3Eh yellow on cyan and 3Fh bright white on cyan.
  EXPECT_EQ(attrs[9][4], '\x1A');   // a prompt
  EXPECT_EQ(attrs[9][30], '\x1F');  // a field
  EXPECT_EQ(attrs[8][30], '\x17');  // the field being edited
  EXPECT_EQ(attrs[13][4], '\x3F');  // " ESC"
  EXPECT_EQ(attrs[13][8], '\x3E');  // " Abort"
  EXPECT_EQ(attrs[13][62], '\x3F');  // " F10"
  EXPECT_EQ(attrs[13][66], '\x3E');  // " Save "
  // On the file field the F2 label is lit up.
  EXPECT_EQ(attrs[13].substr(15, 10), std::string(4, '\x3E') + std::string(6, '\x3F'));
}

TEST_F(HatchEntryScreenTest, PickLabelIsDimmedOnFieldsWithoutAPickList) {
  // One snapshot for each key: 0 on the file field, 1 on the tag, 2 on the description before F2,
  // 3 on the description after it and 4 on the update field.
  ASSERT_FALSE(Edit({keys::kDown, keys::kDown, keys::kF2, keys::kDown, keys::kEsc}));
  const auto& snapshots = Terminal().Snapshots();
  // The tag field has a pick list too, so its label looks as it does on the file field.
  EXPECT_EQ(snapshots.at(1).Attributes[13].substr(15, 10), std::string(4, '\x3E') + std::string(6, '\x3F'));
  EXPECT_EQ(snapshots.at(2).Attributes[13].substr(15, 10), std::string(10, '\x17'));  // description
  EXPECT_EQ(snapshots.at(3).CursorRow, 11);  // F2 there changed nothing and kept the cursor
  EXPECT_EQ(snapshots.at(4).Attributes[13].substr(15, 10), std::string(10, '\x17'));  // update field
}

TEST_F(HatchEntryScreenTest, F10SavesFromEveryFieldCtrlEnterFromAllButTheLast) {
  const tic::HatchRequest before = request_;
  for (int field = 0; field < 4; ++field) {
    SCOPED_TRACE(field);
    // Queued ahead of the key given to Edit(), these move from the file field, where editing
    // starts, to the field under test.
    for (int i = 0; i < field; ++i) Terminal().PushKey(keys::kDown);
    EXPECT_TRUE(Edit({keys::kF10}));
    EXPECT_TRUE(Same(request_, before));

    // The first Edit() closed the window, and the next one starts on the file field again, so the
    // way down has to be repeated.
    for (int i = 0; i < field; ++i) Terminal().PushKey(keys::kDown);
    // Done on the update field, the last one, aborts.
    EXPECT_EQ(Edit({keys::kCtrlEnter}), field < 3);
  }
}

TEST_F(HatchEntryScreenTest, AbortPutsTheRequestBack) {
  const tic::HatchRequest before = request_;
  // Changes the name, the tag and the update field before Esc: 0x2D78 types an x and 0x2C7A a z.
  EXPECT_FALSE(Edit({kCtrlY, 0x2D78, keys::kDown, 0x2C7A, keys::kDown, keys::kDown, keys::kSpace, keys::kEsc}));
  EXPECT_TRUE(Same(request_, before));
  // Up from the file field goes round to the update field, the one where Ctrl-Enter does not save.
  EXPECT_FALSE(Edit({kCtrlY, keys::kUp, keys::kSpace, keys::kCtrlEnter}));  // done on the update field
  EXPECT_TRUE(Same(request_, before));
  // Ctrl-C aborts as Esc does; had it typed into the field, the F10 after the script would save.
  Terminal().DeliverWhenEmpty(keys::kF10);
  // The name is "x" by then and the tag is still set, so an F10 would find nothing to refuse; only
  // an abort at Ctrl-C gives false here.
  EXPECT_FALSE(Edit({kCtrlY, 0x2D78, kCtrlC}));
  EXPECT_TRUE(Same(request_, before));
}

TEST_F(HatchEntryScreenTest, FileAndTagAreUpperCasedTheDescriptionIsNot) {
  // The fields come filled from the request; Ctrl-Y empties one before new text is typed.
  Terminal().PushKey(kCtrlY);
  Terminal().PushText("v:\\files\\new.zip");
  // Enter, Tab and Down each lead to the next field; the script uses all three.
  Terminal().PushKeys({keys::kEnter, kCtrlY});
  Terminal().PushText("my_tag");
  Terminal().PushKeys({keys::kTab, kCtrlY});
  Terminal().PushText("Lower and UPPER");
  Terminal().PushKeys({keys::kDown, keys::kSpace});
  EXPECT_TRUE(Edit({keys::kF10}));
  EXPECT_EQ(request_.FileName, "V:\\FILES\\NEW.ZIP");
  EXPECT_EQ(request_.AreaTag, "MY_TAG");
  EXPECT_EQ(request_.Description, "Lower and UPPER");
  EXPECT_FALSE(request_.UpdateFileBase);
}

TEST_F(HatchEntryScreenTest, AHostPathKeepsItsCaseATagDoesNot) {
  Terminal().PushKey(kCtrlY);
  // The leading slash marks a host path, where case matters. The tag below starts with a slash as
  // well, which shows that the exception belongs to the file field.
  Terminal().PushText("/srv/files/New.zip");
  Terminal().PushKeys({keys::kEnter, kCtrlY});
  Terminal().PushText("/tag");
  EXPECT_TRUE(Edit({keys::kF10}));
  EXPECT_EQ(request_.FileName, "/srv/files/New.zip");
  EXPECT_EQ(request_.AreaTag, "/TAG");
}

TEST_F(HatchEntryScreenTest, FieldsTakeNoMoreThanTheirPictures) {
  // Six groups of ten and one of three, so that the limit of 60 falls right before XYZ.
  const std::string long_name = "abcdefghij" "klmnopqrst" "uvwxyzabcd" "efghijklmn" "opqrstuvwx" "yzabcdefgh" "XYZ";
  Terminal().PushKey(kCtrlY);
  Terminal().PushText(long_name);  // 63 characters: the 61st to 63rd are refused
  Terminal().PushKeys({keys::kDown, kCtrlY});
  Terminal().PushText(std::string(25, 't'));
  Terminal().PushKeys({keys::kDown, kCtrlY});
  Terminal().PushText(std::string(80, 'd'));
  // Read after the keys are queued but before Edit() handles them, so the difference counts the
  // bells of this edit alone.
  const int bells = Terminal().Bells();
  EXPECT_TRUE(Edit({keys::kF10}));
  EXPECT_EQ(request_.FileName.View(), "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGH");
  EXPECT_EQ(request_.AreaTag.View(), std::string(20, 'T'));
  EXPECT_EQ(request_.Description.View(), std::string(75, 'd'));
  // One bell for each refused character: 63 - 60 for the name, 25 - 20 for the tag and 80 - 75 for
  // the description.
  EXPECT_EQ(Terminal().Bells(), bells + 3 + 5 + 5);

  // The name scrolled in its 33 columns: when the 61st character came, the end was in view.
  const testkit::KeySnapshot& at_61st = Terminal().Snapshots().at(61);
  EXPECT_EQ(at_61st.Key & 0xFF, 'X');
  // The last 33 of 60 characters start at index 27.
  EXPECT_EQ(at_61st.Lines[8].substr(30, 33), request_.FileName.View().substr(27));
  EXPECT_EQ(at_61st.Lines[8][63], ' ');  // nothing beyond the visible width
}

TEST_F(HatchEntryScreenTest, UpdateFieldTogglesAndTakesYAndN) {
  struct Case { std::initializer_list<KeyWord> keys; bool update; int beeps; };
  const Case cases[] = {
      {{keys::kSpace}, false, 0},
      {{keys::kSpace, keys::kSpace}, true, 0},
      {{0x0C2D}, false, 0},            // '-'
      {{0x0D2B, 0x0D2B}, true, 0},     // '+' twice
      {{0x316E}, false, 0},            // 'n'
      {{0x316E, 0x1559}, true, 0},     // 'n', 'Y'
      {{0x2D78}, true, 1},             // 'x' beeps and changes nothing
  };
  for (const Case& c : cases) {
    // The case before may have saved NO; each one has to start from YES.
    request_.UpdateFileBase = true;
    Terminal().PushKeys({keys::kUp});  // from the file field up to the update field
    Terminal().PushKeys(c.keys);
    // The keys are already queued but not yet handled, so no beep of this case is in the count.
    const int bells = Terminal().Bells();
    EXPECT_TRUE(Edit({keys::kF10}));
    EXPECT_EQ(request_.UpdateFileBase, c.update);
    EXPECT_EQ(Terminal().Bells(), bells + c.beeps);
  }
  // Enter on the update field goes round to the file name.
  Terminal().PushKeys({keys::kUp, keys::kEnter});
  EXPECT_FALSE(Edit({keys::kEsc}));
  EXPECT_EQ(Terminal().Snapshots().back().CursorRow, 9);
}

TEST_F(HatchEntryScreenTest, SavingWithoutFileNameOrTagSaysSoAndGoesBack) {
  struct Case { std::initializer_list<KeyWord> keys; const char* message; int back_row; };
  // Each script empties a required field, tries to save, closes the message with Space and then
  // leaves with Esc, which also brings the emptied field back.
  const Case cases[] = {
      {{kCtrlY, keys::kF10, keys::kSpace, keys::kEsc}, "No File Name Defined.", 9},
      {{keys::kDown, kCtrlY, keys::kDown, keys::kF10, keys::kSpace, keys::kEsc}, "No File Echo Area Tag Defined.", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const tic::HatchRequest before = request_;
    const std::size_t first = Terminal().Snapshots().size();
    EXPECT_FALSE(Edit(c.keys));
    EXPECT_TRUE(Same(request_, before));
    const auto& snapshots = Terminal().Snapshots();
    // The last two snapshots are the Space that closes the message and the Esc that closes the
    // window, so the message is on screen in the last but one.
    const testkit::KeySnapshot& box = snapshots.at(snapshots.size() - 2);  // the key that ends the box
    EXPECT_EQ(box.Key, keys::kSpace);
    EXPECT_NE(box.Lines[12].find(c.message), std::string::npos) << box.Lines[12];
    // Bright white on red, the colours of the message box.
    EXPECT_EQ(box.Attributes[12][40], '\x4F');
    const testkit::KeySnapshot& back = snapshots.back();
    // The cursor returns to the field that was empty, not to the one F10 was pressed on: the
    // second case saves from the description and comes back to the tag.
    EXPECT_EQ(back.CursorRow, c.back_row);
    EXPECT_EQ(back.Lines[12].find(c.message), std::string::npos);
    EXPECT_GT(snapshots.size(), first);
  }
}

TEST_F(HatchEntryScreenTest, F2OnTheFileFieldPicksFromTheDirectory) {
  ASSERT_TRUE(screen_.Platform().WriteFile("ALPHA.ZIP", "a"));
  ASSERT_TRUE(screen_.Platform().WriteFile("BETA.ZIP", "b"));
  ASSERT_TRUE(screen_.Platform().WriteFile("SUB/INNER.TXT", "c"));

  // With the name emptied, the picker lists the directory the files above were written to. Typing
  // B moves to BETA.ZIP, Enter takes it into the field and F10 saves.
  Terminal().PushKeys({kCtrlY, keys::kF2});
  Terminal().PushText("B");
  EXPECT_TRUE(Edit({keys::kEnter, keys::kF10}));
  EXPECT_EQ(request_.FileName, "C:\\BETA.ZIP");
  // Taken before the B takes effect, so it shows the list as the picker opened it.
  const testkit::KeySnapshot* in_picker = Terminal().SnapshotAt(0x3042);  // the typed 'B'
  ASSERT_NE(in_picker, nullptr);
  std::string listing;
  for (const std::string& row : in_picker->Lines) listing += row + "\n";
  EXPECT_NE(listing.find("SUB"), std::string::npos) << listing;
  EXPECT_LT(listing.find("SUB"), listing.find("ALPHA.ZIP")) << "directories first";

  // Cancelled, the picker leaves the name alone.
  request_.FileName = "C:\\SUB\\";
  EXPECT_TRUE(Edit({keys::kF2, keys::kEsc, keys::kF10}));
  EXPECT_EQ(request_.FileName, "C:\\SUB\\");
}

TEST_F(HatchEntryScreenTest, F1ShowsTheTopicOfEachFieldAndNeverTopic4) {
  std::string source;
  // Five topics, each with its number in the title, so the title on screen tells which one was
  // opened.
  for (int topic = 1; topic <= 5; ++topic) source += ".topic " + std::to_string(topic) + " Topic " + std::to_string(topic) + "\nx\n";
  ASSERT_TRUE(screen_.Platform().WriteFile("VRHATCH.HLP", testkit::CompiledHelpFile(source)));
  screens::StartHelp(*screen_.Platform().Services().dos, {"C:\\VRHATCH.HLP"});
  // On each of the four fields F1 opens the help and Esc closes it; the last Esc leaves the
  // window.
  EXPECT_FALSE(Edit({keys::kF1, keys::kEsc, keys::kDown, keys::kF1, keys::kEsc, keys::kDown, keys::kF1, keys::kEsc,
                     keys::kDown, keys::kF1, keys::kEsc, keys::kEsc}));
  screens::EndHelp();
  std::string shown;
  for (const testkit::KeySnapshot& shot : Terminal().Snapshots()) {
    // A topic is still on screen when the Esc that closes it is read. " Topic " is 7 characters
    // long, so at + 7 is the digit of the title. The final Esc finds no title and adds nothing.
    const auto at = shot.Lines[2].find(" Topic ");
    if (shot.Key == keys::kEsc && at != std::string::npos) shown += shot.Lines[2][at + 7];
  }
  // File name, tag and description have topics 1 to 3; the update field goes to 5.
  EXPECT_EQ(shown, "1235");
  EXPECT_EQ(Terminal().RowText(24).substr(0, 27), "help sect:     0 idx:     5");
}

TEST_F(HatchEntryScreenTest, AltKeysOfTheHooksNeverReachAField) {
  // Pressed at both ends of the name: a key that got through could change the text at either
  // place.
  EXPECT_TRUE(Edit({kAltH, keys::kEnd, kAltH, keys::kF10}));
  EXPECT_EQ(request_.FileName, "V:\\FILES\\NODEDIFF.A23");
}

// Calls the step function of the yes/no field directly. A step of +1 or -1 toggles the value, a
// typed letter sets it whatever it was, and with neither the value is only shown. The text is
// padded to three characters, so NO covers a YES shown before it.
TEST(YesNoStepTest, StepsToggleAndLettersSet) {
  testkit::InteractiveScreen screen;
  struct Case { std::uint8_t value; int step; std::uint8_t typed; std::uint8_t after; const char* shown; int beeps; };
  const Case cases[] = {
      {1, +1, 0, 0, "NO ", 0}, {0, +1, 0, 1, "YES", 0}, {1, -1, 0, 0, "NO ", 0}, {0, -1, 0, 1, "YES", 0},
      {0, 0, 'y', 1, "YES", 0}, {0, 0, 'Y', 1, "YES", 0}, {1, 0, 'n', 0, "NO ", 0}, {1, 0, 'N', 0, "NO ", 0},
      {1, 0, 'x', 1, "YES", 1}, {0, 0, 0, 0, "NO ", 0},
  };
  for (const Case& c : cases) {
    std::uint8_t value = c.value;
    const int bells = screen.Terminal().Bells();
    EXPECT_EQ(YesNoStep({&value, 1}, c.step, c.typed), c.shown);
    EXPECT_EQ(value, c.after);
    EXPECT_EQ(screen.Terminal().Bells(), bells + c.beeps);
  }
}

// The file field shows a name in code page 437, as the screen can; the File line gets the
// host's bytes of it, in the locale's character set.
TEST_F(HatchEntryScreenTest, ATypedFileNameShowsIn437AndIsKeptInTheLocalesSet) {
  // The same two letters take two bytes each in UTF-8 and one each in ISO-8859-1, so the stored
  // names differ in length while the field shows the same 14 characters.
  const struct {
    const char* Locale;
    std::string Host;
  } cases[] = {{"C.UTF-8", "/srv/Gr\xC3\xBC\xC3\x9F" "e.zip"}, {"de_DE.ISO-8859-1", "/srv/Gr\xFC\xDF" "e.zip"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Locale);
    screen_.Platform().Environment().SetVariable("LANG", c.Locale);
    request_.FileName = "";
    // Typed in code page 437, where 81h is the u with umlaut and E1h the sharp s.
    Terminal().PushText("/srv/Gr\x81\xE1" "e.zip");
    ASSERT_TRUE(Edit({keys::kF10}));
    EXPECT_EQ(request_.FileName.Str(), c.Host);
    EXPECT_EQ(Terminal().Snapshots().back().Lines[8].substr(30, 14), "/srv/Gr\x81\xE1" "e.zip");
    // Shown again as it was typed.
    ASSERT_FALSE(Edit({keys::kEsc}));
    EXPECT_EQ(Terminal().Snapshots().back().Lines[8].substr(30, 14), "/srv/Gr\x81\xE1" "e.zip");
  }
}

TEST_F(HatchEntryScreenTest, ANameWithALetter437LacksKeepsItsHostSpellingUntilChanged) {
  screen_.Platform().Environment().SetVariable("LANG", "C.UTF-8");
  const std::string host = "/srv/P\xC5\x99" "ehled.zip";  // ř
  request_.FileName = host;
  // Saved without a change to the name, so the ? on screen must not replace the letter it stands
  // for.
  ASSERT_TRUE(Edit({keys::kF10}));
  EXPECT_EQ(request_.FileName.Str(), host);
  EXPECT_EQ(Terminal().Snapshots().back().Lines[8].substr(30, 16), "/srv/P?ehled.zip");
  // Takes off "zip" to make room for another extension. Once the text is changed the field is
  // converted as a whole, and the ? becomes a real character of the name.
  Terminal().PushKeys({keys::kEnd, keys::kBackspace, keys::kBackspace, keys::kBackspace});
  Terminal().PushText("arj");
  ASSERT_TRUE(Edit({keys::kF10}));
  EXPECT_EQ(request_.FileName.Str(), "/srv/P?ehled.arj");  // what the field showed, as typed
}

TEST_F(HatchEntryScreenTest, ANameLongerInTheHostsSpellingThanTheFileLineIsRefused) {
  screen_.Platform().Environment().SetVariable("LANG", "C.UTF-8");
  request_.FileName = "";
  // The 41 characters fit the field, which takes 60; only the converted name is too long, so the
  // refusal comes at saving and not while typing.
  Terminal().PushText("/" + std::string(40, '\x81'));  // 40 characters, 81 bytes of UTF-8
  const tic::HatchRequest before = request_;
  // After F10 the script is empty, so the Esc keys the terminal then delivers close the message
  // and the window.
  EXPECT_FALSE(Edit({keys::kF10}));
  EXPECT_TRUE(Same(request_, before));
  bool said = false;
  // Looks through every snapshot, so the check does not depend on which row the message stands in.
  for (const testkit::KeySnapshot& shot : Terminal().Snapshots())
    for (const std::string& line : shot.Lines) said = said || line.find("file name longer than 79 characters") != std::string::npos;
  EXPECT_TRUE(said);
}

}  // namespace
}  // namespace hatch
