/*
 * Checks the data-entry screen by running it on scripted keys and comparing the variables behind
 * the fields, the cells drawn and the command that ended the run. A test sets options, adds fields
 * tied to its own variables and then runs the screen, which edits field by field until a command
 * ends it. Most option tests depend on that order, because such options act on fields added later.
 * Where the state in the middle of a run matters, a test installs edit hooks or replaces the key
 * source and takes its samples there.
 */
#include "toolkit/entry_screen.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <tuple>
#include <vector>

#include "text/counted_text.h"
#include "toolkit/entry_keys.h"
#include "toolkit/keyboard.h"
#include "toolkit/settings.h"
#include "toolkit/screen_write.h"
#include "tests/toolkit/component_fixture.h"

namespace {

using platform::CtrlKeyFor;
using platform::KeyWord;
using toolkit::EntryCommand;
using toolkit::EntryOption;
namespace keys = platform::keys;

constexpr int kRow = 5;
constexpr int kColumn = 20;

// Turns a command into its number, so that a failed comparison prints something readable.
int Code(EntryCommand c) { return static_cast<int>(c); }

class EntryScreenTest : public ComponentTest {
 protected:
  // Each role gets its own attribute, so a check on one cell's colour tells which role drew it.
  EntryScreenTest() {
    toolkit::InitEntryScreen(screen_);
    toolkit::SetPromptAttr(screen_, 0x1A);
    toolkit::SetFieldAttr(screen_, 0x1F);
    toolkit::SetSelectedPromptAttr(screen_, 0x17);
    toolkit::SetSelectedFieldAttr(screen_, 0x70);
    toolkit::SetControlCharAttr(screen_, 0x4F);
  }
  // A derived destructor runs before the base members go, so the toolkit and terminal still exist
  // while the entry screen is freed.
  ~EntryScreenTest() override { toolkit::FreeEntryScreen(screen_); }

  // A template, so that counted texts of different capacities can be passed. The prompt shares the
  // field's row, at column 2.
  template <typename Text>
  int AddField(Text& text, std::string_view picture, int visible, int row = kRow, int help = 0) {
    return toolkit::AddTextField(screen_,
                                 {.Prompt = "Field: ", .PromptRow = row, .PromptColumn = 2, .Picture = picture,
                                  .Row = row, .Column = kColumn, .VisibleWidth = visible, .HelpIndex = help},
                                 text);
  }

  // Keys already pushed by the test come before these, as the terminal has one queue. Keys left
  // unread stay there for the next run. A first of -1 starts at the field where the last run
  // ended.
  EntryCommand Run(std::initializer_list<KeyWord> keys, int first = 0) {
    Term().PushKeys(keys);
    return toolkit::RunEntryScreen(screen_, first);
  }

  std::string Shown(int width, int row = kRow) { return Term().TextAt(row, kColumn, width); }

