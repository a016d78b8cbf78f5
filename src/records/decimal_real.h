// The nearest 4-byte real to a decimal number, worked out by the program itself in integer
// arithmetic: the same bits on every platform and with every C++ library, whatever the library's
// own conversions (strtod, from_chars) give or lack.
#pragma once

#include <string_view>

namespace flowsynth {

enum class DecimalReal { kValue, kOverflow, kUnderflow };

// The 4-byte real nearest to (-)digits * 10^scale, ties to the even one, in *v: `digits` is a
// string of decimal digits (leading zeros allowed, at most 96), `negative` its sign. kOverflow when
// the nearest is beyond the largest finite 4-byte real (*v unchanged), kUnderflow when digits
// other than zeros round to zero (*v is then a zero of the sign); a zero of the sign for zeros.
//   "125", -1 -> 12.5    "16777217", 0 -> 16777216 (the tie goes to the even)
//   "1", 39 -> overflow
DecimalReal decimal_to_real(std::string_view digits, long scale, bool negative, float* v);

}  // namespace flowsynth
