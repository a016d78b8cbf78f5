// The card file of a run read back against its deck: every flow labelled as the report lists
// it, and a card file that is not the run's refused at the first card that differs.
#include "readback/run_cards.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <tuple>

#include "readback/deck_cards.h"
#include "support.h"

namespace flowsynth::readback {
namespace {

// Everything the reader tells, kept.
struct Collected : RunCardsSink {
  std::vector<RunJob> begun, jobs;
  std::vector<FlowRow> flows;
  struct Statistic {
    StatisticRow row;
    std::string value;
  };
  std::vector<Statistic> statistics;
  int ends = 0;
  void begin(const std::vector<RunJob>& j) override { begun = j; }
  void job(const RunJob& j) override { jobs.push_back(j); }
  void flow(const FlowRow& r) override { flows.push_back(r); }
  void statistic(const StatisticRow& r) override {
    statistics.push_back({r, std::string(r.value)});
  }
  void end() override { ++ends; }
};

struct Read {
  bool ok = false;
  Collected rows;
  std::vector<std::string> errors, notes;
};

// Runs the deck in memory and reads `cards` against it, checking the whole file first as
// read_run_cards does.
Read read_cards(const std::string& deck, const std::string& cards) {
  InUnit deck_unit(1, "basin.dat", deck);
  RunCards run(deck_unit);
  Read r;
  Messages msg("flowsynth-cards");
  InUnit check(0, "basin.crd", cards);
  r.ok = run.read(check, nullptr, msg);
  if (r.ok) {
    InUnit again(0, "basin.crd", cards);
    r.ok = run.read(again, &r.rows, msg);
  }
  r.errors = msg.error_lines();
  r.notes = msg.notes();
  return r;
}

// A row of the report's listing of recorded and reconstituted flows or of generated flows.
struct ListedRow {
  int job = 0, pass = 1, period = 0, station = 0, year = 0;
  std::array<int, 12> flow{}, month{};
  std::string flags;  // the record's flag of each month; blanks for generated flows
};

// A field of the listing; one of asterisks (a value too wide for it) reads as 10^9.
int number(const std::string& line, int column, int width) {
  const std::string f =
      line.substr(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(width));
  return f.find('*') != std::string::npos ? 1000000000 : std::stoi(f);
}

// The rows of both listings in report order, read from the report's own layouts: the record's
// rows "(1X,I4,I6,I8,A1,11(I7,A1),I10)", the generated rows "(1X,I4,I6,12I8,I10)", under the
// header of calendar months, the pass and period taken from the titles above them.
std::vector<ListedRow> listed_rows(const std::string& report) {
  enum { kNone, kRecord, kGenerated } mode = kNone;
  std::vector<ListedRow> rows;
  ListedRow at;
  for (const std::string& line : test::lines(report)) {
    if (line == "\f" || line.rfind(" MAXIMUM VOLUMES", 0) == 0 ||
        line.rfind(" MINIMUM VOLUMES", 0) == 0) {
      mode = kNone;
    } else if (line.rfind("  IYRA IMNTH", 0) == 0) {
      at.job += 1;
    } else if (line == " RECORDED AND RECONSTITUTED FLOWS") {
      mode = kRecord;
      at.pass = 1;
      at.period = 0;
    } else if (line.rfind(" GENERATED FLOWS FOR PERIOD", 0) == 0) {
      mode = kGenerated;
      at.pass = 1;
      at.period = number(line, 28, 3);
    } else if (mode != kNone && line.rfind(" PASS", 0) == 0) {
      at.pass = number(line, 6, 3);
    } else if (mode != kNone && line.rfind("  STA  YEAR", 0) == 0) {
      for (int m = 0; m < 12; ++m) at.month[static_cast<std::size_t>(m)] = number(line, 12 + 8 * m, 8);
    } else if (mode == kRecord && line.size() == 118 && line[0] == ' ' && line[4] != ' ') {
      ListedRow r = at;
      r.station = number(line, 2, 4);
      r.year = number(line, 6, 6);
      for (int m = 0; m < 12; ++m) {
        r.flow[static_cast<std::size_t>(m)] = m == 0 ? number(line, 12, 8) : number(line, 13 + 8 * m, 7);
        r.flags.push_back(line[static_cast<std::size_t>(19 + 8 * m)]);
      }
      rows.push_back(r);
    } else if (mode == kGenerated && line.size() == 117 && line.rfind(" STA", 0) != 0) {
      ListedRow r = at;
      r.station = number(line, 2, 4);
      r.year = number(line, 6, 6);
      for (int m = 0; m < 12; ++m) r.flow[static_cast<std::size_t>(m)] = number(line, 12 + 8 * m, 8);
      r.flags = std::string(12, ' ');
      rows.push_back(r);
    }
  }
  return rows;
}

// Compares the flows read from the cards with the listing of the jobs that punch their flows,
// row by row: the same job, pass, period, station and flows (none where the flow did not fit
// the 6 columns of a card); the kind from the record's flags ("E" and "=" reconstituted); the
// year and month of the record in calendar terms. A projection keeps the recorded months
// before its start, in its own period and in those after it: a month of a generated row that
// the reader calls recorded or reconstituted must hold the record's flow of that station and
// month in the year the projections start (the first year listed in period 1), with its flag.
std::string compare_with_listing(const std::vector<FlowRow>& flows, const std::string& report,
                                 const std::vector<RunJob>& jobs) {
  std::vector<ListedRow> listed;
  for (const ListedRow& l : listed_rows(report))
    if (jobs[static_cast<std::size_t>(l.job - 1)].flows_punched) listed.push_back(l);
  if (flows.size() != 12 * listed.size())
    return std::to_string(flows.size()) + " flows read, " + std::to_string(listed.size()) +
           " rows listed";
  std::map<std::tuple<int, int, int, int>, std::pair<int, char>> record;  // job, station, year, m
  std::map<int, int> projection_year;                                     // by job
  for (std::size_t i = 0; i < listed.size(); ++i) {
    const ListedRow& l = listed[i];
    if (l.period == 1) projection_year.emplace(l.job, l.year);
    for (int m = 0; m < 12; ++m) {
      const FlowRow& f = flows[12 * i + static_cast<std::size_t>(m)];
      const char flag = l.flags[static_cast<std::size_t>(m)];
      const int month = l.month[static_cast<std::size_t>(m)];
      const int value = l.flow[static_cast<std::size_t>(m)];
      const bool generated = l.period > 0;
      if (!generated) record[{l.job, l.station, l.year, m}] = {value, flag};
      FlowKind kind = generated ? FlowKind::kGenerated
                      : flag == 'E' || flag == '=' ? FlowKind::kReconstituted
                                                   : FlowKind::kRecorded;
      if (generated && f.kind != FlowKind::kGenerated) {
        auto kept = record.find({l.job, l.station, projection_year[l.job], m});
        if (kept != record.end() && kept->second.first == value) {
          const char k = kept->second.second;
          kind = k == 'E' || k == '=' ? FlowKind::kReconstituted : FlowKind::kRecorded;
        }
      }
      const int year = !generated && month < l.month[0] ? l.year + 1 : l.year;
      const std::optional<int> punched =
          value >= -99999 && value <= 999999 ? std::optional<int>(value) : std::nullopt;
      const auto want =
          std::make_tuple(l.job, l.pass, l.period, l.station, kind, year, month, punched);
      const auto got =
          std::make_tuple(f.job, f.pass, f.period, f.station, f.kind, f.year, f.month, f.flow);
      if (want != got)
        return "listed row " + std::to_string(i + 1) + " (station " + std::to_string(l.station) +
               ", year " + std::to_string(l.year) + "), month position " +
               std::to_string(m + 1) + ": read as job " + std::to_string(f.job) + ", pass " +
               std::to_string(f.pass) + ", period " + std::to_string(f.period) + ", station " +
               std::to_string(f.station) + ", " + kind_name(f.kind) + ", " +
               std::to_string(f.year) + "-" + std::to_string(f.month) + ", flow " +
               (f.flow ? std::to_string(*f.flow) : "none") + "; listed as " +
               kind_name(kind) + ", " + std::to_string(year) + "-" + std::to_string(month) +
               ", flow " + std::to_string(value);
    }
  }
  return {};
}

long count_kind(const std::vector<FlowRow>& flows, FlowKind kind, int period_from = 0) {
  long n = 0;
  for (const FlowRow& f : flows) n += f.kind == kind && f.period >= period_from;
  return n;
}

// The deck with NYRG (columns 33-40 of its first job-control card, line 4) set to `years`.
std::string with_years(std::string deck, int years) {
  std::size_t line4 = 0;
  for (int k = 0; k < 3; ++k) line4 = deck.find('\n', line4) + 1;
  std::string field = std::to_string(years);
  deck.replace(line4 + 32, 8, std::string(8 - field.size(), ' ') + field);
  return deck;
}

using test_cards::control;
using test_cards::flow_card;

// Two gauges, water years 1950-1953, one month of 102 missing; flows and statistics punched,
// NYRG synthetic years in periods of NYMXG. Before it, a job abandoned at its flow card of
// 1949; after it, the ending job.
std::string two_gauges(int nyrg, int nymxg) {
  std::vector<std::string> cards = {
      "AABANDONED", "", "", control({1950, 10, 1, 0, 3, 2, 1, 1, 1, 0}),
      control({0, 0, 0, 0, 0, 0, 0, 0}), flow_card(101, 1949, std::vector<int>(12, 5)), "",
      "ATWO GAUGES", " SECOND TITLE", " THIRD TITLE",
      control({1950, 10, 1, 0, nyrg, nymxg, 1, 1, 1, 0}), control({0, 0, 0, 0, 0, 0, 0, 0})};
  for (int y = 1950; y <= 1953; ++y) {
    std::vector<int> a, b;
    for (int m = 0; m < 12; ++m) {
      a.push_back(40 + 7 * m + 3 * (y - 1950) + (m * y) % 5);
      b.push_back(y == 1950 && m == 2 ? -1 : 20 + 5 * m + 2 * (y - 1950) + (m * y) % 3);
    }
    cards.push_back(flow_card(101, y, a));
    cards.push_back(flow_card(102, y, b));
  }
  cards.push_back("");
  for (const char* c : {"AEND", "", "", "       0       0       0       0       0       0"})
    cards.push_back(c);
  cards.push_back(control({0, 0, 0, 0, 0, 0, 0, 0}));
  return test::deck(cards);
}

// The card file with line `line` (from 1) replaced by `by`, or removed when `by` is null.
std::string with_line(const std::string& cards, std::size_t line, const char* by) {
  std::vector<std::string> l = test::lines(cards);
  if (by == nullptr) {
    l.erase(l.begin() + static_cast<long>(line - 1));
  } else {
    l[line - 1] = by;
  }
  return test::deck(l);
}

TEST(RunCards, AFixtureOfTwoJobsGivesEveryJobAndLabelsEveryValue) {
  const std::string deck = two_gauges(3, 2);
  test::RunResult run = test::run_deck(deck);
  ASSERT_EQ(test::lines(run.cards).size(), 27u) << run.report;
  Read r = read_cards(deck, run.cards);
  ASSERT_TRUE(r.ok) << testing::PrintToString(r.errors);
  EXPECT_EQ(compare_with_listing(r.rows.flows, run.report, r.rows.jobs), "");
  ASSERT_EQ(r.rows.jobs.size(), 2u);
  EXPECT_EQ(r.rows.jobs[0].ended,
            "flowsynth: unit 1 (basin.dat), card 6: year 1949 is before the analysis period "
            "(from 1950); job 1 abandoned");
  EXPECT_TRUE(r.rows.jobs[0].passes.empty());
  EXPECT_EQ(r.rows.jobs[1].title_card, 8);
  EXPECT_EQ(r.rows.jobs[1].title[1], "SECOND TITLE");
  EXPECT_EQ(r.rows.jobs[1].ended, "");
  EXPECT_EQ(r.notes.back(),
            "flowsynth-cards: basin.crd: 27 cards of the run of basin.dat: 8 of completed "
            "records, 13 of statistics, 6 of generated flows");

  // The one missing month, December 1950 of 102, is the one reconstituted.
  ASSERT_EQ(count_kind(r.rows.flows, FlowKind::kReconstituted), 1);
  for (const FlowRow& f : r.rows.flows) {
    if (f.kind == FlowKind::kReconstituted) {
      EXPECT_EQ(std::make_tuple(f.job, f.station, f.year, f.month, f.line),
                std::make_tuple(2, 102, 1950, 12, 5));
    }
  }

  // The statistics punch, card by card: lag-one correlations of 101 with 101 and 102, the
  // same-month correlation of 102 with 101, the lag-one ones of 102, then four cards a gauge.
  using K = StatisticKind;
  const std::vector<std::tuple<K, int, int>> punch = {
      {K::kLagOneCorrelation, 101, 101}, {K::kLagOneCorrelation, 101, 102},
      {K::kSameMonthCorrelation, 102, 101}, {K::kLagOneCorrelation, 102, 101},
      {K::kLagOneCorrelation, 102, 102}, {K::kMean, 101, 0}, {K::kStdDev, 101, 0},
      {K::kSkew, 101, 0}, {K::kIncrement, 101, 0}, {K::kMean, 102, 0}, {K::kStdDev, 102, 0},
      {K::kSkew, 102, 0}, {K::kIncrement, 102, 0}};
  ASSERT_EQ(r.rows.statistics.size(), 12 * punch.size());
  const std::vector<std::string> card = test::lines(run.cards);
  for (std::size_t k = 0; k < r.rows.statistics.size(); ++k) {
    const Collected::Statistic& st = r.rows.statistics[k];
    const auto& [kind, station, other] = punch[k / 12];
    EXPECT_EQ(std::make_tuple(st.row.job, st.row.pass, st.row.kind, st.row.station, st.row.other,
                              st.row.month, st.row.line),
              std::make_tuple(2, 1, kind, station, other, (9 + static_cast<int>(k % 12)) % 12 + 1,
                              static_cast<int>(9 + k / 12)))
        << k;
    std::string field = card[8 + k / 12].substr(8 + 6 * (k % 12), 6);
    EXPECT_EQ(st.value, field.substr(field.find_first_not_of(' '))) << k;
  }
  EXPECT_EQ(statistic_name(K::kIncrement), std::string("increment"));
  EXPECT_EQ(r.rows.statistics.back().value.find('.'), r.rows.statistics.back().value.size() - 2);
}

// A card file that is not the one the run punched is refused at its first card that differs,
// with the card and what the run punched there; a field that cannot be read is an error of its
// own card, and the reading goes on.
TEST(RunCards, ACardFileThatIsNotTheRunsIsRefusedAtTheCardThatDiffers) {
  const std::string deck = two_gauges(3, 2);
  const std::string cards = test::run_deck(deck).cards;
  const std::vector<std::string> card = test::lines(cards);
  const std::string swapped = [&] {
    std::vector<std::string> l = card;
    std::swap(l[22], l[23]);  // 101's year 2 and 102's year 1 of period 1
    return test::deck(l);
  }();
  const std::string p = "flowsynth-cards: basin.crd, line ";
  const std::string where = ", where the run of basin.dat punches ";
  struct Case {
    std::string cards, error;
  } cases[] = {
      {with_line(cards, 3, nullptr),
       p + "3: a flow card of station 101, year 1953" + where +
           "the flows of station 101, year 1952 (job 2, pass 1: completed record)"},
      {with_line(cards, 8, nullptr),
       p + "8: a correlation card of stations 101 and 101" + where +
           "the flows of station 102, year 1953 (job 2, pass 1: completed record)"},
      {swapped, p + "23: a flow card of station 102, year 1" + where +
                    "the flows of station 101, year 2 (job 2, pass 1: generated flows of "
                    "period 1)"},
      {with_line(cards, 10, card[10].c_str()),
       p + "10: a correlation card of stations 102 and 101" + where +
           "the lag-one correlation card of stations 101 and 102 (job 2, pass 1: statistics)"},
      {with_line(cards, 14, card[17].c_str()),
       p + "14: a statistics card of station 102" + where +
           "the mean card of station 101 (job 2, pass 1: statistics)"},
      {cards + card[26] + "\n",
       p + "28: a flow card of station 102, year 3 after the last card that the run of "
           "basin.dat punches"},
      {with_line(cards, 27, nullptr),
       "flowsynth-cards: basin.crd: the file ends after line 26" + where +
           "the flows of station 102, year 3 (job 2, pass 1: generated flows of period 2)"},
      {"", "flowsynth-cards: basin.crd: the file is empty" + where +
               "the flows of station 101, year 1950 (job 2, pass 1: completed record)"},
  };
  for (const Case& c : cases) {
    Read r = read_cards(deck, c.cards);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errors, std::vector<std::string>{c.error});
    EXPECT_TRUE(r.rows.flows.empty());
  }

