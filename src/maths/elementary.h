// The natural logarithm and the power that the statistics, the reconstitution and the generation
// take, worked out by the program itself in double-double arithmetic and rounded once to the
// nearest double: the same bits on every platform, whatever its C library's log and pow give
// (they differ in the last bit from one library to another, and each from the nearest double
// now and then).
//   log(1.0) = 0.0    log(10.0) = 2.302585092994046    pow(10.0, 2.0) = 100.0
//   pow(27.0, 1.0 / 3.0) = 3.0000000000000000 (the double nearest 27^0.33333333333333331)
#pragma once

namespace flowsynth::maths {

// The double nearest ln x; for x = 0 minus infinity, for x < 0 or a NaN a NaN, for +infinity
// +infinity.
double log(double x);

// The double nearest x^y, for x >= 0 (a negative x gives a NaN); 1 for y = 0 or x = 1; 0 or
// infinity beyond the doubles. Results below the normal doubles are rounded from the upper half
// of the double-double.
double pow(double x, double y);

namespace detail {
// The evaluations of about 100 bits alone, which decide where the fast ones of about 70 bits
// cannot (for a finite x > 0 and a finite y): the tests hold the fast ones to them.
double slow_log(double x);
double slow_pow(double x, double y);
}  // namespace detail

}  // namespace flowsynth::maths
