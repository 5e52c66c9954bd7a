// The real program from the command line: the words it takes, the names it is given, its
// closed, full and broken standard streams, and what reaches them.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/control_characters.h"
#include "testkit/sample_suite.h"
#include "testkit/system_config_builder.h"
#include "testkit/tmux_session.h"
#include "tests/tic/control_file_text.h"

// Starts the built program as a child process with chosen words, environment and descriptors, then
// checks its exit code, its output and the control files it leaves. Tests write their inputs
// through platform_, change fixture fields such as locale_ or program_ where the defaults do not
// suit, and call Run, mostly by way of Report; Run reads those fields as it builds the child's
// arguments and environment. Report sends the output to OUT and ERR in the platform's folder, and
// Out reads OUT back. Control files stay in the TIC directory from one run to the next, so a test
// that counts them per run empties it first. The terminal test starts the program in a tmux
// session instead.
extern char** environ;

namespace {

// Where one of the program's descriptors 0, 1 and 2 leads.
struct Stream {
  // Closed leaves the child without that descriptor, and BrokenPipe gives it the write end of a
  // pipe that has no reader.
  enum class Kind { Closed, File, BrokenPipe };
  // With these defaults a plain Stream() is /dev/null: a read meets the end of the file at once,
  // and what is written is dropped without an error.
  Kind kind = Kind::File;
  std::string path = "/dev/null";  // host path of a File
};

// The path is left empty here and in kBrokenPipe because Run looks at it for a File alone.
const Stream kClosed{Stream::Kind::Closed, ""};
const Stream kBrokenPipe{Stream::Kind::BrokenPipe, ""};
Stream File(std::string path) { return {Stream::Kind::File, std::move(path)}; }

// GoogleTest builds a new fixture for each test, so a changed locale_, program_ or with_vrsys_
// does not leak into the next test. Within one test a change lasts until it is set again, which
// matters in the loops over cases.
class ProgramStreamsTest : public ::testing::Test {
 protected:
  // An empty variable counts as unset. GTEST_SKIP in SetUp also keeps the test body from running,
  // so the bodies can rely on a non-empty binary_.
  void SetUp() override {
    const char* binary = std::getenv("VRHATCH_BINARY");
    if (binary == nullptr || *binary == '\0') GTEST_SKIP() << "VRHATCH_BINARY is not set (run through ctest)";
    binary_ = binary;
  }

  // Runs vrhatch on the suite (drive C: is the platform's directory) with the streams;
  // the exit code, or -1 when it did not exit normally.
  int Run(const std::vector<std::string>& words, const Stream& in, const Stream& out, const Stream& err) {
    // The actions are only recorded here; the child carries them out, in the order they were
    // added, before the program starts. The test's own descriptors 0, 1 and 2 are not touched.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // -1 means that no pipe has been made; the two closes further down test for it.
    int pipe_ends[2] = {-1, -1};
    const Stream* streams[] = {&in, &out, &err};
    for (int fd = 0; fd < 3; ++fd) {
      switch (streams[fd]->kind) {
        case Stream::Kind::Closed: posix_spawn_file_actions_addclose(&actions, fd); break;
        case Stream::Kind::File:
          // An output file is truncated when it is opened, so it holds the text of the latest run
          // alone. If the open fails in the child, the program does not run.
          posix_spawn_file_actions_addopen(&actions, fd, streams[fd]->path.c_str(),
                                           fd == 0 ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC, 0644);
          break;
        case Stream::Kind::BrokenPipe:
          // The pipe is made for the first broken stream and shared by later ones, so a single
          // pair of descriptors has to be closed.
          if (pipe_ends[0] < 0 && pipe(pipe_ends) != 0) ADD_FAILURE() << "pipe";
          posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], fd);
          break;
      }
    }
    // This has to come before the spawn: the child inherits open descriptors, and a read end that
    // it held itself would keep the pipe whole.
    if (pipe_ends[0] >= 0) close(pipe_ends[0]);  // nobody reads: every write fails with EPIPE

    // The first entry serves both as argv[0] and as the path to start. posix_spawn does not search
    // PATH, so it has to be a usable path.
    std::vector<std::string> arguments{program_.empty() ? binary_ : program_};
    arguments.insert(arguments.end(), words.begin(), words.end());
    // The settings are the test's alone: neither the caller's environment nor the machine's
    // settings file has a say.
    std::vector<std::string> variables{"VRHATCH_CONF=" + platform_.HostPath(settings_file_)};
    // With the flag off, the variable is missing altogether rather than empty. The loop below also
    // drops the caller's own VRDRIVES and VRSYS, so nothing brings them back.
    if (with_vrdrives_) variables.emplace_back("VRDRIVES=C=" + platform_.Directory());
    if (with_vrsys_) variables.emplace_back("VRSYS=C:\\SYSTEM");
    variables.emplace_back("LC_ALL=" + locale_);
    variables.insert(variables.end(), variables_.begin(), variables_.end());
    // The rest of the caller's environment is passed on. The names listed below are left out, as
    // an inherited entry could otherwise stand beside the test's own value or supply one that the
    // test wants absent.
    for (char** variable = environ; *variable != nullptr; ++variable) {
      const std::string_view entry = *variable;
      bool ours = false;
      // Each name ends in its equals sign so that only the exact variable matches: "LANG=" drops
      // LANG but lets LANGUAGE through.
      for (std::string_view name : {"VRDRIVES=", "VRSYS=", "KVNODEID=", "VRHATCH_CONF=", "LC_ALL=", "LC_CTYPE=", "LANG="})
        ours = ours || entry.starts_with(name);
      if (!ours) variables.emplace_back(entry);
    }
    // These arrays point into the strings of arguments and variables. Both vectors are complete by
    // now; adding to either after this could move the strings and leave the pointers dangling.
    std::vector<char*> argv, envp;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    for (std::string& variable : variables) envp.push_back(variable.data());
    // The program finds the end of each array by its null pointer.
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    pid_t pid = -1;
    // posix_spawn returns an error number rather than setting errno. Anything but 0 means there is
    // no child to wait for.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The child has its own copy of the write end. Closing this one before the early return below
    // keeps a failed spawn from leaking it.
    if (pipe_ends[1] >= 0) close(pipe_ends[1]);
    if (spawned != 0) return -1;
    int status = 0;
    // A program killed by a signal has no exit code. The -1 given for it matches none of the codes
    // expected in these tests (0, 1 and 3), so a crash shows as a failure.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }

