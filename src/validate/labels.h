// The words and numbers of the validation report: month names, what each statistic is called,
// and how its values are written on the page.
#pragma once

#include <string>

#include "validate/measures.h"

namespace flowsynth::validate {

// The calendar month (1-12) of month position `position` (1-12) in an analysis year that opens
// in calendar month `opening`. Example: position 6 of a year opening in October is 3 (March).
int calendar_month(int position, int opening);

// "Jan" .. "Dec", and "January" .. "December".
std::string month_abbreviation(int calendar);
std::string month_name(int calendar);

// What the page calls a statistic: "Skew of the logarithms", "Lowest 54-month volume"...
std::string statistic_title(Statistic s);

// A value as the page writes it: the pure numbers (logarithms, skews, correlations) with three
// decimals as the program's report prints them; flows and volumes with four significant
// figures up to 1,000 (12.35, 112.0) and whole above (6594); an undefined value as "none".
// Examples: -4.5766 of a skew gives "-4.577"; 112 of a flow gives "112.0"; 3291.4 gives "3291".
std::string shown(double v, Statistic s);

}  // namespace flowsynth::validate

namespace flowsynth::validate {

// A flow as punched: a whole value without decimals ("112"), anything else as shown().
std::string flow_text(double v);

// A count with thousands separated by commas: 10000 gives "10,000".
std::string with_thousands(long n);

}  // namespace flowsynth::validate
