// The tidy CSV of the validation report's numbers (declared in page.h).
#include <charconv>
#include <cstdio>
#include <string_view>

#include "validate/labels.h"
#include "validate/page.h"
#include "validate/parallel.h"

namespace flowsynth::validate {
namespace {

// Flows and volumes with three decimals, pure numbers with six, rounded to nearest (to_chars
// gives the same digits on every machine); an undefined value is empty.
void append_number(std::string& out, double v, Statistic s) {
  // An undefined value adds nothing, yet the caller still ends the row, so the line stays with an
  // empty last field.
  if (!defined(v)) return;
  char buf[64];
  const auto r =
      std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, in_flow_units(s) ? 3 : 6);
  std::string_view t(buf, static_cast<std::size_t>(r.ptr - buf));
  // A small negative can round to zero and keep its sign: -0.0004 with three decimals becomes
  // "-0.000", which is written as "0.000".
  if (t[0] == '-' && t.find_first_not_of("-0.") == std::string_view::npos) t.remove_prefix(1);
  out += t;
}

}  // namespace

namespace {

// The rows of keys from .. to - 1 of a job.
void append_rows(std::string& out, const JobSeries& job, const Comparison& c, std::size_t from,
                 std::size_t to) {
  const std::string job_number = std::to_string(job.labels.job) + ",";
  for (std::size_t i = from; i < to; ++i) {
    const MeasureKey& k = c.keys[i];
    std::string head = job_number + statistic_name(k.statistic);
    head += "," + std::to_string(job.stations[static_cast<std::size_t>(k.station)].station) + ",";
    if (k.other >= 0)
      head += std::to_string(job.stations[static_cast<std::size_t>(k.other)].station);
    head += ",";
    if (k.statistic != Statistic::Duration && k.at > 0)
      head += std::to_string(calendar_month(k.at, job.labels.opening_month));
    head += ",";
    if (k.statistic == Statistic::Duration)
      head += std::to_string(static_cast<int>(kDurationPercent[static_cast<std::size_t>(k.at)]));
    head += ",";
    out += head + "recorded,,,";
    append_number(out, c.recorded[i], k.statistic);
    out += '\n';
    if (defined(c.target[i])) {
      out += head + "target,,,";
      append_number(out, c.target[i], k.statistic);
      out += '\n';
    }
    for (std::size_t t = 0; t < c.traces.size(); ++t) {
      char trace[16];
      const auto end = std::to_chars(trace, trace + sizeof trace, t + 1).ptr;
      out += head;
      out += "trace,";
      out.append(trace, end);
      out += ",,";
      append_number(out, c.traces[t][i], k.statistic);
      out += '\n';
    }
    if (c.traces.empty()) continue;
    for (std::size_t q = 0; q < kSpreadQuantiles.size(); ++q) {
      char quant[16];
      std::snprintf(quant, sizeof quant, "%g", kSpreadQuantiles[q]);
      out += head + "traces,," + quant + ",";
      append_number(out, c.spread[i][q], k.statistic);
      out += '\n';
    }
  }
}

}  // namespace

std::string validation_csv(const std::vector<JobSeries>& jobs,
                           const std::vector<Comparison>& compared) {
  std::string out =
      "job,statistic,station,with_station,month,exceedance_percent,source,trace,quantile,"
      "value\n";
  // Each job's keys in a few runs, made side by side and joined in order: the same bytes as one
  // run of every key.
  constexpr std::size_t kRuns = 8;
  std::vector<std::string> parts(jobs.size() * kRuns);
  for_each_index(static_cast<int>(parts.size()), usable_threads(), [&](int p) {
    const std::size_t j = static_cast<std::size_t>(p) / kRuns, r = static_cast<std::size_t>(p) % kRuns;
    const Comparison& c = compared[j];
    const std::size_t from = c.keys.size() * r / kRuns, to = c.keys.size() * (r + 1) / kRuns;
    std::string& part = parts[static_cast<std::size_t>(p)];
    part.reserve((to - from) * (c.traces.size() + 7) * 58);
    append_rows(part, jobs[j], c, from, to);
  });
  std::size_t size = out.size();
  for (const std::string& p : parts) size += p.size();
  out.reserve(size);
  for (const std::string& p : parts) out += p;
  return out;
}

}  // namespace flowsynth::validate
