// The directory and file picker: lists a directory in a pick list, directories first,
// goes into a directory on Enter (and up on ".."), and gives the full name of the file
// chosen.  Keys come through the pick list's hooks; the pick layout and search mode in
// force apply.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos.h"
#include "toolkit/pick_list.h"

namespace toolkit {

constexpr int kPickerChosen = 0;
constexpr int kPickerCancelled = -1;  // Esc, or an exit key bound by the caller

// The longest full name the picker gives: a DOS path.  A longer one cannot be chosen.
constexpr std::size_t kPickerMaxName = 79;

// Shows each entry's date (mm/dd/yy) beside its size; off at start.
void PickerDateDisplay(bool on);

// Lets the user pick a file.  mask: a directory and a file pattern (see ReadPickerMask);
// attributes: the entries listed (hidden, system, directories); the window stands from
// column left and row top down to row bottom at most, columns names across.  On
// kPickerChosen, name holds the file's full name: the directory as the mask gives it (made
// absolute, in DOS form unless the mask was a host path) and the entry's name as the host
// spells it.  Otherwise name is untouched and the result is kPickerCancelled or the DOS
// error that kept the directory from being read.  The directory is read through dos.
int PickFileFromDirectory(platform::Dos& dos, std::string_view mask, std::uint8_t attributes, int left, int top,
                          int bottom, int columns, const PickColours& colours, std::string& name);

}  // namespace toolkit
