#include "records/decimal_real.h"

#include <bit>
#include <cstdint>
#include <vector>

namespace flowsynth {

namespace {

// A natural number of any size, in 32-bit limbs from the lowest; only what the conversion needs.
class Natural {
 public:
  void times_add(std::uint32_t m, std::uint32_t a) {
    std::uint64_t carry = a;
    for (std::uint32_t& limb : limbs_) {
      const std::uint64_t t = std::uint64_t{limb} * m + carry;
      limb = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
  }
  void times_power_of_ten(long n) {
    for (; n >= 9; n -= 9) times_add(1000000000u, 0);
    for (; n > 0; --n) times_add(10u, 0);
  }
  void shift_left(long bits) {
    if (limbs_.empty() || bits == 0) return;
    const long words = bits / 32;
    const int rest = static_cast<int>(bits % 32);
    if (rest != 0) {
      std::uint32_t carry = 0;
      for (std::uint32_t& limb : limbs_) {
        const std::uint32_t next = limb >> (32 - rest);
        limb = (limb << rest) | carry;
        carry = next;
      }
      if (carry != 0) limbs_.push_back(carry);
    }
    limbs_.insert(limbs_.begin(), static_cast<std::size_t>(words), 0u);
  }
  void shift_right_one() {
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
      limbs_[i] >>= 1;
      if (i + 1 < limbs_.size()) limbs_[i] |= limbs_[i + 1] << 31;
    }
    trim();
  }
  long bits() const {
    if (limbs_.empty()) return 0;
    return static_cast<long>(limbs_.size() - 1) * 32 + std::bit_width(limbs_.back());
  }
  bool zero() const { return limbs_.empty(); }
  // this >= o
  bool at_least(const Natural& o) const {
    if (limbs_.size() != o.limbs_.size()) return limbs_.size() > o.limbs_.size();
    for (std::size_t i = limbs_.size(); i-- > 0;)
      if (limbs_[i] != o.limbs_[i]) return limbs_[i] > o.limbs_[i];
    return true;
  }
  // this -= o, for this >= o
  void subtract(const Natural& o) {
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
      std::int64_t t = std::int64_t{limbs_[i]} - borrow - (i < o.limbs_.size() ? o.limbs_[i] : 0);
      borrow = t < 0 ? 1 : 0;
      limbs_[i] = static_cast<std::uint32_t>(t + (borrow << 32));
    }
    trim();
  }

 private:
  void trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
  }
  std::vector<std::uint32_t> limbs_;
};

// The quotient floor(num / den) when it is below 2^width, num left as the remainder.
std::uint32_t divide_small(Natural& num, Natural den, int width) {
  den.shift_left(width - 1);
  std::uint32_t q = 0;
  for (int bit = width - 1; bit >= 0; --bit) {
    if (num.at_least(den)) {
      num.subtract(den);
      q |= std::uint32_t{1} << bit;
    }
    den.shift_right_one();
  }
  return q;
}

}  // namespace

DecimalReal decimal_to_real(std::string_view digits, long scale, bool negative, float* v) {
  const float signed_zero = negative ? -0.0f : 0.0f;
  while (!digits.empty() && digits.front() == '0') digits.remove_prefix(1);
  if (digits.empty()) {
    *v = signed_zero;
    return DecimalReal::kValue;
  }
  // The value lies in [10^(n-1+scale), 10^(n+scale)): beyond 10^39 it overflows (the largest
  // 4-byte real is 3.4e38), below 10^-46 it rounds to zero (half the least is 7.0e-46).
  const long magnitude = static_cast<long>(digits.size()) + scale;
  if (magnitude > 39) return DecimalReal::kOverflow;
  if (magnitude < -46) {
    *v = signed_zero;
    return DecimalReal::kUnderflow;
  }
  // Up to 2^24 with a power of ten up to 10^10 (both exact in a 4-byte real), one product or
  // quotient of 4-byte reals is the nearest to the value: most fields of a card.
  if (digits.size() <= 8 && scale >= -10 && scale <= 10) {
    std::uint32_t n = 0;
    for (char c : digits) n = n * 10 + static_cast<std::uint32_t>(c - '0');
    if (n < (std::uint32_t{1} << 24)) {
      static constexpr float kTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                       1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
      const float f = static_cast<float>(n);
      const float r = scale >= 0 ? f * kTen[scale] : f / kTen[-scale];
      *v = negative ? -r : r;
      return DecimalReal::kValue;
    }
  }
  // value = num / den exactly.
  Natural num, den;
  for (char c : digits) num.times_add(10u, static_cast<std::uint32_t>(c - '0'));
  den.times_add(1u, 1u);
  if (scale >= 0) {
    num.times_power_of_ten(scale);
  } else {
    den.times_power_of_ten(-scale);
  }
  // q = floor(value * 2^k) of 25 bits: 24 of the significand and the first one dropped; at
  // most 2^150, where a unit of the significand is 2^-149, the least below the normal reals.
  long k = 25 - num.bits() + den.bits();
  if (k > 150) k = 150;
  if (k >= 0) {
    num.shift_left(k);
  } else {
    den.shift_left(-k);
  }
  std::uint32_t q = divide_small(num, den, 26);
  bool sticky = !num.zero();
  if (q >= (std::uint32_t{1} << 25)) {
    sticky = sticky || (q & 1u) != 0;
    q >>= 1;
    --k;
  }
  std::uint32_t m = q >> 1;
  if ((q & 1u) != 0 && (sticky || (m & 1u) != 0)) ++m;  // to nearest, ties to even
  if (m == (std::uint32_t{1} << 24)) {
    m >>= 1;
    --k;
  }
  if (m == 0) {
    *v = signed_zero;
    return DecimalReal::kUnderflow;
  }
  // m * 2^(1-k): a normal real when m has 24 bits (biased exponent 151 - k), else (k = 150) one
  // below the normal reals, whose bits are m itself.
  std::uint32_t bits = m;
  if (m >= (std::uint32_t{1} << 23)) {
    const long biased = 151 - k;
    if (biased >= 255) return DecimalReal::kOverflow;
    bits = (static_cast<std::uint32_t>(biased) << 23) | (m & 0x7fffffu);
  }
  if (negative) bits |= 0x80000000u;
  *v = std::bit_cast<float>(bits);
  return DecimalReal::kValue;
}

}  // namespace flowsynth
