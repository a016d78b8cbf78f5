// Monthly statistics and correlations rebuilt from generalized statistics.
#include "gen/from_general.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "job/job.h"

namespace flowsynth {
namespace {

// Generalized statistics of `nsta` stations: AVMX 2.0, AVMN 1.0, SDAV 0.2, lag-one average
// correlation 0.5 and 0.3 between every pair of stations; IGNRL = 2 and MISS = 1 as the
// analysis leaves them. Monthly tables hold leftovers that must all be replaced.
std::unique_ptr<Job> general_job(int nsta, int maxmo, int minmo) {
  auto J = std::make_unique<Job>();
  J->NSTA = nsta;
  J->IGNRL = 2;
  J->MISS = 1;
  for (int s = 1; s <= nsta; ++s) {
    J->AVMX(s) = 2.0;
    J->AVMN(s) = 1.0;
    J->SDAV(s) = 0.2;
    J->MAXMO(s) = maxmo;
    J->MINMO(s) = minmo;
    for (int j = 1; j < s; ++j) J->RAV(s, j) = 0.3;
    J->RAV(s, s) = 0.5;
    for (int m = 1; m <= 12; ++m) {
      J->XMEAN(m, s) = -9.0;
      J->SKEW(m, s) = 0.7;
      J->INCRMT(m, s) = 3.0;
      J->STDDEV(m, s) = 0.9;
      for (int j = 1; j <= 2 * nsta; ++j) J->CORR(m, s, j) = -4.0;
    }
  }
  return J;
}

std::vector<double> means(const Job& J, int s) {
  std::vector<double> v;
  for (int m = 1; m <= 12; ++m) v.push_back(J.XMEAN(m, s));
  return v;
}

// The seasonal cycle of the means with AVMX 2.0 and AVMN 1.0: high months 1.9, 2.2, 1.9, low
// months 1.0, equal steps of 0.9 / (n + 1) between them.
TEST(StatisticsFromGeneral, SeasonalCycleOfTheMeans) {
  struct Case {
    const char* name;
    int maxmo, minmo;
    std::vector<double> xmean;
  };
  const double f = 0.9 / 4;  // nf = nr = 3
  const double g = 0.9 / 7;  // nf = 6
  const Case cases[] = {
      {"MAXMO 3, MINMO 9: nf = nr = 3", 3, 9,
       {1.9, 2.2, 1.9, 1.9 - f, 1.9 - 2 * f, 1.9 - 3 * f, 1.0, 1.0, 1.0, 1.0 + f, 1.0 + 2 * f,
        1.0 + 3 * f}},
      {"MINMO - MAXMO = 9: nf = 6, nr = 0", 2, 11,
       {2.2, 1.9, 1.9 - g, 1.9 - 2 * g, 1.9 - 3 * g, 1.9 - 4 * g, 1.9 - 5 * g, 1.9 - 6 * g, 1.0,
        1.0, 1.0, 1.9}},
      {"high block round the year end", 1, 7,
       {1.9, 1.9 - f, 1.9 - 2 * f, 1.9 - 3 * f, 1.0, 1.0, 1.0, 1.0 + f, 1.0 + 2 * f, 1.0 + 3 * f,
        1.9, 2.2}},
  };
  for (const auto& c : cases) {
    auto J = general_job(2, c.maxmo, c.minmo);
    statistics_from_general(*J);
    for (int s = 1; s <= 2; ++s) {  // the second slot is built like the first
      const auto got = means(*J, s);
      for (int m = 1; m <= 12; ++m)
        EXPECT_NEAR(got[m - 1], c.xmean[m - 1], 2e-7) << c.name << " slot " << s << " column " << m;
    }
  }
}

TEST(StatisticsFromGeneral, DeviationsSkewsIncrementsAndCorrelationsBetweenStations) {
  auto J = general_job(3, 3, 9);
  J->RAV(3, 1) = 0.6;
  statistics_from_general(*J);
  for (int m = 1; m <= 12; ++m) {
    for (int s = 1; s <= 3; ++s) {
      EXPECT_EQ(J->STDDEV(m, s).f(), 0.2f);
      EXPECT_EQ(J->SKEW(m, s), 0.0);
      EXPECT_EQ(J->INCRMT(m, s), 0.0);
      EXPECT_EQ(J->CORR(m, s, s), 1.0);
      for (int j = 1; j <= 3; ++j) {
        if (j == s) continue;
        EXPECT_EQ(J->CORR(m, s, 3 + j), 0.0) << m << " " << s << " " << j;
      }
    }
    EXPECT_EQ(J->CORR(m, 2, 1).f(), 0.3f);
    EXPECT_EQ(J->CORR(m, 1, 2).f(), 0.3f);
    EXPECT_EQ(J->CORR(m, 3, 1).f(), 0.6f);
    EXPECT_EQ(J->CORR(m, 1, 3).f(), 0.6f);
    EXPECT_EQ(J->CORR(m, 3, 2).f(), 0.3f);
  }
  EXPECT_EQ(J->IGNRL, 0);
  EXPECT_EQ(J->MISS, 0);
}

// A station's correlation with its own preceding month: lo in the three high months, hi in the
// three low months, RAV(s,s) elsewhere; hi = RAV + 0.15 at most 0.98, lo = RAV + 0.15 - 0.3
// at least 0.0.
TEST(StatisticsFromGeneral, SerialCorrelationsOfTheHighAndLowSeasons) {
  struct Case { double rav; float hi, lo; };
  const Case cases[] = {
      {0.9, 0.98f, 0.75f},
      {0.1, 0.25f, 0.0f},
      {0.5, 0.65f, 0.35f},
  };
  for (const auto& c : cases) {
    auto J = general_job(2, 3, 9);
    J->RAV(2, 2) = c.rav;
    statistics_from_general(*J);
    for (int m = 1; m <= 12; ++m) {
      const float expected = m <= 3 ? c.lo : (m >= 7 && m <= 9) ? c.hi : static_cast<float>(c.rav);
      EXPECT_EQ(J->CORR(m, 2, 4).f(), expected) << c.rav << " column " << m;
      EXPECT_EQ(J->CORR(m, 2, 3), 0.0);  // the other station's preceding month
    }
  }
}

}  // namespace
}  // namespace flowsynth
