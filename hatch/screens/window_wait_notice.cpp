#include "hatch/screens/window_wait_notice.h"

#include <string>

#include "screens/message_box.h"
#include "toolkit/window.h"

namespace hatch {
namespace {

class WindowWaitNotice final : public tic::NameWaitNotice {
 public:
  explicit WindowWaitNotice(unsigned seconds) { Update(seconds); }
  ~WindowWaitNotice() override { toolkit::FreeWindow(box_); }
  WindowWaitNotice(const WindowWaitNotice&) = delete;
  WindowWaitNotice& operator=(const WindowWaitNotice&) = delete;

  // Drawn anew with each second, short enough for one line of the box.
  void Update(unsigned seconds_left) override {
    toolkit::FreeWindow(box_);
    std::string text = tic::AllNamesTaken("window", seconds_left);
    text[0] = 'A';
    screens::DrawMessageBox(box_, text);  // on the terminal before each second's sleep (wait hook)
  }

 private:
  toolkit::WindowHandle box_ = nullptr;
};

}  // namespace

std::unique_ptr<tic::NameWaitNotice> OpenWindowWaitNotice(unsigned seconds) {
  return std::make_unique<WindowWaitNotice>(seconds);
}

}  // namespace hatch
