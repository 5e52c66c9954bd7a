// Shows the DOS key word of every key typed, in a framed window of the toolkit: a check
// of the terminal backend on a real terminal (keys, colours, glyphs, resize, restore).
// F10 ends it.
#include <cstdio>
#include <string>

#include "platform/services.h"
#include "platform/terminal/tty_terminal.h"
#include "platform/cp437.h"
#include "toolkit/keyboard.h"
#include "toolkit/screen_write.h"
#include "toolkit/settings.h"
#include "toolkit/window.h"

int main(int argc, char** argv) {
  platform::SetHostArguments(argc, argv);
  std::string message;
  auto terminal = platform::OpenHostTerminal(platform::kCp437Characters, message);
  if (!terminal) {
    std::printf("%s\r\n", message.c_str());
    return 3;
  }
  platform::Active().terminal = terminal.get();

  toolkit::SetBorderCharacters(0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA);
  toolkit::WindowShadow(true);
  toolkit::FillCells(toolkit::ScreenRows() * toolkit::ScreenColumns(), 0xB1, 1, 1, 0x07);
  for (int colour = 0; colour < 16; ++colour) {
    toolkit::WriteAt(" " + std::to_string(colour) + " ", 1, 1 + colour * 5, static_cast<std::uint8_t>(colour << 4 | 0x0F));
  }
  toolkit::WindowHandle window;
  if (toolkit::CreateWindow(window, 10, 5, 70, 20, true, true, false, 0x1A, 0x1B, 0x1F, "[ Key words ]") &&
      toolkit::ShowWindow(window)) {
    toolkit::WriteCentred("Type keys; F10 ends.  \x10 \x11 \xB1 \xDF \xDC \x01", 1, 0x1E);
    toolkit::ConsoleWriteLine("");
    toolkit::ConsoleWriteLine("");
    for (;;) {
      platform::KeyWord key = toolkit::ReadKeyCode();
      if (key == platform::kNoKey || key == platform::keys::kF10) break;
      char line[32];
      std::snprintf(line, sizeof line, "key 0x%04X", key);
      toolkit::ConsoleWriteLine(line);
    }
    toolkit::FreeWindow(window);
  }
  toolkit::FlushScreen();
  platform::Active().terminal = nullptr;
  return 0;
}
