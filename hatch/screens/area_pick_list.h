// F2 on the area tag field: the areas of the area database in a pick list.
#pragma once

#include "text/counted_text.h"

namespace hatch {

// Lists the areas that are not excluded, in the database's tag order, in the window
// "[ Pick Area Tag ]".  True when the user picked one with Enter: the tag is then the first
// word of its text (cut to 30 characters).  False, the tag unchanged, on Esc, when the list
// is empty, or when the database could not be read (its error window has been shown).
bool PickAreaTag(CountedText<30>& area_tag);

}  // namespace hatch
