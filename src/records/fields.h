// Conversion of one field between its characters and its value, as the record layouts need it.
//
// Output fields are always exactly w characters; a value that does not fit is w asterisks.
//   I5 of -42      -> "  -42"          I3 of 1000  -> "***"        I2.2 of 5 -> "05"
//   I4 of -999     -> "-999"           I4 of -1000 -> "****"       I6 of 0   -> "     0"
//   F6.3 of 12.5   -> "12.500"         F6.3 of 123.5 -> "******"
//   F8.3 of -0.25  -> "  -0.250"       F5.3 of 0.25 -> "0.250"     F5.3 of -0.25 -> "-.250"
// Fw.d rounds the exact binary value of its argument; a 5 in the first dropped digit rounds away
// from zero (F7.3 of 0.0625 is "  0.063"). A negative value that rounds to zero keeps its minus
// sign (F6.3 of -0.0001 is "-0.000"); a zero, of either sign, prints without one. A value that is
// not finite prints as asterisks.
#pragma once

#include <cstdint>
#include <string_view>

namespace flowsynth {

// An integer result that has no 32- or 64-bit value (a flow that is not finite); it prints as a
// field of asterisks.
inline constexpr std::int64_t kNoInteger = INT64_MIN;

// Iw (m < 1) or Iw.m of v into out[0..w-1]: right-justified, at least m digits (leading zeros
// as needed), a minus sign before the digits of a negative value; asterisks when that does not
// fit, and for kNoInteger.
inline void put_int(char* out, int w, int m, std::int64_t v);
// The same into a field that holds blanks already (a record blanked as a whole beforehand): it
// writes what put_int writes, except the blanks, and returns false when that is asterisks.
inline bool put_int_on_blanks(char* out, int w, int m, std::int64_t v);
// Fw.d of v into out[0..w-1].
void put_fixed(char* out, int w, int d, double v);
// Aw of a text item: w >= n gives w - n blanks then the text; w < n the leftmost w characters.
void put_text(char* out, int w, std::string_view item);

// Input conversions. Blanks anywhere in a numeric field are ignored; an all-blank field is zero.
// They return false when the field cannot be read as a number; `why` then says what is wrong.
//   I5 of "  -42" -> -42      I5 of "1 2" -> 12      I5 of "12a" -> false, "is not a whole number"
bool read_int(std::string_view field, std::int32_t* v, const char** why);
// Fw.d: a number without a decimal point has an implied one d digits from its right end; an
// exponent (E, D, or a sign after the digits) is accepted. The result is the nearest 4-byte real.
//   F6.3 of "   250" -> 0.25    F6.0 of "1.5E2" -> 150.0    F6.1 of "12,5" -> false
bool read_real(std::string_view field, int d, float* v, const char** why);

// The integer output of a flow or volume: the value plus 0.5, truncated toward zero; kNoInteger
// for a value that is not finite or beyond +-9.0e18.
//   12.5 -> 13    12.49 -> 12    -0.7 -> 0    -1.7 -> -1
inline std::int64_t round_flow(double v);

// A total of rounded flows with one more added: without an integer value (kNoInteger, printed
// as asterisks) when either is without one or the sum is beyond the 64-bit integers.
inline std::int64_t add_flow(std::int64_t total, std::int64_t flow) {
  std::int64_t sum;
  if (total == kNoInteger || flow == kNoInteger || __builtin_add_overflow(total, flow, &sum))
    return kNoInteger;
  return sum == kNoInteger ? kNoInteger : sum;
}

// The number of values met, since the program started, that are not finite: an F field written
// for a NaN or an infinity, a flow or volume rounded from one. They print as asterisks like a
// value too wide for its field; the fuzzing harness counts them, because a computed value that is
// not finite is a fault of the computation that made it.
std::uint64_t fields_without_value();

}  // namespace flowsynth

// The definitions of the inline conversions, written for speed.
#include "records/fast_fields.h"
