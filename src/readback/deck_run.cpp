#include "readback/deck_run.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "driver/run.h"
#include "gen/from_general.h"
#include "gen/generation.h"
#include "gen/passes.h"
#include "job/job.h"
#include "records/errors.h"

namespace flowsynth::readback {
namespace {

// The card output of the run in memory: only the number of cards it has punched.
class CountingOut : public OutUnit {
 public:
  CountingOut() : OutUnit(13, "cards") {}
  long cards() {
    flush();
    return cards_;
  }

 protected:
  void emit(const char* p, std::size_t n) override {
    cards_ += static_cast<long>(std::count(p, p + n, '\n'));
  }

 private:
  long cards_ = 0;
};

// The report of the run in memory, for a description of the deck: its size, and the titles of
// the sections it prints, in order, each once a job. The text itself is not kept.
class SizedReport : public OutUnit {
 public:
  SizedReport() : OutUnit(3, "report") {}
  long lines() {
    flush();
    return lines_;
  }
  long bytes() {
    flush();
    return bytes_;
  }
  // The section titles printed since the last take.
  std::vector<std::string> take_sections() {
    flush();
    return std::move(sections_);
  }

 protected:
  void emit(const char* p, std::size_t n) override {
    bytes_ += static_cast<long>(n);
    for (std::size_t i = 0; i < n; ++i) {
      if (p[i] != '\n') {
        if (line_.size() < 64) line_.push_back(p[i]);
        continue;
      }
      ++lines_;
      title(line_);
      line_.clear();
    }
  }

 private:
  void title(const std::string& line) {
    static const char* const kTitles[] = {"MAXIMUM VOLUMES OF RECORDED FLOWS",
                                          "FREQUENCY STATISTICS AFTER ADJUSTMENTS",
                                          "ADJUSTED FREQUENCY STATISTICS",
                                          "FREQUENCY STATISTICS",
                                          "RAW CORRELATION COEFFICIENTS",
                                          "CONSISTENT CORRELATION MATRIX",
                                          "RECORDED AND RECONSTITUTED FLOWS",
                                          "MAXIMUM VOLUMES FOR PERIOD",
                                          "GENERALIZED STATISTICS"};
    const std::size_t at = line.find_first_not_of(' ');
    if (at == std::string::npos || at > 2) return;
    for (const char* t : kTitles) {
      if (line.compare(at, std::strlen(t), t) != 0) continue;
      if (std::find(seen_.begin(), seen_.end(), t) == seen_.end()) {
        seen_.push_back(t);
        sections_.push_back(t);
      }
      return;
    }
  }
  long lines_ = 0, bytes_ = 0;
  std::string line_;
  std::vector<std::string> sections_, seen_;

