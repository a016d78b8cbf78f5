#include "validate/input.h"

#include <algorithm>

#include "readback/run_cards.h"
#include "records/errors.h"
#include "records/units.h"
#include "validate/command.h"
#include "validate/labels.h"
#include "validate/sample_stats.h"

namespace flowsynth::validate {
namespace {

Basis basis_of(readback::JobModel::Basis b) {
  switch (b) {
    case readback::JobModel::Basis::kGeneralized:
      return Basis::Generalized;
    case readback::JobModel::Basis::kCards:
      return Basis::Cards;
    case readback::JobModel::Basis::kRecord:
      break;
  }
  return Basis::Record;
}

// The target of each station from the pass that generates it, and of each pair from the first
// pass that holds both and generates one of them.
Target target_of(const readback::JobModel& model, const std::vector<StationSeries>& stations) {
  Target t;
  t.basis = basis_of(model.basis);
  t.IGNRL = model.IGNRL;
  t.NCSTY = model.NCSTY;
  const std::size_t n = stations.size();
  std::array<double, 12> none;
  none.fill(kUndefined);
  t.mean.assign(n, none);
  t.std_dev = t.skew = t.increment = t.lag_one = t.mean;
  t.same_month.assign(n * n, none);
  const auto slot_of = [](const readback::PassModel& p, int station) {
    const auto at = std::find(p.stations.begin(), p.stations.end(), station);
    return at == p.stations.end() ? -1 : static_cast<int>(at - p.stations.begin());
  };
  std::vector<bool> station_done(n, false), pair_done(n * n, false);
  for (const readback::PassModel& p : model.passes) {
    t.repaired = t.repaired || p.repaired;
    for (std::size_t s = 0; s < n; ++s) {
      const int k = slot_of(p, stations[s].station);
      if (k < 0 || k + 1 < p.kfirst) continue;
      if (!station_done[s]) {
        station_done[s] = true;
        t.known = true;
        const auto ks = static_cast<std::size_t>(k);
        t.mean[s] = p.mean[ks];
        t.std_dev[s] = p.std_dev[ks];
        t.skew[s] = p.skew[ks];
        t.increment[s] = p.increment[ks];
        for (int m = 0; m < 12; ++m) t.lag_one[s][static_cast<std::size_t>(m)] = p.lag(m, k, k);
      }
      // The pairs of the generated station with every slot of the pass.
      for (std::size_t j = 0; j < n; ++j) {
        const int kj = slot_of(p, stations[j].station);
        if (j == s || kj < 0) continue;
        const std::size_t a = std::min(s, j), b = std::max(s, j);
        if (pair_done[a * n + b]) continue;
        pair_done[a * n + b] = true;
        for (int m = 0; m < 12; ++m)
          t.same_month[a * n + b][static_cast<std::size_t>(m)] = p.same(m, k, kj);
      }
    }
  }
  return t;
}

// What the job generates, in words.
std::string generated_words(const readback::JobModel& m, const readback::RunJob& j) {
  std::string w;
  if (m.NPROJ > 0) {
    w = std::to_string(m.NPROJ) + (m.NPROJ == 1 ? " projection" : " projections") +
        " of the analysis years " + std::to_string(m.IYRPJ) + " to " + std::to_string(m.LYRPJ) +
        ", from " + month_name(m.MTHPJ >= 1 && m.MTHPJ <= 12 ? m.MTHPJ : 1) +
        " of the first on (its months before are the record's)";
    if (m.NYRG > 0) w += ", then " + with_thousands(m.NYRG) + " years";
  } else {
    w = with_thousands(m.NYRG) + " years";
  }
  if (m.NYRG > 0) w += " in periods of " + std::to_string(m.NYMXG > 0 ? m.NYMXG : 100) + " years";
  if (j.passes.size() >= 2) {
    w += ", in " + std::to_string(j.passes.size()) + " passes:";
    for (std::size_t p = 0; p < j.passes.size(); ++p) {
      const readback::RunJob::Pass& pass = j.passes[p];
      w += (p > 0 ? "; " : " ") + std::string("pass ") + std::to_string(p + 1) + " stations";
      for (std::size_t s = 0; s < pass.stations.size(); ++s)
        w += (s > 0 ? ", " : " ") + std::to_string(pass.stations[s]);
      if (pass.kept > 0) w += " (the first " + std::to_string(pass.kept) + " kept)";
    }
  }
  return w;
}

// Gathers the flows of the job asked for, or of every job, as the reader hands them on.
class Gather : public readback::RunCardsSink {
 public:
  Gather(int job, const std::vector<readback::JobModel>& models) : want_(job), models_(models) {}

  void job(const readback::RunJob& j) override {
    ++index_;
    current_ = -1;
    if (want_ != 0 && j.job != want_) return;
    seen_ = true;
    const readback::JobModel& m = models_[static_cast<std::size_t>(index_)];
    JobLabels labels;
    labels.job = j.job;
    labels.titles.assign(j.title.begin(), j.title.end());
    labels.first_year = j.first_year;
    labels.opening_month = j.opening_month;
    labels.record_years = j.first_year > 0 ? j.last_year - j.first_year + 1 : 0;
    labels.generated_years = j.years_generated;
    labels.generated = generated_words(m, j);
    if (m.NPROJ > 0) labels.trace_years = std::max(0, m.LYRPJ - m.IYRPJ + 1);
    Job g{SeriesBuilder(labels), index_, m.NPROJ};
    for (const readback::RunJob::Pass& p : j.passes)
      for (int s : p.stations) g.builder.station(s);
    jobs_.push_back(std::move(g));
    current_ = static_cast<int>(jobs_.size()) - 1;
  }

