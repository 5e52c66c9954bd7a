#include "screens/message_device.h"

#include <streambuf>

namespace screens {
namespace {

// Writes straight into a counted text, so that the text's length is always the number of
// characters written so far.
class CountedTextBuffer : public std::streambuf {
 public:
  Text255& Text() { return text_; }

 protected:
  int_type overflow(int_type ch) override {
    if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
    text_ += traits_type::to_char_type(ch);  // a full text drops the character
    return ch;
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    text_ += std::string_view(text, static_cast<std::size_t>(count));
    return count;
  }

 private:
  Text255 text_;
};

CountedTextBuffer& Buffer() {
  static CountedTextBuffer buffer;
  return buffer;
}

}  // namespace

std::ostream& MessageDevice() {
  static std::ostream device(&Buffer());
  return device;
}

void TakeDeviceText(Text255& text) {
  text = Buffer().Text();
  Buffer().Text() = Text255();
}

}  // namespace screens
