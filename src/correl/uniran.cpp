#include "correl/uniran.h"

namespace flowsynth {
namespace {
constexpr std::int32_t kSeed = 759821;
constexpr std::uint32_t kMultiplier = 65539;
constexpr float kScale = 0x1p-31f;  // 2^-31 = 4.656613e-10, a 4-byte constant

// The state x of the generator steps as x' = 65539 x mod 2^31 (the product's sign bit cleared),
// so k steps at once multiply by 65539^k mod 2^31. A batch of normal deviates starts deviate i of
// the batch 12 i steps ahead of the current state, and the batch's deviates then run side by
// side, each its own sequence of twelve uniform numbers and its own 4-byte sum; the next batch's
// deviate i starts 12 kLanes steps after this one's.
constexpr int kLanes = 32;
constexpr std::uint32_t kMask = 0x7fffffffu;

constexpr std::uint32_t power_mod(std::uint32_t a, int k) {
  std::uint32_t p = 1;
  for (int i = 0; i < k; ++i) p = (p * a) & kMask;
  return p;
}

struct Jumps {
  std::uint32_t to_lane[kLanes + 1];  // 65539^(12 i) mod 2^31, i = 0..kLanes
};
constexpr Jumps make_jumps() {
  Jumps j{};
  for (int i = 0; i <= kLanes; ++i) j.to_lane[i] = power_mod(kMultiplier, 12 * i);
  return j;
}
constexpr Jumps kJumps = make_jumps();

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

FLOWSYNTH_VECTOR_CLONES void draw_normal_deviates(std::int32_t& ISEED, std::int32_t& IYRAN,
                                                  float* out, int n) {
  if (n <= 0) return;
  if (ISEED != kSeed) {  // the restart that the first UNIRAN call would make
    ISEED = kSeed;
    IYRAN = kSeed;
  }
  std::uint32_t state = static_cast<std::uint32_t>(IYRAN);
  std::uint32_t start[kLanes];  // the state before the first uniform number of each deviate
  for (int i = 0; i < kLanes; ++i) start[i] = (kJumps.to_lane[i] * state) & kMask;
  while (n > 0) {
    const int b = n < kLanes ? n : kLanes;
    std::uint32_t x[kLanes];
    float acc[kLanes];
    for (int i = 0; i < kLanes; ++i) {
      x[i] = start[i];
      acc[i] = 0.0f;
    }
    // The same steps as normal_deviate: the uniform numbers added and subtracted in turn, each
    // partial sum evaluated in double and rounded to a 4-byte real. The sum or difference of two
    // 4-byte reals, rounded first to a double and then to a 4-byte real, is the one the 4-byte
    // arithmetic rounds once: a double holds more than twice the digits and two more (53 >=
    // 2 * 24 + 2), which makes the first rounding harmless. So the sums are made in 4-byte
    // arithmetic, twice the lanes at a time, with the very same results.
    for (int k = 0; k < 6; ++k) {
      for (int i = 0; i < kLanes; ++i) {
        x[i] = (kMultiplier * x[i]) & kMask;
        acc[i] = acc[i] + static_cast<float>(static_cast<std::int32_t>(x[i])) * kScale;
      }
      for (int i = 0; i < kLanes; ++i) {
        x[i] = (kMultiplier * x[i]) & kMask;
        acc[i] = acc[i] - static_cast<float>(static_cast<std::int32_t>(x[i])) * kScale;
      }
    }
    for (int i = 0; i < b; ++i) out[i] = acc[i];
    for (int i = 0; i < kLanes; ++i) start[i] = (kJumps.to_lane[kLanes] * start[i]) & kMask;
    state = (kJumps.to_lane[b] * state) & kMask;
    out += b;
    n -= b;
  }
  IYRAN = static_cast<std::int32_t>(state);
}

}  // namespace flowsynth