  std::string bad_field = card[1];
  bad_field.replace(14, 6, "  12x4");
  Read r = read_cards(deck, with_line(with_line(cards, 2, bad_field.c_str()), 5,
                                      card[4].substr(0, 40).c_str()));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.errors, (std::vector<std::string>{
                          p + "2: columns 15-20 (flow of month position 2): \"  12x4\" is not a "
                              "whole number",
                          p + "5: the card has 40 columns; a punched card has 80"}));
}

// The flows of a card are read as the deck's flow cards read them: blanks anywhere are ignored
// and a blank field is 0; a field of asterisks (a flow too wide when punched) has no value.
TEST(RunCards, FlowFieldsReadAsTheDeckReadsThem) {
  const std::string deck = two_gauges(3, 2);
  const std::string cards = test::run_deck(deck).cards;
  const char* fields[12] = {"999999", "-99999", "     0", "      ", " 1 2 3", "12    ",
                            "    -7", "******", "   +15", "000042", "    10", "-    3"};
  std::string card = cards.substr(0, 8);
  for (const char* f : fields) card += f;
  Read r = read_cards(deck, with_line(cards, 1, card.c_str()));
  ASSERT_TRUE(r.ok) << testing::PrintToString(r.errors);
  std::vector<std::optional<int>> got;
  for (int m = 0; m < 12; ++m) got.push_back(r.rows.flows[static_cast<std::size_t>(m)].flow);
  EXPECT_EQ(got, (std::vector<std::optional<int>>{999999, -99999, 0, 0, 123, 12, -7,
                                                  std::nullopt, 15, 42, 10, -3}));
}