  // Runs with standard output to OUT and standard error to ERR, from the platform's folder.
  int Report(const std::vector<std::string>& words) {
    // Standard input is /dev/null, so a program that tried to read a list from it would find an
    // empty one instead of waiting.
    return Run(words, Stream(), File(platform_.HostPath("OUT")), File(platform_.HostPath("ERR")));
  }
  // Holds what the latest Report wrote, as the file is truncated for every run.
  std::string Out() { return platform_.ReadFile("OUT"); }
  // Removes the directory with its contents and makes it again, so the program still finds its TIC
  // directory. Call it before a run whose control files are counted, or those of an earlier run
  // are counted too.
  void EmptyTicDirectory() {
    std::filesystem::remove_all(platform_.HostPath("TIC"));
    std::filesystem::create_directory(platform_.HostPath("TIC"));
  }
  // The value of one line ("Desc ", "File " ...) of the one control file, without its CR LF.
  std::string OnlyControlFileLine(const std::string& head) {
    // With no file or several, the count comes back as text instead of a test failure. A case that
    // expects no hatch can therefore compare with "<0 control files>" like any other value.
    const std::vector<std::string> files = suite_.TicFiles();
    if (files.size() != 1) return "<" + std::to_string(files.size()) + " control files>";
    return ControlFileLine(suite_.TicFile(files[0]), head);
  }

  std::string binary_;
  std::string locale_ = "C.UTF-8";  // the program's locale (LC_ALL)
  std::string program_;     // another path of the program (a copy) to run instead
  bool with_vrsys_ = true;  // VRSYS=C:\SYSTEM, else no VRSYS at all
  bool with_vrdrives_ = true;  // VRDRIVES=C=<the platform's folder>, else none
  std::vector<std::string> variables_;  // more of the program's environment
  std::string settings_file_ = "SETTINGS.CONF";  // below the platform's folder; none unless written
  // Has to stay above suite_, which is built from it: members are constructed in the order of
  // their declaration and destroyed in reverse.
  testkit::ScopedPlatform platform_;
  testkit::SampleSuite suite_{platform_};
};

// Hatches the same list under five sets of streams. Losing the report on standard output gives
// exit code 3 although all the hatches are made; losing standard error alone gives 0.
TEST_F(ProgramStreamsTest, AReportThatCannotBeWrittenFailsTheRunAndTouchesNoInput) {
  std::string list, report;
  // List and expected report grow together, in the same order. For i = 7 the list gets "C:\F7.DAT
  // TAG file 7" and the report gets " ! C:\F7.DAT hatched to TAG".
  for (int i = 0; i < 300; ++i) {
    const std::string name = "F" + std::to_string(i) + ".DAT";
    platform_.WriteFile(name, "file " + std::to_string(i));
    list += "C:\\" + name + " TAG file " + std::to_string(i) + "\r\n";
    report += " ! C:\\" + name + " hatched to TAG\n";
  }
  platform_.WriteFile("BIG.LST", list);
  // Kept to compare after each run. The system gives a newly opened file the lowest free
  // descriptor, so in a program started with 1 closed an input file could become descriptor 1 and
  // be sent the report.
  const std::string config = platform_.ReadFile("SYSTEM/VRCFG1.DAT");
  struct Case {
    const char* what;
    Stream in, out, err;
    int exit_code;
  };
  const std::string out_file = platform_.HostPath("OUT");
  // Writing to /dev/full fails with "no space left on device". The case with standard error closed
  // is the one that writes OUT, and the check after the loop reads that file.
  const Case cases[] = {
      {"standard output closed", Stream(), kClosed, Stream(), 3},
      {"all three closed", kClosed, kClosed, kClosed, 3},
      {"standard output full", Stream(), File("/dev/full"), Stream(), 3},
      {"a pipe nobody reads", Stream(), kBrokenPipe, Stream(), 3},
      {"standard error closed", Stream(), File(out_file), kClosed, 0},
  };
  for (const Case& c : cases) {
    // Without this, the 300 files of the case before would still be there and the count would say
    // nothing about this run.
    std::filesystem::remove_all(platform_.HostPath("TIC"));
    std::filesystem::create_directory(platform_.HostPath("TIC"));
    // In the broken pipe case, SIGPIPE with its default action would kill the program and Run
    // would return -1. Exit code 3 shows that it outlived the failed write and noticed it.
    EXPECT_EQ(Run({"@C:\\BIG.LST"}, c.in, c.out, c.err), c.exit_code) << c.what;
    // Every hatch was done, and no input received a byte.
    EXPECT_EQ(suite_.TicFiles().size(), 300u) << c.what;
    // Compared inside EXPECT_TRUE, so a mismatch does not print two copies of a 300-line list.
    EXPECT_TRUE(platform_.ReadFile("BIG.LST") == list) << c.what;
    EXPECT_EQ(platform_.ReadFile("SYSTEM/VRCFG1.DAT"), config) << c.what;
    EXPECT_EQ(platform_.ReadFile("F0.DAT"), "file 0") << c.what;
  }
  // With standard error closed, the report still arrives whole, in the order of the list and with
  // nothing else in it.
  EXPECT_EQ(platform_.ReadFile("OUT"), report);

  platform_.WriteFile("X.ZIP", "x");
  // The rule is not limited to lists: a hatch from the command line and the usage text also end
  // with 3 when their output is lost.
  EXPECT_EQ(Run({"/F", "X.ZIP", "/T", "ABC", "/D", "d"}, Stream(), File("/dev/full"), Stream()), 3);
  EXPECT_EQ(Run({"/?"}, Stream(), File("/dev/full"), Stream()), 3);
}