  // Hides the base fixture's private member of the same name, which is a different object reached
  // through Term and Platform.
  toolkit::EntryScreen screen_;
};

// Goes through an unsigned byte so that characters from 80 hex up do not turn negative.
KeyWord Char(char c) { return platform::KeyForCharacter(static_cast<std::uint8_t>(c)); }

TEST_F(EntryScreenTest, TypedTextIsUpperCasedByThePictureStoredAndShown) {
  CountedText<30> name;
  // A '!' place turns letters into upper case, whereas an 'X' place in the tests below takes them
  // as typed.
  AddField(name, "!!!!!!!!!!", 10);
  Term().PushText("abc");
  EXPECT_EQ(Code(Run({keys::kEnter})), Code(EntryCommand::PastLastField));
  EXPECT_EQ(name.View(), "ABC");
  EXPECT_EQ(Shown(10), "ABC       ");
  EXPECT_EQ(Term().TextAt(kRow, 2, 7), "Field: ");
  // Left again: the prompt and field are back in their normal colours.
  EXPECT_EQ(Term().AttrAt(kRow, kColumn), 0x1F);
  EXPECT_EQ(Term().AttrAt(kRow, 2), 0x1A);
}

TEST_F(EntryScreenTest, PictureLengthBoundsTheTextAndRefusedKeysBeep) {
  CountedText<30> name;
  AddField(name, "XXXXX", 5);
  toolkit::SetEntryBeep(screen_, true);
  Term().PushText("ABCDEFG");
  Run({keys::kEnter});
  EXPECT_EQ(name.View(), "ABCDE");
  // Seven characters meet five places, so F and G are refused with one bell each.
  EXPECT_EQ(Term().Bells(), 2);
}

TEST_F(EntryScreenTest, PictureLongerThanTheVariableIsCutToItsCapacity) {
  CountedText<4> code;
  AddField(code, "XXXXXXXX", 8);
  // The picture has eight places but the variable holds four characters, so nothing after D may be
  // stored.
  Term().PushText("ABCDEFGH");
  Run({keys::kEnter});
  EXPECT_EQ(code.View(), "ABCD");
}

TEST_F(EntryScreenTest, LongTextScrollsInsideItsVisibleWidth) {
  CountedText<79> name;
  AddField(name, std::string(60, '!'), 10);
  Term().PushText("abcdefghijklmno");
  std::string while_typing, after_home;
  int cursor_typing = 0, cursor_home = 0;
  std::deque<KeyWord> script = {keys::kHome, keys::kEnter};
  // Hands out the typed text first. Once that is used up, the length of the script tells the
  // moment: 2 means all letters are in and Home is still to come, 1 means Home has been handled.
  toolkit::Hooks().EntryScreen.KeySource = [&]() -> KeyWord {
    if (Term().KeysLeft() > 0) return toolkit::ReadKeyCode();
    if (script.size() == 2) {
      while_typing = Shown(10);
      cursor_typing = toolkit::CursorColumn();
    } else if (script.size() == 1) {
      after_home = Shown(10);
      cursor_home = toolkit::CursorColumn();
    }
    // Guards against taking from an empty deque if Enter did not end the run.
    if (script.empty()) return platform::kNoKey;
    const KeyWord k = script.front();
    script.pop_front();
    return k;
  };
  toolkit::RunEntryScreen(screen_, 0);
  // The cursor needs a cell after the last letter, so the 10-cell window shows the last nine of
  // the 15 letters, G to O, and a blank under the cursor at offset 9.
  EXPECT_EQ(while_typing, "GHIJKLMNO ");
  EXPECT_EQ(cursor_typing, kColumn + 9);
  EXPECT_EQ(after_home, "ABCDEFGHIJ");
  EXPECT_EQ(cursor_home, kColumn);
  EXPECT_EQ(name.View(), "ABCDEFGHIJKLMNO");
}

TEST_F(EntryScreenTest, TheSixtyFirstCharacterIsRefused) {
  CountedText<79> name;
  AddField(name, std::string(60, '!'), 33);
  // The variable could hold 79, so it is the 60-place picture that stops the last letter.
  Term().PushText(std::string(61, 'a'));
  Run({keys::kEnter});
  EXPECT_EQ(name.View(), std::string(60, 'A'));
}

// Keys are played with the cursor starting on the first character of Initial, and a closing Enter
// is added by the test. Insert false means overwrite mode.
struct EditCase {
  const char* Name;
  std::string Initial;
  bool Insert;
  std::vector<KeyWord> Keys;
  std::string Expected;
};
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.Name; }


// The fixture is already a Test, so the parameter comes in through the interface class rather than
// TestWithParam.
class EditingKeysTest : public EntryScreenTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditingKeysTest, EditsTheText) {
  const EditCase& c = GetParam();
  CountedText<30> text(c.Initial);
  AddField(text, "XXXXXXXX", 8);
  // Set after the field is added and still effective: insert mode belongs to the screen, not to a
  // field.
  toolkit::SetEntryOption(screen_, EntryOption::InsertMode, c.Insert);
  for (KeyWord k : c.Keys) Term().PushKey(k);
  Run({keys::kEnter});
  EXPECT_EQ(text.View(), c.Expected) << c.Name;
}

