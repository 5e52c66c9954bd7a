// The help compiler on arbitrary sources: whatever it compiles must load in the help window,
// show every topic, read back whole, and list back to a source that compiles to the same
// contents.  Any break of that aborts.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "testkit/fuzz_seeds.h"
#include "testkit/headless_terminal.h"
#include "testkit/scoped_platform.h"
#include "toolkit/help_file_contents.h"
#include "helpsource/help_source.h"
#include "toolkit/help_window.h"
#include "toolkit/settings.h"

namespace {

namespace keys = platform::keys;

constexpr toolkit::HelpColourSet kColours = {0x1A, 0x1F, 0x1F, 0x3E, 0x71, 0x1B, 0x1E, 0x1D};
constexpr int kPageLines = 19;  // the program's window on rows 3 to 23

testkit::HeadlessTerminal& Screen() {
  static testkit::HeadlessTerminal terminal;
  return terminal;
}

// Topics are compared by position, so the same topics in another order count as different. The
// size check comes first and keeps the index valid for both lists.
bool SameTopics(const toolkit::HelpFileContents& a, const toolkit::HelpFileContents& b) {
  if (a.WindowWidth != b.WindowWidth || a.TopicList != b.TopicList || a.Topics.size() != b.Topics.size()) return false;
  for (std::size_t t = 0; t < a.Topics.size(); ++t) {
    const toolkit::HelpTopicText &x = a.Topics[t], &y = b.Topics[t];
    if (x.Number != y.Number || x.Name != y.Name || x.Text != y.Text) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  testkit::WriteFuzzSeeds([] {
    return testkit::FuzzSeeds{
        {"links", ".width 40\n\n.topic 1 First\n{1}Marked {2}twice{2}{1} and [[Second|a link]].\n.page\n"
                  "[[*|all topics]]\n\n.topic 3\n\\x07\\xFF [[First]] [[#3|me]]\n\n.topic 2 Second\nText.\n\n"
                  ".list #3\n.list First\n"},
        {"bracket-before-link", ".topic 1 A\n\\[[[#1]]\n"},
        {"escaped-blank-last", ".topic 1 A\n\\ \n"},
        {"high-topic-number", "\xEF\xBB\xBF;\xDC\xDC\xB0\\M\n\n\n.topic 62888"},
        {"escapes", "\xEF\xBB\xBF; note\r\n.topic 1 A\\x41\r\n\\.\\;\\{\\[[\\]\\|\\\\\r\n\r\n.topic 2 A\\x41\r\n[[#1]]\r\n"},
    };
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string source(reinterpret_cast<const char*>(data), size);
  toolkit::HelpFileContents compiled;
  std::string message;
  // Most arbitrary text is no valid source; a refusal ends the run before the platform is touched.
  // Past this line every failure aborts, since the compiler vouched for the contents.
  if (!toolkit::CompileHelpSource(source, kPageLines, compiled, message)) return 0;
  const std::vector<std::uint8_t> file = toolkit::WriteHelpFile(compiled);

  testkit::ScopedPlatform& platform = testkit::FuzzTargetPlatform();
  platform.UseTerminal(&Screen());
  toolkit::ResetToolkit();
  if (!platform.WriteFile("HELP.HLP", std::string(file.begin(), file.end()))) std::abort();
  toolkit::HelpHandle handle = nullptr;
  if (toolkit::LoadHelpFile(*platform.Services().dos, handle, "C:\\HELP.HLP", 2, 3, 23, 2, kColours) != 0) std::abort();
  // Goes by the compiled topics' own numbers rather than counting up, since they may have gaps:
  // the seed with topic 62888 has just that one.
  for (const toolkit::HelpTopicText& topic : compiled.Topics) {
    // Esc comes last to end the display; unread keys are drained after the call, because the
    // terminal is shared by all runs.
    Screen().PushKeys({keys::kEnd, keys::kEsc});
    if (!toolkit::DisplayHelpTopic(handle, topic.Number)) std::abort();
    while (Screen().KeysLeft() > 0) Screen().ReadKey(0);
  }
  toolkit::FreeHelpFile(handle);
  toolkit::ResetToolkit();
  platform.UseTerminal(nullptr);

  toolkit::HelpFileContents read;
  // Reads the bytes in memory, not the file written above. The read must succeed before the
  // comparison, which relies on filled contents.
  if (toolkit::ReadHelpFile(file, read) != 0 || !SameTopics(read, compiled)) std::abort();
  toolkit::HelpFileContents relisted;
  // The listing is made from what was read back, so this checks writer, reader and lister in one
  // chain. Contents are compared, not source text, as one text can be written in several ways,
  // such as \x41 for A. The page length must be the one used for the first compile.
  if (!toolkit::CompileHelpSource(toolkit::ListHelpSource(read), kPageLines, relisted, message)) std::abort();
  if (!SameTopics(relisted, compiled)) std::abort();
  return 0;
}