// Feeds the program a list full of escape sequences and raw control bytes, then looks at each byte
// it shows, as names and tags from a list are repeated in the report.
TEST_F(ProgramStreamsTest, NoControlByteOfAListReachesTheTerminal) {
  platform_.WriteFile("A.ZIP", "a");
  // The literal is cut after \x9b because a hex escape takes in every hex digit that follows;
  // joined, the 6 would become part of the escape.
  std::string junk = "\x1b]0;retitled\x07 TAG d\r\nA.ZIP \x1b[2J\x1b[31mTAG d\n\x7f\x9b" "6n TAG d\nA.ZIP T\tG d\n";
  // Appends 253 of the 256 byte values as one long line. The three left out would end the line or
  // the list early, and the bytes after them would go untested.
  for (int byte = 0; byte < 256; ++byte)
    if (byte != '\n' && byte != '\r' && byte != 0x1A) junk += static_cast<char>(byte);  // no line end, no Ctrl-Z
  junk += " TAG d\n";
  platform_.WriteFile("JUNK.LST", junk);
  const std::string out = platform_.HostPath("OUT");
  EXPECT_EQ(Run({"@C:\\JUNK.LST"}, Stream(), File(out), File(out + ".ERR")), 3);
  const std::string shown = platform_.ReadFile("OUT");
  // A.ZIP exists, so it is refused for its tag and not as a missing file. The reason is given
  // without repeating the tag.
  EXPECT_NE(shown.find(" ! A.ZIP not hatched: area tag holds a control character"), std::string::npos) << shown;
  for (char c : shown) EXPECT_TRUE(c == '\n' || !platform::IsControlCharacter(c)) << static_cast<int>(c);
  // Goes from one line feed to the next. BlankTerminalControls has to leave each line as it is,
  // which means that the program had already blanked whatever it would blank.
  for (std::size_t at = 0, end; (end = shown.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = shown.substr(at, end - at);
    EXPECT_EQ(platform::BlankTerminalControls(line), line) << "a C1 control reached standard output";
  }
  EXPECT_EQ(platform_.ReadFile("OUT.ERR"), "");
}

// A byte from 80 to 9F can be a terminal control by itself or an ordinary part of a UTF-8
// character. The first has to be blanked, and the second has to come through unchanged.
TEST_F(ProgramStreamsTest, NamesWithC1ControlsShowThemAsBlanksAndUtf8Whole) {
  const std::string utf8 = "caf\xc3\xa9-\xc4\x9b-\xc3\x9f.zip";  // é ě ß: 9B and 9F inside characters
  for (const std::string& name : {std::string("x\x9b" "2J.bin"), std::string("y\xc2\x9b" "2J\x85.bin"), utf8}) platform_.WriteFile(name, "c");
  struct Case {
    std::vector<std::string> words;
    int exit_code;
    std::string out;
  };
  // In the second case C2 9B is one control in UTF-8 and becomes one blank, and the lone 85
  // becomes another, giving "y 2J .bin". The tag T, C2 9B, AG is valid UTF-8, but code page 437
  // has no such character, so it shows as "T?AG".
  const Case cases[] = {
      {{"/F", "C:\\x\x9b" "2J.bin", "/T", "TAG", "/D", "d"}, 0, " ! C:\\x 2J.bin hatched to TAG\n"},
      {{"/F", "C:\\y\xc2\x9b" "2J\x85.bin", "/T", "TAG", "/D", "d"}, 0, " ! C:\\y 2J .bin hatched to TAG\n"},
      {{"/F", "C:\\" + utf8, "/T", "TAG", "/D", "d"}, 0, " ! C:\\" + utf8 + " hatched to TAG\n"},
      // Not UTF-8: the tag's bytes are code page 437 already, 9B the cent sign.
      {{"/F", "C:\\" + utf8, "/T", "T\x9b" "AG", "/D", "d"}, 0, " ! C:\\" + utf8 + " hatched to T\xC2\xA2" "AG\n"},
      {{"/F", "C:\\" + utf8, "/T", "T\xc2\x9b" "AG", "/D", "d"}, 0, " ! C:\\" + utf8 + " hatched to T?AG\n"},
      {{"@C:\\NO\x9b" "2J.LST"}, 3, "FILE NOT FOUND : C:\\NO 2J.LST\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Report(c.words), c.exit_code) << c.out;
    EXPECT_EQ(Out(), c.out);
  }
}

// "--version", "-h" and "--help" act when they are the only parameter, in upper or lower case.
// Beside other words they are text of the description or are passed over, whereas "/?" gives the
// usage text wherever it stands.
TEST_F(ProgramStreamsTest, TheLinuxStyleSwitchesAreSwitchesOnlyAsTheOneParameter) {
  platform_.WriteFile("X.ZIP", "123456789");
  const std::string hatched = " ! C:\\X.ZIP hatched to FNEWS\n";
  const std::string usage = "Vantrel TIC Hatcher V1.0TD\n";
  // The same text that OnlyControlFileLine returns for an empty TIC directory, so these cases also
  // show that nothing was hatched.
  const std::string none = "<0 control files>";
  struct Case {
    std::vector<std::string> words;
    int exit_code;
    // Only the start is compared, so the usage text need not be repeated here beyond its first
    // line.
    std::string out_start;
    std::string description;
  };
  // The words after /D are joined by single blanks up to the next switch the program knows: "/D
  // --help /F" gives the description "--help". "--version --help" is two parameters, so neither
  // acts, and the run ends over the three missing values.
  const Case cases[] = {
      {{"/F", "C:\\X.ZIP", "/T", "FNEWS", "/D", "adds", "a", "--version", "switch"}, 0, hatched,
       "adds a --version switch"},
      {{"/F", "C:\\X.ZIP", "/T", "FNEWS", "/D", "see", "-H", "for", "details"}, 0, hatched, "see -H for details"},
      {{"/D", "--help", "/F", "C:\\X.ZIP", "/T", "FNEWS"}, 0, hatched, "--help"},
      {{"--version", "/F", "C:\\X.ZIP", "/T", "FNEWS", "/D", "d"}, 0, hatched, "d"},
      {{"--version", "--help"}, 3,
       "Nothing hatched: /F <filename>, /T <echotag> and /D <description> are missing\n", none},
      {{"--version"}, 0, "vrhatch (Vantrel TIC Hatcher) 1.0TD\n", none},
      {{"--Version"}, 0, "vrhatch (Vantrel TIC Hatcher) 1.0TD\n", none},
      {{"-h"}, 0, usage, none},
      {{"--HELP"}, 0, usage, none},
      {{"/F", "C:\\X.ZIP", "/T", "FNEWS", "/D", "what", "/?"}, 0, usage, none},  // "/?" anywhere
  };
  for (const Case& c : cases) {
    EmptyTicDirectory();
    EXPECT_EQ(Report(c.words), c.exit_code) << c.words.back();
    EXPECT_TRUE(Out().starts_with(c.out_start)) << Out();
    EXPECT_EQ(OnlyControlFileLine("Desc "), c.description);
  }
}

// The control file holds code page 437 whatever the locale: the words and a list are read in
// the locale's character set, a list of DOS days (and any text under the C locale) is kept
// as its bytes, and the file's name keeps the host's bytes.
TEST_F(ProgramStreamsTest, TheTextsOfTheControlFileAreCodePage437UnderEveryLocale) {
  // The same name in two encodings: ü is C3 BC in UTF-8 and FC in ISO 8859-1, and ß is C3 9F and
  // DF. The literal is cut before the e, which is a hex digit and would otherwise join the escape.
  const std::string utf8_name = "Gr\xC3\xBC\xC3\x9F" "e.zip";
  const std::string latin1_name = "Gr\xFC\xDF" "e.zip";
  platform_.WriteFile(utf8_name, "x");
  platform_.WriteFile(latin1_name, "x");
  platform_.WriteFile("X.ZIP", "x");
  struct Case {
    const char* locale;
    std::vector<std::string> words;
    std::string list;  // written to LIST.TXT when not empty
    std::string line_head;
    std::string line;  // of the control file
    // Empty means that the output is not compared, not that it has to be empty.
    std::string out;
  };
  // In UTF-8 this is 83 bytes, in code page 437 it is 81. The expected line keeps 80 of them, 79
  // a's and one 81, so the text is converted before it is cut; cutting the UTF-8 at 80 bytes would
  // split the first ü.
  const std::string long_words = std::string(79, 'a') + "\xC3\xBC\xC3\xBC";
  // In code page 437 ü is 81, ß is E1, é is 82, Ä is 8E and the double line is CD. The euro sign
  // has no place there and becomes '?'. A list with the bytes 81 E1 is not valid UTF-8, so it is
  // kept as it is even under C.UTF-8.
  const Case cases[] = {
      {"C.UTF-8", {"/F", "C:\\" + utf8_name, "/T", "AREA", "/D", "Gr\xC3\xBC\xC3\x9F" "e", "\xC3\xA9", "\xE2\x95\x90"},
       "", "Desc ", "Gr\x81\xE1" "e \x82 \xCD", " ! C:\\" + utf8_name + " hatched to AREA\n"},
      {"C.UTF-8", {"/F", "C:\\" + utf8_name, "/T", "AREA", "/D", "d"}, "", "File ", "C:\\" + utf8_name, ""},
      {"C.UTF-8", {"/F", "C:\\X.ZIP", "/T", "AREA", "/D", "5", "\xE2\x82\xAC"}, "", "Desc ", "5 ?", ""},
      {"C.UTF-8", {"/F", "C:\\X.ZIP", "/T", "AREA", "/D", long_words}, "", "Desc ", std::string(79, 'a') + "\x81", ""},
      {"C.UTF-8", {"/F", "C:\\X.ZIP", "/T", "AREA", "/D", "d", "/R", "Gr\xC3\xBC\xC3\x9F" "e.*"}, "", "Replaces ",
       "Gr\x81\xE1" "e.*", ""},
      {"C.UTF-8", {"/F", "C:\\X.ZIP", "/T", "\xC3\x84RA", "/D", "d"}, "", "Area ", "\x8ERA",
       " ! C:\\X.ZIP hatched to \xC3\x84RA\n"},
      {"de_DE.ISO-8859-1", {"/F", "C:\\" + latin1_name, "/T", "AREA", "/D", "Gr\xFC\xDF" "e", "\xE9"}, "", "Desc ",
       "Gr\x81\xE1" "e \x82", ""},
      {"de_DE.ISO-8859-1", {"/F", "C:\\" + latin1_name, "/T", "AREA", "/D", "d"}, "", "File ", "C:\\" + latin1_name, ""},
      {"de_DE.ISO-8859-1", {"/F", "C:\\X.ZIP", "/T", "\xC4RA", "/D", "d"}, "", "Area ", "\x8ERA",
       " ! C:\\X.ZIP hatched to \xC4RA\n"},
      {"C", {"/F", "C:\\X.ZIP", "/T", "AREA", "/D", "Gr\xC3\xBC"}, "", "Desc ", "Gr\xC3\xBC", ""},
      {"C.UTF-8", {"@C:\\LIST.TXT"}, "C:\\X.ZIP AREA Gr\xC3\xBC\xC3\x9F" "e \xE2\x95\x94\r\n", "Desc ",
       "Gr\x81\xE1" "e \xC9", ""},
      {"C.UTF-8", {"@C:\\LIST.TXT"}, "C:\\X.ZIP AREA Gr\x81\xE1" "e\r\n", "Desc ", "Gr\x81\xE1" "e", ""},
      {"de_DE.ISO-8859-1", {"@C:\\LIST.TXT"}, "C:\\X.ZIP AREA Gr\xFC\xDF" "e\r\n", "Desc ", "Gr\x81\xE1" "e", ""},
      // A byte order mark says UTF-8, whatever the locale.
      {"de_DE.ISO-8859-1", {"@C:\\LIST.TXT"}, "\xEF\xBB\xBF" "C:\\X.ZIP AREA Gr\xC3\xBC\xC3\x9F" "e\r\n", "Desc ",
       "Gr\x81\xE1" "e", ""},
      {"C", {"@C:\\LIST.TXT"}, "C:\\X.ZIP AREA Gr\x81\xE1" "e\r\n", "Desc ", "Gr\x81\xE1" "e", ""},
      {"C.UTF-8", {"@C:\\LIST.TXT"}, "C:\\" + utf8_name + " AREA d\r\n", "File ", "C:\\" + utf8_name, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + c.words.back());
    EmptyTicDirectory();
    // A list from an earlier case may still lie there, but a case without a list does not name the
    // file.
    if (!c.list.empty()) platform_.WriteFile("LIST.TXT", c.list);
    locale_ = c.locale;
    EXPECT_EQ(Report(c.words), 0) << Out();
    EXPECT_EQ(OnlyControlFileLine(c.line_head), c.line);
    if (!c.out.empty()) {
      EXPECT_EQ(Out(), c.out);
    }
  }
}

// Names from the suite's files are code page 437; the lines that name them show them in the
// locale's character set, a character the set lacks as '?', a control byte as a blank.
TEST_F(ProgramStreamsTest, NamesFromTheConfigurationShowInTheLocalesCharacterSet) {
  platform_.WriteFile("X.ZIP", "x");
  // B, the cent sign (9B, a CSI were it raw), a double line, ESC, S.
  const std::string bbs = "B\x9B\xCD\x1B" "S", tic = "T\x9B\xCD\x1B" "C";
  struct Shown {
    const char* locale;
    std::string odd;  // the three bytes after the first letter, as the locale shows them
  };
  // The cent sign is C2 A2 in UTF-8 and A2 in ISO 8859-1, which has no double line and shows '?'
  // for it. ASCII has neither. ESC is a blank in all three.
  const Shown locales[] = {{"C.UTF-8", "\xC2\xA2\xE2\x95\x90 "}, {"de_DE.ISO-8859-1", "\xA2? "}, {"C", "?? "}};
  struct Case {
    std::string bbs_dir, tic_dir;
    std::vector<std::string> words;
    int exit_code;
    std::string line_start;  // with B and T for the names' first letters, @ for their odd bytes
  };
  const std::string drives = "VRDRIVES=C=" + platform_.Directory();
  // The names reach the output by different routes: an unmapped drive, a missing MAKEKELV.DAT, a
  // control file that cannot be created, a dry run and the two lines of --check. Each route has to
  // convert and blank them.
  const Case cases[] = {
      {"Q:\\" + bbs + "\\", "C:\\TIC\\", {"/F", "C:\\X.ZIP", "/T", "AREA", "/D", "d"}, 3,
       "The BBS directory of C:\\SYSTEM\\VRCFG1.DAT is Q:\\B@S\\, on drive Q:, which VRDRIVES does not map (" + drives +
           ")"},
      {"C:\\BBS\\", "Q:\\" + tic + "\\", {"/F", "C:\\X.ZIP", "/T", "AREA", "/D", "d"}, 3,
       "The TIC directory of C:\\SYSTEM\\VRCFG1.DAT is Q:\\T@C\\, on drive Q:, which VRDRIVES"},
      {"C:\\" + bbs + "\\", "C:\\TIC\\", {"/F", "C:\\X.ZIP", "/T", "AREA", "/D", "d"}, 1,
       "C:\\B@S\\MAKEKELV.DAT -> " + platform_.Directory()},
      {"C:\\BBS\\", "C:\\" + tic + "\\", {"/F", "C:\\X.ZIP", "/T", "AREA", "/D", "d"}, 3,
       " ! C:\\X.ZIP not hatched: cannot create the control file (TIC directory C:\\T@C\\ -> " + platform_.Directory()},
      {"C:\\BBS\\", "C:\\" + tic + "\\", {"--dry-run", "/F", "C:\\X.ZIP", "/T", "AREA", "/D", "d"}, 0,
       "Would write C:\\T@C\\VR"},
      {"C:\\" + bbs + "\\", "C:\\TIC\\", {"--check"}, 3, "Fix first: BBS folder C:\\B@S\\: missing"},
      {"C:\\" + bbs + "\\", "C:\\TIC\\", {"--check"}, 3, "  BBS folder     C:\\B@S\\ -> " + platform_.Directory()},
  };
  for (const Shown& shown : locales) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(shown.locale) + " " + c.line_start);
      platform_.WriteFile("SYSTEM/VRCFG1.DAT", testkit::SystemConfigBuilder().BbsDir(c.bbs_dir).TicDir(c.tic_dir).Bytes());
      // The folder is made for the dry run alone. It has to be gone for the fourth case, which
      // expects that the control file cannot be created.
      std::filesystem::remove_all(platform_.HostPath(tic));
      if (c.words.front() == "--dry-run") std::filesystem::create_directory(platform_.HostPath(tic));
      locale_ = shown.locale;
      EXPECT_EQ(Report(c.words), c.exit_code);
      std::string expected = c.line_start;
      for (std::size_t at; (at = expected.find('@')) != std::string::npos;) expected.replace(at, 1, shown.odd);
      const std::string out = Out();
      // The expected text may start any line, since other lines can come before it.
      bool found = false;
      for (std::size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = out.substr(at, end - at);
        found = found || line.starts_with(expected);
        // The host's own bytes of the path may follow, but never a control a terminal obeys.
        for (std::size_t i = 0; i < line.size(); ++i) {
          const auto byte = static_cast<unsigned char>(line[i]);
          const auto before = i == 0 ? 0 : static_cast<unsigned char>(line[i - 1]);
          EXPECT_FALSE(byte < 0x20 || byte == 0x7F) << line;
          const bool c1 = byte >= 0x80 && byte <= 0x9F;
          // In UTF-8 the bytes 80 to 9F also occur inside characters: in E2 95 90 the 95 follows
          // E2 and the 90 follows 95, and both pass. After an ASCII byte such a byte stands alone,
          // and after C2 it forms a C1 control, so these two are refused. In the other locales
          // each byte is a character of its own.
          if (shown.locale == std::string("C.UTF-8")) EXPECT_FALSE(c1 && (before < 0x80 || before == 0xC2)) << line;
          else EXPECT_FALSE(c1) << line;
        }
      }
      EXPECT_TRUE(found) << out;
      EXPECT_EQ(platform_.ReadFile("ERR"), "");
    }
  }
}

