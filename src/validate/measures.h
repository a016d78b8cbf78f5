// The statistics that the validation report compares, measured on one sample of a job's flows:
// the record, or one trace of generated years as long as it. Each sample gives the same list
// of values in the same order (measure_keys), so the record and every trace line up.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "validate/sample_stats.h"

namespace flowsynth::validate {

enum class Statistic {
  FlowMean,  // of the flows of a month column
  FlowStdDev,
  FlowSkew,
  LogMean,  // of log10(flow + increment), the program's frequency statistics
  LogStdDev,
  LogSkew,
  LagOne,     // a month's deviates with the month before's, same station
  SameMonth,  // a month's deviates with another station's in the same month
  Lowest12,   // smallest sum of 12 consecutive months
  Lowest24,
  Lowest54,
  AnnualMean,  // of the totals of the analysis years
  AnnualStdDev,
  AnnualSkew,
  AnnualLagOne,  // a year's total with the year before's
  AnnualLowest,
  Duration,  // the flow exceeded in a given share of the months
};

// The exceedance percentages of the flow-duration curve.
inline constexpr std::array<double, 15> kDurationPercent = {1,  2,  5,  10, 20, 30, 40, 50,
                                                            60, 70, 80, 90, 95, 98, 99};

// Which value: a statistic of a station (an index into the job's stations), with another
// station for SameMonth, at a month position (1-12) for the monthly statistics or a duration
// point (index into kDurationPercent) for Duration; -1 where neither applies.
struct MeasureKey {
  Statistic statistic;
  int station = 0;
  int other = -1;
  int at = -1;
};

// The keys of a job of `stations` stations, in the order measure() gives their values: the
// monthly statistics of each station (FlowMean .. LagOne, months 1-12 each), the SameMonth
// correlations of each pair (s < j), then each station's volumes and annual totals, then each
// station's flow-duration points.
std::vector<MeasureKey> measure_keys(int stations);

// The name of a statistic in the CSV ("flow_mean", "lag_one_correlation"...).
const char* statistic_name(Statistic s);

// Whether a statistic is measured in flow units (means, deviations, volumes, durations) or is a
// pure number (skews, correlations, logarithms).
bool in_flow_units(Statistic s);

// The increment added to a month's flows before the logarithm, from the record of that month:
// one hundredth of its mean recorded flow, at least 0.1, raised by the size of its most
// negative recorded flow, as the program's frequency statistics take it. Example: recorded
// flows -0.5, 20.5 and 40 (mean 20) give 0.2 + 0.5 = 0.7. Undefined for a month without a
// recorded flow.
std::array<double, 12> increments(std::span<const double> record);

// One station's flows over a sample: `flows` holds 12 x years months, month position 1 first;
// NaN for a missing month. `increment` is the station's (from its record, for every sample).
struct StationSample {
  std::span<const double> flows;
  std::array<double, 12> increment;
};

// The values of measure_keys(stations.size()) for the sample, each NaN where the sample cannot
// give it (a month column with too few values, a record without 54 consecutive months).
//
// The logarithms are log10(flow + increment); a flow at or below minus the increment, which has
// no logarithm, is left out of the logarithms' statistics. The correlations are those of the
// normal standard deviates of the logarithms (normal_deviate with each month's moments from
// the same sample), taken over the pairs of months where both are present, 0 when either
// month's standard deviation is below 1.0e-4, as the program computes its coefficients. The
// volumes never span a missing month; the annual totals count only years of 12 present months.
std::vector<double> measure(std::span<const StationSample> stations, int years);

}  // namespace flowsynth::validate
