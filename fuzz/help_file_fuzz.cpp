// The help file reader, decoder and window, on arbitrary file contents: loaded from a file,
// every topic shown and walked with the window's keys, and listed back as source.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "testkit/fuzz_seeds.h"
#include "testkit/headless_terminal.h"
#include "testkit/help_file_fixture.h"
#include "testkit/scoped_platform.h"
#include "text/little_endian.h"
#include "toolkit/help_file_contents.h"
#include "helpsource/help_source.h"
#include "toolkit/help_window.h"
#include "toolkit/settings.h"

namespace {

namespace keys = platform::keys;

constexpr toolkit::HelpColourSet kColours = {0x1A, 0x1F, 0x1F, 0x3E, 0x71, 0x1B, 0x1E, 0x1D};
// Caps the loop below at topic number 8, so at most nine numbers, 0 to 8, are tried however large
// a count the input claims.
constexpr int kMostTopicsShown = 8;

const char* const kSeedSource =
    ".width 40\n\n.topic 1 First\n{1}Marked {2}twice{2}{1} and [[Second|a link]].\n.page\n[[*|all topics]]\n\n"
    ".topic 3 Third\n\\x07\\xFF [[First]] [[Second]]\n\n.topic 2 Second\nText.\n\n.list Third\n.list First\n";

// The terminal is built on first use and lives for the whole process, so keys left in its queue
// would carry over into the next topic or the next input.
testkit::HeadlessTerminal& Screen() {
  static testkit::HeadlessTerminal terminal;
  return terminal;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  testkit::WriteFuzzSeeds([] {
    const std::string good = testkit::CompiledHelpFile(kSeedSource);
    std::string missing = good;
    testkit::PutUint32(missing, testkit::HelpDirectoryEntryAt(good, 2), 0xFFFFFFFF);
    return testkit::FuzzSeeds{{"good", good}, {"missing-topic", missing}, {"header-only", good.substr(0, 28)}};
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  testkit::ScopedPlatform& platform = testkit::FuzzTargetPlatform();
  platform.UseTerminal(&Screen());
  toolkit::ResetToolkit();
  toolkit::BindHelpKey(toolkit::HelpCommand::TopicList, keys::kF1);
  toolkit::BindHelpKey(toolkit::HelpCommand::Back, keys::kF2);
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (!platform.WriteFile("HELP.HLP", bytes)) std::abort();

  toolkit::HelpHandle handle = nullptr;
  const int error = toolkit::LoadHelpFile(*platform.Services().dos, handle, "C:\\HELP.HLP", 2, 3, 23, 2, kColours);
  // Error 0 and a non-null handle must come together: a failed load that leaves a handle, or a
  // success without one, aborts.
  if ((error == 0) != (handle != nullptr)) std::abort();
  if (handle != nullptr) {
    // The count is the 16-bit value at offset 4, so it needs six bytes; shorter input counts as 0.
    const int topics = size >= 6 ? text::GetUint16(data + 4) : 0;
    // Runs from 0 to one past the claimed count, to ask for numbers outside it too: a count of 3
    // tries 0 to 4, a count of 0 tries 0 and 1.
    for (int topic = 0; topic <= std::min(topics + 1, kMostTopicsShown); ++topic) {
      Screen().PushKeys({keys::kPgDn, keys::kRight, keys::kDown, keys::kEnter, keys::kEnd, keys::kLeft, keys::kUp,
                         keys::kEnter, keys::kF2, keys::kF1, keys::kEnd, keys::kEnter, keys::kF1, keys::kF2,
                         keys::kEsc});
      // The result is dropped because a number without a topic is expected here. Keys the call did
      // not read are drained next, so each topic starts with the same fifteen.
      static_cast<void>(toolkit::DisplayHelpTopic(handle, topic));
      while (Screen().KeysLeft() > 0) Screen().ReadKey(0);
    }
    toolkit::FreeHelpFile(handle);
  }

  // The same bytes read whole, listed as source and compiled again.
  toolkit::HelpFileContents contents;
  if (toolkit::ReadHelpFile({data, size}, contents) == 0) {
    toolkit::HelpFileContents compiled;
    std::string message;
    // Arbitrary contents may list to a source that does not compile, so failure is accepted here.
    static_cast<void>(toolkit::CompileHelpSource(toolkit::ListHelpSource(contents), 19, compiled, message));
  }
  toolkit::ResetToolkit();
  platform.UseTerminal(nullptr);
  return 0;
}
