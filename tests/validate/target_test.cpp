// The statistics each job's generation was built from, as the page takes them from the deck's
// run in memory: equal to what the report prints (ADJUSTED FREQUENCY STATISTICS and the
// CONSISTENT CORRELATION MATRIX) and to the statistics cards of a job that works from them, at
// the printed digits; and on a deck of generalized statistics (validate_generalized.dat: job 1,
// three gauges of 20 years with IGNRL 2 and 800 generated years; job 2, the completed record's
// statistics cards of job 1 with 800 years in periods of 20), the page names the basis, keeps
// both jobs and sorts its warnings into targets kept and targets that differ from the record.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "support.h"
#include "readback/run_cards.h"
#include "records/units.h"
#include "validate/command.h"
#include "validate/comparison.h"
#include "validate/input.h"
#include "validate/page.h"

namespace flowsynth::validate {
namespace {

const std::string kColoradoDeck =
    std::string(FLOWSYNTH_TEST_DIR) + "/../examples/colorado/colorado.dat";
const std::string kColoradoCards = std::string(FLOWSYNTH_TEST_DIR) + "/golden/colorado.crd";

std::string fixed(double v, int width, int decimals) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, v);
  return buf;
}

int station_index(const JobSeries& job, int station) {
  for (std::size_t s = 0; s < job.stations.size(); ++s)
    if (job.stations[s].station == station) return static_cast<int>(s);
  return -1;
}

// Checks the target's correlations against every CONSISTENT CORRELATION MATRIX of `rpt` from
// line `from` to line `to`, the last printed for a month counting (a matrix rebuilt from
// generalized statistics is printed after the completed record's). Returns the values compared.
int expect_correlations_printed(const JobSeries& job, const std::vector<std::string>& rpt,
                                std::size_t from, std::size_t to) {
  // The last matrix of each month position (the months are printed as calendar months).
  std::array<std::size_t, 12> last{};
  for (std::size_t i = from; i < to; ++i) {
    const std::string head = " CONSISTENT CORRELATION MATRIX FOR MONTH";
    if (rpt[i].rfind(head, 0) != 0) continue;
    const int calendar = std::stoi(rpt[i].substr(head.size()));
    const int position = (calendar - job.labels.opening_month + 12) % 12;
    last[static_cast<std::size_t>(position)] = i;
  }
  const std::size_t n = job.stations.size();
  int compared = 0;
  for (std::size_t m = 0; m < 12; ++m) {
    EXPECT_NE(last[m], 0u) << "no matrix for month position " << m + 1;
    if (last[m] == 0) continue;
    // The title, a blank line, the station header, "WITH CURRENT MONTH", n rows, "WITH
    // PRECEDING MONTH", n rows.
    const std::size_t header = last[m] + 2;
    std::vector<int> columns;
    for (std::size_t c = 6; c + 7 <= rpt[header].size(); c += 7)
      columns.push_back(std::stoi(rpt[header].substr(c, 7)));
    EXPECT_EQ(columns.size(), n);
    for (int lag = 0; lag <= 1; ++lag) {
      for (std::size_t r = 0; r < n; ++r) {
        const std::string& line = rpt[header + 2 + r + static_cast<std::size_t>(lag) * (n + 1)];
        const int s = station_index(job, std::stoi(line.substr(0, 6)));
        EXPECT_GE(s, 0) << line;
        if (s < 0) return compared;
        for (std::size_t c = 0; c < columns.size(); ++c) {
          const int j = station_index(job, columns[c]);
          const std::string printed = line.substr(6 + 7 * c, 7);
          double target;
          if (lag == 1) {
            if (j != s) continue;  // the page compares a station's own month before
            target = job.target.lag_one[static_cast<std::size_t>(s)][m];
          } else {
            if (j == s) continue;
            const std::size_t a = static_cast<std::size_t>(std::min(s, j)),
                              b = static_cast<std::size_t>(std::max(s, j));
            target = job.target.same_month[a * n + b][m];
          }
          EXPECT_EQ(fixed(target, 7, 3), printed)
              << (lag ? "lag-one" : "same-month") << " station " << job.stations[s].station
              << " with " << columns[c] << ", month position " << m + 1;
          ++compared;
        }
      }
    }
  }
  return compared;
}

