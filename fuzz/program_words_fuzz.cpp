// The whole program on the words of a command line and KVNODEID, on a sample system: every
// run ends with one of its exit codes; a command line writes exactly one control file when it
// ends with 0 and none otherwise; a list writes one for each line it reports hatched and
// reports none not hatched when it ends with 0; the usage text, the version, a dry run and
// the check of the settings write none; every control file has CR LF line ends; nothing
// else of the system changes (no temporary is left).  The watch mode, which runs until a
// signal, and the full-screen mode, which needs a terminal, are left out.
//
// Input: parts separated by NUL bytes: KVNODEID (empty: not set), the words, and last the
// bytes of the list C:\HATCH.LST, which are standard input too.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "hatch/program.h"
#include "hatch/switches.h"
#include "platform/dos_wrapper.h"
#include "testkit/fuzz_seeds.h"
#include "testkit/sample_suite.h"
#include "testkit/scoped_platform.h"
#include "text/parameters.h"
#include "tic/hatch_outcome.h"

namespace {

namespace fs = std::filesystem;

constexpr char kList[] = "C:\\HATCH.LST";

// Standard input is the list file, read like any other handle.
class ListAsStandardInput final : public platform::DosWrapper {
 public:
  using DosWrapper::DosWrapper;
  platform::DosError OpenStandardInput(int& handle) override {
    return Target().Open(kList, platform::dos::kReadOnly | platform::dos::kDenyNone, handle);
  }
};

std::string Input(const std::string& node, const std::vector<std::string>& words, const std::string& list = "") {
  std::string input = node;
  for (const std::string& word : words) input += std::string(1, '\0') + word;
  return input + std::string(1, '\0') + list;
}

testkit::FuzzSeeds Seeds() {
  const std::string list = "C:\\FILES\\A.ZIP FILES one\r\n;comment\r\nC:\\B.TXT OTHER two words\r\n";
  return {
      {"command-line", Input("", {"/F", "C:\\FILES\\A.ZIP", "/T", "ABC", "/D", "new", "tools"})},
      {"replaces", Input("1", {"/f", "C:\\B.TXT", "/t", "NODEDIFF", "/r", "NODEDIFF.A*", "/d", "x", "/nu"})},
      {"list", Input("", {"@C:\\HATCH.LST", "/NU"}, list)},
      {"standard-input", Input("1", {"@"}, list + "C:\\MISSING.ZIP T gone\n")},
      {"usage", Input("", {"/F", "x", "/?"})},
      {"version", Input("", {"--version"})},
      {"dry-run", Input("", {"--dry-run", "/F", "C:\\B.TXT", "/T", "ABC", "/D", "d"})},
      {"check", Input("1", {"--check"})},
      {"dry-run-list", Input("", {"--DRY-RUN", "@C:\\HATCH.LST"}, list)},
      {"empty-value", Input("", {"/F", "C:\\FILES\\A.ZIP", "/T", "", "/D", "text"})},
      {"other-node", Input("7", {"/F", "C:\\B.TXT", "/T", "ABC", "/D", "d"})},
      {"configuration", Input("", {"/C", "C:\\SYSTEM\\VRCFG1.DAT", "/F", "C:\\B.TXT", "/T", "ABC", "/D", "d"})},
  };
}

std::vector<std::string> Parts(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      parts.emplace_back();
    } else {
      parts.back().push_back(static_cast<char>(data[i]));
    }
  }
  return parts;
}

// Whether a report line (" ! <file> ...") tells of a hatch that was not written: its reason
// follows.  A name's control characters show as blanks, so the words alone do not tell.
bool NotHatched(const std::string& line) {
  for (int outcome = static_cast<int>(tic::HatchOutcome::NoFileName);
       outcome <= static_cast<int>(tic::HatchOutcome::Stopped); ++outcome) {
    const std::string_view reason = tic::OutcomeReason(static_cast<tic::HatchOutcome>(outcome));
    if (line.find(" not hatched: " + std::string(reason)) != std::string::npos) return true;
  }
  return false;
}

// The report lines of a list's hatches, written or not.
std::size_t Reports(const std::vector<std::string>& lines, bool hatched) {
  return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.starts_with(" ! ") && NotHatched(line) != hatched;
  }));
}

// Every line ends with CR LF, the last one too.
bool CrLfLines(const std::string& text) {
  if (text.size() < 2 || !text.ends_with("\r\n")) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  testkit::WriteFuzzSeeds(Seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> parts = Parts(data, size);
  if (parts.size() < 2) return 0;
  testkit::ScopedPlatform& platform = testkit::FuzzTargetPlatform();
  static testkit::SampleSuite suite(platform);
  static ListAsStandardInput dos(platform.HostDos());
  platform.UseDos(dos);
  if (!platform.WriteFile("FILES/A.ZIP", "PK\x05\x06 an archive") || !platform.WriteFile("B.TXT", "text\r\n") ||
      !platform.WriteFile("HATCH.LST", parts.back())) {
    std::abort();
  }
  if (parts[0].empty()) {
    platform.Environment().RemoveVariable("KVNODEID");
  } else {
    platform.Environment().SetVariable("KVNODEID", parts[0]);
  }
  const std::vector<std::string> words(parts.begin() + 1, parts.end() - 1);
  platform.Environment().SetParameters(words);
  // A dry run shows each control file instead of writing it, and refuses the other modes.
  const bool dry_run = hatch::OnlyFirstParameterIs("--DRY-RUN");
  // The check of the settings tells of them and hatches nothing.
  const bool check = hatch::OnlyParameterIs("--CHECK");
  // The modes of the program's own choice that this target leaves out.
  if (text::ParamCount() == 0) return 0;
  const bool list = text::ParamStr(1).starts_with('@');
  if (!dry_run && !list && hatch::SwitchGiven("/W")) return 0;
  const bool usage_or_version = hatch::SwitchGiven("/?") || hatch::OnlyParameterIs("-H") ||
                                hatch::OnlyParameterIs("--HELP") || hatch::OnlyParameterIs("--VERSION");

  std::map<std::string, std::string> before = platform.Files();
  const int exit_code = suite.Run(words);
  if (exit_code < 0 || exit_code > 3) std::abort();

  std::map<std::string, std::string> after = platform.Files();
  std::size_t control_files = 0;
  std::error_code ignored;
  for (auto it = after.begin(); it != after.end();) {
    // Wherever the configuration puts the TIC directory.
    if (!before.contains(it->first) && it->first.ends_with(".TIC")) {
      if (!CrLfLines(it->second)) std::abort();
      ++control_files;
      fs::remove(platform.HostPath(it->first), ignored);
      it = after.erase(it);
    } else {
      ++it;
    }
  }
  if (after != before) std::abort();  // a temporary left, or another file changed

  const std::vector<std::string>& lines = suite.Lines();
  if (dry_run || check) {
    if (control_files != 0) std::abort();
  } else if (usage_or_version) {
    if (exit_code != 0 || control_files != 0) std::abort();
  } else if (list) {
    if (control_files != Reports(lines, true)) std::abort();
    if (exit_code == 0 && Reports(lines, false) != 0) std::abort();
  } else if (control_files != (exit_code == 0 ? 1u : 0u)) {
    std::abort();
  }
  return 0;
}
