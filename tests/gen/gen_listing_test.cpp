// The listing and punch of generated flows: rows, rounding and asterisks, the station header and
// the control lines of a long period, and the slots kept from an earlier pass.
#include "gen/gen_listing.h"

#include <gtest/gtest.h>

#include <regex>

#include "gen/gen_fixture.h"
#include "gen/generation.h"

namespace flowsynth {
namespace {

using test::generation_job;

// One year (1950) of slot 1 whose twelve months are all kept recorded months (ITLAST = 13):
// they are listed and punched as they stand.
struct KeptYear {
  std::unique_ptr<Job> J = generation_job(1);
  test::Io io;
  explicit KeptYear(const std::vector<double>& q) {
    J->IYRB = 1949;
    J->IYBEG = 1;
    J->NYPER = 1;
    J->ITLAST = 13;
    J->IPCHQ = 1;
    for (int m = 1; m <= 12; ++m) J->Q(m + 1, 1) = q[m - 1];
    test::list(*J, io);
  }
};

TEST(GeneratedListing, RowsRoundHalfUpTowardZeroAndFillOverflowWithAsterisks) {
  KeptYear y({12.5, 12.49, -0.7, -1.7, 0.0, 1234567.0, 9999999.0, 1.0, 2.0, 3.0, 4.0, 5.0});
  auto L = test::lines(y.io.report.text());
  ASSERT_EQ(L.size(), 3u);
  EXPECT_EQ(L[0], "");
  EXPECT_EQ(L[1], "  STA  YEAR       1       2       3       4       5       6       7       8"
                  "       9      10      11      12      TOTAL");
  // The total is the sum of the rounded values.
  EXPECT_EQ(L[2], "  101  1950      13      12       0      -1       0 1234567 9999999       1"
                  "       2       3       4       5  11234605");
  // The card holds six columns a month: the millions do not fit.
  EXPECT_EQ(y.io.cards.text(),
            " 1011950    13    12     0    -1     0************     1     2     3     4     5\n");

  KeptYear big({2.0e9, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
  EXPECT_EQ(test::lines(big.io.report.text())[2],
            "  101  1950********       1       1       1       1       1       1       1       1"
            "       1       1       12000000011");  // ten digits fill the field
  KeptYear huge({2.0e9, 2.0e9, 2.0e9, 2.0e9, 2.0e9, 2.0e9, 1, 1, 1, 1, 1, 1});
  EXPECT_EQ(test::lines(huge.io.report.text())[2].substr(107), "**********");
}

TEST(GeneratedListing, NoPunchWhenIpchqIsNotPositive) {
  for (int ipchq : {0, -1}) {
    auto J = generation_job(1);
    J->IYRB = 1949;
    J->IYBEG = 1;
    J->NYPER = 1;
    J->ITLAST = 13;
    J->IPCHQ = ipchq;
    test::Io io;
    test::list(*J, io);
    EXPECT_EQ(test::lines(io.report.text()).size(), 3u);
    EXPECT_EQ(io.cards.text(), "");
  }
}

// What a period's listing and punch show as asterisks is counted by slot and month, and named on
// standard error once a job: a June flow that fits the row but not the card, a January flow too
// wide for both, and March's period statistics too wide for the control line's F6.3 and F5.3.
TEST(GeneratedListing, AsterisksAreCountedByMonthAndNamedOnceAJob) {
  auto J = generation_job(1);
  J->IYRB = 1949;
  J->IYBEG = 1;
  J->NYPER = 20;
  J->ITLAST = month_index(20, 12);  // every month as it stands, none converted
  J->IPCHQ = 1;
  J->IPER = 1;
  for (int t = month_index(1, 1); t <= J->ITLAST; ++t) J->Q(t, 1) = 1.0;
  J->Q(month_index(1, 6), 1) = 1234567.0;
  J->Q(month_index(2, 1), 1) = 2.0e9;
  for (int m = 1; m <= 12; ++m) {  // the sums of the deviates and of their squares
    J->GMEAN(m, 1) = 0.0;
    J->GSD(m, 1) = 20.0;
  }
  J->GMEAN(3, 1) = 1000.0 * 20;                   // a mean of 1000
  J->GSD(3, 1) = 1000.0 * 1000.0 * 20 + 400 * 20;  // and a standard deviation of 20
  test::Io io;
  MemoryOut diag(0, "standard error");
  io.units.diag = &diag;
  PeriodAsterisks seen;
  convert_and_list_period(generation_model(*J), period_place(*J), job_tables(*J), io.report,
                          &io.cards, seen);
  EXPECT_EQ(seen(1).listed, 1);
  EXPECT_EQ(seen(1).punched, 2);
  EXPECT_EQ(seen(1).months, 0x21u);  // January and June
  EXPECT_EQ(seen(1).statistics, 2);
  EXPECT_EQ(seen(1).statistics_months, 0x4u);
  note_period_asterisks(*J, io.units, seen);
  note_period_asterisks(*J, io.units, seen);  // a later period: not named again
  EXPECT_EQ(diag.text(),
            "flowsynth: unit 3 (report), GENERATED FLOWS FOR PERIOD 1, station 101: 1 value of "
            "the listing and 2 of the flow cards, in the 1st month, January and 1 more month, "
            "print as asterisks (too wide for the field, or not a number); those cards cannot be "
            "read back; the logarithms of the 1st month, January have a mean of 2, a standard "
            "deviation of 0.2 and a skew of 0 in log units; later periods are not named again; "
            "these figures are not usable\n"
            "flowsynth: unit 3 (report), GENERATED FLOWS FOR PERIOD 1, station 101: 2 period "
            "statistics of the 3rd month, March print as asterisks (too wide for the field, or "
            "not a number): the period's deviates of the 3rd month, March have a mean of 1000 and "
            "a standard deviation of 20; the month's logarithms have a mean of 2, a standard "
            "deviation of 0.2 and a skew of 0 in log units; later periods are not named again; "
            "these figures are not usable\n");
  // A second pass puts another station in slot 1: it is named too, once.
  std::string first_pass;
  diag.take(first_pass);
  J->NPASS = 2;
  J->IPASS = 2;
  J->ISTA(1) = 202;
  seen(1).statistics = 0;
  note_period_asterisks(*J, io.units, seen);
  note_period_asterisks(*J, io.units, seen);
  const std::string named =
      "flowsynth: unit 3 (report), GENERATED FLOWS FOR PERIOD 1, PASS 2, station 202: 1 value of "
      "the listing and 2 of the flow cards";
  EXPECT_EQ(diag.text().substr(0, named.size()), named);
  EXPECT_EQ(test::lines(diag.text()).size(), 1u);
}

// A generated period of `years` years of two stations in a year that opens in October.
std::string listed_period(int years) {
  auto J = generation_job(2);
  for (int m = 1; m <= 12; ++m) J->MONTH(m) = (m + 8) % 12 + 1;
  for (int m = 1; m <= 12; ++m)
    for (int s = 1; s <= 2; ++s) {
      J->RESID(m, s) = 1.0;
      J->SKEW(m, s) = 0.3;
    }
  J->IYEAR = 0;
  J->IYBEG = 1;
  J->NYPER = years;
  J->ITLAST = 0;
  test::generate(*J);
  test::Io io;
  test::list(*J, io);
  return io.report.text();
}

TEST(GeneratedListing, ControlLinesOnlyForPeriodsOfTwentyYearsOrMore) {
  const std::regex control(R"( STA 10[12]   MONTH +\d+   MEAN[- ]\d\.\d{3}   STD DEV\d\.\d{3})");
  for (int years : {19, 20}) {
    auto L = test::lines(listed_period(years));
    const std::size_t per_station = 2 + (years >= 20 ? 12 : 0) + years;
    ASSERT_EQ(L.size(), 2 * per_station) << years;
    for (int s = 0; s < 2; ++s) {
      const std::size_t at = s * per_station;
      EXPECT_EQ(L[at], "");
      EXPECT_EQ(L[at + 1], "  STA  YEAR      10      11      12       1       2       3       4"
                           "       5       6       7       8       9      TOTAL");
      std::size_t row = at + 2;
      if (years >= 20) {
        for (int m = 1; m <= 12; ++m, ++row) {
          EXPECT_TRUE(std::regex_match(L[row], control)) << L[row];
          const int month = (m + 8) % 12 + 1;
          EXPECT_EQ(std::stoi(L[row].substr(16, 3)), month);
          EXPECT_EQ(L[row].substr(0, 8), s == 0 ? " STA 101" : " STA 102");
        }
      }
      EXPECT_EQ(L[row].substr(0, 11), s == 0 ? "  101     1" : "  102     1");
      EXPECT_EQ(L[at + per_station - 1].substr(0, 11), std::string(s == 0 ? "  101" : "  102") +
                                                           (years == 19 ? "    19" : "    20"));
    }
  }
}

// A slot kept from an earlier pass, in a period of twenty years or more, gets its period
// statistics from its read-back deviates, so that its conversion gives the flows the earlier
// pass generated for it, bit for bit; it is converted but not listed.
TEST(GeneratedListing, KeptSlotReproducesTheEarlierPassFlows) {
  auto first = generation_job(1);
  for (int m = 1; m <= 12; ++m) {
    first->RESID(m, 1) = 0.8;
    first->COEF(m, 1, 1) = 0.6;
    first->SKEW(m, 1) = -0.4;
  }
  first->IYEAR = 0;
  first->IYBEG = 1;
  first->NYPER = 25;
  first->ITLAST = 0;
  test::generate(*first);

  auto second = std::make_unique<Job>(*first);
  second->NSTA = 2;
  second->NSTAPV = 1;
  second->KFIRST = 2;
  second->IPASS = 2;
  second->ISTA(2) = 202;
  for (int m = 1; m <= 12; ++m) {
    second->RESID(m, 2) = 1.0;
    second->COEF(m, 2, 1) = 0.5;
    second->COEF(m, 2, 2) = 0.0;
  }
  second->ZVAL(2) = 0.0;
  test::generate(*second);

  test::Io io1, io2;
  test::list(*first, io1);
  test::list(*second, io2);
  for (int t = 2; t <= 301; ++t) ASSERT_EQ(second->Q(t, 1).f(), first->Q(t, 1).f()) << t;
  for (const auto& line : test::lines(io2.report.text())) {
    EXPECT_NE(line.substr(0, 5), "  101");
    EXPECT_NE(line.substr(0, 8), " STA 101");
  }
  EXPECT_NE(io2.report.text().find(" STA 202   MONTH  1"), std::string::npos);
}

}  // namespace
}  // namespace flowsynth
