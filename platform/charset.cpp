/*
 * Turns bytes of a codeset into Unicode characters and back, for the codeset that the
 * environment's locale names. The constructor probes a set once and settles how it is handled:
 * UTF-8 by the UTF-8 helpers, a single-byte set by a table, a multibyte set by iconv. Decode,
 * Encode and Holds then follow that choice. LocaleCharset goes from locale name to codeset name to
 * a cached Charset, which lives until the program ends.
 */
#include "platform/charset.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <map>
#include <memory>

#include "platform/services.h"
#include "platform/utf8.h"

namespace platform {
namespace {

constexpr const char* kAscii = "ANSI_X3.4-1968";
// iconv_open reports failure with this value, not with null; a null converter member was never
// opened.
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

bool IsUtf8Name(std::string_view name) {
  std::string folded;
  for (char c : name)
    if (c != '-' && c != '_') folded += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return folded == "UTF8";
}

enum class Converted { Whole, Incomplete, Invalid };

// Converts all of bytes from a fresh start of the converter's state.
Converted Convert(void* converter, std::string_view bytes, std::string& out) {
  auto cd = static_cast<iconv_t>(converter);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char buffer[64];
  char* in = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  out.clear();
  // A full buffer (E2BIG) only means another round, so what was produced is appended before the
  // result is judged. EINVAL means the input stops inside a character.
  while (in_left > 0) {
    char* put = buffer;
    std::size_t room = sizeof buffer;
    const std::size_t done = iconv(cd, &in, &in_left, &put, &room);
    out.append(buffer, static_cast<std::size_t>(put - buffer));
    if (done != static_cast<std::size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    return errno == EINVAL ? Converted::Incomplete : Converted::Invalid;
  }
  char* put = buffer;
  std::size_t room = sizeof buffer;
  iconv(cd, nullptr, nullptr, &put, &room);  // the shift back to the initial state
  out.append(buffer, static_cast<std::size_t>(put - buffer));
  return Converted::Whole;
}

// Whether a converter's UTF-8 output is exactly one character, and which.
bool OneCharacter(const std::string& utf8, char32_t& value) {
  // The decoded length must cover the whole output, so a byte sequence that yields two characters
  // is refused.
  return !utf8.empty() && DecodeUtf8(utf8, value) == static_cast<int>(utf8.size());
}

// Follows the POSIX precedence; a variable that is set but empty counts as unset.
std::string LocaleName(Environment& environment) {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    std::string value = environment.Variable(variable);
    if (!value.empty()) return value;
  }
  return "C";
}

std::string CodesetOfLocale(const std::string& name) {
  if (locale_t locale = newlocale(LC_CTYPE_MASK, name.c_str(), static_cast<locale_t>(nullptr))) {
    // Copied into a string before freelocale, since the returned pointer belongs to the locale.
    std::string codeset = nl_langinfo_l(CODESET, locale);
    freelocale(locale);
    return codeset;
  }
  // The locale is not installed, so its name has to tell: "de_DE.ISO8859-15@euro" has the dot at 5
  // and the modifier at 16, which leaves the 10 characters "ISO8859-15".
  const std::size_t dot = name.find('.');
  if (dot == std::string::npos) return kAscii;
  const std::size_t modifier = name.find('@', dot);
  return name.substr(dot + 1, modifier == std::string::npos ? std::string::npos : modifier - dot - 1);
}

}  // namespace

Charset::Charset(std::string_view codeset) : codeset_(codeset) {
  if (IsUtf8Name(codeset)) {
    kind_ = Kind::Utf8;
    return;
  }
  iconv_t decoder = iconv_open("UTF-8", codeset_.c_str());
  if (decoder == kNoConverter) {
    // iconv does not know the set: it becomes ASCII, and bytes from 0x80 up are no character.
    codeset_ = kAscii;
    for (std::size_t b = 0; b < byte_characters_.size(); ++b) byte_characters_[b] = b < 0x80 ? b : kNoCharacter;
    return;
  }
  decoder_ = decoder;
  // A set whose every byte is a character, or none, takes a table; a byte that starts a
  // longer character makes it a set of several bytes a character.
  std::string utf8;
  for (std::size_t b = 0; b < byte_characters_.size(); ++b) {
    const char byte = static_cast<char>(b);
    char32_t value = kNoCharacter;
    const Converted converted = Convert(decoder_, std::string_view(&byte, 1), utf8);
    if (converted == Converted::Incomplete) kind_ = Kind::Multibyte;
    byte_characters_[b] = converted == Converted::Whole && OneCharacter(utf8, value) ? value : kNoCharacter;
  }
  // Only a multibyte set needs an encoder, as the others encode without iconv. The open may fail,
  // so Encode and the destructor both check for kNoConverter.
  if (kind_ == Kind::Multibyte) encoder_ = iconv_open(codeset_.c_str(), "UTF-8");
}

Charset::~Charset() {
  if (decoder_ != nullptr) iconv_close(static_cast<iconv_t>(decoder_));
  if (encoder_ != nullptr && encoder_ != kNoConverter) iconv_close(static_cast<iconv_t>(encoder_));
}

// Returns the number of bytes the character took, 0 when a table or multibyte set needs more
// bytes, and -1 when they are no character.
int Charset::Decode(std::string_view bytes, char32_t& value) const {
  if (bytes.empty()) return 0;
  if (kind_ == Kind::Utf8) return DecodeUtf8(bytes, value);
  if (kind_ == Kind::SingleByte) {
    const char32_t c = byte_characters_[static_cast<unsigned char>(bytes[0])];
    if (c == kNoCharacter) return -1;
    value = c;
    return 1;
  }
  // No set the C library knows takes more than four bytes a character.
  std::string utf8;
  // Tries ever longer prefixes: a two-byte character is Incomplete at length 1 and Whole at length
  // 2.
  for (std::size_t length = 1; length <= 4; ++length) {
    if (length > bytes.size()) return 0;
    switch (Convert(decoder_, bytes.substr(0, length), utf8)) {
      case Converted::Whole: return OneCharacter(utf8, value) ? static_cast<int>(length) : -1;
      case Converted::Invalid: return -1;
      case Converted::Incomplete: break;
    }
  }
  return -1;
}

bool Charset::Holds(std::string_view bytes) const {
  while (!bytes.empty()) {
    char32_t value = 0;
    const int length = Decode(bytes, value);
    // A character cut off at the end gives 0 and fails as well.
    if (length <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(length));
  }
  return true;
}

std::string Charset::Encode(char32_t c) const {
  std::string encoded;
  // Surrogates and values past the Unicode range have no encoding; an empty result means the set
  // cannot express c.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return encoded;
  if (kind_ == Kind::Utf8) {
    AppendUtf8(encoded, c);
  } else if (kind_ == Kind::SingleByte) {
    for (std::size_t b = 0; b < byte_characters_.size(); ++b) {
      if (byte_characters_[b] == c) return std::string(1, static_cast<char>(b));
    }
  } else if (encoder_ != kNoConverter) {
    std::string utf8;
    AppendUtf8(utf8, c);
    // A failed conversion can leave partial output behind, which must not reach the caller.
    if (Convert(encoder_, utf8, encoded) != Converted::Whole) encoded.clear();
  }
  return encoded;
}

const Charset& Utf8Charset() {
  static const Charset utf8("UTF-8");
  return utf8;
}

const Charset& LocaleCharset() {
  // Sets are made once each: tests change the environment, the program does not.
  static std::map<std::string, std::unique_ptr<Charset>, std::less<>> by_codeset;
  static std::map<std::string, const Charset*, std::less<>> by_locale;
  Environment* environment = Active().environment;
  const std::string locale = environment != nullptr ? LocaleName(*environment) : "C";
  if (auto known = by_locale.find(locale); known != by_locale.end()) return *known->second;
  const std::string codeset = CodesetOfLocale(locale);
  // Locales with the same codeset name share one Charset; the unique_ptr keeps its address fixed
  // for the pointers in by_locale.
  auto& charset = by_codeset[codeset];
  if (!charset) charset = std::make_unique<Charset>(codeset);
  by_locale[locale] = charset.get();
  return *charset;
}

}  // namespace platform
