/*
 * Drives the directory picker with scripted keys over a small file tree on the test platform, and
 * checks the listing, the full name chosen and the code returned. Pick queues the keys and then
 * runs the picker to its end. Tests that look inside the window replace the pick list's key
 * source, which reads the screen at the moment the picker waits for a key. A separate
 * parameterised suite checks how a name resolves against a current directory.
 */
#include "toolkit/directory_picker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "toolkit/control_char_display.h"
#include "toolkit/directory_listing.h"
#include "toolkit/settings.h"
#include "toolkit/keyboard.h"
#include "tests/toolkit/component_fixture.h"

namespace {

using platform::KeyWord;
namespace keys = platform::keys;
namespace dos = platform::dos;

// The hatch screen's picker: colours, window from column 20 and row 4 down to row 22.
const toolkit::PickColours kColours{0x1F, 0x1F, 0x1E, 0x2F, 0x1E, 0x78, 0x78};
constexpr int kFirstRow = 5;  // the first entry, inside the frame
// The frame takes column 20, so names start one cell further right.
constexpr int kNameColumn = 21;

class DirectoryPickerTest : public ComponentTest {
 protected:
  DirectoryPickerTest() {
    // Written out of order, in mixed case: the picker sorts directories first, by name.
    for (const char* file : {"FILES/z.zip", "FILES/Y.TXT", "FILES/readme", "FILES/B/x.txt",
                             "FILES/A/INNER.ZIP", "ROOT.TXT"}) {
      Platform().WriteFile(file, "data");
    }
    // Replaces the four bytes written above, so that the size column has an unmistakable 1234 to
    // show.
    Platform().WriteFile("FILES/Y.TXT", std::string(1234, 'y'));
  }

  // The keys must be queued before the call, because the picker keeps control until one of them
  // ends it. They stay unread when a test's key source returns its own key.
  int Pick(std::string_view mask, std::initializer_list<KeyWord> keys, int columns = 1) {
    Term().PushKeys(keys);
    return toolkit::PickFileFromDirectory(*Platform().Services().dos, mask, 0x3F, 20, 4, 22, columns, kColours, name_);
  }

  // The names shown on the entry rows of the last window, up to the first empty row.
  std::vector<std::string> Names(int width = 12) {
    std::vector<std::string> names;
    for (int row = kFirstRow; row < 22; ++row) {
      std::string text = Term().TextAt(row, kNameColumn, width);
      // On a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole string
      // is erased and the row counts as empty.
      text.erase(text.find_last_not_of(' ') + 1);
      // A row starting with this border character also ends the list, so that a frame line is not
      // taken for a name.
      if (text.empty() || static_cast<std::uint8_t>(text[0]) == toolkit::CurrentSettings().Border[4]) break;
      names.push_back(text);
    }
    return names;
  }