// The configuration names its folders in code page 437; the host's folders are named in
// UTF-8 (a Samba share converting between them, a sysop on Linux): the control file lands in
// the folder of the name's characters, whatever the locale, and no folder of 437 bytes is made.
TEST_F(ProgramStreamsTest, AControlFileLandsInTheUtf8FolderOfANonAsciiTicDirectory) {
  platform_.WriteFile("X.ZIP", "x");
  // The host's name mixes upper and lower case, and Linux compares names byte by byte. Neither
  // spelling in the configuration equals it, so the program has to match across both case and
  // character set.
  const std::string folder = platform_.HostPath("Ablage/Müsik ╔═╗");
  std::filesystem::create_directories(folder);
  // ABLAGE\MÜSIK ╔═╗ in 437, and in 437's lower case.
  for (const std::string tic_dir : {"C:\\ABLAGE\\M\x9ASIK \xC9\xCD\xBB\\", "C:\\ablage\\m\x81sik \xC9\xCD\xBB\\"}) {
    for (const char* locale : {"C.UTF-8", "de_DE.ISO-8859-1"}) {
      SCOPED_TRACE(std::string(locale) + " " + tic_dir);
      platform_.WriteFile("SYSTEM/VRCFG1.DAT", testkit::SystemConfigBuilder().BbsDir("C:\\BBS\\").TicDir(tic_dir).Bytes());
      // Empties the folder but leaves it in place, because the program is meant to find it and not
      // to make it.
      for (const auto& entry : std::filesystem::directory_iterator(folder)) std::filesystem::remove(entry.path());
      locale_ = locale;
      EXPECT_EQ(Report({"/F", "C:\\X.ZIP", "/T", "AREA", "/D", "d"}), 0) << Out();
      std::vector<std::string> landed;
      for (const auto& entry : std::filesystem::directory_iterator(folder)) landed.push_back(entry.path().filename());
      // An assertion that ends the test, as the lines below use landed[0].
      ASSERT_EQ(landed.size(), 1u) << Out();
      EXPECT_TRUE(landed[0].starts_with("VR") && landed[0].ends_with(".TIC")) << landed[0];
      EXPECT_EQ(ControlFileLine(platform_.ReadFile("Ablage/Müsik ╔═╗/" + landed[0]), "Area "), "AREA");
      // A second folder made from the configuration's raw bytes would turn up here beside the real
      // one.
      std::vector<std::string> top;
      for (const auto& entry : std::filesystem::directory_iterator(platform_.HostPath("Ablage"))) top.push_back(entry.path().filename());
      EXPECT_EQ(top, std::vector<std::string>{"Müsik ╔═╗"});
    }
  }
}

