#include "platform/crc32.h"

#include <isa-l.h>

#include <array>

namespace platform {
namespace {

// Polynomials modulo the CRC polynomial, in the reflected form the CRC uses: bit 31 is x^0.
constexpr std::uint32_t kPolynomial = 0xEDB88320;
constexpr std::uint32_t kOne = 0x80000000;

constexpr std::uint32_t MultiplyModulo(std::uint32_t a, std::uint32_t b) {
  std::uint32_t product = 0;
  for (std::uint32_t bit = kOne; bit != 0; bit >>= 1) {
    if (a & bit) product ^= b;
    b = (b & 1) ? (b >> 1) ^ kPolynomial : b >> 1;
  }
  return product;
}

// x^(2^k) modulo the polynomial, for k = 0..31; the powers repeat with that period.
constexpr std::array<std::uint32_t, 32> kPowersOfX = [] {
  std::array<std::uint32_t, 32> powers{};
  std::uint32_t power = kOne >> 1;  // x^1
  for (std::uint32_t& p : powers) {
    p = power;
    power = MultiplyModulo(power, power);
  }
  return powers;
}();

// x^(8 n) modulo the polynomial: the shift of a CRC past n zero bytes.
std::uint32_t ShiftPastBytes(std::uint64_t n) {
  std::uint32_t shift = kOne;
  for (unsigned k = 3; n != 0; n >>= 1, ++k)
    if (n & 1) shift = MultiplyModulo(kPowersOfX[k % 32], shift);
  return shift;
}

}  // namespace

std::uint32_t Crc32(std::uint32_t crc, const void* data, std::size_t length) {
  if (length == 0) return crc;
  return crc32_gzip_refl(crc, static_cast<const unsigned char*>(data), length);
}

std::uint32_t Crc32Combine(std::uint32_t first, std::uint32_t second, std::uint64_t second_length) {
  return MultiplyModulo(ShiftPastBytes(second_length), first) ^ second;
}

}  // namespace platform