// On a full field End rests on the last character instead of after it, so X replaces the H and
// Backspace removes the H, not the G. Typing H into the last free place is different: the X that
// follows is refused and does not overwrite it. Ctrl-Left from the end of "ONE TWO" stops on the
// T, and a second one on the O of ONE.
INSTANTIATE_TEST_SUITE_P(
    Keys, EditingKeysTest,
    ::testing::Values(
        EditCase{"overwrite at the start", "HELLO", false, {Char('J')}, "JELLO"},
        EditCase{"insert at the start", "HELLO", true, {Char('J')}, "JHELLO"},
        EditCase{"Ins toggles to insert", "HELLO", false, {keys::kIns, Char('J')}, "JHELLO"},
        EditCase{"End then type", "HELLO", false, {keys::kEnd, Char('!')}, "HELLO!"},
        EditCase{"Left from the end, Del", "HELLO", false, {keys::kEnd, keys::kLeft, keys::kDel}, "HELL"},
        EditCase{"Home after End, Del", "HELLO", false, {keys::kEnd, keys::kHome, keys::kDel}, "ELLO"},
        EditCase{"Backspace at the start does nothing", "HELLO", false, {keys::kBackspace}, "HELLO"},
        EditCase{"Backspace after Right", "HELLO", false, {keys::kRight, keys::kRight, keys::kBackspace}, "HLLO"},
        EditCase{"Right stops after the text", "AB", false, {keys::kRight, keys::kRight, keys::kRight, Char('C')}, "ABC"},
        EditCase{"Ctrl-Right to the next word", "ONE TWO", false, {keys::kCtrlRight, keys::kDel}, "ONE WO"},
        EditCase{"Ctrl-Left from the end", "ONE TWO", false, {keys::kEnd, keys::kCtrlLeft, keys::kDel}, "ONE WO"},
        EditCase{"Ctrl-Left twice", "ONE TWO", false, {keys::kEnd, keys::kCtrlLeft, keys::kCtrlLeft, Char('X')}, "XNE TWO"},
        EditCase{"Ctrl-Y clears the field", "HELLO", false, {CtrlKeyFor('Y'), Char('A')}, "A"},
        EditCase{"a full field refuses an insert", "ABCDEFGH", true, {Char('X')}, "ABCDEFGH"},
        EditCase{"a full field overwrites its last character", "ABCDEFGH", false, {keys::kEnd, Char('X')}, "ABCDEFGX"},
        EditCase{"typing past the end of a field is refused", "ABCDEFG", false, {keys::kEnd, Char('H'), Char('X')}, "ABCDEFGH"},
        EditCase{"Backspace on the last character of a full field", "ABCDEFGH", false, {keys::kEnd, keys::kBackspace}, "ABCDEFG"}),
    [](const ::testing::TestParamInfo<EditCase>& info) {
      // GoogleTest accepts only letters, digits and underscores in a parameterised test's name, so
      // each other character of the description becomes an underscore.
      std::string name = info.param.Name;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

TEST_F(EntryScreenTest, InsertPushesOutDropsTheLastCharacterOfAFullField) {
  CountedText<30> text("ABCDE");
  // Without this option a full field refuses the inserted character; with it X goes in front and
  // the E falls off the end.
  toolkit::SetEntryOption(screen_, EntryOption::InsertPushesOut, true);
  toolkit::SetEntryOption(screen_, EntryOption::InsertMode, true);
  AddField(text, "XXXXX", 5);
  Run({Char('X'), keys::kEnter});
  EXPECT_EQ(text.View(), "XABCD");
}

TEST_F(EntryScreenTest, OptionsActOnTheFieldsAddedAfterThem) {
  CountedText<30> plain, numeric, untrimmed;
  AddField(plain, "XXXXXXXX", 8, 5);
  toolkit::SetEntryOption(screen_, EntryOption::NumericEntry, true);
  AddField(numeric, "XXXXXXXX", 8, 6);
  toolkit::SetEntryOption(screen_, EntryOption::NumericEntry, false);
  toolkit::SetEntryOption(screen_, EntryOption::TrimFieldBlanks, false);
  AddField(untrimmed, "XXXXXXXX", 8, 7);
  // The queue fills the three fields in turn, with each Enter moving on to the next. The first
  // loses its outer blanks, the second refuses the letters a and b but takes digits, minus and
  // point, and the third keeps its blanks.
  Term().PushText(" a1b. ");
  Term().PushKey(keys::kEnter);
  Term().PushText("a1b-2.5");
  Term().PushKey(keys::kEnter);
  Term().PushText(" a1 ");
  Run({keys::kEnter});
  EXPECT_EQ(plain.View(), "a1b.");
  EXPECT_EQ(numeric.View(), "1-2.5");
  EXPECT_EQ(untrimmed.View(), " a1 ");
}

// With HostPathsKeepCase a text that starts with '/' keeps its letters as typed, however it
// came to start so; any other text is upper-cased by its '!' picture.
TEST_F(EntryScreenTest, HostPathsKeepTheirCaseDosNamesAreUpperCased) {
  struct Case {
    const char* Name;
    bool Option;
    const char* Initial;
    std::vector<KeyWord> Keys;
    const char* Expected;
  };
  // Builds the keys for a text, followed by editing keys that have no character.
  auto typed = [](std::string_view text, std::vector<KeyWord> after = {}) {
    std::vector<KeyWord> keys;
    for (char c : text) keys.push_back(Char(c));
    keys.insert(keys.end(), after.begin(), after.end());
    return keys;
  };
  // Case follows the current start of the text, not the state when a letter was typed.
  // "srv/new.zip" gets its lower-case letters back once a slash is put in front, and loses them
  // when the slash is deleted. A loaded name is left alone, and only the x typed after it is
  // raised.
  const Case cases[] = {
      {"a host path", true, "", typed("/srv/Files/new.zip"), "/srv/Files/new.zip"},
      {"a DOS name", true, "", typed("v:\\files\\new.zip"), "V:\\FILES\\NEW.ZIP"},
      {"a relative host-style name", true, "", typed("files/new.zip"), "FILES/NEW.ZIP"},
      {"a slash put in front", true, "", typed("srv/new.zip", {keys::kHome, keys::kIns, Char('/')}), "/srv/new.zip"},
      {"the slash taken away", true, "", typed("/srv/new.zip", {keys::kHome, keys::kDel}), "SRV/NEW.ZIP"},
      {"a loaded name stays as it is", true, "V:\\FILES\\nodediff.a23", {keys::kEnd, Char('x')}, "V:\\FILES\\nodediff.a23X"},
      {"without the option", false, "", typed("/srv/new.zip"), "/SRV/NEW.ZIP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The previous round's field refers to a variable that has gone out of scope, so the screen
    // must be set up again before it runs.
    toolkit::InitEntryScreen(screen_);
    // One case turns insert on with Ins, which toggles, so each round has to begin in overwrite
    // mode.
    toolkit::SetEntryOption(screen_, EntryOption::InsertMode, false);
    toolkit::SetEntryOption(screen_, EntryOption::HostPathsKeepCase, c.Option);
    CountedText<79> name(c.Initial);
    AddField(name, std::string(60, '!'), 33);
    for (KeyWord k : c.Keys) Term().PushKey(k);
    Run({keys::kEnter});
    const std::string_view expected = c.Expected;
    EXPECT_EQ(name.View(), expected);
    EXPECT_EQ(Shown(33).substr(0, expected.size()), expected);
  }
}

TEST_F(EntryScreenTest, TextLongerThanThePictureIsKeptWhenNotEdited) {
  CountedText<79> name(std::string(70, 'Q'));
  AddField(name, std::string(60, '!'), 33);
  // Enter passes through the field without an edit, which must not cut the 70 characters to the
  // picture's 60 places.
  Run({keys::kEnter});
  EXPECT_EQ(name.View(), std::string(70, 'Q'));
}

TEST_F(EntryScreenTest, RequiredFieldCannotBeLeftEmptyExceptByUserExitOrQuit) {
  CountedText<30> text;
  toolkit::SetEntryOption(screen_, EntryOption::RequiredField, true);
  AddField(text, "XXXX", 4);
  toolkit::SetEntryBeep(screen_, true);
  ASSERT_TRUE(toolkit::BindEntryKey(EntryCommand::UserExit1, keys::kF10));
  // Enter and Ctrl-Enter are each refused with a bell while the field is empty; the user exit on
  // F10 gets through.
  EXPECT_EQ(Code(Run({keys::kEnter, keys::kCtrlEnter, keys::kF10})), Code(EntryCommand::UserExit1));
  EXPECT_EQ(Term().Bells(), 2);
  EXPECT_EQ(Code(Run({keys::kEsc})), Code(EntryCommand::Quit));
  // One character satisfies the requirement, after which Enter leaves as usual.
  EXPECT_EQ(Code(Run({Char('A'), keys::kEnter})), Code(EntryCommand::PastLastField));
  EXPECT_EQ(text.View(), "A");
}

// CurrentAfter is the index of the field that is current once the run has ended, out of two fields
// numbered 0 and 1.
struct ExitCase {
  const char* Name;
  std::vector<KeyWord> Keys;
  EntryCommand Expected;
  int CurrentAfter;
};
void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.Name; }


class ExitCommandTest : public EntryScreenTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitCommandTest, EndsTheRunWithItsCommand) {
  const ExitCase& c = GetParam();
  CountedText<10> a, b;
  AddField(a, "XXXX", 4, 5);
  AddField(b, "XXXX", 4, 6);
  toolkit::BindEntryKey(EntryCommand::UserExit3, keys::kF2);
  for (KeyWord k : c.Keys) Term().PushKey(k);
  EXPECT_EQ(Code(toolkit::RunEntryScreen(screen_, 0)), Code(c.Expected)) << c.Name;
  EXPECT_EQ(toolkit::CurrentField(screen_), c.CurrentAfter) << c.Name;
}

// Ctrl-K waits for a second key: D or Q finishes, in either control or plain form as shown, while
// another key is swallowed, so the Esc after x acts normally. Leaving past either end keeps the
// field that was left as the current one. A run that gets no more keys ends as Quit. Names double
// as test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, ExitCommandTest,
    ::testing::Values(
        ExitCase{"Esc", {keys::kEsc}, EntryCommand::Quit, 0},
        ExitCase{"CtrlEnter", {keys::kCtrlEnter}, EntryCommand::Done, 0},
        ExitCase{"CtrlK_CtrlD", {CtrlKeyFor('K'), CtrlKeyFor('D')}, EntryCommand::Done, 0},
        ExitCase{"CtrlK_q", {keys::kDown, CtrlKeyFor('K'), Char('q')}, EntryCommand::Done, 1},
        ExitCase{"CtrlK_other_cancels", {CtrlKeyFor('K'), Char('x'), keys::kEsc}, EntryCommand::Quit, 0},
        ExitCase{"bound_user_exit", {keys::kTab, keys::kF2}, EntryCommand::UserExit3, 1},
        ExitCase{"past_the_last_field", {keys::kEnter, keys::kEnter}, EntryCommand::PastLastField, 1},
        ExitCase{"past_the_first_field", {keys::kUp}, EntryCommand::PastFirstField, 0},
        ExitCase{"no_more_keys", {}, EntryCommand::Quit, 0}),
    [](const ::testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.Name); });

