// The character sets of the host: the one the locale names (LC_ALL, LC_CTYPE, LANG), in
// which the user's words, lists, file names and terminal come, and UTF-8.  Any set the C
// library converts (iconv) works, one byte a character (ISO-8859-1, KOI8-R, ASCII) or more.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace platform {

class Charset {
 public:
  // The set named so (nl_langinfo's CODESET spelling, such as "UTF-8" or "ISO-8859-1");
  // ASCII when the C library knows no set of that name.
  explicit Charset(std::string_view codeset);
  ~Charset();
  Charset(const Charset&) = delete;
  Charset& operator=(const Charset&) = delete;

  // Decodes the character at the start of bytes into value.  Gives its length; 0 when the
  // bytes end before the character does; -1 when they hold no character of the set.
  int Decode(std::string_view bytes, char32_t& value) const;
  // Whether every byte of the text belongs to a character of the set.
  bool Holds(std::string_view bytes) const;
  // c in the set's bytes; empty when the set lacks it.
  std::string Encode(char32_t c) const;

  bool IsUtf8() const { return kind_ == Kind::Utf8; }
  const std::string& Codeset() const { return codeset_; }

 private:
  enum class Kind { Utf8, SingleByte, Multibyte };
  static constexpr char32_t kNoCharacter = 0xFFFFFFFF;

  Kind kind_ = Kind::SingleByte;
  std::string codeset_;
  std::array<char32_t, 256> byte_characters_{};  // SingleByte: each byte's character
  void* decoder_ = nullptr;  // Multibyte: the C library's converters to and from UTF-8
  void* encoder_ = nullptr;
};

const Charset& Utf8Charset();

// The set of the locale that the active environment names: the first of LC_ALL, LC_CTYPE
// and LANG that is set; the C locale (ASCII) without one.  A locale that is not installed
// still names its set ("de_DE.ISO-8859-1").
const Charset& LocaleCharset();

}  // namespace platform
