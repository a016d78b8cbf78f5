/*
 * Reduces a job to numbers that can be set side by side: the record and each trace go through the
 * same measure call, and the traces' results are then condensed to five quantiles per statistic.
 * Everything in a Comparison is tied together by position: index i means the same statistic in
 * keys, recorded, each trace and spread. The two warning functions are independent: one reads a
 * finished Comparison, the other goes back to the flows of the job.
 */
#include "validate/comparison.h"

#include <algorithm>

#include "validate/parallel.h"

namespace flowsynth::validate {

Comparison compare(const JobSeries& job) {
  Comparison c;
  const int n = static_cast<int>(job.stations.size());
  const int years = job.labels.record_years;
  c.keys = measure_keys(n);

  std::vector<StationSample> samples(static_cast<std::size_t>(n));
  for (int s = 0; s < n; ++s) {
    // The increments are taken from the record once. Each trace below copies these samples and
    // replaces only the flows, so the record and the traces are measured with equal increments.
    samples[s].flows = job.stations[s].recorded;
    samples[s].increment = increments(job.stations[s].recorded);
  }
  c.recorded = measure(samples, years);
  // The traces are measured side by side, each into its own place.
  c.traces.resize(static_cast<std::size_t>(trace_count(job.labels)));
  for_each_index(static_cast<int>(c.traces.size()), usable_threads(), [&](int k) {
    std::vector<StationSample> own = samples;
    for (int s = 0; s < n; ++s) own[s].flows = trace(job.stations[s], years, k);
    c.traces[static_cast<std::size_t>(k)] = measure(own, years);
  });

  // The spread of each statistic over the traces, the statistics side by side as well.
  c.spread.resize(c.keys.size());
  for_each_index(static_cast<int>(c.keys.size()), usable_threads(), [&](int i) {
    // Traces where the statistic is undefined are left out, so the quantiles may rest on fewer
    // values than there are traces. They are sorted here, before quantile is called.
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
  // With 39 traces, 2.5% is 0.975, less than one whole trace beyond each end.
  if (static_cast<int>(c.traces.size()) < kTracesForInterval) return w;
  for (std::size_t i = 0; i < c.keys.size(); ++i) {
    const double r = c.recorded[i], lo = c.spread[i].front(), hi = c.spread[i].back();
    // A value equal to a limit counts as inside, since both tests below are strict.
    if (!defined(r) || !defined(lo)) continue;
    if (r < lo || r > hi) w.push_back({i, r, lo, hi});
  }
  return w;
}

std::vector<RepeatedWarning> repeated_warnings(const JobSeries& job) {
  std::vector<RepeatedWarning> w;
  for (std::size_t s = 0; s < job.stations.size(); ++s) {
    const StationSeries& st = job.stations[s];
    for (std::size_t m = 0; m < 12; ++m) {
      // Every generated year counts, the years after the last whole trace too.
      double most = kUndefined, least = kUndefined;
      int at_most = 0, at_least = 0, total = 0;
      // Flows run month by month, twelve to a year, so a step of 12 from m stays in one month
      // position.
      for (std::size_t t = m; t < st.generated.size(); t += 12) {
        const double q = st.generated[t];
        ++total;
        // A new extreme resets its count to 0, and the lines below then count the flow itself. The
        // flows 5, 7, 7, 3 end with most 7 counted twice and least 3 counted once.
        if (!defined(most) || q > most) most = q, at_most = 0;
        if (!defined(least) || q < least) least = q, at_least = 0;
        at_most += q == most ? 1 : 0;
        at_least += q == least ? 1 : 0;
      }
      if (total == 0) continue;
      // The upper edge first; a month of one value is an upper bound only.
      const std::pair<double, int> edges[] = {{most, at_most}, {least, at_least}};
      for (int e = 0; e < (most == least ? 1 : 2); ++e) {
        RepeatedWarning r;
        r.station = static_cast<int>(s);
        r.position = static_cast<int>(m) + 1;
        r.value = edges[e].first;
        r.count = edges[e].second;
        r.generated = total;
        r.upper = e == 0;
        // Of 200 generated flows at least 10 must lie at the edge; 9 are passed over.
        if (static_cast<double>(r.count) < kRepeatedShare * total) continue;
        for (std::size_t t = m; t < st.recorded.size(); t += 12) {
          const double q = st.recorded[t];
          if (!defined(q)) continue;
          ++r.recorded;
          if (q == r.value) ++r.recorded_at;
          // Counts the recorded flows past the edge, which no generated flow of this month goes
          // beyond.
          if (r.upper ? q > r.value : q < r.value) ++r.recorded_beyond;
        }
        // The record as often at the value: the deck's own resolution, not a bound.
        if (r.recorded > 0 && static_cast<double>(r.recorded_at) / r.recorded >=
                                  static_cast<double>(r.count) / r.generated)
          continue;
        // With 12 of 200 generated flows at the value (6%), 3 of 50 recorded ones (also 6%) give
        // no warning, but 2 of 50 (4%) do. A month with no recorded flows keeps its warning.
        w.push_back(r);
      }
    }
  }
  return w;
}

}  // namespace flowsynth::validate