TEST_F(EntryScreenTest, CommandNoneUnbindsAKey) {
  CountedText<10> a;
  AddField(a, "XXXX", 4);
  toolkit::BindEntryKey(EntryCommand::UserExit1, keys::kF10);
  toolkit::BindEntryKey(EntryCommand::None, keys::kF10);
  // The unbound F10 has no effect, so the run goes on to Esc.
  EXPECT_EQ(Code(Run({keys::kF10, keys::kEsc})), Code(EntryCommand::Quit));
}

TEST_F(EntryScreenTest, MovesBetweenFieldsAndWrapsWhenAsked) {
  CountedText<10> a, b, c;
  AddField(a, "XXXX", 4, 5);
  AddField(b, "XXXX", 4, 6);
  AddField(c, "XXXX", 4, 7);
  toolkit::SetFieldWrap(screen_, true);
  std::vector<std::pair<int, int>> edited;
  // Called each time a field is entered, with the field's index and the number of fields on the
  // screen.
  toolkit::SetBeforeEditHook(screen_, [&](toolkit::EntryScreen&, int field, int count) {
    edited.emplace_back(field, count);
  });
  EXPECT_EQ(Code(Run({keys::kEnter, keys::kTab, keys::kDown, keys::kUp, keys::kShiftTab, keys::kEsc})),
            Code(EntryCommand::Quit));
  // Enter and Tab lead from 0 to 2, Down wraps to 0, Up wraps back to 2, and Shift-Tab goes to 1,
  // where Esc ends the run.
  const std::vector<std::pair<int, int>> expected = {{0, 3}, {1, 3}, {2, 3}, {0, 3}, {2, 3}, {1, 3}};
  EXPECT_EQ(edited, expected);
  EXPECT_EQ(toolkit::CurrentField(screen_), 1);
  // The next run starts where the last one ended.
  edited.clear();
  Run({keys::kEsc}, -1);
  ASSERT_EQ(edited.size(), 1u);
  EXPECT_EQ(edited[0].first, 1);
}

