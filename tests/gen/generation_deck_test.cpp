// Whole decks through generation: a job's generated flows repeat run after run and job after
// job, and a job whose matrices cannot be repaired ends while the next job runs.
#include <gtest/gtest.h>

#include <cstdio>

#include "support.h"

namespace flowsynth {
namespace {

using test::deck;
using test::run_deck;

// Two stations, 1950-1957 in a year that opens in October, three missing months; 30 years of
// synthetic flows in periods of 20, punched.
std::vector<std::string> flows_job(const std::string& title) {
  return {
      "A" + title,
      " TWO STATIONS, THREE MISSING MONTHS",
      " GENERATION IN PERIODS OF 20 YEARS",
      "    1950      10       1       0      30      20       1       1       0       0",
      "       0       0       0       0       0       0       0       0",
      " 1011950    81    59   144   165   262   226   154    67    57   122   260   209",
      " 1011951    53   115   225   328   289   168    91    65    91   217   288   314",
      " 1011952    77   160  -1.0   293   159    79    72    63   177   206   264   198",
      " 1011953   130   181   283   250   120    88    85   131   252   202   234   138",
      " 1011954   224   319   225   195    89    44   106   155   266   220   127    97",
      " 1011955   183   190   155   128    62    92  -1.0   188   245   166    94    47",
      " 1011956   329   251   122    68    54   190   184   236   244   142    78    62",
      " 1011957   262   112   101    46    98   272   286   169   128    83    51   155",
      " 1021950    43    49    78   103   182    96   102    38    31    66   127   132",
      " 1021951    42    72   100   126   162   109    66    30    50   120   197   140",
      " 1021952    47    73   126   174    99    61    35    48   118   182   165   116",
      " 1021953  -1.0    60   179   165    77    38    31    81   131   125   144   101",
      " 1021954   141   196   180   123    55    37    74   155   113   103    86    53",
      " 1021955   161   117   120    65    41    69   126   129   116   129    77    38",
      " 1021956   194    91    88    42    55    81   164   132    90    93    43    40",
      " 1021957   108    68    34    33    80    94   151   174    78    34    30    87",
      "    0",
  };
}

const std::vector<std::string> kEndingJob = {
    "A END", " ", " ",
    "    1950      10       0       0       0       0       0       0       0       0",
    "       0       0       0       0       0       0       0       0"};

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(GenerationDeck, SameJobSameFlowsRunAfterRunAndJobAfterJob) {
  const std::string text =
      deck(joined({flows_job("FIRST"), flows_job("SECOND"), kEndingJob}));
  auto one = run_deck(text);
  auto two = run_deck(text);
  ASSERT_EQ(one.status, 0) << one.diagnostic;
  EXPECT_EQ(one.report, two.report);
  EXPECT_EQ(one.cards, two.cards);

  // Within the run: the second job's pages repeat the first job's generated flows.
  const std::size_t second = one.report.find(" SECOND");
  ASSERT_NE(second, std::string::npos);
  const std::string first_flows = one.report.substr(0, second);
  const std::string second_flows = one.report.substr(second);
  const auto g1 = first_flows.substr(first_flows.find(" GENERATED FLOWS FOR PERIOD  1"));
  const auto g2 = second_flows.substr(second_flows.find(" GENERATED FLOWS FOR PERIOD  1"));
  EXPECT_EQ(g1, g2.substr(0, g1.size()));
  EXPECT_NE(g1.find(" GENERATED FLOWS FOR PERIOD  2"), std::string::npos);
  EXPECT_NE(g1.find(" MAXIMUM VOLUMES FOR PERIOD  1 OF  20 YEARS OF SYNTHETIC FLOWS"),
            std::string::npos);
  EXPECT_EQ(g1.find("VOLUMES FOR PERIOD  2"), std::string::npos);  // 10 years: no table

  // The cards: each job punches its completed record (16 cards) and 2 x 30 generated years.
  auto cards = test::lines(one.cards);
  ASSERT_EQ(cards.size(), 2u * (16 + 60));
  for (std::size_t k = 0; k < 76; ++k) EXPECT_EQ(cards[k], cards[76 + k]) << k;
  EXPECT_EQ(cards[16].substr(0, 8), " 101   1");
  EXPECT_EQ(cards[75].substr(0, 8), " 102  30");
}

// A card of twelve correlations, means or the like.
std::string stat_card(const char* layout_head, int a, int b, const double v[12], bool tenths = false) {
  char buf[100];
  int n = b >= 0 ? std::snprintf(buf, sizeof buf, layout_head, a, b)
                 : std::snprintf(buf, sizeof buf, layout_head, a);
  for (int m = 0; m < 12; ++m)
    n += std::snprintf(buf + n, sizeof buf - n, tenths ? "%6.1f" : "%6.3f", v[m]);
  return buf;
}

// A job of statistics cards of two stations, 11 and 12, generating ten years: the correlations
// given (station 1 with the preceding month of 1 and of 2, station 2 with station 1 in the same
// month, station 2 with the preceding month of 1 and of 2), every month's logarithms of mean 2.0,
// standard deviation 0.2, skew 0.0 and increment 0.0.
std::vector<std::string> two_station_statistics_job(const char* title, const double s1p1[12],
                                                    const double s1p2[12], const double same[12],
                                                    const double s2p1[12],
                                                    const double s2p2[12]) {
  const double mean[12] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
  const double sd[12] = {.2, .2, .2, .2, .2, .2, .2, .2, .2, .2, .2, .2};
  const double zero[12] = {};
  std::vector<std::string> cards = {
      std::string("A") + title, " STATISTICS CARDS OF TWO STATIONS", " ",
      "    1950       1       0       0      10      10       1       0       0       2",
      "       0       0       0       0       0       0       0       0",
      stat_card(" %3d%4d", 11, 11, s1p1), stat_card(" %3d%4d", 11, 12, s1p2),
      stat_card(" %3d%4d", 12, 11, same), stat_card(" %3d%4d", 12, 11, s2p1),
      stat_card(" %3d%4d", 12, 12, s2p2)};
  for (int sta : {11, 12}) {
    cards.push_back(stat_card(" %7d", sta, -1, mean));
    cards.push_back(stat_card(" %7d", sta, -1, sd));
    cards.push_back(stat_card(" %7d", sta, -1, zero));
    cards.push_back(stat_card(" %7d", sta, -1, zero, true));
  }
  return cards;
}

// Statistics cards of two stations whose correlations cannot be repaired: in month 1 station 1
// is correlated 0.5 with two preceding-month series that are identical (correlation 1.0 in
// month 12), and month 6 holds a pattern that tightened bounds push toward zero without end.
std::vector<std::string> unrepairable_job() {
  double same[12], s1p1[12], s1p2[12], s2p1[12], s2p2[12];
  for (int m = 0; m < 12; ++m) same[m] = 0.3, s1p1[m] = s1p2[m] = s2p1[m] = s2p2[m] = 0.2;
  same[11] = 1.0;
  same[4] = same[5] = 0.5;
  s1p1[0] = s1p2[0] = 0.5;
  s1p1[5] = s1p2[5] = s2p1[5] = s2p2[5] = -0.5;
  return two_station_statistics_job("UNREPAIRABLE CORRELATIONS", s1p1, s1p2, same, s2p1, s2p2);
}

TEST(GenerationDeck, UnrepairableMatricesEndTheJobAndTheNextJobRuns) {
  auto r = run_deck(deck(joined({unrepairable_job(), flows_job("NEXT"), kEndingJob})));
  ASSERT_EQ(r.status, kExitJobsCut) << r.diagnostic;
  const std::size_t next = r.report.find(" NEXT");
  ASSERT_NE(next, std::string::npos);
  auto L = test::lines(r.report.substr(0, next));
  // The first job's last lines: the set-up's message, five lines of the adjustment, the end.
  ASSERT_GE(L.size(), 14u);
  const std::size_t n = L.size() - 2;  // L[n] is the next job's form feed, then its banner
  EXPECT_EQ(L[n], "\f");
  EXPECT_EQ(L[n - 1], " CORRELATION MATRIX INCONSISTENT");
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(L[n - 2 - 2 * k], " INCONSISTENT CORREL MATRIX ADJUSTED   0   1   1       1.500");
    EXPECT_EQ(L[n - 3 - 2 * k], "");
  }
  EXPECT_EQ(L[n - 12], " INCONSTSTENT CORREL MATRIX FOR I=  1  K= 1  DTRMC= 1.500");
  // The next job generates its flows.
  EXPECT_NE(r.report.find(" GENERATED FLOWS FOR PERIOD  2", next), std::string::npos);
}

// Every correlation 1.0: each regression is singular (DTRMC 1.5), and ten reductions toward the
// average, itself 1.0, leave it so. The report shows the attempts; standard error why the job
// ends there, and the run's status says that a job was cut short.
TEST(GenerationDeck, RegressionThatNoReductionMendsEndsTheJobWithANote) {
  const double one[12] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  const auto cards = two_station_statistics_job("ALL CORRELATIONS ONE", one, one, one, one, one);
  auto r = run_deck(deck(joined({cards, kEndingJob})));
  EXPECT_EQ(r.status, kExitJobsCut) << r.diagnostic;
  EXPECT_NE(r.report.find("\n INCONSISTENT CORREL MATRIX ADJUSTED  10   1   1       1.500\n\f"),
            std::string::npos);
  EXPECT_EQ(r.report.find("GENERATED FLOWS"), std::string::npos);
  EXPECT_EQ(r.notes,
            "flowsynth: unit 1 (deck), card 18: the correlation matrix of the 1st month, January "
            "could not be made consistent: the regression of station 11 stayed inadmissible "
            "(DTRMC above 1.0) after ten reductions; no flows generated; job 1 ended\n");
}

// The job of flows_job with NYRG years of synthetic flows and the punch switch IPCHQ.
std::vector<std::string> years_job(const std::string& title, int nyrg, int ipchq) {
  std::vector<std::string> job = flows_job(title);
  char control[96];
  std::snprintf(control, sizeof control, "    1950      10       1       0%8d     100       1%8d       0       0",
                nyrg, ipchq);
  job[3] = control;
  return job;
}

// Synthetic years from 10,000 on do not fit the 4 columns of a card's year: a job that punches
// them says so once, before its generation; a job that punches none, or fewer years, does not.
TEST(GenerationDeck, AJobPunchingYearsFromTenThousandOnSaysSoOnce) {
  auto r = run_deck(deck(joined({years_job("PUNCHED", 10000, 1), years_job("NOT PUNCHED", 10000, 0),
                                 years_job("SHORTER", 9999, 1), kEndingJob})));
  ASSERT_EQ(r.status, 0) << r.diagnostic;
  EXPECT_EQ(r.notes,
            "flowsynth: unit 13 (cards): job 1 punches synthetic years up to 10000: the 4 "
            "columns of a flow card's year show the years from 10,000 on as ****; "
            "flowsynth-cards to-csv --deck reads them back by their place in the file\n");
  EXPECT_NE(r.cards.find(" 101****"), std::string::npos);
  EXPECT_NE(r.cards.find(" 1019999"), std::string::npos);
}

}  // namespace
}  // namespace flowsynth
