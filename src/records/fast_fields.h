// The integer fields at speed: the definitions of the inline conversions of records/fields.h,
// which states what they do. The digits of a field are made a word at a time, and the flows of
// one to four digits, most of them, come whole from a table.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "records/fields.h"

namespace flowsynth {

namespace field_detail {

// Blanks in out[0..n-1], a word at a time: the fields of a record are short, and a call of
// memset would cost more than the blanks themselves.
inline void blanks(char* out, int n) {
  constexpr std::uint64_t kBlanks8 = 0x2020202020202020ULL;
  constexpr std::uint32_t kBlanks4 = 0x20202020U;
  if (n >= 8) {
    for (int i = 0; i + 8 <= n; i += 8) std::memcpy(out + i, &kBlanks8, 8);
    std::memcpy(out + n - 8, &kBlanks8, 8);  // the last 8, overlapping the words before
  } else if (n >= 4) {
    std::memcpy(out, &kBlanks4, 4);
    std::memcpy(out + n - 4, &kBlanks4, 4);
  } else if (n > 0) {
    out[0] = ' ';  // the first, the middle and the last of 1 to 3
    out[n / 2] = ' ';
    out[n - 1] = ' ';
  }
}

// The eight decimal digits of u < 10^8, leading zeros included, one digit value (0..9) a byte,
// the first digit in the lowest byte: 1234567 gives the bytes 0 1 2 3 4 5 6 7. The halves, then
// the quarters, then the single digits are split off in all the lanes of the word at once
// (x / 100 is (x * 5243) >> 19 for x < 10000, x / 10 is (x * 103) >> 10 for x < 100).
inline std::uint64_t eight_digits(std::uint64_t u) {
  const std::uint64_t hi = u / 10000, lo = u % 10000;
  std::uint64_t y = hi | (lo << 32);
  std::uint64_t q = ((y * 5243) >> 19) & 0x0000007F0000007FULL;
  y = q | ((y - q * 100) << 16);
  q = ((y * 103) >> 10) & 0x000F000F000F000FULL;
  return q | ((y - q * 10) << 8);
}

// The numbers 0..9999 right-justified in 4 characters, the first character in the lowest byte:
// kFour[42] holds "  42".
struct FourCharacters {
  std::uint32_t text[10000];
};
constexpr FourCharacters make_four_characters() {
  FourCharacters f{};
  for (std::uint32_t u = 0; u < 10000; ++u) {
    std::uint32_t word = 0x20202020U, x = u;
    for (int byte = 3; byte >= 0; --byte) {
      word = (word & ~(0xffU << (8 * byte))) | ((0x30U + x % 10) << (8 * byte));
      x /= 10;
      if (x == 0) break;
    }
    f.text[u] = word;
  }
  return f;
}
inline constexpr FourCharacters kFour = make_four_characters();

// Every Iw.m that put_int does not write itself: kNoInteger, magnitudes of 10^8 or more, m > 8,
// a value too wide for its field, a machine that stores the high byte first.
void put_int_slow(char* out, int w, int m, std::int64_t v);

}  // namespace field_detail

namespace field_detail {
// round_flow of a value that is not finite or is beyond +-9.0e18 (kNoInteger).
std::int64_t round_flow_slow(double v);
}  // namespace field_detail

// The common field, a magnitude below 10^8 that fits, is built as one word of eight characters
// (four from a table below 10^4).
inline void put_int(char* out, int w, int m, std::int64_t v) {
  if constexpr (std::endian::native == std::endian::little) {
    const bool neg = v < 0;
    const std::uint64_t u =
        neg ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    if (u < 10000 && m <= 1 && (w >= 5 || (w == 4 && !neg))) [[likely]] {
      // Most flows and all station numbers and years: four characters from the table.
      const std::uint32_t four = field_detail::kFour.text[u];
      if (w >= 8) {
        field_detail::blanks(out, w - 8);
        const std::uint64_t word = 0x20202020ULL | (static_cast<std::uint64_t>(four) << 32);
        std::memcpy(out + w - 8, &word, 8);
      } else {
        field_detail::blanks(out, w - 4);
        std::memcpy(out + w - 4, &four, 4);
      }
      if (neg) out[w - 2 - (u >= 10) - (u >= 100) - (u >= 1000)] = '-';
      return;
    }
    if (u < 100000000 && m <= 8) [[likely]] {
      const std::uint64_t d = field_detail::eight_digits(u);
      const int n = d == 0 ? 1 : 8 - std::countr_zero(d) / 8;  // digits without leading zeros
      const int shown = n > m ? n : m;  // with the leading zeros asked for
      if (shown + (neg ? 1 : 0) <= w) [[likely]] {
        // The digits in characters, the leading zeros not shown turned into blanks.
        std::uint64_t text = d | 0x3030303030303030ULL;
        const int lead = 8 - shown;
        if (lead > 0) {
          const std::uint64_t mask = ~0ULL >> (64 - 8 * lead);
          text = (text & ~mask) | (0x2020202020202020ULL & mask);
        }
        if (w >= 8) {
          field_detail::blanks(out, w - 8);
          std::memcpy(out + w - 8, &text, 8);
        } else {
          // The last w characters: two overlapping words of 4, or single characters.
          const std::uint64_t tail = text >> (8 * (8 - w));
          if (w >= 4) {
            const auto first = static_cast<std::uint32_t>(tail);
            const auto last = static_cast<std::uint32_t>(tail >> (8 * (w - 4)));
            std::memcpy(out, &first, 4);
            std::memcpy(out + w - 4, &last, 4);
          } else {
            for (int i = 0; i < w; ++i) out[i] = static_cast<char>(tail >> (8 * i));
          }
        }
        if (neg) out[w - 1 - shown] = '-';
        return;
      }
    }
  }
  field_detail::put_int_slow(out, w, m, v);
}
inline bool put_int_on_blanks(char* out, int w, int m, std::int64_t v) {
  if constexpr (std::endian::native == std::endian::little) {
    const bool neg = v < 0;
    const std::uint64_t u =
        neg ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    if (u < 10000 && m <= 1 && (w >= 5 || (w == 4 && !neg))) [[likely]] {
      // The four characters from the table end the field; the blanks before them are there.
      std::memcpy(out + w - 4, &field_detail::kFour.text[u], 4);
      if (neg) out[w - 2 - (u >= 10) - (u >= 100) - (u >= 1000)] = '-';
      return true;
    }
  }
  put_int(out, w, m, v);
  return out[0] != '*';
}

inline std::int64_t round_flow(double v) {
  const double r = v + 0.5;
  if (r > -9.0e18 && r < 9.0e18) [[likely]] return static_cast<std::int64_t>(r);
  return field_detail::round_flow_slow(v);  // also every NaN, which fails the test above
}

}  // namespace flowsynth