TEST_F(EntryScreenTest, ProtectedFieldsAreSkippedAndShownInTheirColour) {
  CountedText<10> a, b("LOCK"), c;
  AddField(a, "XXXX", 4, 5);
  toolkit::SetProtectedAttr(screen_, 0x2F);
  AddField(b, "XXXX", 4, 6);
  AddField(c, "XXXX", 4, 7);
  toolkit::SetFieldProtected(screen_, 1, true);
  std::vector<int> edited;
  toolkit::SetBeforeEditHook(screen_, [&](toolkit::EntryScreen&, int field, int) { edited.push_back(field); });
  Run({keys::kEnter, keys::kUp, keys::kEsc});
  // Field 1 is passed over in both directions: Enter goes from 0 to 2 and Up from 2 to 0.
  EXPECT_EQ(edited, (std::vector<int>{0, 2, 0}));
  EXPECT_EQ(Term().TextAt(6, kColumn, 4), "LOCK");
  EXPECT_EQ(Term().AttrAt(6, kColumn), 0x2F);
}

TEST_F(EntryScreenTest, AfterEditHookSeesAndChangesThePendingCommand) {
  CountedText<10> a, b;
  AddField(a, "XXXX", 4, 5);
  AddField(b, "XXXX", 4, 6);
  std::vector<std::tuple<int, int, int>> seen;
  // The command arrives by reference before it is carried out, so the hook can put another in its
  // place.
  toolkit::SetAfterEditHook(screen_, [&](toolkit::EntryScreen&, int field, int count, EntryCommand& command) {
    seen.emplace_back(field, count, Code(command));
    if (command == EntryCommand::NextField && field == 1) command = EntryCommand::Done;
  });
  EXPECT_EQ(Code(Run({keys::kEnter, keys::kEnter})), Code(EntryCommand::Done));
  // 22 is the number of NextField. The hook sees it even on the last field, because the step past
  // the end is worked out only afterwards. Changing it there to Done is what keeps the run from
  // ending as PastLastField.
  const std::vector<std::tuple<int, int, int>> expected = {{0, 2, 22}, {1, 2, 22}};
  EXPECT_EQ(seen, expected);
}