// The values of a statistics card are read as a deck's statistics cards read them: a blank
// field is 0, a field of asterisks (a value too wide when punched) has no value. A blank field
// once ended to-csv --deck and the validation page with an exception.
TEST(RunCards, StatisticFieldsReadAsTheDeckReadsThem) {
  const std::string deck = two_gauges(3, 2);
  const std::string cards = test::run_deck(deck).cards;
  const std::string mean = test::lines(cards)[13];  // the means of 101, line 14
  ASSERT_EQ(mean.substr(0, 8), "     101");
  const std::string card =
      mean.substr(0, 8) + "      " + "******" + "  2.25" + " 1 . 5" + mean.substr(32);
  const Read r = read_cards(deck, with_line(cards, 14, card.c_str()));
  ASSERT_TRUE(r.ok) << testing::PrintToString(r.errors);
  std::vector<std::string> got;
  for (const Collected::Statistic& st : r.rows.statistics)
    if (st.row.line == 14 && got.size() < 4) got.push_back(st.value);
  EXPECT_EQ(got, (std::vector<std::string>{"0", "", "2.25", "1 . 5"}));
}

// Synthetic years from 10,000 on do not fit the 4 columns of the card's year: "****". The
// reader knows them by their place, and refuses a year where "****" belongs, and "****" where
// a year fits.
TEST(RunCards, YearsFromTenThousandOnAreKnownByTheirPlace) {
  const std::string deck = two_gauges(10001, 0);
  test::RunResult run = test::run_deck(deck);
  const std::vector<std::string> card = test::lines(run.cards);
  ASSERT_EQ(card.size(), 8u + 13u + 2u * 10001u);
  // The last period is one year: 10001 of 101 and of 102, after 102's 9999 and 10000.
  EXPECT_EQ(card[card.size() - 4].substr(0, 8), " 1029999");
  EXPECT_EQ(card[card.size() - 3].substr(0, 8), " 102****");
  EXPECT_EQ(card[card.size() - 1].substr(0, 8), " 102****");
  Read r = read_cards(deck, run.cards);
  ASSERT_TRUE(r.ok) << testing::PrintToString(r.errors);
  EXPECT_EQ(std::make_tuple(r.rows.flows.back().station, r.rows.flows.back().period,
                            r.rows.flows.back().year),
            std::make_tuple(102, 101, 10001));
  EXPECT_EQ(r.rows.flows[r.rows.flows.size() - 12 * 3].year, 10000);

  std::string wrong = card.back(), starred = card[card.size() - 4];
  wrong.replace(4, 4, "1000");
  starred.replace(4, 4, "****");
  const std::string p = "flowsynth-cards: basin.crd, line ";
  EXPECT_EQ(read_cards(deck, with_line(run.cards, card.size(), wrong.c_str())).errors,
            std::vector<std::string>{p + std::to_string(card.size()) +
                                     ": a flow card of station 102, year 1000, where the run of "
                                     "basin.dat punches the flows of station 102, year 10001, "
                                     "punched as **** (job 2, pass 1: generated flows of period "
                                     "101)"});
  EXPECT_EQ(read_cards(deck, with_line(run.cards, card.size() - 3, starred.c_str())).errors,
            std::vector<std::string>{p + std::to_string(card.size() - 3) +
                                     ": a flow card of station 102, year ****, where the run of "
                                     "basin.dat punches the flows of station 102, year 9999 "
                                     "(job 2, pass 1: generated flows of period 100)"});
}

