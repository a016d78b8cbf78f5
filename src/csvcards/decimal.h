// Exact decimal numbers as a CSV file or a command line writes them, and their rounding to the
// whole units of a flow card at a scale factor. The product of flow and scale is formed exactly,
// so the rounding never depends on binary representation: 1500 at scale 0.001 is exactly 1.5
// and rounds to 2.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace flowsynth::csvcards {

// mant x 10^exp, with at most 18 significant digits in `mant`.
struct Decimal {
  std::int64_t mant = 0;
  int exp = 0;
};

// Reads "[+-]digits[.digits][(e|E)[+-]digits]" (digits may be absent on one side of the point,
// as in ".5" or "12."). Returns false, with `why` saying what is wrong, for any other text,
// including "nan", "inf", thousands separators and inner blanks; the caller trims the field.
//   "12" -> 12e0    "-0.25" -> -25e-2    "1.5e3" -> 15e2    "1,234" -> false
bool parse_decimal(std::string_view text, Decimal* value, const char** why);

// value x scale rounded to a whole number, a half rounding away from zero:
//   1500 x 0.001 -> 2     1499 x 0.001 -> 1     -19607 x 0.001 -> -20    -400 x 0.001 -> 0
// Returns nothing when the magnitude exceeds 10^15 (far beyond any card field).
std::optional<std::int64_t> scaled_whole(const Decimal& value, const Decimal& scale);

// whole / scale as decimal text, the inverse of scaled_whole for a flow of a card: exact when
// the quotient has at most 18 decimals, else rounded, a half away from zero, to 7 significant
// digits but never to fewer than all digits of its whole part. No exponent, no trailing zeros
// after the point; scale is positive.
//   76 / 0.001 -> "76000"    76 / 1000 -> "0.076"    -5 / 8 -> "-0.625"    0 / 3 -> "0"
//   1 / 3 -> "0.3333333"     123456 / 1.9835 -> "62241.49"    999998 / 0.0003 -> "3333326667"
// Seven significant digits err by less than half a unit of a card's flow (at most 6 digits),
// so scaled_whole at the same scale gives the card's flow back.
std::string unscaled(std::int64_t whole, const Decimal& scale);

bool is_zero(const Decimal& d);
bool is_negative(const Decimal& d);

}  // namespace flowsynth::csvcards
