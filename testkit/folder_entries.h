// What stands in a folder, links that lead nowhere included: a test compares it before and
// after to see that nothing was created, renamed or removed.
#pragma once

#include <map>
#include <string>

namespace testkit {

// Every entry of the folder (not below it) by name: its kind, and for a link where it leads.
std::map<std::string, std::string> FolderEntries(const std::string& folder);

}  // namespace testkit