TEST_F(EntryScreenTest, HooksSeeTheVariableStoredAndRedrawShowsItsNewValue) {
  CountedText<10> label("  OK  ");
  // The blanks are part of the six-character label; trimming would store only "OK".
  toolkit::SetEntryOption(screen_, EntryOption::TrimFieldBlanks, false);
  AddField(label, "XXXXXX", 6);
  // Marks put in before the field is edited and taken out after, as a button does.
  toolkit::SetBeforeEditHook(screen_, [&](toolkit::EntryScreen& s, int field, int) {
    // The variable is changed first and the field redrawn second, so that the redraw picks up the
    // new text.
    label = "\x10 OK \x11";
    toolkit::RedrawEntryField(s, field);
  });
  std::string stored;
  toolkit::SetAfterEditHook(screen_, [&](toolkit::EntryScreen& s, int field, int, EntryCommand&) {
    // By now the field's text is back in the variable, marks included, so the hook can read it and
    // then restore the label.
    stored = label.Str();
    label = "  OK  ";
    toolkit::RedrawEntryField(s, field);
  });
  std::string while_edited;
  std::uint8_t attr_while_edited = 0;
  // Samples the field after the before-edit hook has run and while the field is still selected.
  toolkit::Hooks().EntryScreen.KeySource = [&]() -> KeyWord {
    while_edited = Shown(6);
    attr_while_edited = Term().AttrAt(kRow, kColumn);
    return keys::kEsc;
  };
  toolkit::RunEntryScreen(screen_, 0);
  // Without DisplayControlChars the marks are their glyphs in the field's colours.
  EXPECT_EQ(while_edited, "\x10 OK \x11");
  EXPECT_EQ(attr_while_edited, 0x70);
  EXPECT_EQ(stored, "\x10 OK \x11");
  EXPECT_EQ(Shown(6), "  OK  ");
  EXPECT_EQ(Term().AttrAt(kRow, kColumn), 0x1F);
}

TEST_F(EntryScreenTest, ControlCharactersCanBeTypedOnlyWhenDisplayed) {
  CountedText<10> shown, refused;
  toolkit::SetEntryOption(screen_, EntryOption::DisplayControlChars, true);
  AddField(shown, "XXXX", 4, 5);
  toolkit::SetEntryOption(screen_, EntryOption::DisplayControlChars, false);
  AddField(refused, "XXXX", 4, 6);
  // The first field takes Ctrl-B as a character. The second refuses it and keeps only the plain b.
  Run({Char('a'), CtrlKeyFor('B'), keys::kEnter, CtrlKeyFor('B'), Char('b'), keys::kEnter});
  EXPECT_EQ(shown.View(), "a\x02");
  EXPECT_EQ(refused.View(), "b");
  // Byte 02 shows as the letter 40 hex above it, B, in the control-character colour, while the a
  // beside it keeps the field's colour.
  EXPECT_EQ(Term().CharAt(5, kColumn + 1), 'B');
  EXPECT_EQ(Term().AttrAt(5, kColumn + 1), 0x4F);
  EXPECT_EQ(Term().AttrAt(5, kColumn), 0x1F);
}

