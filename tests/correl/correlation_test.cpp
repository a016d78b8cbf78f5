// Correlation coefficients of the normal standard deviates: the sums, the coefficients, the
// standard-deviation test, the report and the filling of undefined coefficients.
#include "correl/correlation.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "driver/run.h"
#include "support.h"

namespace flowsynth {
namespace {

constexpr int kStationNumbers[] = {2201, 2305, 2410};

// The test deviate of slot s in month t: a multiple of 1/4 between -2.25 and 2.25, exact in a
// 4-byte real, so that every sum of the tests is exact and only the coefficient formula rounds.
double deviate(int t, int s) { return ((t * t * (s + 2) + 5 * t * s + 3 * s) % 19 - 9) / 4.0; }

// A job holding deviates for `nsta` stations and `nyrs` years of a water year that opens in
// October; Q(1,s) and the (year, month position, slot) triples of `missing` hold 1.0E9.
std::unique_ptr<Job> deviates_job(int nsta, int nyrs,
                                  const std::vector<std::array<int, 3>>& missing = {}) {
  auto J = std::make_unique<Job>();
  std::memcpy(J->STAMP, test::kStamp, 23);
  J->NSTA = nsta;
  J->NYRS = nyrs;
  for (int m = 1; m <= 12; ++m) J->MONTH(m) = (m + 8) % 12 + 1;
  for (int s = 1; s <= nsta; ++s) {
    J->ISTA(s) = kStationNumbers[s - 1];
    for (int m = 1; m <= 12; ++m) J->STDDEV(m, s) = 0.3;
    J->Q(1, s) = BIG;
    for (int t = 2; t <= 12 * nyrs + 1; ++t) J->Q(t, s) = deviate(t, s);
  }
  for (const auto& [iy, m, s] : missing) J->Q(month_index(iy, m), s) = BIG;
  return J;
}

std::string report_of(Job& J) {
  test::Io io;
  correlation_report(J, io.units);
  return io.report.text();
}

// The lines of month position m's block in a report of nsta stations.
std::vector<std::string> block(const std::string& report, int nsta, int m) {
  const auto all = test::lines(report);
  const int size = 7 + 2 * nsta;
  const int first = 2 + (m - 1) * size;
  if (static_cast<int>(all.size()) < first + size) return {};
  return {all.begin() + first, all.begin() + first + size};
}

// Expected values were computed by a short python3 script, independently of this code: the
// ordinary product-moment correlation in double precision of the same deviates, taken over the
// months where both series are recorded (the preceding month from the month before), with
// fewer than three pairs printed as -4.000; none lies near a rounding boundary of F7.3.
TEST(CorrelationReport, RawBlockOfThreeStationsMatchesAnIndependentComputation) {
  // Station 2410 is missing in October of year 3, leaving it two pairs with the preceding
  // September; the first October has no preceding month at all.
  auto J = deviates_job(3, 4, {{3, 1, 3}});
  compute_correlations(*J);
  const std::vector<std::string> expected = {
      "",
      "",
      " RAW CORRELATION COEFFICIENTS FOR MONTH 10",
      "",
      "   STA   2201   2305   2410",
      "                     WITH CURRENT MONTH",
      "  2201  1.000  0.642 -0.693",
      "  2305  0.642  1.000 -0.381",
      "  2410 -0.693 -0.381  1.000",
      "                     WITH PRECEDING MONTH AT ABOVE STATION",
      "  2201  0.870  0.615 -0.819",
      "  2305  0.082  0.998 -0.936",
      "  2410 -4.000 -4.000 -4.000",
  };
  EXPECT_EQ(block(report_of(*J), 3, 1), expected);
}

TEST(CorrelationReport, PageHeadingThenTwelveBlocksTitledByStage) {
  struct { int istage; const char* title; } cases[] = {
      {-1, " RAW CORRELATION COEFFICIENTS FOR MONTH"},
      {0, " RAW CORRELATION COEFFICIENTS FOR MONTH"},
      {1, " CONSISTENT CORRELATION MATRIX FOR MONTH"},
      {2, " CONSISTENT CORRELATION MATRIX FOR MONTH"},
  };
  for (const auto& c : cases) {
    auto J = deviates_job(2, 3);
    compute_correlations(*J);
    J->ISTAGE = c.istage;
    const std::string report = report_of(*J);
    const auto all = test::lines(report);
    ASSERT_EQ(all.size(), 2u + 12u * 11u) << c.istage;
    EXPECT_EQ(all[0], "\f");
    EXPECT_EQ(all[1].substr(0, 11), " Kestelmark");
    for (int m = 1; m <= 12; ++m) {
      char month[4];
      std::snprintf(month, sizeof month, "%3d", J->MONTH(m));
      EXPECT_EQ(block(report, 2, m)[2], c.title + std::string(month)) << c.istage << " m" << m;
    }
  }
}

TEST(Correlation, FirstMonthNeverEntersAPrecedingMonthSum) {
  auto J = deviates_job(2, 3);
  compute_correlations(*J);
  for (int s = 1; s <= 2; ++s) {
    EXPECT_EQ(J->NPAIR(1, s, 3 - s), 3) << s;  // the other station, same month
    for (int j = 3; j <= 4; ++j) {
      EXPECT_EQ(J->NPAIR(1, s, j), 2) << s << "," << j;  // Octobers of years 2 and 3 only
      EXPECT_EQ(J->NPAIR(2, s, j), 3) << s << "," << j;
    }
  }
  // October of years 2 and 3 (t = 14, 26) with the Septembers before them (t = 13, 25).
  EXPECT_EQ(J->SUMX(1, 1, 3), deviate(14, 1) + deviate(26, 1));
  EXPECT_EQ(J->SUMY(1, 1, 3), deviate(13, 1) + deviate(25, 1));
  EXPECT_EQ(J->SUMY(1, 2, 3), deviate(13, 1) + deviate(25, 1));
  EXPECT_EQ(J->SUMYY(1, 2, 4), deviate(13, 2) * deviate(13, 2) + deviate(25, 2) * deviate(25, 2));
}

TEST(Correlation, SameMonthSumsAreMirroredWithTheRolesExchanged) {
  auto J = deviates_job(3, 3, {{2, 6, 1}, {3, 6, 2}});
  compute_correlations(*J);
  for (int m = 1; m <= 12; ++m)
    for (int s = 1; s <= 3; ++s)
      for (int j = 1; j <= 3; ++j) {
        if (j == s) continue;
        EXPECT_EQ(J->NPAIR(m, j, s), J->NPAIR(m, s, j));
        EXPECT_EQ(J->SUMX(m, j, s).f(), J->SUMY(m, s, j).f());
        EXPECT_EQ(J->SUMXX(m, j, s).f(), J->SUMYY(m, s, j).f());
        EXPECT_EQ(J->SUMXY(m, j, s).f(), J->SUMXY(m, s, j).f());
        EXPECT_EQ(J->CORR(m, j, s).f(), J->CORR(m, s, j).f());
      }
  EXPECT_EQ(J->NPAIR(6, 1, 2), 1);  // month 6 of year 1 is the only one both recorded
  EXPECT_EQ(J->SUMXY(6, 1, 2), deviate(month_index(1, 6), 1) * deviate(month_index(1, 6), 2));
}

// A station whose logarithms of a column hardly vary has 0.000 with every companion of that
// column, and so has every station that has it as its preceding month in the next column. All
// other coefficients are those of the same deviates with ordinary standard deviations.
TEST(Correlation, FlatColumnGivesZeroWithItsCompanions) {
  struct Case {
    int m, s;
    float stddev;
    std::vector<std::array<int, 3>> zeroed;
  };
  const Case cases[] = {
      {4, 1, 5.0e-5f, {{4, 1, 2}, {4, 1, 3}, {4, 1, 4}, {5, 1, 3}, {5, 2, 3}}},
      {1, 2, 5.0e-5f, {{1, 1, 2}, {1, 2, 3}, {1, 2, 4}, {2, 1, 4}, {2, 2, 4}}},
      {12, 1, 0.0f, {{12, 1, 2}, {12, 1, 3}, {12, 1, 4}, {1, 1, 3}, {1, 2, 3}}},
      {4, 1, 2.0e-4f, {}},
  };
  auto base = deviates_job(2, 4);
  compute_correlations(*base);
  for (const auto& c : cases) {
    auto J = deviates_job(2, 4);
    J->STDDEV(c.m, c.s) = c.stddev;
    compute_correlations(*J);
    auto zeroed = [&](int m, int s, int j) {
      for (const auto& z : c.zeroed)
        if (z[0] == m && ((z[1] == s && z[2] == j) || (j <= 2 && z[1] == j && z[2] == s)))
          return true;
      return false;
    };
    for (int m = 1; m <= 12; ++m)
      for (int s = 1; s <= 2; ++s)
        for (int j = 1; j <= 4; ++j) {
          if (zeroed(m, s, j)) {
            EXPECT_NE(base->CORR(m, s, j).f(), 0.0f);
            EXPECT_EQ(J->CORR(m, s, j).f(), 0.0f) << c.m << "," << c.s << ": " << m << s << j;
          } else {
            EXPECT_EQ(J->CORR(m, s, j).f(), base->CORR(m, s, j).f()) << m << s << j;
          }
        }
  }
}

TEST(Correlation, OneStationHasItsLagOneCorrelationAndNoFilling) {
  // November is missing in years 1 and 3: November and December each keep two pairs of
  // consecutive months, so their lag-one correlations are not computed.
  auto J = deviates_job(1, 4, {{1, 2, 1}, {3, 2, 1}});
  J->IANAL = 1;
  J->IGNRL = 0;
  J->MISS = 0;
  compute_correlations(*J);
  const std::string report = report_of(*J);
  // Lag-one correlations by the independent computation described above.
  const char* lag[] = {"  0.870", " -4.000", " -4.000", " -0.616"};
  for (int m = 1; m <= 4; ++m) {
    auto b = block(report, 1, m);
    ASSERT_EQ(b.size(), 9u);
    EXPECT_EQ(b[4], "   STA   2201");
    EXPECT_EQ(b[6], "  2201  1.000");
    EXPECT_EQ(b[8], std::string("  2201") + lag[m - 1]) << m;
  }
  test::Io io;
  EXPECT_EQ(run_stage(*J, io.units, Stage::T6), Stage::T7);
  EXPECT_EQ(J->CORR(2, 1, 2).f(), -4.0f);
  EXPECT_EQ(J->CORR(3, 1, 2).f(), -4.0f);
}

TEST(Correlation, FewerThanThreeCommonMonthsIsFilledFromThePrecedingMonths) {
  // In February (position 5) station 2201 lacks years 1 and 2 and station 2305 years 4 and 5:
  // they share one February, but each has three with the Januaries before them.
  auto J = deviates_job(2, 5, {{1, 5, 1}, {2, 5, 1}, {4, 5, 2}, {5, 5, 2}});
  compute_correlations(*J);
  const auto raw = block(report_of(*J), 2, 5);
  ASSERT_EQ(raw.size(), 11u);
  EXPECT_EQ(raw[2], " RAW CORRELATION COEFFICIENTS FOR MONTH  2");
  EXPECT_EQ(raw[6], "  2201  1.000 -4.000");
  EXPECT_EQ(raw[7], "  2305 -4.000  1.000");
  EXPECT_EQ(raw[9], "  2201 -0.255  0.204");
  EXPECT_EQ(raw[10], "  2305  0.904  0.994");

  auto before = J->CORR;
  fill_undefined_correlations(*J);
  // The midpoint of the bounds from the two preceding-month companions, computed in double
  // precision by the same script from its coefficients.
  EXPECT_NEAR(J->CORR(5, 1, 2), 0.1399291, 2e-6);
  EXPECT_EQ(J->CORR(5, 2, 1).f(), J->CORR(5, 1, 2).f());
  for (int m = 1; m <= 12; ++m)
    for (int s = 1; s <= 2; ++s)
      for (int j = 1; j <= 4; ++j) {
        if (m == 5 && s + j == 3) continue;
        EXPECT_EQ(J->CORR(m, s, j).f(), before(m, s, j).f()) << m << s << j;
      }
}

// The filling alone, on coefficients set by hand; every coefficient not named is undefined.
// The expected values are the bounds a*b +- sqrt((1-a*a)(1-b*b)) and their midpoint carried out
// by a short python3 script with w, u and the result rounded to 4 bytes at each step (without
// that rounding "one usable" would give 0.48000002 and the last case 0.28800002).
TEST(FillUndefined, BoundsFromTheOtherCompanions) {
  struct Coef { int m, s, j; double r; };
  struct Case {
    const char* name;
    int nsta;
    std::vector<Coef> given;
    std::vector<Coef> expected;
  };
  const Case cases[] = {
      // Bounds 0.96 / 0.0 from k = 3 and 0.5237 / -0.3437 from k = 4: hi from one, lo from the other.
      {"both preceding months usable", 2,
       {{5, 1, 3, 0.6}, {5, 2, 3, 0.8}, {5, 1, 4, 0.9}, {5, 2, 4, 0.1}},
       {{5, 1, 2, 0.26185253262519836}, {5, 2, 1, 0.26185253262519836}}},
      {"one usable", 2, {{5, 1, 3, 0.6}, {5, 2, 3, 0.8}, {5, 1, 4, 0.9}},
       {{5, 1, 2, 0.4800000488758087}, {5, 2, 1, 0.4800000488758087}}},
      {"none usable", 2, {{5, 2, 3, 0.8}, {5, 1, 4, 0.9}}, {{5, 1, 2, 0.0}, {5, 2, 1, 0.0}}},
      // Station 1 with its own preceding month in the first column: its bound with the
      // preceding month of station 2 takes their correlation in the twelfth column (0.9), not
      // the first (0.0).
      {"preceding-month pair in the preceding column", 2,
       {{1, 1, 2, 0.0}, {1, 1, 4, 0.7}, {12, 1, 2, 0.9}},
       {{1, 1, 3, 0.6299999952316284}}},
      // (1,2) is filled from k = 4 first and then bounds (1,3) with the 0.8 of stations 2 and 3.
      {"a coefficient filled earlier bounds a later one", 3,
       {{3, 2, 3, 0.8}, {3, 1, 4, 0.6}, {3, 2, 4, 0.6}},
       {{3, 1, 2, 0.36000001430511475}, {3, 1, 3, 0.2879999876022339},
        {3, 3, 1, 0.2879999876022339}}},
  };
  for (const auto& c : cases) {
    auto J = std::make_unique<Job>();
    J->NSTA = c.nsta;
    J->CORR.fill(-4.0);
    for (int m = 1; m <= 12; ++m)
      for (int s = 1; s <= c.nsta; ++s) J->CORR(m, s, s) = 1.0;
    for (const auto& g : c.given) {
      J->CORR(g.m, g.s, g.j) = g.r;
      if (g.j <= c.nsta) J->CORR(g.m, g.j, g.s) = g.r;
    }
    fill_undefined_correlations(*J);
    for (const auto& e : c.expected)
      EXPECT_EQ(J->CORR(e.m, e.s, e.j).f(), static_cast<float>(e.r))
          << c.name << ": " << e.m << e.s << e.j;
    for (const auto& g : c.given) EXPECT_EQ(J->CORR(g.m, g.s, g.j).f(), static_cast<float>(g.r));
    for (int m = 1; m <= 12; ++m)
      for (int s = 1; s <= c.nsta; ++s)
        for (int j = 1; j <= 2 * c.nsta; ++j)
          EXPECT_GE(J->CORR(m, s, j), -1.0) << c.name << ": left undefined " << m << s << j;
  }
}

}  // namespace
}  // namespace flowsynth