// The 251 words form one long description, so the switches that matter come at or beyond the 255th
// word. Each has to be recognised there together with its value.
TEST_F(ProgramStreamsTest, EveryWordCountsPastTheTwoHundredAndFiftyFifth) {
  // These nine digits are the customary check input for CRC-32. Their CRC is CBF43926, the value
  // expected at the end of the test.
  platform_.WriteFile("X.ZIP", "123456789");
  // "/T FNEWS /D" and 251 words make the next word the 255th.
  const auto words_then = [](const std::vector<std::string>& last) {
    std::vector<std::string> words{"/T", "FNEWS", "/D"};
    words.insert(words.end(), 251, "w");
    words.insert(words.end(), last.begin(), last.end());
    return words;
  };
  struct Case {
    std::vector<std::string> last;
    int exit_code;
    std::string out;
    std::string file_line;
  };
  // In the first case /F is word 255 and its value word 256; the extra "w" of the second moves
  // them to 256 and 257. In the last case /C takes effect too, as the message names OTHER.DAT.
  const Case cases[] = {
      {{"/F", "C:\\X.ZIP"}, 0, " ! C:\\X.ZIP hatched to FNEWS\n", "C:\\X.ZIP"},
      {{"w", "/F", "C:\\X.ZIP"}, 0, " ! C:\\X.ZIP hatched to FNEWS\n", "C:\\X.ZIP"},
      {{"/F"}, 3, "Nothing hatched: /F <filename> is missing\n", "<0 control files>"},  // no word after it
      {{"/C", "C:\\SYSTEM\\OTHER.DAT", "/F", "C:\\X.ZIP"}, 3,
       "MISSING CONTROL FILE. C:\\SYSTEM\\OTHER.DAT PLEASE RUN VRSETUP\nC:\\SYSTEM\\OTHER.DAT -> " +
           platform_.HostPath("SYSTEM/OTHER.DAT") + ": missing\nNo suite here yet? vrhatch-setup FOLDER writes a new system; vrhatch --check shows the set-up\n",
       "<0 control files>"},
  };
  for (const Case& c : cases) {
    EmptyTicDirectory();
    EXPECT_EQ(Report(words_then(c.last)), c.exit_code) << c.out;
    EXPECT_EQ(Out(), c.out);
    EXPECT_EQ(OnlyControlFileLine("File "), c.file_line);
  }
  EXPECT_EQ(OnlyControlFileLine("Crc "), "<0 control files>");
  EmptyTicDirectory();
  ASSERT_EQ(Report(words_then({"/F", "C:\\X.ZIP"})), 0);
  EXPECT_EQ(OnlyControlFileLine("Crc "), "CBF43926");  // of X.ZIP, not of the program
}