// A yes/no field as the hatch screen has one: +1 and -1 both toggle, Y and N set.
std::string YesNo(std::span<std::uint8_t> value, int step, std::uint8_t typed,
                  std::vector<std::pair<int, int>>& calls) {
  // A call with neither a step nor a character only asks for the text to show, so it is not
  // recorded.
  if (step != 0 || typed != 0) calls.emplace_back(step, typed);
  // With two values a step either way is the same flip, so the sign of step is not used.
  if (step != 0) value[0] = static_cast<std::uint8_t>((value[0] + 1) % 2);
  if (typed == 'Y' || typed == 'y') value[0] = 1;
  if (typed == 'N' || typed == 'n') value[0] = 0;
  return value[0] ? "YES" : "NO ";
}

TEST_F(EntryScreenTest, CycleFieldStepsThroughItsHook) {
  std::uint8_t update = 1;
  std::vector<std::pair<int, int>> calls;
  const int field = toolkit::AddCycleField(
      screen_, {.Prompt = "Update: ", .PromptRow = kRow, .PromptColumn = 2, .Picture = "XXX", .Row = kRow,
                .Column = kColumn, .HelpIndex = 5},
      std::span(&update, 1),
      [&](std::span<std::uint8_t> v, int step, std::uint8_t typed) { return YesNo(v, step, typed, calls); });
  ASSERT_EQ(field, 0);
  // Adding the field draws nothing; its text first appears when the screen runs.
  EXPECT_EQ(Shown(3), "   ");
  std::vector<std::string> shown;
  std::deque<KeyWord> script = {Char('+'), Char(' '), Char('-'), Char('n'), keys::kEsc};
  toolkit::Hooks().EntryScreen.KeySource = [&]() -> KeyWord {
    // Taken before the key is handed over, so the effect of a key shows in the next entry.
    shown.push_back(Shown(3));
    const KeyWord k = script.front();
    script.pop_front();
    return k;
  };
  EXPECT_EQ(Code(toolkit::RunEntryScreen(screen_, 0)), Code(EntryCommand::Quit));
  // The value starts as 1: plus gives NO, space YES, minus NO, and n sets NO again, which is what
  // Esc finds.
  EXPECT_EQ(shown, (std::vector<std::string>{"YES", "NO ", "YES", "NO ", "NO "}));
  // Space arrives as a step of +1, just like plus, whereas a letter arrives as the typed character
  // with step 0.
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{1, 0}, {1, 0}, {-1, 0}, {0, 'n'}}));
  EXPECT_EQ(update, 0);
}

TEST_F(EntryScreenTest, CycleFieldRefusesBadSizes) {
  std::uint8_t bytes[11] = {};
  auto hook = [](std::span<std::uint8_t>, int, std::uint8_t) { return std::string("X"); };
  const toolkit::CycleFieldOptions place{
      .Prompt = "", .PromptRow = 1, .PromptColumn = 1, .Picture = "X", .Row = 1, .Column = 1, .HelpIndex = 0};
  // A cycle field's value must be 1 to 10 bytes long and its picture must not be empty.
  EXPECT_EQ(toolkit::AddCycleField(screen_, place, std::span(bytes, 0), hook), -1);
  EXPECT_EQ(toolkit::AddCycleField(screen_, place, std::span(bytes, 11), hook), -1);
  toolkit::CycleFieldOptions no_picture = place;
  no_picture.Picture = "";
  EXPECT_EQ(toolkit::AddCycleField(screen_, no_picture, std::span(bytes, 10), hook), -1);
  // Index 0 shows that the refused calls left no field behind.
  EXPECT_EQ(toolkit::AddCycleField(screen_, place, std::span(bytes, 10), hook), 0);
}

