/*
 * Turns month positions, statistics and measured values into the text of the report page. The
 * functions keep no state and share just the month table, which they index unchecked, so a
 * calendar month must be 1 to 12. flow_text() writes whole flows itself and hands the rest to
 * shown(), which asks in_flow_units() how many decimals suit the value.
 */
#include "validate/labels.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace flowsynth::validate {
namespace {

const char* const kMonths[] = {"January",   "February", "March",    "April",
                               "May",       "June",     "July",     "August",
                               "September", "October",  "November", "December"};

}  // namespace

// Both numbers count from 0 for the modulo and the result from 1 again: in a year opening in
// October, position 3 gives (9 + 2) % 12 + 1 = 12 and position 4 gives 1.
int calendar_month(int position, int opening) { return (opening - 1 + position - 1) % 12 + 1; }

std::string month_abbreviation(int calendar) { return std::string(kMonths[calendar - 1], 3); }

std::string month_name(int calendar) { return kMonths[calendar - 1]; }

std::string statistic_title(Statistic s) {
  switch (s) {
    case Statistic::FlowMean:
      return "Mean flow";
    case Statistic::FlowStdDev:
      return "Standard deviation of the flows";
    case Statistic::FlowSkew:
      return "Skew of the flows";
    case Statistic::LogMean:
      return "Mean of the logarithms";
    case Statistic::LogStdDev:
      return "Standard deviation of the logarithms";
    case Statistic::LogSkew:
      return "Skew of the logarithms";
    case Statistic::LagOne:
      return "Correlation with the month before";
    case Statistic::SameMonth:
      return "Same-month correlation";
    case Statistic::Lowest12:
      return "Lowest 12-month volume";
    case Statistic::Lowest24:
      return "Lowest 24-month volume";
    case Statistic::Lowest54:
      return "Lowest 54-month volume";
    case Statistic::AnnualMean:
      return "Mean annual total";
    case Statistic::AnnualStdDev:
      return "Standard deviation of the annual totals";
    case Statistic::AnnualSkew:
      return "Skew of the annual totals";
    case Statistic::AnnualLagOne:
      return "Correlation of the annual totals with the year before";
    case Statistic::AnnualLowest:
      return "Lowest annual total";
    case Statistic::Duration:
      return "Flow exceeded";
  }
  return "";
}

std::string shown(double v, Statistic s) {
  if (std::isnan(v)) return "none";
  // to_chars rounds the binary value exactly, as printf does, without printf's cost: a page
  // writes tens of thousands of these.
  char buf[400];
  int decimals = 3;
  if (in_flow_units(s)) {
    const double a = std::fabs(v);
    decimals = a >= 1000 ? 0 : a >= 100 ? 1 : a >= 10 ? 2 : 3;
  }
  // The longest double needs a sign, 309 digits, a point and three decimals, which fit the buffer,
  // so the error code is not tested.
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  std::string t(buf, r.ptr);
  // -0.0004 comes out as -0.000, which has no digit but 0, so its sign is dropped; -0.5 keeps its
  // sign.
  if (t[0] == '-' && t.find_first_not_of("-0.") == std::string::npos) t.erase(0, 1);
  return t;
}

}  // namespace flowsynth::validate

namespace flowsynth::validate {

std::string flow_text(double v) {
  // The limit keeps the cast within long long and leaves infinity, which equals its own floor, to
  // shown().
  if (!std::isnan(v) && v == std::floor(v) && std::fabs(v) < 1e15)
    return std::to_string(static_cast<long long>(v));
  return shown(v, Statistic::FlowMean);
}

std::string with_thousands(long n) {
  std::string digits = std::to_string(n < 0 ? -n : n), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // The comma goes where the digits left are a multiple of three: 1234567 gets one at i = 1 and
    // i = 4.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return n < 0 ? "-" + out : out;
}

}  // namespace flowsynth::validate
