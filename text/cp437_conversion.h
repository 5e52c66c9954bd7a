// Texts between code page 437 and the host's character sets, turned once at the edge of
// the program: what comes in (words, lists, a FILE_ID.DIZ, names, keys) becomes 437, what
// goes out to the host (a file's name, a line for the user) leaves 437.
#pragma once

#include <string>
#include <string_view>

#include "platform/charset.h"

namespace text {

// Each character of bytes in charset as its code-page-437 character: '?' for one that the
// code page lacks, and one '?' for each byte that is no character of the set.  Control
// characters (below 32, DEL) stay themselves, for the caller to blank or mark.
std::string DecodeToCp437(std::string_view bytes, const platform::Charset& charset);

// A text from outside for the suite's files: read in charset when it holds a character
// beyond ASCII and every byte of it belongs to a character there; else its bytes are kept,
// as code page 437 already (a list written in DOS days, a text the C locale cannot read).
std::string OutsideTextToCp437(std::string_view bytes, const platform::Charset& charset);

// A code-page-437 text in charset: '?' for a character that the set lacks.  Control
// characters stay themselves.
std::string Cp437ToCharset(std::string_view text, const platform::Charset& charset);

// A code-page-437 text in charset as the PC shows it, for a listing of raw fields: the
// control range as its display glyphs (0x01 the smiling face, 0x1B the left arrow), '?' for a
// character that the set lacks, so that no byte of it is a control to the terminal.
std::string Cp437GlyphsToCharset(std::string_view text, const platform::Charset& charset);

}  // namespace text