TEST_F(EntryScreenTest, F1AsksForHelpWithTheFieldsHelpIndex) {
  CountedText<10> a, b;
  AddField(a, "XXXX", 4, 5, 3);
  AddField(b, "XXXX", 4, 6, 7);
  std::vector<std::tuple<int, int, int>> asked;
  toolkit::Hooks().EntryScreen.ContextHelp = [&](int kind, int item, int index) {
    asked.emplace_back(kind, item, index);
  };
  Run({keys::kF1, keys::kEnter, keys::kF1, keys::kEsc});
  // Both calls carry kind 4, then the field's index and its help index. F1 does not leave the
  // field, so Enter is needed to reach the second one.
  EXPECT_EQ(asked, (std::vector<std::tuple<int, int, int>>{{4, 0, 3}, {4, 1, 7}}));
}

TEST_F(EntryScreenTest, CursorShapeShowsInsertOrOverwrite) {
  CountedText<10> a("AB");
  AddField(a, "XXXXXX", 6);
  toolkit::SetEntryOption(screen_, EntryOption::InsertMode, true);
  std::vector<std::pair<platform::CursorShape, int>> cursors;
  std::deque<KeyWord> script = {keys::kEnd, keys::kIns, keys::kEsc};
  toolkit::Hooks().EntryScreen.KeySource = [&]() -> KeyWord {
    // Sampled before each key: insert mode starts as a block, End moves it two cells past "AB",
    // and Ins turns it into an underline in the same place.
    cursors.emplace_back(toolkit::CursorShapeNow(), toolkit::CursorColumn());
    const KeyWord k = script.front();
    script.pop_front();
    return k;
  };
  toolkit::RunEntryScreen(screen_, 0);
  using platform::CursorShape;
  EXPECT_EQ(cursors, (std::vector<std::pair<CursorShape, int>>{{CursorShape::Block, kColumn},
                                                                {CursorShape::Block, kColumn + 2},
                                                                {CursorShape::Underline, kColumn + 2}}));
  // The cursor is hidden again once the run is over.
  EXPECT_EQ(toolkit::CursorShapeNow(), CursorShape::Hidden);
}

TEST_F(EntryScreenTest, PlacesCountInsideTheEntryArea) {
  CountedText<10> a("HI");
  // Places count from 1 at the area's corner, here column 10 and row 4. The prompt at row 1,
  // column 2 lands on row 4, column 11, and the field at column 28 lands on 10 + 28 - 1 = 37.
  toolkit::SetEntryArea(screen_, 10, 4, 50, 12, false, 0x07, 0x07);
  toolkit::AddTextField(screen_,
                        {.Prompt = "P:", .PromptRow = 1, .PromptColumn = 2, .Picture = "XXXX", .Row = 1, .Column = 28,
                         .VisibleWidth = 4},
                        a);
  Run({keys::kEsc});
  EXPECT_EQ(Term().TextAt(4, 11, 2), "P:");
  EXPECT_EQ(Term().TextAt(4, 37, 4), "HI  ");

  // With a border the same places count from inside the frame, one row down and one column right.
  // The field added earlier moves too, to row 5 and column 38.
  toolkit::SetEntryArea(screen_, 10, 4, 50, 12, true, 0x1A, 0x1A);
  Run({keys::kEsc});
  EXPECT_EQ(Term().CharAt(4, 10), toolkit::CurrentSettings().Border[0]);
  EXPECT_EQ(Term().TextAt(5, 38, 4), "HI  ");
}

TEST_F(EntryScreenTest, KeysComeFromTheEntryScreensKeySource) {
  CountedText<10> a;
  AddField(a, "!!!!", 4);
  Term().PushText("zz");  // the terminal is never asked
  std::deque<KeyWord> script = {Char('h'), Char('i'), keys::kEnter};
  toolkit::Hooks().EntryScreen.KeySource = [&]() -> KeyWord {
    if (script.empty()) return platform::kNoKey;
    const KeyWord k = script.front();
    script.pop_front();
    return k;
  };
  toolkit::RunEntryScreen(screen_, 0);
  EXPECT_EQ(a.View(), "HI");
  EXPECT_EQ(Term().KeysLeft(), 2u);
}

TEST_F(EntryScreenTest, AScreenWithoutFieldsEndsAtOnce) {
  EXPECT_EQ(Code(Run({keys::kEnter})), Code(EntryCommand::Quit));
  // The Enter was never read: with no field to edit, the run ends before asking for a key.
  EXPECT_EQ(Term().KeysLeft(), 1u);
}

}  // namespace
