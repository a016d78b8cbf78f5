// The record against the traces: each statistic of the record beside the distribution of the
// same statistic over the traces, and the warnings the report opens with.
#pragma once

#include <array>
#include <vector>

#include "validate/measures.h"
#include "validate/series.h"

namespace flowsynth::validate {

// The quantiles of the traces that a box shows: its whiskers are the central 95%.
inline constexpr std::array<double, 5> kSpreadQuantiles = {0.025, 0.25, 0.5, 0.75, 0.975};

// Fewest traces for the central 95% to be told apart from the extremes (one trace beyond each
// end): with fewer, no statistic is reported as lying outside it.
inline constexpr int kTracesForInterval = 40;

// A share of a month's generated flows at one value from which a bound is reported.
inline constexpr double kRepeatedShare = 0.05;

struct Comparison {
  std::vector<MeasureKey> keys;
  std::vector<double> recorded;             // by key
  // By key: the value of the statistics the generation was built from (the logarithms'
  // moments and the correlations), NaN for a statistic the model does not set.
  std::vector<double> target;
  std::vector<std::vector<double>> traces;  // by trace, then key
  // By key: the quantiles of kSpreadQuantiles over the traces where the statistic is defined,
  // NaN when none is.
  std::vector<std::array<double, 5>> spread;
};

// Measures the record and every trace of the job. The record's logarithms take the record's
// increments, as the program's frequency statistics do; the traces' take the model's (the
// same for the completed record's statistics) so that they are those the target describes,
// or the record's when the job has no target.
Comparison compare(const JobSeries& job);

// A statistic outside the central 95% of the traces, sorted by what it says:
enum class Outside {
  // The generation's own target lies outside: the generated flows do not keep the model they
  // were generated from (a bound, a floor, the repair of the correlations, the limits of the
  // lag-one model).
  TargetNotKept,
  // The target lies inside but the record outside: the model differs from the record by the
  // deck's choice (generalized statistics, statistics cards, the adjustments of the record).
  TargetNotRecord,
  // A statistic the model does not set (the flows' own moments, volumes, annual totals,
  // durations) whose recorded value lies outside.
  Recorded,
};

struct OutsideWarning {
  std::size_t key;  // into Comparison::keys
  Outside kind;
  double recorded, target, low, high;
};

// Every statistic whose target (where the model sets one) or recorded value lies below the
// 2.5% or above the 97.5% quantile of the traces, in key order; none with fewer than
// kTracesForInterval traces.
std::vector<OutsideWarning> outside_warnings(const Comparison& c);

// A month in which a bound or a floor holds the generated flows at one value.
struct RepeatedWarning {
  int station = 0;   // index into the job's stations
  int position = 0;  // month position 1-12
  double value = 0.0;
  int count = 0;            // generated flows of the month at the value
  int generated = 0;        // generated flows of the month
  bool upper = false;       // the value is the largest generated flow (else the smallest)
  int recorded_at = 0;      // recorded flows of the month at the value
  int recorded_beyond = 0;  // recorded flows above it (upper) or below it
  int recorded = 0;         // recorded flows of the month
};

// Every station and month in which at least kRepeatedShare of the generated flows equal the
// largest (or the smallest) generated flow of the month, a larger share than the recorded
// flows that equal it: the generated distribution is cut off there. (The flows come off the
// cards in whole units, so a narrow month repeats its values anyway; only a heap at the edge of
// the distribution that the record does not show is a bound at work.) By station and month, the
// upper edge before the lower.
std::vector<RepeatedWarning> repeated_warnings(const JobSeries& job);

}  // namespace flowsynth::validate
