#include "correl/uniran.h"

namespace flowsynth {
namespace {
constexpr std::int32_t kSeed = 759821;
constexpr std::uint32_t kMultiplier = 65539;
constexpr float kScale = 0x1p-31f;  // 2^-31 = 4.656613e-10, a 4-byte constant
}  // namespace

float UNIRAN(std::int32_t& ISEED, std::int32_t& IYRAN) {
  if (ISEED != kSeed) {
    ISEED = kSeed;
    IYRAN = kSeed;
  }
  // 32-bit two's-complement product with wrap-around, done on unsigned values.
  std::uint32_t prod = kMultiplier * static_cast<std::uint32_t>(IYRAN);
  if (prod & 0x80000000u) prod = prod + 2147483647u + 1u;  // clears the sign bit
  IYRAN = static_cast<std::int32_t>(prod);
  return static_cast<float>(IYRAN) * kScale;
}

float normal_deviate(Job& J) {
  Real acc = 0.0;  // a 4-byte accumulator: each partial sum is rounded
  for (int k = 0; k < 6; ++k) {
    acc = acc + static_cast<double>(UNIRAN(J.ISEED, J.IYRAN));
    acc = acc - static_cast<double>(UNIRAN(J.ISEED, J.IYRAN));
  }
  return acc.f();
}

}  // namespace flowsynth