 public:
  void new_job() { seen_.clear(); }
};

// The facts of a job at its job-control cards.
JobFacts job_facts(const Job& J) {
  JobFacts f;
  f.control = {J.IYRA + 1, J.IMNTH + 1, J.IANAL, J.MXRCS, J.NYRG,  J.NYMXG,
               J.NPASS,    J.IPCHQ,     J.IPCHS, J.NSTA,  J.NCOMB, J.NTNDM,
               J.NCSTY,    J.IGNRL,     J.NPROJ, J.IYRPJ, J.MTHPJ, J.LYRPJ};
  f.control_card = J.JCCARD;
  return f;
}

// The station of a slot of the pass, or 0 for a slot that holds none.
int station_of_slot(const Job& J, int slot) {
  return slot >= 1 && slot <= J.NSTA ? J.ISTA(slot) : 0;
}

// The stations and groups of a pass, once its flow cards are read.
JobFacts::Pass pass_facts(const Job& J) {
  JobFacts::Pass p;
  for (int s = J.KFIRST; s <= J.NSTA; ++s) {
    JobFacts::Station st;
    st.number = J.ISTA(s);
    for (int iy = 1; iy <= J.NYRS; ++iy)
      for (int m = 1; m <= 12; ++m) {
        if (J.Q(month_index(iy, m), s) > -1.0F) {
          ++st.recorded;
          if (st.first_year == 0) st.first_year = J.IYRA + iy;
          st.last_year = J.IYRA + iy;
        } else {
          ++st.missing;
        }
      }
    p.stations.push_back(st);
  }
  for (int m = 1; m <= J.NCOMB && m <= 2; ++m) {
    JobFacts::Combination c;
    for (int l = 1; l <= J.NSTCMB(m) && l <= 5; ++l) {
      c.stations.push_back(station_of_slot(J, J.KCOMB(m, l)));
      c.factors.push_back(J.RATIO(m, l));
    }
    p.combinations.push_back(c);
  }
  for (int t = 1; t <= J.NTNDM && t <= 5; ++t) {
    JobFacts::Tandem g;
    g.down = station_of_slot(J, J.IDSTA(t));
    for (int l = 1; l <= J.NUSTA(t) && l <= 5; ++l) g.up.push_back(J.IUSTA(t, l));
    p.tandems.push_back(g);
  }
  for (int j = 1; j <= J.NCSTY && j <= 5; ++j)
    p.tests.emplace_back(station_of_slot(J, J.INDEP(j)), station_of_slot(J, J.IDEP(j)));
  return p;
}

// Columns 2-80 of a title card: the first word holds columns 2-4 and a blank.
std::string title_text(const Job& J, int row) {
  std::string t(J.TITLE(row, 1).data(), 3);
  for (int w = 2; w <= 20; ++w) t.append(J.TITLE(row, w).data(), 4);
  t.erase(t.find_last_not_of(' ') + 1);
  return t;
}

// The job as its title and job-control cards give it, at the start of its first pass.
RunJob job_labels(const Job& J) {
  RunJob r;
  r.job = J.JOBNO;
  r.title_card = J.JCCARD - 3;
  for (int row = 1; row <= 3; ++row) r.title[static_cast<std::size_t>(row - 1)] = title_text(J, row);
  r.opening_month = J.IMNTH + 1;
  r.years_generated = J.NYRG;
  r.years_per_period = J.NYMXG;
  r.flows_punched = J.IPCHQ > 0;
  return r;
}

// The flow cards that the listing of the completed record of the pass has punched: a card for
// each station new in the pass and each year, its reconstituted months flagged.
CardSection record_section(const Job& J, int job) {
  CardSection c;
  c.what = CardSection::What::kRecord;
  c.job = job;
  c.pass = J.IPASS;
  c.first_year = J.IYRA + 1;
  c.years = J.NYRS;
  for (int s = J.KFIRST; s <= J.NSTA; ++s) {
    c.stations.push_back(J.ISTA(s));
    for (int iy = 1; iy <= J.NYRS; ++iy)
      for (int m = 1; m <= 12; ++m) c.flags.push_back(J.QFLAG(month_index(iy, m), s));
  }
  return c;
}

// The statistics punch of the pass: the correlation cards of every slot (its same-month cards
// with each earlier slot, then its lag-one cards with every slot), then four cards for each
// station new in the pass.
CardSection statistics_section(const Job& J, int job) {
  CardSection c;
  c.what = CardSection::What::kStatistics;
  c.job = job;
  c.pass = J.IPASS;
  for (int s = 1; s <= J.NSTA; ++s) {
    for (int k = 1; k <= s - 1; ++k)
      c.statistics.push_back({StatisticKind::kSameMonthCorrelation, J.ISTA(s), J.ISTA(k)});
    for (int k = 1; k <= J.NSTA; ++k)
      c.statistics.push_back({StatisticKind::kLagOneCorrelation, J.ISTA(s), J.ISTA(k)});
  }
  for (int s = J.KFIRST; s <= J.NSTA; ++s)
    for (StatisticKind k : {StatisticKind::kMean, StatisticKind::kStdDev, StatisticKind::kSkew,
                            StatisticKind::kIncrement})
      c.statistics.push_back({k, J.ISTA(s), 0});
  return c;
}

GenerationStart::Pass pass_stations(const Job& J) {
  GenerationStart::Pass p;
  p.KFIRST = J.KFIRST;
  p.NSTA = J.NSTA;
  for (int s = 1; s <= J.NSTA; ++s) p.ISTA[static_cast<std::size_t>(s - 1)] = J.ISTA(s);
  return p;
}

CardSection generated_section(const Job& J, int job, std::vector<GenerationStart::Pass> passes,
                              int record) {
  CardSection c;
  c.what = CardSection::What::kGenerated;
  c.job = job;
  GenerationStart& g = c.generation;
  g.NYRG = J.NYRG;
  g.NYMXG = J.NYMXG;
  g.NPASS = J.NPASS;
  g.NPROJ = J.NPROJ;
  g.IYRPJ = J.IYRPJ;
  g.MTHPJ = J.MTHPJ;
  g.LYRPJ = J.LYRPJ;
  g.IYRA = J.IYRA;
  g.IMNTH = J.IMNTH;
  g.NYRS = J.NYRS;
  g.passes = std::move(passes);
  c.record = record;
  return c;
}

// Which statistics the job generates from, as its job-control cards say.
JobModel job_model(const Job& J) {
  JobModel m;
  m.IANAL = J.IANAL;
  m.IGNRL = J.IGNRL;
  m.NCSTY = J.NCSTY;
  m.NYRG = J.NYRG;
  m.NYMXG = J.NYMXG;
  m.NPASS = J.NPASS;
  m.NPROJ = J.NPROJ;
  m.IYRPJ = J.IYRPJ;
  m.MTHPJ = J.MTHPJ;
  m.LYRPJ = J.LYRPJ;
  m.basis = J.IANAL <= 0                   ? JobModel::Basis::kCards
            : J.IGNRL == 1 || J.IGNRL == 2 ? JobModel::Basis::kGeneralized
                                           : JobModel::Basis::kRecord;
  return m;
}

// Whether the consistency adjustment that follows the rebuild of monthly statistics from
// generalized ones changed the rebuilt correlations: `before` is the job as the stage found it,
// from which the rebuild is made again, by the same code, to compare.
bool rebuilt_correlations_repaired(const Job& J, std::unique_ptr<Job> before) {
  statistics_from_general(*before);
  for (int m = 1; m <= 12; ++m)
    for (int s = 1; s <= J.NSTA; ++s)
      for (int k = 1; k <= 2 * J.NSTA; ++k)
        if (J.CORR(m, s, k) != before->CORR(m, s, k)) return true;
  return false;
}

// The statistics of the pass as the generation model copies them from the job's tables, once
// the regression set-up is done; `before` is CORR as it was before the set-up.
PassModel pass_model(const Job& J, const Table3<Real, 12, MAXSTA, 2 * MAXSTA>& before) {
  PassModel p;
  p.pass = J.IPASS;
  p.kfirst = J.KFIRST;
  const int n = J.NSTA;
  for (int s = 1; s <= n; ++s) {
    p.stations.push_back(J.ISTA(s));
    std::array<double, 12> mean{}, sd{}, skew{}, inc{};
    for (int m = 1; m <= 12; ++m) {
      mean[static_cast<std::size_t>(m - 1)] = J.XMEAN(m, s);
      sd[static_cast<std::size_t>(m - 1)] = J.STDDEV(m, s);
      skew[static_cast<std::size_t>(m - 1)] = J.SKEW(m, s);
      inc[static_cast<std::size_t>(m - 1)] = J.INCRMT(m, s);
    }
    p.mean.push_back(mean);
    p.std_dev.push_back(sd);
    p.skew.push_back(skew);
    p.increment.push_back(inc);
  }
  for (int m = 1; m <= 12; ++m)
    for (int s = 1; s <= n; ++s)
      for (int j = 1; j <= n; ++j) {
        p.same_month.push_back(J.CORR(m, s, j));
        p.lag_one.push_back(J.CORR(m, s, n + j));
        for (int k : {j, n + j}) p.repaired = p.repaired || J.CORR(m, s, k) != before(m, s, k);
      }
  return p;
}

// Standard error of the run, kept until taken, a line at a time.
class NotesOut : public OutUnit {
 public:
  NotesOut() : OutUnit(0, "standard error") {}
  std::vector<std::string> take() {
    flush();
    std::vector<std::string> lines;
    for (std::size_t p = 0, e; p < text_.size(); p = e + 1) {
      e = text_.find('\n', p);
      if (e == std::string::npos) e = text_.size();
      lines.push_back(text_.substr(p, e - p));
    }
    text_.clear();
    return lines;
  }