TEST_F(ProgramStreamsTest, ADeepProgramFolderStopsOnlyTheSystemDirectoryDerivedFromIt) {
  // As a DOS name, "C:\", the two folders of 50 with a backslash between them, and "\SYSTEM\" come
  // to 3 + 101 + 8 = 112 characters, well over the limit of 79.
  const std::string deep = std::string(50, 'p') + "/" + std::string(50, 'q');
  std::filesystem::create_directories(platform_.HostPath(deep));
  program_ = platform_.HostPath(deep + "/vrhatch");
  // The program has to be a real copy in the deep folder, because it works out the system folder
  // from its own path. copy_file takes the permissions along, so the copy can be run.
  std::filesystem::copy_file(binary_, program_);
  platform_.WriteFile("X.ZIP", "x");
  const std::vector<std::string> words{"/F", "C:\\X.ZIP", "/T", "ABC", "/D", "d"};
  // While VRSYS names the system folder, the length of the program's own path does no harm.
  EXPECT_EQ(Report(words), 0);
  EXPECT_EQ(Out(), " ! C:\\X.ZIP hatched to ABC\n");

  with_vrsys_ = false;  // the system folder is then the program's SYSTEM, a name that must fit
  EXPECT_EQ(Report(words), 3);
  EXPECT_EQ(Out(), "PATH LONGER THAN 79 CHARACTERS: C:\\" + std::string(50, 'p') + "\\" + std::string(50, 'q') +
                       "\\SYSTEM\\\n");
  // This is the control file of the first run; the refused run added none.
  EXPECT_EQ(suite_.TicFiles().size(), 1u);
}

