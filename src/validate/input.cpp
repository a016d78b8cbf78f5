#include "validate/input.h"

#include <algorithm>
#include <optional>

#include "readback/run_cards.h"
#include "records/errors.h"
#include "records/units.h"
#include "validate/command.h"
#include "validate/sample_stats.h"

namespace flowsynth::validate {
namespace {

// Gathers the flows of the job asked for, or of the first job with flow cards whose cards hold
// generated flows, as the reader hands them on; the jobs before it are passed over.
class Gather : public readback::RunCardsSink {
 public:
  explicit Gather(int job) : want_(job) {}

  void job(const readback::RunJob& j) override {
    if (chosen_) return;
    current_.reset();
    generated_ = false;
    if (want_ != 0 && j.job != want_) return;
    seen_ = true;
    from_statistics_ = j.first_year == 0;
    // A job that works from statistics cards has no record to compare; the first job that
    // generated flows is looked for among the others.
    if (want_ == 0 && from_statistics_) return;
    JobLabels labels;
    labels.job = j.job;
    labels.titles.assign(j.title.begin(), j.title.end());
    labels.first_year = j.first_year;
    labels.opening_month = j.opening_month;
    labels.record_years = j.first_year > 0 ? j.last_year - j.first_year + 1 : 0;
    labels.generated_years = j.years_generated;
    current_.emplace(labels);
    for (const readback::RunJob::Pass& p : j.passes)
      for (int s : p.stations) current_->station(s);
    if (want_ != 0) chosen_ = true;
  }

  void flow(const readback::FlowRow& r) override {
    if (!current_ || !error_.empty()) return;
    // A month of the record that a projection keeps in its period is not a generated flow.
    if (r.period > 0 && r.kind != readback::FlowKind::kGenerated) return;
    FlowKind kind = FlowKind::Recorded;
    if (r.kind == readback::FlowKind::kReconstituted) kind = FlowKind::Reconstituted;
    if (r.kind == readback::FlowKind::kGenerated) {
      kind = FlowKind::Generated;
      generated_ = true;
      if (want_ == 0) chosen_ = true;
    }
    // A flow too wide for its card (asterisks) is not known here.
    const double q = r.flow ? static_cast<double>(*r.flow) : kUndefined;
    std::string why;
    if (!current_->flow(r.pass, r.station, kind, r.year, r.month, q, &why))
      error_ = "line " + std::to_string(r.line) + ": " + why;
  }

  bool seen() const { return seen_; }
  bool chosen() const { return chosen_ && current_.has_value(); }
  bool generated() const { return generated_; }
  bool from_statistics() const { return from_statistics_; }
  const std::string& error() const { return error_; }
  JobSeries take() { return current_->take(); }

 private:
  int want_;
  bool seen_ = false, chosen_ = false, generated_ = false, from_statistics_ = false;
  std::optional<SeriesBuilder> current_;
  std::string error_;
};

// A line of the reader without the reader's own program name.
std::string without_program(std::string line) {
  const std::string prefix = std::string(kProgram) + ": ";
  if (line.rfind(prefix, 0) == 0) line.erase(0, prefix.size());
  return line;
}

}  // namespace

int read_run_job(const std::string& deck, const std::string& cards, int job, JobSeries* series,
                 std::string* why) {
  try {
    InUnit deck_unit = InUnit::open(0, deck);
    InUnit cards_unit = InUnit::open(0, cards);
    return read_run_job_units(deck_unit, cards_unit, job, series, why);
  } catch (const FatalError& e) {
    *why = e.text;
    return kExitNoInput;
  }
}

int read_run_job_units(InUnit& deck_unit, InUnit& cards_unit, int job, JobSeries* series,
                 std::string* why) {
  const std::string& deck = deck_unit.name();
  const std::string& cards = cards_unit.name();
  Gather g(job);
  readback::Messages msg(kProgram);
  // One pass over the cards: what the sink gathered before a card that does not match is
  // thrown away with the rest, and nothing is written.
  try {
    const readback::RunCards run(deck_unit);
    if (!run.read(cards_unit, &g, msg)) {
      *why = msg.error_lines().empty() ? cards + ": does not match the run of " + deck
                                       : without_program(msg.error_lines().front());
      return kExitData;
    }
  } catch (const FatalError& e) {
    *why = e.text;
    return kExitNoInput;
  }
  const std::string of_job = deck + ", job " + std::to_string(job);
  if (!g.error().empty()) {
    *why = cards + ", " + g.error();
    return kExitData;
  }
  if (job != 0 && !g.seen()) {
    *why = deck + ": has no job " + std::to_string(job);
    return kExitData;
  }
  if (job != 0 && g.from_statistics()) {
    *why = of_job + ": works from statistics cards: there is no record to compare";
    return kExitData;
  }
  if (job == 0 && !g.chosen()) {
    *why = deck + ": no job with flow cards generated flows on " + cards;
    return kExitData;
  }
  if (!g.generated()) {
    *why = of_job + ": generated no flows on " + cards + " (with IPCHQ 0 they are not punched)";
    return kExitData;
  }
  *series = g.take();
  // The years actually generated: a job that ended early punched fewer than it asked for.
  std::size_t months = series->stations.empty() ? 0 : series->stations.front().generated.size();
  for (const StationSeries& s : series->stations) months = std::min(months, s.generated.size());
  series->labels.generated_years = static_cast<int>(months / 12);
  return kExitDone;
}

}  // namespace flowsynth::validate