TEST(RunCards, TheColoradoExampleCardsAreLabelledAsItsReportListsThem) {
  const std::string deck = test::read_test_file("../examples/colorado/colorado.dat");
  const std::string cards = test::read_test_file("golden/colorado.crd");
  ASSERT_FALSE(deck.empty());
  Read r = read_cards(deck, cards);
  ASSERT_TRUE(r.ok) << testing::PrintToString(r.errors);
  EXPECT_EQ(compare_with_listing(r.rows.flows, test::read_test_file("golden/colorado.rpt"), r.rows.jobs), "");
  // 99 years of four gauges, the first five of the Dolores reconstituted, then 200 synthetic
  // years in two periods.
  EXPECT_EQ(count_kind(r.rows.flows, FlowKind::kRecorded) +
                count_kind(r.rows.flows, FlowKind::kReconstituted),
            4 * 99 * 12);
  EXPECT_EQ(count_kind(r.rows.flows, FlowKind::kReconstituted), 5 * 12);
  EXPECT_EQ(count_kind(r.rows.flows, FlowKind::kGenerated), 4 * 200 * 12);
  EXPECT_EQ(count_kind(r.rows.flows, FlowKind::kGenerated, 2), 4 * 100 * 12);
  EXPECT_EQ(r.rows.flows.back().year, 200);
  // The statistics punch: 6 same-month and 16 lag-one correlation cards, 4 cards per gauge.
  EXPECT_EQ(r.rows.statistics.size(), (6u + 16u + 16u) * 12u);

  ASSERT_EQ(r.rows.jobs.size(), 1u);
  const RunJob& j = r.rows.jobs[0];
  EXPECT_EQ(r.rows.begun.size(), 1u);
  EXPECT_EQ(r.rows.ends, 1);
  EXPECT_EQ(j.job, 1);
  EXPECT_EQ(j.title_card, 1);
  EXPECT_EQ(j.title[0], " UPPER COLORADO RIVER NATURAL FLOWS, OCTOBER 1921 - SEPTEMBER 2020");
  EXPECT_EQ(j.title[2], "DOLORES RECORD TAKEN FROM OCTOBER 1926; 200 YEARS OF SYNTHETIC FLOWS");
  EXPECT_EQ(j.opening_month, 10);
  EXPECT_EQ(j.months, (std::array<int, 12>{10, 11, 12, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(j.first_year, 1921);
  EXPECT_EQ(j.last_year, 2019);
  ASSERT_EQ(j.passes.size(), 1u);
  EXPECT_EQ(j.passes[0].stations, (std::vector<int>{102, 103, 104, 105}));
  EXPECT_EQ(j.passes[0].kept, 0);
  EXPECT_EQ(j.years_generated, 200);
  EXPECT_EQ(j.years_per_period, 100);
  EXPECT_TRUE(j.flows_punched);
  EXPECT_TRUE(j.statistics_punched);
  EXPECT_EQ(j.ended, "");
  EXPECT_EQ(r.notes, (std::vector<std::string>{
                         "flowsynth-cards: basin.crd: 1,234 cards of the run of basin.dat: 396 "
                         "of completed records, 38 of statistics, 800 of generated flows"}));
}

TEST(RunCards, ATwoThousandYearRunOfTheExampleIsLabelledAsItsReportListsIt) {
  const std::string deck =
      with_years(test::read_test_file("../examples/colorado/colorado.dat"), 2000);
  test::RunResult run = test::run_deck(deck);
  ASSERT_EQ(run.status, 0) << run.diagnostic;
  Read r = read_cards(deck, run.cards);
  ASSERT_TRUE(r.ok) << testing::PrintToString(r.errors);
  EXPECT_EQ(compare_with_listing(r.rows.flows, run.report, r.rows.jobs), "");
  EXPECT_EQ(count_kind(r.rows.flows, FlowKind::kGenerated), 4 * 2000 * 12);
  EXPECT_EQ(count_kind(r.rows.flows, FlowKind::kGenerated, 20), 4 * 100 * 12);
  EXPECT_EQ(r.rows.flows.back().period, 20);
  EXPECT_EQ(r.rows.flows.back().year, 2000);
}

// Every deck of the test tree, the fuzzing seeds and the examples: several jobs, passes,
// projections, statistics cards, generalized statistics, jobs abandoned for data errors and
// runs that end early. The run's own cards read back whole, each flow as its listing shows it.
TEST(RunCards, EveryDeckOfTheTreeReadsItsOwnCardsBackAsItsReportListsThem) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(FLOWSYNTH_TEST_DIR).parent_path();
  std::vector<fs::path> decks;
  for (const char* dir : {"fuzz/corpus", "tests/decks", "examples", "examples/colorado"})
    for (const auto& e : fs::directory_iterator(root / dir))
      if (e.is_regular_file() && e.path().extension() != ".expected" &&
          e.path().extension() != ".csv" && e.path().extension() != ".md" &&
          e.path().extension() != ".sh")
        decks.push_back(e.path());
  ASSERT_GT(decks.size(), 20u);
  long kept = 0, passes = 0, ended = 0;
  for (const fs::path& p : decks) {
    const std::string deck = test::read_test_file(fs::relative(p, root / "tests").string());
    test::RunResult run = test::run_deck(deck);
    Read r = read_cards(deck, run.cards);
    ASSERT_TRUE(r.ok) << p << ": " << testing::PrintToString(r.errors);
    EXPECT_EQ(compare_with_listing(r.rows.flows, run.report, r.rows.jobs), "") << p;
    long decimal_cards = 0;
    for (const std::string& c : test::lines(run.cards)) decimal_cards += c.find('.') != std::string::npos;
    EXPECT_EQ(r.rows.statistics.size(), static_cast<std::size_t>(12 * decimal_cards)) << p;
    for (const FlowRow& f : r.rows.flows) {
      kept += f.period > 0 && f.kind != FlowKind::kGenerated;
      passes += f.pass > 1;
    }
    // What a job's end says is the run's line on why it ended, not its other notes.
    for (const RunJob& j : r.rows.jobs) {
      const std::string tail = "; job " + std::to_string(j.job);
      if (!j.ended.empty()) {
        EXPECT_TRUE(j.ended.ends_with(tail + " abandoned") || j.ended.ends_with(tail + " ended"))
            << p << ": " << j.ended;
      }
      ended += !j.ended.empty();
    }
  }
  EXPECT_GT(kept, 0);    // a projection's recorded months
  EXPECT_GT(passes, 0);  // a job of several passes
  EXPECT_GT(ended, 0);   // jobs abandoned for data errors
}

}  // namespace
}  // namespace flowsynth::readback
