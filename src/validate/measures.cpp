/*
 * Computes a fixed list of statistics from one sample of monthly flows, and the list of keys that
 * says what each value is. measure() first reduces each station to month moments and normal
 * deviates, then appends the monthly values, the pair correlations, the volumes and annual totals,
 * and the duration points. measure_keys() walks the same loops separately, and position alone ties
 * a value to its key, so a change of order in one must be made in the other. Missing months travel
 * as NaN. Nothing is kept between calls.
 */
#include "validate/measures.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>

namespace flowsynth::validate {
namespace {

// Both measure_keys() and measure() loop over this list. A statistic added here also needs its own
// case in measure(), where the default computes the lag-one correlation.
constexpr Statistic kMonthly[] = {Statistic::FlowMean, Statistic::FlowStdDev, Statistic::FlowSkew,
                                  Statistic::LogMean,  Statistic::LogStdDev,  Statistic::LogSkew,
                                  Statistic::LagOne};
// measure() does not loop over this list but appends these eight values by hand, so the order here
// must match its push_back calls.
constexpr Statistic kWhole[] = {Statistic::Lowest12,     Statistic::Lowest24,
                                Statistic::Lowest54,     Statistic::AnnualMean,
                                Statistic::AnnualStdDev, Statistic::AnnualSkew,
                                Statistic::AnnualLagOne, Statistic::AnnualLowest};

// The program leaves the skew of a month's logarithms at 0 below this standard deviation, and
// gives a correlation of 0 with a month whose standard deviation is below kFlatMonth.
constexpr double kSkewFloor = 0.0005;
constexpr double kFlatMonth = 1.0e-4;

// Everything measured of one station that the correlations need.
struct Station {
  std::array<Moments, 12> flow, log;
  std::vector<double> deviate;  // by month, NaN where missing
};

// Expects at least 12 x years flows, the first in month column 0; the columns here count from 0,
// the keys' months from 1.
Station analyse(const StationSample& s, int years) {
  Station st;
  const std::size_t months = 12 * static_cast<std::size_t>(years);
  std::vector<double> logs(months, kUndefined), column(static_cast<std::size_t>(years));
  for (std::size_t t = 0; t < months; ++t) {
    // A missing flow or an undefined increment makes the sum NaN, and the logarithm stays
    // undefined. A flow of -0.5 with an increment of 0.7 still has one, log10(0.2).
    const double q = s.flows[t] + s.increment[t % 12];
    if (defined(q) && q > 0.0) logs[t] = std::log10(q);
  }
  for (int m = 0; m < 12; ++m) {
    for (int y = 0; y < years; ++y) column[y] = s.flows[12 * y + m];
    st.flow[m] = moments(column);
    for (int y = 0; y < years; ++y) column[y] = logs[12 * y + m];
    st.log[m] = moments(column, kSkewFloor);
  }
  st.deviate.resize(months);
  // Each logarithm is standardised with the moments of its whole month column, so this must follow
  // the loop that fills st.log.
  for (std::size_t t = 0; t < months; ++t) st.deviate[t] = normal_deviate(logs[t], st.log[t % 12]);
  return st;
}

// The correlation of the deviates of (a, month ma) with those of (b, month mb), pairing a's
// month t with b's month t - lag, year by year.
double deviate_correlation(const Station& a, int ma, const Station& b, int mb, int lag, int years) {
  // mb serves only the flat-month test below; the months paired come from ma and lag, so the
  // caller must pass the mb that agrees with them.
  const double* x = a.deviate.data();
  const double* y = b.deviate.data();
  const double r = correlation_of(
      static_cast<std::size_t>(years), [&](std::size_t i) { return x[12 * i + ma]; },
      [&](std::size_t i) {
        // With ma 0 and lag 1, year 0 gives t = -1, which has no partner, and year 1 gives t = 11,
        // the last month of year 0. The type is signed so that the test for a negative index
        // works.
        const long t = 12 * static_cast<long>(i) + ma - lag;
        return t < 0 ? kUndefined : y[t];
      });
  if (defined(r) && (a.log[ma].std_dev < kFlatMonth || b.log[mb].std_dev < kFlatMonth)) return 0.0;
  return r;
}

// The smallest sum of `len` consecutive present months; NaN when no run is that long.
double lowest_volume(std::span<const double> flows, int len) {
  double best = kUndefined, sum = 0.0;
  int run = 0;
  for (std::size_t t = 0; t < flows.size(); ++t) {
    // A gap starts the window afresh, so the subtraction below never reaches back to or across a
    // missing month.
    if (!defined(flows[t])) {
      run = 0;
      sum = 0.0;
      continue;
    }
    ++run;
    sum += flows[t];
    // Once the run exceeds the window, the month that has just left it is taken off. With a window
    // of 3, the flows 5, 1, 2, 4 give 8 and then 12 - 5 = 7.
    if (run > len) sum -= flows[t - static_cast<std::size_t>(len)];
    if (run >= len && (!defined(best) || sum < best)) best = sum;
  }
  return best;
}

// Sorts `v` ascending. The flows of the cards are whole numbers of at most six digits: those
// are sorted by their digits, 10 bits at a time, in two passes over them, which takes a few
// per cent of a comparison sort of a long record's months; any other value, by comparison.
void sort_flows(std::vector<double>& v) {
  constexpr unsigned kBits = 10, kBuckets = 1u << kBits;
  constexpr double kLimit = static_cast<double>(1u << (2 * kBits));
  // One negative, fractional or too large value (1048576 or more) sends the whole vector to the
  // comparison sort. NaN must be removed beforehand, as it would break the ordering std::sort
  // relies on.
  for (double f : v)
    if (!(f >= 0.0 && f < kLimit && f == std::floor(f))) {
      std::sort(v.begin(), v.end());
      return;
    }
  std::vector<std::uint32_t> keys(v.size()), other(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) keys[i] = static_cast<std::uint32_t>(v[i]);
  // The low digit goes first, and the second pass must keep the order of equal high digits. 2049
  // (high 2, low 1) precedes 1030 (high 1, low 6) after the first pass and follows it after the
  // second.
  for (unsigned shift = 0; shift < 2 * kBits; shift += kBits) {
    // Counts are stored one slot up, so that after the running sum start[d] is the number of keys
    // with a digit below d, the place of the first key with digit d.
    std::array<std::size_t, kBuckets + 1> start{};
    for (std::uint32_t k : keys) ++start[((k >> shift) & (kBuckets - 1)) + 1];
    for (unsigned b = 1; b <= kBuckets; ++b) start[b] += start[b - 1];
    for (std::uint32_t k : keys) other[start[(k >> shift) & (kBuckets - 1)]++] = k;
    keys.swap(other);
  }
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<double>(keys[i]);
}

}  // namespace

std::vector<MeasureKey> measure_keys(int stations) {
  std::vector<MeasureKey> keys;
  for (int s = 0; s < stations; ++s)
    for (Statistic st : kMonthly)
      for (int m = 1; m <= 12; ++m) keys.push_back({st, s, -1, m});
  for (int s = 0; s < stations; ++s)
    for (int j = s + 1; j < stations; ++j)
      for (int m = 1; m <= 12; ++m) keys.push_back({Statistic::SameMonth, s, j, m});
  for (int s = 0; s < stations; ++s)
    for (Statistic st : kWhole) keys.push_back({st, s, -1, -1});
  for (int s = 0; s < stations; ++s)
    for (int p = 0; p < static_cast<int>(kDurationPercent.size()); ++p)
      keys.push_back({Statistic::Duration, s, -1, p});
  // Each station has 84 monthly, 8 whole-sample and 15 duration keys, and each pair 12 more: two
  // stations give 2 x 107 + 12 = 226.
  return keys;
}

const char* statistic_name(Statistic s) {
  switch (s) {
    case Statistic::FlowMean:
      return "flow_mean";
    case Statistic::FlowStdDev:
      return "flow_std_dev";
    case Statistic::FlowSkew:
      return "flow_skew";
    case Statistic::LogMean:
      return "log_mean";
    case Statistic::LogStdDev:
      return "log_std_dev";
    case Statistic::LogSkew:
      return "log_skew";
    case Statistic::LagOne:
      return "lag_one_correlation";
    case Statistic::SameMonth:
      return "same_month_correlation";
    case Statistic::Lowest12:
      return "lowest_12_month_volume";
    case Statistic::Lowest24:
      return "lowest_24_month_volume";
    case Statistic::Lowest54:
      return "lowest_54_month_volume";
    case Statistic::AnnualMean:
      return "annual_mean";
    case Statistic::AnnualStdDev:
      return "annual_std_dev";
    case Statistic::AnnualSkew:
      return "annual_skew";
    case Statistic::AnnualLagOne:
      return "annual_lag_one_correlation";
    case Statistic::AnnualLowest:
      return "lowest_annual_total";
    case Statistic::Duration:
      return "flow_duration";
  }
  return "";
}

// shown() chooses its decimals by this answer; a statistic not listed here counts as a pure
// number.
bool in_flow_units(Statistic s) {
  switch (s) {
    case Statistic::FlowMean:
    case Statistic::FlowStdDev:
    case Statistic::Lowest12:
    case Statistic::Lowest24:
    case Statistic::Lowest54:
    case Statistic::AnnualMean:
    case Statistic::AnnualStdDev:
    case Statistic::AnnualLowest:
    case Statistic::Duration:
      return true;
    default:
      return false;
  }
}

std::array<double, 12> increments(std::span<const double> record) {
  std::array<double, 12> inc{};
  for (std::size_t m = 0; m < 12; ++m) {
    // Starting at 0 rather than at the first flow means that only negative flows raise the
    // increment.
    double sum = 0.0, least = 0.0;
    int n = 0;
    for (std::size_t t = m; t < record.size(); t += 12) {
      if (!defined(record[t])) continue;
      sum += record[t];
      least = std::min(least, record[t]);
      ++n;
    }
    if (n == 0) {
      inc[m] = kUndefined;
      continue;
    }
    // Flows 3 and 5 give max(0.04, 0.1) - 0 = 0.1; flows -5 and -1 give 0.1 + 5 = 5.1. Every
    // recorded flow of the month thus stays positive once the increment is added, while a
    // generated flow below the record's least may not.
    inc[m] = std::max(sum * 0.01 / n, 0.1) - least;
  }
  return inc;
}

std::vector<double> measure(std::span<const StationSample> samples, int years) {
  const int n = static_cast<int>(samples.size());
  std::vector<Station> st;
  // All stations are analysed before any value is appended, because the pair correlations need the
  // deviates of two stations at once.
  for (const StationSample& s : samples) st.push_back(analyse(s, years));

  std::vector<double> v;
  for (int s = 0; s < n; ++s) {
    for (Statistic k : kMonthly) {
      for (int m = 0; m < 12; ++m) {
        const Moments& f = st[s].flow[m];
        const Moments& l = st[s].log[m];
        switch (k) {
          case Statistic::FlowMean:
            v.push_back(f.mean);
            break;
          case Statistic::FlowStdDev:
            v.push_back(f.std_dev);
            break;
          case Statistic::FlowSkew:
            v.push_back(f.skew);
            break;
          case Statistic::LogMean:
            v.push_back(l.mean);
            break;
          case Statistic::LogStdDev:
            v.push_back(l.std_dev);
            break;
          case Statistic::LogSkew:
            v.push_back(l.skew);
            break;
          default:  // LagOne: the month before the first is the last of the year before
            v.push_back(deviate_correlation(st[s], m, st[s], (m + 11) % 12, 1, years));
        }
      }
    }
  }
  for (int s = 0; s < n; ++s)
    for (int j = s + 1; j < n; ++j)
      for (int m = 0; m < 12; ++m) v.push_back(deviate_correlation(st[s], m, st[j], m, 0, years));

  for (int s = 0; s < n; ++s) {
    const std::span<const double> q = samples[s].flows;
    std::vector<double> totals(static_cast<std::size_t>(years), kUndefined);
    for (int y = 0; y < years; ++y) {
      double sum = 0.0;
      for (int m = 0; m < 12; ++m) sum += q[12 * y + m];
      totals[y] = sum;  // NaN when a month is missing
    }
    const Moments a = moments(totals);
    double lowest = kUndefined;
    for (double t : totals)
      if (defined(t) && (!defined(lowest) || t < lowest)) lowest = t;
    const std::span<const double> all(totals);
    // These windows may open in any month, not just the first of an analysis year, so the 12-month
    // volume can be lower than the lowest annual total.
    v.push_back(lowest_volume(q, 12));
    v.push_back(lowest_volume(q, 24));
    v.push_back(lowest_volume(q, 54));
    v.push_back(a.mean);
    v.push_back(a.std_dev);
    v.push_back(a.skew);
    // Totals 10, 20, 30 pair 20 with 10 and 30 with 20. One year offers no pair, and with no years
    // the size less one would wrap round.
    v.push_back(years > 1 ? correlation(all.subspan(1), all.first(all.size() - 1)) : kUndefined);
    v.push_back(lowest);
  }
  for (int s = 0; s < n; ++s) {
    std::vector<double> sorted;
    sorted.reserve(samples[s].flows.size());
    for (double f : samples[s].flows)
      if (defined(f)) sorted.push_back(f);
    sort_flows(sorted);
    // The flow exceeded in 95% of the months is the 0.05 quantile of the ascending flows, so the
    // values fall as the percentage rises.
    for (double p : kDurationPercent) v.push_back(quantile(sorted, 1.0 - p / 100.0));
  }
  // This compares the lengths only; two values swapped in order would pass unnoticed.
  assert(v.size() == measure_keys(n).size());
  return v;
}

}  // namespace flowsynth::validate
