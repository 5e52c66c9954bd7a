/*
 * Applies the toolkit's global settings, then hands the status items to the idle routine.
 */
#include "screens/screen_setup.h"

#include "toolkit/settings.h"
#include "screens/status_items.h"

namespace screens {

void SetUpScreen() {
  toolkit::SetBorderCharacters(0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA);  // ╔ ╗ ╚ ╝ ═ ║
  toolkit::NoteCtrlBreak(false);
  toolkit::DirectCursor(false);
  toolkit::UseShadowVideoBuffer(true);
  toolkit::ReinitScreen();
  toolkit::WindowShadow(true);
  toolkit::WindowShadowAttr(0x08);
  toolkit::WindowExplode(false);
  toolkit::WindowExplodeDelay(15);
  toolkit::WindowSound(false);
  // From here on idle passes call DrawStatusItems, which draws nothing while StatusLineOn is
  // false.
  InstallStatusItems();
}

}  // namespace screens