TEST(GenerationTarget, ColoradoIsTheReportsAdjustedStatisticsAndConsistentMatrix) {
  std::vector<JobSeries> jobs;
  std::string why;
  ASSERT_EQ(read_run_jobs(kColoradoDeck, kColoradoCards, 0, &jobs, &why), kExitDone) << why;
  ASSERT_EQ(jobs.size(), 1u);
  const JobSeries& job = jobs.front();
  ASSERT_TRUE(job.target.known);
  EXPECT_EQ(job.target.basis, Basis::Record);
  const std::vector<std::string> rpt = test::lines(test::read_test_file("golden/colorado.rpt"));

  // ADJUSTED FREQUENCY STATISTICS: a block of MEAN, STD DEV, SKEW and INCRMT rows per station.
  std::size_t at = 0;
  while (at < rpt.size() && rpt[at] != " ADJUSTED FREQUENCY STATISTICS") ++at;
  ASSERT_LT(at, rpt.size());
  int compared = 0;
  for (std::size_t i = at; i < at + 40 && i < rpt.size(); ++i) {
    if (rpt[i].size() < 14 || rpt[i].substr(7, 7) != "   MEAN") continue;
    const int s = station_index(job, std::stoi(rpt[i].substr(0, 7)));
    ASSERT_GE(s, 0) << rpt[i];
    const auto k = static_cast<std::size_t>(s);
    const struct {
      const std::array<double, 12>* values;
      int decimals;
    } rows[] = {{&job.target.mean[k], 3},
                {&job.target.std_dev[k], 3},
                {&job.target.skew[k], 3},
                {&job.target.increment[k], 2}};
    for (std::size_t r = 0; r < 4; ++r)
      for (std::size_t m = 0; m < 12; ++m) {
        // The increments are printed F7.2 and a blank; the line ends without its last.
        std::string printed = rpt[i + r].substr(14 + 8 * m, 8);
        std::string mine = fixed((*rows[r].values)[m], 8, rows[r].decimals);
        if (rows[r].decimals == 2) mine = fixed((*rows[r].values)[m], 7, 2);
        printed.erase(printed.find_last_not_of(' ') + 1);
        EXPECT_EQ(mine, printed) << "row " << r << " station " << job.stations[k].station
                                 << " month position " << m + 1;
        ++compared;
      }
  }
  EXPECT_EQ(compared, 4 * 4 * 12);
  // Both orders of every pair of the four stations and each station's own month before, 12
  // months.
  EXPECT_EQ(expect_correlations_printed(job, rpt, 0, rpt.size()), 12 * (12 + 4));
}

class GeneralizedDeck : public testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/flowsynth-validate-target-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    deck_ = (dir_ / "smooth.dat").string();
    cards_ = (dir_ / "smooth.crd").string();
    std::ofstream(deck_) << test::read_test_file("decks/validate_generalized.dat");
    const test::ExeResult run = test::run_executable(
        deck_ + "\n" + (dir_ / "smooth.rpt").string() + "\n" + cards_ + "\n", {}, "", "");
    ASSERT_EQ(run.status, 0) << run.err;
    std::ifstream in(dir_ / "smooth.rpt");
    for (std::string line; std::getline(in, line);) rpt_.push_back(line);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_;
  std::string deck_, cards_;
  std::vector<std::string> rpt_;
};

