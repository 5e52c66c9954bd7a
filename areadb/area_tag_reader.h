// Reads the areas offered for picking from the area database.
#pragma once

#include <functional>
#include <string_view>

namespace areadb {

// Opens the area database (creating it empty when there is none), hands the tag text of
// every area that is not excluded to `take`, in key 1 order, and closes it again.  Reading
// stops at the first failure, which the database error window has shown; the areas read
// before it have been handed over.  A record another station holds locked is still read.
// False when the database could not be opened.
bool ReadAreaTagTexts(const std::function<void(std::string_view tag_text)>& take);

}  // namespace areadb
