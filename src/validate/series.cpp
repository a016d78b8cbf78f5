#include "validate/series.h"

#include <algorithm>

#include "validate/sample_stats.h"

namespace flowsynth::validate {

namespace {
// The generated years of a station that the series takes room for at once.
constexpr int kReservedYears = 1000000;
}  // namespace

int trace_length(const JobLabels& labels) {
  if (labels.trace_years > 0) return labels.trace_years;
  return std::min(labels.record_years, labels.generated_years);
}

int trace_count(const JobLabels& labels) {
  const int years = trace_length(labels);
  if (years <= 0) return 0;
  return labels.generated_years / years;
}

std::span<const double> trace(const StationSeries& s, int record_years, int k) {
  const std::size_t len = 12 * static_cast<std::size_t>(record_years);
  const std::size_t from = len * static_cast<std::size_t>(k);
  // A stretch running past the flows held comes back empty, never shortened.
  if (from + len > s.generated.size()) return {};
  return std::span<const double>(s.generated).subspan(from, len);
}

SeriesBuilder::SeriesBuilder(const JobLabels& labels) { job_.labels = labels; }

StationSeries& SeriesBuilder::series_of(int station) {
  // The cards of a station come in runs: the station of the last flow first.
  if (last_ < job_.stations.size() && job_.stations[last_].station == station)
    return job_.stations[last_];
  for (last_ = 0; last_ < job_.stations.size(); ++last_)
    if (job_.stations[last_].station == station) return job_.stations[last_];
  StationSeries s;
  s.station = station;
  s.recorded.assign(12 * static_cast<std::size_t>(std::max(job_.labels.record_years, 0)),
                    kUndefined);
  // Room for the generated years that the deck asks for, up to a million: a deck may ask for
  // more years than its card file holds (a run cut short, cards of another run), and the
  // series grows as the cards come.
  s.generated.reserve(12 * static_cast<std::size_t>(
                               std::clamp(job_.labels.generated_years, 0, kReservedYears)));
  job_.stations.push_back(std::move(s));
  generated_pass_.push_back(0);
  last_ = job_.stations.size() - 1;
  return job_.stations.back();
}

void SeriesBuilder::station(int station) { series_of(station); }

int SeriesBuilder::generated_index(int pass, int station) {
  series_of(station);
  if (generated_pass_[last_] == 0) generated_pass_[last_] = pass;
  return generated_pass_[last_] == pass ? static_cast<int>(last_) : -1;
}

bool SeriesBuilder::flow(int pass, int station, FlowKind kind, int year, int month, double flow,
                         std::string* why) {
  if (kind == FlowKind::Generated) {
    const int index = generated_index(pass, station);
    if (index >= 0) generated(index, flow);
    return true;
  }
  StationSeries& s = series_of(station);
  // The month's place in the record: analysis years open in the opening month, so a month
  // before it belongs to the year that opened in the calendar year before.
  const int opening = job_.labels.opening_month;
  const int analysis_year = month >= opening ? year : year - 1;
  const int position = (month - opening + 12) % 12;
  const long at = 12L * (analysis_year - job_.labels.first_year) + position;
  if (month < 1 || month > 12 || at < 0 || at >= static_cast<long>(s.recorded.size())) {
    *why = "station " + std::to_string(station) + ": month " + std::to_string(year) + "-" +
           std::to_string(month) + " lies outside the record";
    return false;
  }
  if (kind == FlowKind::Recorded) s.recorded[static_cast<std::size_t>(at)] = flow;
  return true;
}

JobSeries SeriesBuilder::take() { return std::move(job_); }

}  // namespace flowsynth::validate