TEST_F(GeneralizedDeck, TargetsAreTheRebuiltStatisticsAndTheStatisticsCards) {
  std::vector<JobSeries> jobs;
  std::string why;
  ASSERT_EQ(read_run_jobs(deck_, cards_, 0, &jobs, &why), kExitDone) << why;
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].labels.job, 1);
  EXPECT_EQ(jobs[1].labels.job, 2);
  EXPECT_EQ(jobs[0].target.basis, Basis::Generalized);
  EXPECT_EQ(jobs[0].target.IGNRL, 2);
  EXPECT_EQ(jobs[1].target.basis, Basis::Cards);
  EXPECT_EQ(jobs[1].labels.record_years, 0);
  EXPECT_EQ(trace_length(jobs[1].labels), 20);  // a generation period
  EXPECT_EQ(trace_count(jobs[1].labels), 40);

  // Job 1: the correlations are the last matrices printed in its part of the report (those
  // rebuilt from the generalized statistics and made consistent); the standard deviation of
  // every month is the station's SDAV of the GENERALIZED STATISTICS and the skews are 0.
  std::size_t job2 = 0, general = 0;
  for (std::size_t i = 0; i < rpt_.size(); ++i) {
    if (rpt_[i].find("THE SAME BASIN FROM ITS STATISTICS CARDS") != std::string::npos && !job2)
      job2 = i;
    if (rpt_[i] == "     STA  AVMX  AVMN  SDAV MAXMO MINMO") general = i;
  }
  ASSERT_GT(job2, 0u);
  ASSERT_GT(general, 0u);
  const JobSeries& g = jobs[0];
  // Both orders of every pair and each station's own month before, 12 months.
  EXPECT_EQ(expect_correlations_printed(g, rpt_, 0, job2), 12 * (6 + 3));
  int rows = 0;
  for (std::size_t i = general + 1; i < general + 4; ++i) {
    const int s = station_index(g, std::atoi(rpt_[i].substr(0, 8).c_str()));
    ASSERT_GE(s, 0) << rpt_[i];
    ++rows;
    const std::string sdav = rpt_[i].substr(20, 6);
    for (std::size_t m = 0; m < 12; ++m) {
      EXPECT_EQ(fixed(g.target.std_dev[static_cast<std::size_t>(s)][m], 6, 3), sdav) << rpt_[i];
      EXPECT_EQ(g.target.skew[static_cast<std::size_t>(s)][m], 0.0);
    }
  }
  EXPECT_EQ(rows, 3);

  // Job 2: its statistics cards, which follow its job-control cards in the deck: the
  // correlation cards of each slot (its same-month cards with the earlier slots, then its
  // month-before cards), then the mean, standard deviation, skew and increment cards.
  const std::vector<std::string> deck =
      test::lines(test::read_test_file("decks/validate_generalized.dat"));
  std::size_t card = 0;
  while (card < deck.size() && deck[card].find("THE SAME BASIN") == std::string::npos) ++card;
  card += 5;
  const JobSeries& c = jobs[1];
  const std::size_t n = c.stations.size();
  ASSERT_EQ(n, 3u);
  int values = 0;
  for (std::size_t s = 0; s < n; ++s)
    for (std::size_t k = 0; k < s + n; ++k, ++card) {
      const std::size_t j =
          static_cast<std::size_t>(station_index(c, std::stoi(deck[card].substr(4, 4))));
      for (std::size_t m = 0; m < 12; ++m) {
        const double t = k < s ? c.target.same_month[j * n + s][m] : c.target.lag_one[s][m];
        if (k >= s && j != s) continue;  // the page compares a station's own month before
        EXPECT_EQ(fixed(t, 6, 3), deck[card].substr(8 + 6 * m, 6)) << deck[card];
        ++values;
      }
    }
  for (std::size_t s = 0; s < n; ++s)
    for (const auto* row :
         {&c.target.mean[s], &c.target.std_dev[s], &c.target.skew[s], &c.target.increment[s]}) {
      for (std::size_t m = 0; m < 12; ++m) {
        const int decimals = row == &c.target.increment[s] ? 1 : 3;
        EXPECT_EQ(fixed((*row)[m], 6, decimals), deck[card].substr(8 + 6 * m, 6)) << deck[card];
        ++values;
      }
      ++card;
    }
  EXPECT_EQ(values, 12 * (3 + 3) + 12 * 4 * 3);
}

TEST_F(GeneralizedDeck, TheTracesKeepTheRebuiltStatisticsWhichDifferFromTheRecord) {
  std::vector<JobSeries> jobs;
  std::string why;
  ASSERT_EQ(read_run_jobs(deck_, cards_, 1, &jobs, &why), kExitDone) << why;
  ASSERT_EQ(jobs.size(), 1u);
  const JobSeries& job = jobs.front();
  const Comparison c = compare(job);
  ASSERT_EQ(c.traces.size(), 40u);
  int kept = 0, differs = 0, means = 0;
  for (const OutsideWarning& w : outside_warnings(c)) {
    EXPECT_NE(w.kind, Outside::TargetNotKept)
        << statistic_name(c.keys[w.key].statistic) << " station " << c.keys[w.key].station
        << " month " << c.keys[w.key].at << ": target " << w.target;
    kept += w.kind == Outside::TargetNotKept ? 1 : 0;
    if (w.kind != Outside::TargetNotRecord) continue;
    ++differs;
    // The target inside the traces' central 95%, the record outside.
    EXPECT_TRUE(w.target >= w.low && w.target <= w.high);
    EXPECT_TRUE(w.recorded < w.low || w.recorded > w.high);
    means += c.keys[w.key].statistic == Statistic::LogMean ? 1 : 0;
  }
  EXPECT_EQ(kept, 0);
  // The smooth cycle of the means misses the record's in many months of every station.
  EXPECT_GE(means, 3 * 5);
  EXPECT_GE(differs, means);

  const std::string page = validation_page(jobs, {c}, {"smooth.dat", "smooth.crd"});
  EXPECT_NE(page.find("statistics rebuilt from generalized statistics (IGNRL 2)"),
            std::string::npos);
  EXPECT_NE(page.find("The generated flows keep their own target"), std::string::npos);
  EXPECT_NE(page.find("<b>The target differs from the record</b> in " + std::to_string(differs) +
                      " statistics"),
            std::string::npos);
  EXPECT_EQ(page.find("does not keep its own target"), std::string::npos);
  // A green target bar on every box of the logarithms' moments and of the correlations: 3
  // stations x 4 statistics x 12 months, and 3 pairs x 12 months.
  std::size_t bars = 0;
  for (std::size_t at = 0; (at = page.find("class=\"target\"", at)) != std::string::npos; ++at)
    ++bars;
  EXPECT_EQ(bars, 3u * 4 * 12 + 3 * 12);
}

