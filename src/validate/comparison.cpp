#include "validate/comparison.h"

#include <algorithm>
#include <array>

#include "validate/parallel.h"

namespace flowsynth::validate {
namespace {

// The target of every key: the model's moments of the logarithms, its lag-one correlation of
// a station with itself and its same-month correlation of a pair.
std::vector<double> targets(const JobSeries& job, const std::vector<MeasureKey>& keys) {
  std::vector<double> t(keys.size(), kUndefined);
  const Target& m = job.target;
  if (!m.known) return t;
  const std::size_t n = job.stations.size();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const MeasureKey& k = keys[i];
    if (k.at < 1) continue;
    const auto s = static_cast<std::size_t>(k.station), at = static_cast<std::size_t>(k.at - 1);
    switch (k.statistic) {
      case Statistic::LogMean:
        t[i] = m.mean[s][at];
        break;
      case Statistic::LogStdDev:
        t[i] = m.std_dev[s][at];
        break;
      case Statistic::LogSkew:
        t[i] = m.skew[s][at];
        break;
      case Statistic::LagOne:
        t[i] = m.lag_one[s][at];
        break;
      case Statistic::SameMonth:
        t[i] = m.same_month[s * n + static_cast<std::size_t>(k.other)][at];
        break;
      default:
        break;
    }
    // An undefined coefficient of the program (-4) is no target.
    if ((k.statistic == Statistic::LagOne || k.statistic == Statistic::SameMonth) &&
        defined(t[i]) && t[i] < -1.0)
      t[i] = kUndefined;
  }
  return t;
}

}  // namespace

Comparison compare(const JobSeries& job) {
  Comparison c;
  const int n = static_cast<int>(job.stations.size());
  const int years = job.labels.record_years, length = trace_length(job.labels);
  c.keys = measure_keys(n);
  c.target = targets(job, c.keys);

  std::vector<StationSample> samples(static_cast<std::size_t>(n)), generated;
  for (int s = 0; s < n; ++s) {
    samples[s].flows = job.stations[s].recorded;
    samples[s].increment = increments(job.stations[s].recorded);
  }
  c.recorded = measure(samples, years);
  generated = samples;
  for (int s = 0; s < n; ++s)
    if (job.target.known && defined(job.target.increment[static_cast<std::size_t>(s)][0]))
      generated[s].increment = job.target.increment[static_cast<std::size_t>(s)];
  // The traces are measured side by side, each into its own place.
  c.traces.resize(static_cast<std::size_t>(trace_count(job.labels)));
  for_each_index(static_cast<int>(c.traces.size()), usable_threads(), [&](int k) {
    std::vector<StationSample> own = generated;
    for (int s = 0; s < n; ++s) own[s].flows = trace(job.stations[s], length, k);
    c.traces[static_cast<std::size_t>(k)] = measure(own, length);
  });

  // The spread of each statistic over the traces, the statistics side by side as well.
  c.spread.resize(c.keys.size());
  for_each_index(static_cast<int>(c.keys.size()), usable_threads(), [&](int i) {
    std::vector<double> values;
    values.reserve(c.traces.size());
    for (const std::vector<double>& t : c.traces)
      if (defined(t[static_cast<std::size_t>(i)])) values.push_back(t[static_cast<std::size_t>(i)]);
    std::sort(values.begin(), values.end());
    std::array<double, 5>& q = c.spread[static_cast<std::size_t>(i)];
    for (std::size_t j = 0; j < q.size(); ++j) q[j] = quantile(values, kSpreadQuantiles[j]);
  });
  return c;
}

std::vector<OutsideWarning> outside_warnings(const Comparison& c) {
  std::vector<OutsideWarning> w;
  if (static_cast<int>(c.traces.size()) < kTracesForInterval) return w;
  for (std::size_t i = 0; i < c.keys.size(); ++i) {
    const double r = c.recorded[i], t = c.target[i];
    const double lo = c.spread[i].front(), hi = c.spread[i].back();
    if (!defined(lo)) continue;
    const auto out = [&](double v) { return defined(v) && (v < lo || v > hi); };
    if (defined(t)) {
      if (out(t))
        w.push_back({i, Outside::TargetNotKept, r, t, lo, hi});
      else if (out(r))
        w.push_back({i, Outside::TargetNotRecord, r, t, lo, hi});
    } else if (out(r)) {
      w.push_back({i, Outside::Recorded, r, t, lo, hi});
    }
  }
  return w;
}

std::vector<RepeatedWarning> repeated_warnings(const JobSeries& job) {
  std::vector<RepeatedWarning> w;
  for (std::size_t s = 0; s < job.stations.size(); ++s) {
    const StationSeries& st = job.stations[s];
    // Every generated year counts, the years after the last whole trace too: one pass over the
    // months in the order generated, each month column with its own edges.
    std::array<double, 12> most, least;
    most.fill(kUndefined);
    least.fill(kUndefined);
    std::array<int, 12> at_most{}, at_least{}, totals{};
    for (std::size_t t = 0, m = 0; t < st.generated.size(); ++t, m = m == 11 ? 0 : m + 1) {
      const double q = st.generated[t];
      ++totals[m];
      if (!defined(most[m]) || q > most[m]) most[m] = q, at_most[m] = 0;
      if (!defined(least[m]) || q < least[m]) least[m] = q, at_least[m] = 0;
      at_most[m] += q == most[m] ? 1 : 0;
      at_least[m] += q == least[m] ? 1 : 0;
    }
    for (std::size_t m = 0; m < 12; ++m) {
      const int total = totals[m];
      if (total == 0) continue;
      // The upper edge first; a month of one value is an upper bound only.
      const std::pair<double, int> edges[] = {{most[m], at_most[m]}, {least[m], at_least[m]}};
      for (int e = 0; e < (most[m] == least[m] ? 1 : 2); ++e) {
        RepeatedWarning r;
        r.station = static_cast<int>(s);
        r.position = static_cast<int>(m) + 1;
        r.value = edges[e].first;
        r.count = edges[e].second;
        r.generated = total;
        r.upper = e == 0;
        if (static_cast<double>(r.count) < kRepeatedShare * total) continue;
        for (std::size_t t = m; t < st.recorded.size(); t += 12) {
          const double q = st.recorded[t];
          if (!defined(q)) continue;
          ++r.recorded;
          if (q == r.value) ++r.recorded_at;
          if (r.upper ? q > r.value : q < r.value) ++r.recorded_beyond;
        }
        // The record as often at the value: the deck's own resolution, not a bound.
        if (r.recorded > 0 && static_cast<double>(r.recorded_at) / r.recorded >=
                                  static_cast<double>(r.count) / r.generated)
          continue;
        w.push_back(r);
      }
    }
  }
  return w;
}

}  // namespace flowsynth::validate