  void flow(const readback::FlowRow& r) override {
    if (current_ < 0 || !error_.empty()) return;
    Job& g = jobs_[static_cast<std::size_t>(current_)];
    FlowKind kind = FlowKind::Recorded;
    if (r.kind == readback::FlowKind::kReconstituted) kind = FlowKind::Reconstituted;
    if (r.period > 0) {
      // The traces of a job of projections are its projections; what it generates after them
      // is left out. A recorded month that a projection keeps opens its trace.
      if (g.projections > 0 && r.period > g.projections) {
        if (r.kind == readback::FlowKind::kGenerated) ++g.left_out;
        return;
      }
      if (r.kind == readback::FlowKind::kGenerated) g.generated = true;
      // The twelve flows of a card are of one station and pass: its place is found once.
      if (r.station != g.station || r.pass != g.pass) {
        g.station = r.station;
        g.pass = r.pass;
        g.index_of_station = g.builder.generated_index(r.pass, r.station);
      }
      // A flow too wide for its card (asterisks) is not known here.
      if (g.index_of_station >= 0)
        g.builder.generated(g.index_of_station, r.flow ? static_cast<double>(*r.flow) : kUndefined);
      return;
    }
    // A flow too wide for its card (asterisks) is not known here.
    const double q = r.flow ? static_cast<double>(*r.flow) : kUndefined;
    if (!g.builder.flow(r.pass, r.station, kind, r.year, r.month, q, &error_))
      error_ = "line " + std::to_string(r.line) + ": " + error_;
  }

  struct Job {
    SeriesBuilder builder;
    int index = 0;        // into the run's jobs and models
    int projections = 0;  // NPROJ
    bool generated = false;
    long left_out = 0;  // generated flows after the projections
    // The station and pass of the generated flow before, and the builder's index for them.
    int station = 0, pass = 0, index_of_station = -1;
  };

  bool seen() const { return seen_; }
  const std::string& error() const { return error_; }
  std::vector<Job>& jobs() { return jobs_; }

 private:
  int want_;
  const std::vector<readback::JobModel>& models_;
  int index_ = -1, current_ = -1;
  bool seen_ = false;
  std::vector<Job> jobs_;
  std::string error_;
};

// A line of the reader without the reader's own program name.
std::string without_program(std::string line) {
  const std::string prefix = std::string(kProgram) + ": ";
  if (line.rfind(prefix, 0) == 0) line.erase(0, prefix.size());
  return line;
}

}  // namespace

int read_run_jobs(const std::string& deck, const std::string& cards, int job,
                  std::vector<JobSeries>* jobs, std::string* why) {
  try {
    InUnit deck_unit = InUnit::open(0, deck);
    InUnit cards_unit = InUnit::open(0, cards);
    return read_run_jobs_units(deck_unit, cards_unit, job, jobs, why);
  } catch (const FatalError& e) {
    *why = e.text;
    return kExitNoInput;
  }
}

int read_run_jobs_units(InUnit& deck_unit, InUnit& cards_unit, int job,
                        std::vector<JobSeries>* jobs, std::string* why) {
  const std::string& deck = deck_unit.name();
  const std::string& cards = cards_unit.name();
  std::vector<readback::JobModel> models;
  std::vector<Gather::Job> gathered;
  readback::Messages msg(kProgram);
  // One pass over the cards: what the sink gathered before a card that does not match is
  // thrown away with the rest, and nothing is written.
  try {
    const readback::RunCards run(deck_unit);
    Gather g(job, run.models());
    if (!run.read(cards_unit, &g, msg)) {
      *why = msg.error_lines().empty() ? cards + ": does not match the run of " + deck
                                       : without_program(msg.error_lines().front());
      return kExitData;
    }
    if (!g.error().empty()) {
      *why = cards + ", " + g.error();
      return kExitData;
    }
    if (job != 0 && !g.seen()) {
      *why = deck + ": has no job " + std::to_string(job);
      return kExitData;
    }
    models = run.models();
    gathered = std::move(g.jobs());
  } catch (const FatalError& e) {
    *why = e.text;
    return kExitNoInput;
  }
  jobs->clear();
  for (Gather::Job& g : gathered) {
    if (!g.generated) continue;
    JobSeries series = g.builder.take();
    // The years actually generated: a job that ended early punched fewer than it asked for.
    std::size_t months = series.stations.empty() ? 0 : series.stations.front().generated.size();
    for (const StationSeries& s : series.stations) months = std::min(months, s.generated.size());
    JobLabels& l = series.labels;
    l.generated_years = static_cast<int>(months / 12);
    if (g.left_out > 0) l.generated += " (the years after the projections are not compared here)";
    // Without a record, a trace is a generation period.
    if (l.trace_years <= 0 && l.record_years <= 0) {
      const readback::JobModel& m = models[static_cast<std::size_t>(g.index)];
      l.trace_years = std::min(m.NYMXG > 0 ? m.NYMXG : 100, l.generated_years);
    }
    series.target = target_of(models[static_cast<std::size_t>(g.index)], series.stations);
    jobs->push_back(std::move(series));
  }
  if (jobs->empty()) {
    *why = job != 0 ? deck + ", job " + std::to_string(job) + ": generated no flows on " + cards +
                          " (with IPCHQ 0 they are not punched)"
                    : deck + ": no job generated flows on " + cards;
    return kExitData;
  }
  return kExitDone;
}

}  // namespace flowsynth::validate
