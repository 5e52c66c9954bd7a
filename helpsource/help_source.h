// The help source: the plain text a help file is compiled from, and listed back to.
//
//   ; a comment line
//   .width 64                        the help window's width, frame included
//   .topic 1 Complete File Name      a topic: its number and its name
//   Text lines of the topic.  {1}Mark 1{1}, {2}mark 2{2} and {3}mark 3{3} colour the text
//   between them; marks nest.  [[Area Tag]] is a cross-reference to the topic named Area
//   Tag, [[Area Tag|the area tag]] one with its own text, [[#2|...]] one by number and
//   [[*|all topics]] one to the topic list.
//   .page                            a page break
//   .list Complete File Name         the topic list, one topic a line, in its order
//
// A backslash takes the next character as it stands (\\ \{ \[ \] \| \. \;), and \xHH
// stands for any character but the codes that mark the text (00 to 05, 0C, 0D), which the
// marks, cross-references, .page and the line ends stand for.  A cross-reference's target
// and a .list name are spelt as the topic's name is, escapes and all.  Every source line
// (ended by LF or CR LF) is one line of help text; empty lines at a topic's end are
// dropped.  A UTF-8 byte order mark at the start of the source is skipped.
//
// A topic may have no name (its window has no title) or share its name with another; such
// a topic is named by its number, [[#7|...]] or .list #7.  The topic list names a topic
// once.
#pragma once

#include <string>
#include <string_view>

#include "toolkit/help_file_contents.h"

namespace toolkit {

// Compiles a source for a window with page_lines lines of text a page.  False, with the
// source line in error ("12: ..."), when the source is malformed, a cross-reference names
// no topic, a character cannot be encoded, a line is wider than the window, or a topic
// would pass 99 pages, 50 cross-references or the topic buffer.  What compiles loads in
// the help window and lists back to the source (in the lister's spelling).
[[nodiscard]] bool CompileHelpSource(std::string_view source, int page_lines, HelpFileContents& contents,
                                     std::string& error);

// The source of a help file's contents, which compiles back to the same contents: .width
// first, the topics in the order of their numbers, each after an empty line, the .list
// lines last; a character outside printable ASCII as \xHH, a cross-reference by its
// target's name where that is plain and the target's own, else by number.
std::string ListHelpSource(const HelpFileContents& contents);

}  // namespace toolkit