// The rebuild from generalized statistics gives every month the same correlation between two
// stations (their RAV); the consistency adjustment that follows it changes some months. The
// page says that the targets are the repaired matrices; a job whose rebuilt matrices are
// consistent as they are does not.
TEST_F(GeneralizedDeck, TheRepairOfTheRebuiltMatricesIsSaid) {
  std::vector<JobSeries> jobs;
  std::string why;
  ASSERT_EQ(read_run_jobs(deck_, cards_, 1, &jobs, &why), kExitDone) << why;
  const Target& t = jobs.front().target;
  const auto months_differ = [](const Target& target) {
    for (const std::array<double, 12>& pair : target.same_month)
      for (double r : pair)
        if (r != pair[0]) return true;
    return false;
  };
  ASSERT_TRUE(months_differ(t)) << "the deck's rebuilt matrices are no longer repaired";
  EXPECT_TRUE(t.repaired);
  const std::string repaired = "were repaired before the generation: the targets are the "
                               "repaired ones";
  EXPECT_NE(validation_page(jobs, {compare(jobs.front())}, {"smooth.dat", "smooth.crd"})
                .find(repaired),
            std::string::npos);

  // A deck whose rebuilt matrices need no repair: the same correlation in every month.
  InUnit plain =
      InUnit::open(1, std::string(FLOWSYNTH_TEST_DIR) + "/../fuzz/corpus/flows_ignrl2.dat");
  const readback::RunCards run(plain);
  ASSERT_FALSE(run.models().empty());
  ASSERT_FALSE(run.models().front().passes.empty());
  const readback::PassModel& p = run.models().front().passes.front();
  ASSERT_GE(p.slots(), 2u);
  for (int m = 0; m < 12; ++m) EXPECT_EQ(p.same(m, 0, 1), p.same(0, 0, 1)) << "month " << m + 1;
  EXPECT_FALSE(p.repaired);
}

