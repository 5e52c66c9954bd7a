/*
 * Fills a pick list with the area database's tag texts, runs it as a window and hands back the
 * picked tag. The help topic and the key filter live outside this function, so both are saved
 * before the window opens and put back afterwards, whichever key closed it.
 */
#include "hatch/screens/area_pick_list.h"

#include <memory>
#include <string_view>

#include "areadb/area_tag_reader.h"
#include "screens/pick_help_topic.h"
#include "screens/pick_window.h"
#include "text/text_ops.h"
#include "timing/idle_key_reader.h"

namespace hatch {
namespace {

constexpr toolkit::PickColours kAreaPickColours{0x1F, 0x1A, 0x1F, 0x2F, 0x1E, 0x2F, 0x12};
constexpr std::uint16_t kAreaPickHelpTopic = 1;
constexpr int kTopRow = 6;
constexpr int kLeftColumn = 20;
constexpr int kMostRows = 15;

}  // namespace

bool PickAreaTag(CountedText<30>& area_tag) {
  std::unique_ptr<screens::PickList> list = screens::CreatePickList("[ Pick Area Tag ]", kAreaPickColours);
  // A database that cannot be read has shown why; its list is empty, or holds what was read.
  areadb::ReadAreaTagTexts([&list](std::string_view tag_text) { screens::AppendTextItem(list->Items, tag_text); });

  int chosen = 1;
  const std::uint16_t saved_topic = screens::PickHelpTopic();
  screens::PickHelpTopic() = kAreaPickHelpTopic;
  // A reference to the reader's own state, so that setting ButtonMode takes effect at once;
  // saved_filter has to be a copy.
  timing::KeyFilterState& filter = timing::KeyReader().Filter;
  const timing::KeyFilterState saved_filter = filter;
  filter.ButtonMode = false;

  const platform::KeyWord key = screens::RunPickWindow(kTopRow, kLeftColumn, kMostRows, *list, chosen);
  const bool picked = key == platform::keys::kEnter;
  // Taken before DisposePickList, while the list's items still exist.
  if (picked) area_tag = text::NthWord(Text255(screens::TextItemByNumber(list->Items, chosen)), 1);

  filter = saved_filter;
  screens::PickHelpTopic() = saved_topic;
  screens::DisposePickList(list);
  return picked;
}

}  // namespace hatch
