// A counted text of fixed capacity: a length and up to N bytes, no terminator.
// Assigning a longer text cuts it at the capacity, so "cut to 79 characters" is a type.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

template <std::size_t N>
class CountedText {
  static_assert(N >= 1 && N <= 255, "counted texts hold at most 255 characters");

 public:
  static constexpr std::size_t kCapacity = N;

  constexpr CountedText() = default;
  CountedText(std::string_view text) { Assign(text); }  // NOLINT: texts convert freely
  CountedText(const char* text) { Assign(text ? std::string_view(text) : std::string_view()); }
  CountedText(const std::string& text) { Assign(text); }  // NOLINT
  template <std::size_t M>
  CountedText(const CountedText<M>& other) { Assign(other.View()); }  // NOLINT

  CountedText& operator=(std::string_view text) { Assign(text); return *this; }
  CountedText& operator=(const char* text) { return *this = std::string_view(text ? text : ""); }
  CountedText& operator=(const std::string& text) { return *this = std::string_view(text); }
  template <std::size_t M>
  CountedText& operator=(const CountedText<M>& other) { Assign(other.View()); return *this; }

  void Assign(std::string_view text) {
    length_ = static_cast<std::uint8_t>(text.size() < N ? text.size() : N);
    for (std::size_t i = 0; i < length_; ++i) chars_[i] = text[i];
  }
  // Appends as much of the text as fits.
  CountedText& operator+=(std::string_view text) {
    for (char c : text) {
      if (length_ == N) break;
      chars_[length_++] = c;
    }
    return *this;
  }
  CountedText& operator+=(char c) { return *this += std::string_view(&c, 1); }

  std::string_view View() const { return std::string_view(chars_.data(), length_); }
  std::string Str() const { return std::string(View()); }
  operator std::string_view() const { return View(); }  // NOLINT

  std::size_t Length() const { return length_; }
  bool Empty() const { return length_ == 0; }
  // Characters count from 1, as in the suite's own texts; 0 past the end.
  char At(std::size_t position) const { return position >= 1 && position <= length_ ? chars_[position - 1] : '\0'; }
  char operator[](std::size_t index) const { return chars_[index]; }

  friend bool operator==(const CountedText& a, const CountedText& b) { return a.View() == b.View(); }
  friend bool operator==(const CountedText& a, std::string_view b) { return a.View() == b; }
  friend bool operator==(const CountedText& a, const char* b) { return a.View() == std::string_view(b ? b : ""); }

 private:
  std::uint8_t length_ = 0;
  std::array<char, N> chars_{};
};

using Text255 = CountedText<255>;
using Text79 = CountedText<79>;