 protected:
  void emit(const char* p, std::size_t n) override { text_.append(p, n); }

 private:
  std::string text_;
};

// The line flowsynth writes when it abandons job `job` or cuts it short: "...; job 2 abandoned".
bool ends_job(const std::string& line, int job) {
  for (const char* how : {" abandoned", " ended"}) {
    const std::string tail = "; job " + std::to_string(job) + how;
    if (line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
      return true;
  }
  return false;
}

// A count of cards that does not add up is a fault of this reader, never of the deck.
[[noreturn]] void cards_do_not_add_up(const char* section) {
  std::fprintf(stderr,
               "internal error in the reading of a run's cards: the cards of %s do not add up\n",
               section);
  std::abort();
}

// Where the job's generation would start.
void generation_facts(DeckRun& run, const Job& J,
                      const std::vector<GenerationStart::Pass>& passes) {
  if (run.facts.empty() || (J.NPASS > 1 && J.IPASS < J.NPASS)) return;
  JobFacts& f = run.facts.back();
  f.generates = true;
  f.generation = generated_section(J, 0, passes, -1).generation;
}

// After a stage: what the run said, and the report so far, for the job or for the run's end.
void report_facts(DeckRun& run, const Job& J, Stage stage, const std::vector<std::string>& said,
                  SizedReport& report) {
  const bool in_job = !run.facts.empty() && stage != Stage::RunEnd;
  std::vector<std::string>& to = in_job ? run.facts.back().said : run.said;
  to.insert(to.end(), said.begin(), said.end());
  if (stage == Stage::RunEnd) {
    run.ending_card = J.JCCARD - 3;
    long lines = 0, bytes = 0;
    for (const JobFacts& f : run.facts) {
      lines += f.report_lines;
      bytes += f.report_bytes;
    }
    run.ending_report_lines = report.lines() - lines;
    run.ending_report_bytes = report.bytes() - bytes;
    return;
  }
  if (run.facts.empty()) return;
  JobFacts& f = run.facts.back();
  long lines = 0, bytes = 0;
  for (std::size_t i = 0; i + 1 < run.facts.size(); ++i) {
    lines += run.facts[i].report_lines;
    bytes += run.facts[i].report_bytes;
  }
  f.report_lines = report.lines() - lines;
  f.report_bytes = report.bytes() - bytes;
  for (std::string& t : report.take_sections()) f.sections.push_back(std::move(t));
}

}  // namespace

DeckRun run_deck(InUnit& deck) {
  DeckRun run;
  auto job = std::make_unique<Job>();
  Job& J = *job;
  std::memcpy(J.STAMP, " 1-JAN-2000 00:00:00.00", 23);  // the report is not kept
  SizedReport report;
  CountingOut cards;
  NotesOut notes;
  Units io;
  io.deck = &deck;
  io.report = &report;
  io.cards = &cards;
  io.diag = &notes;

  RunJob* current = nullptr;
  int current_index = -1;
  int record_of_pass1 = -1;  // the job's section of the completed record of pass 1
  std::vector<GenerationStart::Pass> passes;
  // The stations of the pass as the job holds them now.
  auto note_pass = [&]() {
    if (current->passes.size() < static_cast<std::size_t>(J.IPASS)) current->passes.emplace_back();
    RunJob::Pass& p = current->passes.back();
    p.kept = J.NSTAPV;
    p.stations.clear();
    for (int s = 1; s <= J.NSTA; ++s) p.stations.push_back(J.ISTA(s));
  };
  // The rebuilt correlations of the pass were repaired before its regression set-up.
  bool rebuilt_repaired = false;
  Stage stage = Stage::Search;
  try {
    while (stage != Stage::RunEnd) {
      const Stage from = stage;
      const int jobs_begun = J.JOBNO;
      const long before = cards.cards();
      bool done = true;  // the stage ran to its end
      try {
        if (stage == Stage::T12) {
          // The regression set-up and the end of the pass, where the job starts its generation
          // once its last pass is analysed: that is where this run leaves it.
          stage = Stage::Search;
          if (J.NYRG > 0 || J.NPROJ > 0) {
            const auto correlations = J.CORR;
            regression_setup(J, io);
            PassModel model = pass_model(J, correlations);
            model.repaired = model.repaired || rebuilt_repaired;
            rebuilt_repaired = false;
            run.models[static_cast<std::size_t>(current_index)].passes.push_back(std::move(model));
            note_pass();
            passes.push_back(pass_stations(J));
            generation_facts(run, J, passes);
            if (J.NPASS <= 1 || J.IPASS >= J.NPASS) {
              if (J.IPCHQ > 0)
                run.sections.push_back(
                    generated_section(J, current_index, passes, record_of_pass1));
            } else if (end_of_pass(J, io)) {
              stage = Stage::PassStart;
            }
          }
        } else {
          // The rebuild from generalized statistics is followed at once by the consistency
          // adjustment, within the stage: the job as the stage finds it tells what it changed.
          std::unique_ptr<Job> rebuild_from;
          if (stage == Stage::T11 && J.IGNRL > 0) rebuild_from = std::make_unique<Job>(J);
          stage = run_stage(J, io, stage);
          if (rebuild_from)
            rebuilt_repaired =
                rebuilt_correlations_repaired(J, std::move(rebuild_from)) || rebuilt_repaired;
        }
      } catch (const JobEnd& e) {
        report_job_end(J, io, e);
        stage = Stage::Search;
        done = false;
      }
      if (from == Stage::Search && J.JOBNO > jobs_begun && stage != Stage::RunEnd) {
        current_index = static_cast<int>(run.jobs.size());
        run.jobs.push_back(job_labels(J));
        run.models.push_back(job_model(J));
        rebuilt_repaired = false;
        current = &run.jobs.back();
        record_of_pass1 = -1;
        passes.clear();
        run.facts.push_back(job_facts(J));
        report.new_job();
      }
      if (from == Stage::PassStart && done) {
        for (int m = 1; m <= 12; ++m) current->months[static_cast<std::size_t>(m - 1)] = J.MONTH(m);
        if (J.IANAL > 0 && J.NYRS > 0) {
          current->first_year = J.IYRA + 1;
          current->last_year = J.IYRA + J.NYRS;
        }
        note_pass();
        if (J.IANAL > 0) run.facts.back().passes.push_back(pass_facts(J));
      }
      const long punched = cards.cards() - before;
      if (from == Stage::T7 && J.IPCHQ > 0) {
        note_pass();
        CardSection c = record_section(J, current_index);
        if (static_cast<long>(c.stations.size()) * c.years != punched)
          cards_do_not_add_up("a completed record");
        if (J.IPASS == 1) record_of_pass1 = static_cast<int>(run.sections.size());
        run.sections.push_back(std::move(c));
      } else if (from == Stage::T9 && punched > 0) {
        CardSection c = statistics_section(J, current_index);
        if (static_cast<long>(c.statistics.size()) != punched)
          cards_do_not_add_up("a statistics punch");
        run.sections.push_back(std::move(c));
        current->statistics_punched = true;
      } else if (punched != 0) {
        cards_do_not_add_up("a stage that punches none");
      }
      // Why the run ends its job early, as it says on standard error; not its other notes
      // (values printed as asterisks, stations deleted, the cards after the ending job).
      const std::vector<std::string> said = notes.take();
      for (const std::string& line : said)
        if (current != nullptr && ends_job(line, current->job))
          current->ended += (current->ended.empty() ? "" : "; ") + line;
      report_facts(run, J, stage, said, report);
    }
  } catch (const FatalError& e) {
    run.run_end = e.text;
    // The report and notes of the stage that the unreadable card ended belong to its job.
    report_facts(run, J, stage, notes.take(), report);
  }
  run.jobs_cut = J.NJCUT;
  return run;
}

}  // namespace flowsynth::readback