  // Holds a value no choice could give, so a test can tell that the picker wrote nothing.
  std::string name_ = "untouched";
};

TEST_F(DirectoryPickerTest, ListsDirectoriesFirstThenFilesSortedByName) {
  // Esc right away: the screen keeps the window's last picture (the window is removed).
  std::vector<std::string> shown;
  // Called when the picker wants its first key, by which time the listing has been drawn.
  toolkit::Hooks().PickList.KeySource = [&]() -> KeyWord {
    shown = Names();
    return keys::kEsc;
  };
  EXPECT_EQ(Pick("C:\\FILES\\*.*", {}), toolkit::kPickerCancelled);
  // Sorting ignores case: by byte value "Y.TXT" would come before "readme".
  EXPECT_EQ(shown, (std::vector<std::string>{"..", "A", "B", "readme", "Y.TXT", "z.zip"}));
  EXPECT_EQ(name_, "untouched");
}

TEST_F(DirectoryPickerTest, ShowsSizesDirectoryMarksDatesAndTheDirectoryInTheTitle) {
  namespace fs = std::filesystem;
  // Noon leaves hours on either side, so a small shift in the time does not change the date shown.
  const auto noon = std::chrono::sys_days{std::chrono::year{2025} / 3 / 4} + std::chrono::hours{12};
  // The file clock may count from another epoch than the system clock, so the moment is carried
  // over as its distance from now.
  const auto file_noon = fs::file_time_type::clock::now() +
                         std::chrono::duration_cast<fs::file_time_type::duration>(noon - std::chrono::system_clock::now());
  fs::last_write_time(Platform().HostPath("FILES/Y.TXT"), file_noon);
  toolkit::PickerDateDisplay(true);
  std::vector<std::string> rows;
  std::string title_row;
  std::uint8_t directory_attr = 0, file_attr = 0;
  toolkit::Hooks().PickList.KeySource = [&]() -> KeyWord {
    for (int row = kFirstRow; row < kFirstRow + 6; ++row) rows.push_back(Term().TextAt(row, kNameColumn, 34));
    title_row = Term().RowText(4);
    // Row offsets follow the sorted list: 0 is "..", 1 is the directory A and 4 is the file Y.TXT.
    directory_attr = Term().AttrAt(kFirstRow + 1, kNameColumn);
    file_attr = Term().AttrAt(kFirstRow + 4, kNameColumn);
    return keys::kEsc;
  };
  Pick("C:\\FILES\\", {});
  ASSERT_EQ(rows.size(), 6u);
  // The mark is right-aligned with the sizes: 1 + 18 + 5 characters end at 24, as do 5 + 15 + 4
  // for Y.TXT. The rest of the row is not compared, since the test sets no date for the directory.
  EXPECT_EQ(rows[1].substr(0, 24), "A" + std::string(18, ' ') + "<DIR>");
  EXPECT_EQ(rows[4], "Y.TXT               1234  03/04/25");
  // A mask that names only a directory is completed with *.* in the title.
  EXPECT_NE(title_row.find(" C:\\FILES\\*.* "), std::string::npos);
  EXPECT_EQ(directory_attr, kColours.Marked);
  EXPECT_EQ(file_attr, kColours.Body);
}

TEST_F(DirectoryPickerTest, EnterGoesIntoADirectoryAndChoosesAFileByItsFullName) {
  // The highlight starts on "..", so one Down reaches A, and inside A another Down reaches
  // INNER.ZIP.
  EXPECT_EQ(Pick("C:\\FILES\\*.*", {keys::kDown, keys::kEnter, keys::kDown, keys::kEnter}),
            toolkit::kPickerChosen);
  EXPECT_EQ(name_, "C:\\FILES\\A\\INNER.ZIP");
}

TEST_F(DirectoryPickerTest, DotDotGoesUpAndStandsOnTheDirectoryLeft) {
  // Into A, up again (the highlight is back on A), down to B, into B, its file.
  EXPECT_EQ(Pick("C:\\FILES\\", {keys::kDown, keys::kEnter, keys::kEnter, keys::kDown, keys::kEnter,
                                 keys::kDown, keys::kEnter}),
            toolkit::kPickerChosen);
  // Had the highlight gone back to ".." instead of A, the same keys would have ended on
  // A\INNER.ZIP.
  EXPECT_EQ(name_, "C:\\FILES\\B\\x.txt");
}

TEST_F(DirectoryPickerTest, APatternFiltersTheFilesButNotTheDirectories) {
  std::vector<std::string> shown;
  toolkit::Hooks().PickList.KeySource = [&]() -> KeyWord {
    shown = Names();
    return keys::kEsc;
  };
  // Forward slashes and a lower-case drive letter are accepted, and *.ZIP matches z.zip in spite
  // of the case.
  Pick("c:/files/*.ZIP", {});
  EXPECT_EQ(shown, (std::vector<std::string>{"..", "A", "B", "z.zip"}));
}

TEST_F(DirectoryPickerTest, AnEmptyMaskListsTheCurrentDirectory) {
  std::vector<std::string> shown;
  toolkit::Hooks().PickList.KeySource = [&]() -> KeyWord {
    // Keeps only the first picture, then hands on the queued keys, because this run has to go on
    // to a choice.
    if (shown.empty()) shown = Names();
    return toolkit::ReadKeyCode();
  };
  EXPECT_EQ(Pick("", {keys::kEnd, keys::kEnter}), toolkit::kPickerChosen);
  // The root lists no "..".
  EXPECT_EQ(shown, (std::vector<std::string>{"FILES", "ROOT.TXT"}));
  EXPECT_EQ(name_, "C:\\ROOT.TXT");
}

TEST_F(DirectoryPickerTest, ANamedFileIsHighlightedFirstAndRelativeMasksFollowTheCurrentDirectory) {
  // DOS names match in either case; the name given is the host's spelling.
  EXPECT_EQ(Pick("FILES\\y.txt", {keys::kEnter}), toolkit::kPickerChosen);
  EXPECT_EQ(name_, "C:\\FILES\\Y.TXT");
  EXPECT_EQ(Pick("C:\\FILES\\README", {keys::kEnter}), toolkit::kPickerChosen);
  EXPECT_EQ(name_, "C:\\FILES\\readme");
}

TEST_F(DirectoryPickerTest, AMaskNamingADirectoryListsIt) {
  // The directory is opened rather than highlighted in its parent, so Down passes ".." and lands
  // on its only file.
  EXPECT_EQ(Pick("C:\\FILES\\A", {keys::kDown, keys::kEnter}), toolkit::kPickerChosen);
  EXPECT_EQ(name_, "C:\\FILES\\A\\INNER.ZIP");
}

TEST_F(DirectoryPickerTest, AMissingDirectoryIsReportedAndChangesNothing) {
  EXPECT_EQ(Pick("C:\\NOPE\\*.*", {keys::kEnter}), dos::kPathNotFound);
  EXPECT_EQ(name_, "untouched");
  EXPECT_EQ(Term().Bells(), 1);
  // The Enter is still queued: the error comes back before any key is read.
  EXPECT_EQ(Term().KeysLeft(), 1u);
}

TEST_F(DirectoryPickerTest, AFullNameLongerThanADosPathCannotBeChosen) {
  const std::string deep(70, 'D');
  Platform().WriteFile(deep + "/LONGNAME.TXT", "x");
  // The full name would take 3 + 70 + 1 + 12 = 86 characters. Enter is refused with a bell and the
  // picker stays open, so Esc is needed to end it.
  EXPECT_EQ(Pick("C:\\" + deep + "\\*.*", {keys::kDown, keys::kEnter, keys::kEsc}), toolkit::kPickerCancelled);
  EXPECT_EQ(name_, "untouched");
  EXPECT_EQ(Term().Bells(), 1);
}

// A control character shows as the file field shows it once picked: the letter of its Ctrl
// key in the control-character colour.
TEST_F(DirectoryPickerTest, HostNamesShowInCodePage437AndAreGivenAsTheHostSpellsThem) {
  // Under this UTF-8 locale the bytes C3 A9 are the single character that code page 437 holds at
  // 82 hex.
  Platform().Environment().SetVariable("LANG", "de_DE.UTF-8");
  Platform().WriteFile("INTL/caf\xC3\xA9.txt", "x");
  // FF never occurs in valid UTF-8, so it can only be shown as a question mark.
  Platform().WriteFile("INTL/bad\xFF.txt", "x");
  Platform().WriteFile("INTL/ctl\x1B\x7F.txt", "x");
  std::vector<std::string> shown;
  std::vector<std::uint8_t> control_cells;
  toolkit::Hooks().PickList.KeySource = [&]() -> KeyWord {
    if (shown.empty()) {
      shown = Names();
      // Columns 2 to 4 of "ctl[?.txt" are the plain l and the two control characters. Flipping bit
      // 40 hex turns 1B into [ and 7F into ?, so only the colour tells this ? from a substitute.
      for (int column : {2, 3, 4}) control_cells.push_back(Term().AttrAt(kFirstRow + 3, kNameColumn + column));
    }
    return toolkit::ReadKeyCode();
  };
  EXPECT_EQ(Pick("C:\\INTL\\", {keys::kDown, keys::kDown, keys::kEnter}), toolkit::kPickerChosen);
  EXPECT_EQ(shown, (std::vector<std::string>{"..", "bad?.txt", "caf\x82.txt", "ctl[?.txt"}));
  EXPECT_EQ(name_, "C:\\INTL\\caf\xC3\xA9.txt");
  EXPECT_NE(control_cells[0], toolkit::kControlCharAttr);
  EXPECT_EQ(control_cells[1], toolkit::kControlCharAttr);
  EXPECT_EQ(control_cells[2], toolkit::kControlCharAttr);
}

TEST_F(DirectoryPickerTest, SeveralColumnsShowNamesOnly) {
  std::vector<std::string> first_row;
  toolkit::Hooks().PickList.KeySource = [&]() -> KeyWord {
    first_row.push_back(Term().TextAt(kFirstRow, kNameColumn, 26));
    return keys::kEsc;
  };
  toolkit::SelectPickLayout(2);
  Pick("C:\\FILES\\", {}, 2);
  ASSERT_EQ(first_row.size(), 1u);
  // Each column is 13 cells wide and entries run across the row. With no room for <DIR>, a
  // directory is marked by a trailing backslash.
  EXPECT_EQ(first_row[0], ".." + std::string(11, ' ') + "A\\" + std::string(11, ' '));
}

// Name is resolved with Current as the current directory; Expected always ends in a separator.
struct ResolveCase {
  const char* Name;
  const char* Current;
  const char* Expected;
};
// GoogleTest finds this by argument type and prints the case's name instead of its raw bytes.
void PrintTo(const ResolveCase& c, std::ostream* os) { *os << c.Name; }


class DirectoryPathTest : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(DirectoryPathTest, ResolvesAgainstTheCurrentDirectory) {
  const ResolveCase& c = GetParam();
  EXPECT_EQ(toolkit::DirectoryPath::Resolve(c.Name, c.Current).Text(), c.Expected) << c.Name;
}

// A drive other than the current one resolves from its root, and surplus ".." entries stop at the
// root. The drive letter is upper-cased but the names after it are not. A leading forward slash
// without a drive marks a host path, which keeps its slashes.
INSTANTIATE_TEST_SUITE_P(Names, DirectoryPathTest,
                         ::testing::Values(ResolveCase{"", "C:\\VR", "C:\\VR\\"},
                                           ResolveCase{"C:\\FILES\\", "C:\\VR", "C:\\FILES\\"},
                                           ResolveCase{"SUB", "C:\\VR", "C:\\VR\\SUB\\"},
                                           ResolveCase{"\\X", "C:\\VR", "C:\\X\\"},
                                           ResolveCase{"c:sub", "C:\\VR", "C:\\VR\\sub\\"},
                                           ResolveCase{"D:SUB", "C:\\VR", "D:\\SUB\\"},
                                           ResolveCase{"..\\A\\.\\B", "C:\\VR\\X", "C:\\VR\\A\\B\\"},
                                           ResolveCase{"C:\\..\\..", "C:\\VR", "C:\\"},
                                           ResolveCase{"c:/a//b/", "C:\\VR", "C:\\a\\b\\"},
                                           ResolveCase{"/srv/files", "C:\\VR", "/srv/files/"},
                                           ResolveCase{"", "C:\\", "C:\\"}));

}  // namespace