// Without VRSYS the system folder is the program's SYSTEM; a program folder named beyond
// ASCII is found and shown as its characters, and SYSTEM is made in it, not beside it.
TEST_F(ProgramStreamsTest, AProgramFolderBeyondAsciiHoldsTheSystemFolder) {
  std::filesystem::create_directories(platform_.HostPath("Müsik ╔═╗"));
  program_ = platform_.HostPath("Müsik ╔═╗/vrhatch");
  std::filesystem::copy_file(binary_, program_);
  with_vrsys_ = false;
  // X.ZIP is not written in this test, as the run ends at the missing configuration before the
  // file matters.
  EXPECT_EQ(Report({"/F", "C:\\X.ZIP", "/T", "ABC", "/D", "d"}), 3);
  EXPECT_TRUE(Out().starts_with("MISSING CONTROL FILE. C:\\Müsik ╔═╗\\SYSTEM\\VRCFG1.DAT PLEASE RUN VRSETUP\n")) << Out();
  EXPECT_TRUE(std::filesystem::is_directory(platform_.HostPath("Müsik ╔═╗/SYSTEM")));
  std::vector<std::string> top;
  for (const auto& entry : std::filesystem::directory_iterator(platform_.Directory()))
    if (entry.is_directory()) top.push_back(entry.path().filename());
  // A directory is listed in no particular order, so the names are sorted before they are
  // compared. A folder made under a wrongly converted name would be a fifth entry.
  std::sort(top.begin(), top.end());
  EXPECT_EQ(top, (std::vector<std::string>{"BBS", "Müsik ╔═╗", "SYSTEM", "TIC"}));
}

TEST_F(ProgramStreamsTest, SettingsComeFromTheSettingsFileWhereTheEnvironmentHasNone) {
  platform_.WriteFile("X.ZIP", "x");
  const std::vector<std::string> words{"/F", "C:\\X.ZIP", "/T", "ABC", "/D", "d"};
  const std::string drives = "VRDRIVES=\"C=" + platform_.Directory() + "\"\n";
  struct Case {
    const char* what;
    std::string file;                    // the settings file; "-": none
    bool with_vrdrives, with_vrsys;      // in the environment
    std::vector<std::string> variables;  // more in the environment
    int exit_code;
    std::string out;
  };
  const std::string hatched = " ! C:\\X.ZIP hatched to ABC\n";
  // There is no configuration for node 7, so a run that took KVNODEID=7 from the file would fail.
  // The two cases where the environment has KVNODEID succeed, even with an empty value, which
  // shows that the file's 7 was not used.
  const Case cases[] = {
      {"all from the file, quoted as systemd reads them", "# the suite\n" + drives + "VRSYS='C:\\SYSTEM'\nKVNODEID=1\n",
       false, false, {}, 0, hatched},
      {"the node from the file", drives + "VRSYS='C:\\SYSTEM'\nKVNODEID=7\n", false, false, {}, 3,
       "MISSING CONTROL FILE. C:\\SYSTEM\\VRCFG7.DAT PLEASE RUN VRSETUP\nC:\\SYSTEM\\VRCFG7.DAT -> " +
           platform_.HostPath("SYSTEM/VRCFG7.DAT") + ": missing\nNo suite here yet? vrhatch-setup FOLDER writes a new system; vrhatch --check shows the set-up\n"},
      {"the environment wins", drives + "VRSYS='C:\\NOSUCH\\SYSTEM'\nKVNODEID=7\n", false, true, {"KVNODEID=1"}, 0,
       hatched},
      {"set empty in the environment, it still wins", drives + "KVNODEID=7\n", false, true, {"KVNODEID="}, 0, hatched},
      {"no file: the environment alone", "-", true, true, {}, 0, hatched},
  };
  for (const Case& c : cases) {
    EmptyTicDirectory();
    // Takes away the file of the case before; remove_all does not mind if there is none. The "-"
    // case depends on this.
    std::filesystem::remove_all(platform_.HostPath(settings_file_));
    if (c.file != "-") platform_.WriteFile(settings_file_, c.file);
    with_vrdrives_ = c.with_vrdrives;
    with_vrsys_ = c.with_vrsys;
    variables_ = c.variables;
    EXPECT_EQ(Report(words), c.exit_code) << c.what;
    EXPECT_EQ(Out(), c.out) << c.what;
  }
  // A settings file that is there but cannot be read stops the run before anything is made.
  std::filesystem::remove_all(platform_.HostPath(settings_file_));
  // No user can read a directory as a file, root included, so this works whoever runs the tests.
  std::filesystem::create_directory(platform_.HostPath(settings_file_));
  EmptyTicDirectory();
  // The fields still hold the last case, in which the environment alone was enough for a hatch.
  // The refusal can therefore come only from the settings file.
  EXPECT_EQ(Report(words), 3);
  EXPECT_EQ(Out(), "The settings file " + platform_.HostPath(settings_file_) +
                       " cannot be read: a directory, not a file\n");
  EXPECT_TRUE(suite_.TicFiles().empty());
}

