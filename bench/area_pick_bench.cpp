// F2 on the tag field against area databases of the given sizes: the time from PickAreaTag's
// start to the drawn list (open, read every area, close, fill the list, draw the window), then
// End from the first area, and (back Home) a typed letter that finds the last area from the
// first (the longest search), each with its redraw.  The screen is a headless terminal; the keys come through the pick list's
// key source, which notes the moment each key is asked for.  Prints, per size, the best of a
// few runs in milliseconds: "areas network f2 search end".
//
//   area_pick_bench NETWORK SIZE...
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "areadb/database_settings.h"
#include "areadb/engine_start.h"
#include "hatch/screens/area_pick_list.h"
#include "isam/program_engine.h"
#include "testkit/fileblock_writer.h"
#include "testkit/interactive_screen.h"
#include "testkit/sample_area_database.h"
#include "toolkit/keyboard.h"
#include "toolkit/screen_write.h"

namespace {

namespace keys = platform::keys;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 5;

// Records in an order of their own; the last area in key order starts with Z, all others
// with A.
testkit::FileblockImage Database(int areas) {
  testkit::FileblockWriter writer(testkit::area_record::kSize);
  writer.AddKey(testkit::area_record::kKeyLength, false).AddKey(testkit::area_record::kKeyLength, true);
  for (int i = 0; i < areas; ++i) {
    const int n = static_cast<int>((static_cast<long long>(i) * 7919) % areas);
    const std::string tag = n == areas - 1 ? "ZZ_LAST" : "AREA_" + std::to_string(n);
    testkit::SampleArea area{tag, "GROUP" + std::to_string(n % 17), "File echo number " + std::to_string(n)};
    const std::int32_t record = writer.AddRecord(testkit::AreaRecordBytes(area));
    writer.AddEntry(1, area.Tag, record);
    writer.AddEntry(2, area.Group, record);
  }
  return writer.Build();
}

struct Times {
  double F2 = 1e300;
  double Search = 1e300;
  double End = 1e300;
};

double Ms(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: area_pick_bench NETWORK SIZE...\n");
    return 2;
  }
  const auto network = static_cast<std::uint8_t>(std::atoi(argv[1]));
  for (int i = 2; i < argc; ++i) {
    const int areas = std::atoi(argv[i]);
    testkit::InteractiveScreen screen;
    screen.SetUpLikeTheProgram();
    std::filesystem::create_directory(screen.Platform().HostPath("SYSTEM"));
    if (areas < 1 || !Database(areas).WriteTo(screen.Platform().HostPath("SYSTEM/VRFECHO"))) {
      std::fprintf(stderr, "area_pick_bench: cannot build %d areas\n", areas);
      return 1;
    }
    areadb::Settings() = areadb::SettingsForBbs(network, false, "C:\\SYSTEM\\");
    if (!areadb::EngineStart()) {
      std::printf("%d %d engine-error-%d\n", areas, network, isam::ProgramEngine().EngineError);
      continue;
    }

    Times best;
    for (int run = 0; run < kRuns; ++run) {
      const platform::KeyWord script[] = {keys::kEnd, keys::kHome, 'z', keys::kEnter};
      std::vector<Clock::time_point> asked;
      toolkit::Hooks().PickList.KeySource = [&] {
        toolkit::FlushScreen();
        asked.push_back(Clock::now());
        return asked.size() <= std::size(script) ? script[asked.size() - 1] : keys::kEsc;
      };
      CountedText<30> tag;
      const Clock::time_point start = Clock::now();
      const bool picked = hatch::PickAreaTag(tag);
      if (!picked || tag != "ZZ_LAST" || asked.size() != std::size(script)) {
        std::fprintf(stderr, "area_pick_bench: %d areas: picked %d, tag %s\n", areas, picked, tag.Str().c_str());
        return 1;
      }
      best.F2 = std::min(best.F2, Ms(start, asked[0]));
      best.End = std::min(best.End, Ms(asked[0], asked[1]));
      best.Search = std::min(best.Search, Ms(asked[2], asked[3]));
    }
    areadb::EngineStop();
    std::printf("%d %d %.3f %.3f %.3f\n", areas, network, best.F2, best.Search, best.End);
  }
  return 0;
}