TEST_F(GeneralizedDeck, EveryJobIsOnThePageOrTheOneAskedFor) {
  const std::string page = (dir_ / "v.html").string(), csv = (dir_ / "v.csv").string();
  std::string out, err;
  ASSERT_EQ(run_validate_command({"--deck", deck_, cards_, "-o", page, "--csv", csv}, read_run_jobs,
                                 &out, &err),
            kExitDone)
      << err;
  std::ifstream in(page);
  const std::string both((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char* s :
       {"<section class=\"job\" id=\"job1\">", "<section class=\"job\" id=\"job2\">",
        "the statistics cards of the deck (IANAL 0)", "40 of 20 years each, a generation period",
        "Record</th><td>none: the job works from statistics cards"})
    EXPECT_NE(both.find(s), std::string::npos) << s;
  std::ifstream numbers(csv);
  std::string header;
  std::getline(numbers, header);
  EXPECT_EQ(header,
            "job,statistic,station,with_station,month,exceedance_percent,source,trace,"
            "quantile,value");
  const std::string rest((std::istreambuf_iterator<char>(numbers)),
                         std::istreambuf_iterator<char>());
  EXPECT_NE(rest.find("\n2,log_mean,201,,10,,target,,,"), std::string::npos);
  EXPECT_NE(rest.find("\n1,log_mean,201,,10,,target,,,"), std::string::npos);

  ASSERT_EQ(run_validate_command({"--deck", deck_, cards_, "-o", page, "--job", "2"}, read_run_jobs,
                                 &out, &err),
            kExitDone)
      << err;
  std::ifstream again(page);
  const std::string one((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
  EXPECT_EQ(one.find("id=\"job1\""), std::string::npos);
  EXPECT_NE(one.find("id=\"job2\""), std::string::npos);
}

// A job that generates fewer years than its record is compared on the years it has, as one
// trace; a job of projections on its projections, each a trace that opens with the recorded
// months it keeps; a job of two passes takes each station's target from the pass that
// generates it.
TEST(GenerationTarget, ShortRunsProjectionsAndJobsOfTwoPasses) {
  char tmpl[] = "/tmp/flowsynth-validate-short-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::filesystem::path dir(tmpl);
  std::vector<std::string> deck =
      test::lines(test::read_test_file("decks/validate_generalized.dat"));
  deck[3].replace(32, 8, "      12");  // job 1: 12 years of its 20
  const std::string short_deck = (dir / "short.dat").string(),
                    short_cards = (dir / "short.crd").string();
  {
    std::ofstream out(short_deck);
    for (const std::string& c : deck) out << c << "\n";
  }
  ASSERT_EQ(test::run_executable(short_deck + "\nrpt\n" + short_cards + "\n", {}, "", "").status,
            0);
  std::vector<JobSeries> jobs;
  std::string why;
  ASSERT_EQ(read_run_jobs(short_deck, short_cards, 1, &jobs, &why), kExitDone) << why;
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].labels.generated_years, 12);
  EXPECT_EQ(trace_length(jobs[0].labels), 12);
  EXPECT_EQ(trace_count(jobs[0].labels), 1);
  const Comparison c = compare(jobs[0]);
  const std::string page = validation_page(jobs, {c}, {"short.dat", "short.crd"});
  EXPECT_NE(page.find("1 of 12 years each: the job generated fewer years than the 20 of the "
                      "record, so its one trace is the years it has"),
            std::string::npos);

  // Job 1 as three projections of the analysis years 1960-1965 from March (position 6), with
  // the completed record's statistics.
  deck[3].replace(32, 8, "       0");
  deck[4] = deck[4].substr(0, 24) + "       0       3    1960       3    1965";
  {
    std::ofstream out(short_deck);
    for (const std::string& c : deck) out << c << "\n";
  }
  ASSERT_EQ(test::run_executable(short_deck + "\nrpt\n" + short_cards + "\n", {}, "", "").status,
            0);
  ASSERT_EQ(read_run_jobs(short_deck, short_cards, 1, &jobs, &why), kExitDone) << why;
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].target.basis, Basis::Record);
  EXPECT_EQ(trace_length(jobs[0].labels), 6);
  EXPECT_EQ(trace_count(jobs[0].labels), 3);
  EXPECT_NE(jobs[0].labels.generated.find("3 projections of the analysis years 1960 to 1965"),
            std::string::npos)
      << jobs[0].labels.generated;
  const StationSeries& first = jobs[0].stations[0];
  ASSERT_EQ(first.station, 201);
  for (int k = 0; k < 3; ++k) {
    const std::span<const double> t = trace(first, 6, k);
    for (std::size_t m = 0; m < 5; ++m) EXPECT_EQ(t[m], first.recorded[12 * 10 + m]) << k;
    EXPECT_NE(t[5], first.recorded[12 * 10 + 5]) << "the generated March of projection " << k;
  }

  const std::string passes = std::string(FLOWSYNTH_TEST_DIR) + "/decks/pass_two_passes.dat";
  const std::string passes_cards = std::string(FLOWSYNTH_TEST_DIR) + "/golden/pass_two_passes.crd";
  ASSERT_EQ(read_run_jobs(passes, passes_cards, 0, &jobs, &why), kExitDone) << why;
  ASSERT_EQ(jobs.size(), 1u);
  const JobSeries& p = jobs[0];
  EXPECT_NE(p.labels.generated.find("in 2 passes"), std::string::npos) << p.labels.generated;
  ASSERT_EQ(p.stations.size(), 5u);
  for (std::size_t s = 0; s < p.stations.size(); ++s) {
    EXPECT_FALSE(std::isnan(p.target.mean[s][0])) << p.stations[s].station;
    EXPECT_FALSE(std::isnan(p.target.lag_one[s][0])) << p.stations[s].station;
  }
  // Every pair of stations of a pass has a same-month target; 102 (pass 1 only) and 201
  // (pass 2 only) never meet.
  const auto pair = [&](int a, int b) {
    const std::size_t i = static_cast<std::size_t>(station_index(p, a)),
                      j = static_cast<std::size_t>(station_index(p, b));
    return p.target.same_month[std::min(i, j) * p.stations.size() + std::max(i, j)][0];
  };
  EXPECT_FALSE(std::isnan(pair(101, 102)));
  EXPECT_FALSE(std::isnan(pair(101, 201)));
  EXPECT_TRUE(std::isnan(pair(102, 201)));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace flowsynth::validate