TEST_F(ProgramStreamsTest, LongHostPathsAreReadAndWhatIsRefusedSaysWhy) {
  // Folder and file name together exceed 140 characters even before the platform's own path, while
  // each single name stays within what Linux allows.
  const std::string folder = std::string(70, 'f') + "/";
  const std::string list = platform_.HostPath(folder + std::string(70, 'l') + ".lst");
  const std::string config = platform_.HostPath(folder + std::string(70, 'c') + ".dat");
  const std::string file = platform_.HostPath(folder + std::string(70, 'z') + ".zip");
  platform_.WriteFile(folder + std::string(70, 'z') + ".zip", "z");
  platform_.WriteFile(folder + std::string(70, 'c') + ".dat", platform_.ReadFile("SYSTEM/VRCFG1.DAT"));
  platform_.WriteFile("X.ZIP", "x");
  platform_.WriteFile(folder + std::string(70, 'l') + ".lst", "C:\\X.ZIP FROMLIST d\r\n");
  // Three characters for "C:\" and 78 more make 81, one over the limit of 80 named in the message.
  const std::string long_dos_list = "C:\\" + std::string(78, 'L');
  struct Case {
    std::vector<std::string> words;
    int exit_code;
    std::string out;
  };
  // The limits differ by use: a list or a configuration may have a long host path, since it is
  // only opened, but the file to hatch is written into the control file and has to fit there.
  const Case cases[] = {
      {{"@" + list}, 0, " ! C:\\X.ZIP hatched to FROMLIST\n"},
      {{"/C", config, "/F", "C:\\X.ZIP", "/T", "ABC", "/D", "d"}, 0, " ! C:\\X.ZIP hatched to ABC\n"},
      {{"@" + long_dos_list}, 3, "FILE NAME LONGER THAN 80 CHARACTERS : " + long_dos_list + "\n"},
      // The File line of a control file holds at most 79 characters, a host path too.
      {{"/F", file, "/T", "ABC", "/D", "d"}, 3, " ! " + file + " not hatched: file name longer than 79 characters\n"},
  };
  for (const Case& c : cases) {
    EmptyTicDirectory();
    EXPECT_EQ(Report(c.words), c.exit_code) << c.out;
    EXPECT_EQ(Out(), c.out);
    EXPECT_EQ(suite_.TicFiles().size(), c.exit_code == 0 ? 1u : 0u) << c.out;
  }
}

// A lone "@" takes the list from standard input and does not use a name that follows it. The two
// lists carry different tags, so the report shows which one was read.
TEST_F(ProgramStreamsTest, AnAtAloneReadsStandardInputWhateverFollows) {
  platform_.WriteFile("A.ZIP", "a");
  platform_.WriteFile("IN.LST", "C:\\A.ZIP FROMSTDIN d\r\n");
  platform_.WriteFile("OTHER.LST", "C:\\A.ZIP FROMFILE d\r\n");
  const std::string out = platform_.HostPath("OUT");
  const std::string err = platform_.HostPath("ERR");
  struct Case {
    std::vector<std::string> words;
    std::string in;
    std::string report;
  };
  // An empty list is no failure: with /dev/null the program exits with 0 and reports nothing.
  const Case cases[] = {
      {{"@"}, platform_.HostPath("IN.LST"), " ! C:\\A.ZIP hatched to FROMSTDIN\n"},
      {{"@", "C:\\OTHER.LST"}, platform_.HostPath("IN.LST"), " ! C:\\A.ZIP hatched to FROMSTDIN\n"},
      {{"@"}, "/dev/null", ""},  // a device, but the user's own choice
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.words, File(c.in), File(out), File(err)), 0) << c.words.size() << c.in;
    EXPECT_EQ(platform_.ReadFile("OUT"), c.report);
    EXPECT_EQ(platform_.ReadFile("ERR"), "");  // no terminal: nobody to tell
  }
}

// Uses a real terminal, where the program has to tell the user that it is waiting and how to
// finish. Run cannot provide that, as its streams are files, pipes or closed.
TEST_F(ProgramStreamsTest, AListFromATerminalSaysHowItEnds) {
  if (!testkit::TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  platform_.WriteFile("A.ZIP", "a");
  // A shell runs this line, so the paths and the drive map are quoted in case they contain blanks
  // or other special characters.
  const std::string command = "cd " + testkit::ShellQuote(platform_.Directory()) + " && VRDRIVES=" +
                              testkit::ShellQuote("C=" + platform_.Directory()) + " VRSYS='C:\\SYSTEM' " +
                              testkit::ShellQuote(binary_) + " @ 'C:\\HATCH.LST'";
  testkit::TmuxSession session(command);
  ASSERT_TRUE(session.Started());
  // Waiting for this line makes sure that the program has started and is reading before anything
  // is typed.
  ASSERT_TRUE(session.WaitFor("Reading the list from standard input until Ctrl-D")) << session.Capture();
  // The \r stands for the Enter key. The hatch has to be reported before Ctrl-D is sent, so a
  // typed line is handled at once and not when the list ends.
  session.SendText("C:\\A.ZIP TYPED d\r");
  ASSERT_TRUE(session.WaitFor(" ! C:\\A.ZIP hatched to TYPED")) << session.Capture();
  // Ctrl-D ends the input only at the start of a line, which holds here because the line before it
  // was completed.
  session.SendKeys("C-d");
  EXPECT_TRUE(session.WaitFor("[exited 0]")) << session.Capture();
  EXPECT_EQ(suite_.TicFiles().size(), 1u);
}

}  // namespace
