// Maximum and minimum volumes: of the recorded flows of a pass (runs broken by missing months,
// the combination series formed month by month) and of periods of a complete series.
#include "stats/volumes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stats/stats_fixture.h"
#include "support.h"

namespace flowsynth {
namespace {

using test::empty_pass;
using test::lines;
using test::record;
using test::record_year;

// The header of both tables for a year that opens in October.
const std::string kHeader =
    "  STA     10     11     12      1      2      3      4      5      6      7      8      9"
    "    1-MO    6-MO    54-MO   AV MO";

std::vector<std::string> recorded_report(Job& J) {
  test::Io io;
  recorded_volumes(J, io.units);
  return lines(io.report.text());
}

std::vector<std::string> recorded_tables(const std::string& max_row, const std::string& min_row) {
  return {
      "",      " MAXIMUM VOLUMES OF RECORDED FLOWS",
      kHeader, max_row,
      "",      " MINIMUM VOLUMES",
      kHeader, min_row,
  };
}

// One year: a month column without any value, a missing month splitting the year into runs of
// 2 and 9 months, and the rounding of 12.5 and 12.49.
TEST(RecordedVolumes, EmptyColumnAndLongVolumesPrintAsAsterisks) {
  auto J = empty_pass({101}, 1);
  record_year(*J, 1, 1, {12.5, 12.49, -1.0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  // 6-month volumes lie in the run of months 4..12 only: 21, 27, 33, 39. No run of 54 months.
  // Average 69.99 / 11 = 6.36.
  EXPECT_EQ(recorded_report(*J),
            recorded_tables("  101     13     12*******      1      2      3      4      5      6"
                            "      7      8      9      13      39*********       6",
                            "  101     13     12*******      1      2      3      4      5      6"
                            "      7      8      9       1      21*********"));
  EXPECT_EQ(J->VOL(3, 1), -1.0E9);
  EXPECT_EQ(J->VOL(18, 1), 1.0E9);
}

// Slot 201 holds exactly 54 consecutive months (flows 1..54); slot 202 holds 54 months of 1.0,
// one missing month and 55 months of 2.0, which are scanned as two separate runs.
TEST(RecordedVolumes, FiftyFourMonthRunsAndASplitRecord) {
  auto J = empty_pass({201, 202}, 10);
  for (int k = 1; k <= 54; ++k) record(*J, 1, (k - 1) / 12 + 1, (k - 1) % 12 + 1, k);
  for (int k = 1; k <= 110; ++k)
    if (k != 55) record(*J, 2, (k - 1) / 12 + 1, (k - 1) % 12 + 1, k < 55 ? 1.0 : 2.0);
  // 201: the one 54-month volume is 1 + ... + 54 = 1485; 6-month 49..54 = 309 and 1..6 = 21;
  // average 27.5, rounded up. 202: 54-month volumes 54 (first run) and 108 (second run only);
  // average 164 / 109.
  const auto r = recorded_report(*J);
  const std::vector<std::string> expected = {
      "",
      " MAXIMUM VOLUMES OF RECORDED FLOWS",
      kHeader,
      "  201     49     50     51     52     53     54     43     44     45     46     47     48"
      "      54     309     1485      28",
      "  202      2      2      2      2      2      2      2      2      2      2      2      2"
      "       2      12      108       2",
      "",
      " MINIMUM VOLUMES",
      kHeader,
      "  201      1      2      3      4      5      6      7      8      9     10     11     12"
      "       1      21     1485",
      "  202      1      1      1      1      1      1      1      1      1      1      1      1"
      "       1       6       54",
  };
  EXPECT_EQ(r, expected);
}

// A combination 0.5 x station 301 + 2.0 x station 302 is missing in every month in which either
// station is missing, whichever of them it is, and its runs restart after such a month.
TEST(RecordedVolumes, CombinationIsMissingWhenOneOfItsStationsIs) {
  auto J = empty_pass({301, 302}, 1);
  J->NCOMB = 1;
  J->NSTCMB(1) = 2;
  J->KCOMB(1, 1) = 1;
  J->KCOMB(1, 2) = 2;
  J->RATIO(1, 1) = 0.5;
  J->RATIO(1, 2) = 2.0;
  record_year(*J, 1, 1, {2, 4, -1, 8, 10, 12, 14, 16, 18, 20, 22, 24});
  record_year(*J, 2, 1, {1, 1, 1, 1, -1, 1, 1, 1, 1, 1, 1, 1});

  const auto r = recorded_report(*J);
  const double combination[12] = {3, 4, -1, 6, -1, 8, 9, 10, 11, 12, 13, 14};
  for (int m = 1; m <= 12; ++m) EXPECT_EQ(J->Q(month_index(1, m), 3), combination[m - 1]) << m;
  // Combination runs 3 4 | 6 | 8 .. 14: 6-month volumes 63 and 69, average 90 / 10.
  // Station 301: 6-month volumes 78 .. 114 in its run of nine months, average 150 / 11.
  const std::vector<std::string> expected = {
      "",
      " MAXIMUM VOLUMES OF RECORDED FLOWS",
      kHeader,
      "  301      2      4*******      8     10     12     14     16     18     20     22     24"
      "      24     114*********      14",
      "  302      1      1      1      1*******      1      1      1      1      1      1      1"
      "       1       6*********       1",
      "  997      3      4*******      6*******      8      9     10     11     12     13     14"
      "      14      69*********       9",
      "",
      " MINIMUM VOLUMES",
      kHeader,
      "  301      2      4*******      8     10     12     14     16     18     20     22     24"
      "       2      78*********",
      "  302      1      1      1      1*******      1      1      1      1      1      1      1"
      "       1       6*********",
      "  997      3      4*******      6*******      8      9     10     11     12     13     14"
      "       3      63*********",
  };
  EXPECT_EQ(r, expected);
}

// Flows equal to the year index: the periods of 20, 20 and 5 years of a 45-year completed
// record, the second starting at year 21.
TEST(PeriodVolumes, CompletedRecordInPeriodsOfMxrcsYears) {
  auto J = empty_pass({401}, 45);
  for (int iy = 1; iy <= 45; ++iy)
    for (int m = 1; m <= 12; ++m) J->Q(month_index(iy, m), 1) = iy;
  J->MXRCS = 20;
  J->ISTAGE = 1;
  test::Io io;
  completed_record_volumes(*J, io.units);
  EXPECT_EQ(J->IPER, 3);
  EXPECT_EQ(J->NYPER, 5);

  // Period 1, years 1..20: the largest 54-month volume is the last window (6 x 16 + 12 x (17 +
  // .. + 20) = 984); the smallest compared is months 2..55 (11 x 1 + 12 x (2 + 3 + 4) + 7 x 5).
  struct Period {
    const char* title;
    const char* max_row;
    const char* min_row;
  };
  const Period periods[] = {
      {" MAXIMUM VOLUMES FOR PERIOD  1 OF  20 YEARS OF RECORDED AND RECONSTITUTED FLOWS",
       "  401     20     20     20     20     20     20     20     20     20     20     20     20"
       "      20     120      984      11",
       "  401      1      1      1      1      1      1      1      1      1      1      1      1"
       "       1       6      154"},
      {" MAXIMUM VOLUMES FOR PERIOD  2 OF  20 YEARS OF RECORDED AND RECONSTITUTED FLOWS",
       "  401     40     40     40     40     40     40     40     40     40     40     40     40"
       "      40     240     2064      31",
       "  401     21     21     21     21     21     21     21     21     21     21     21     21"
       "      21     126     1234"},
      {" MAXIMUM VOLUMES FOR PERIOD  3 OF   5 YEARS OF RECORDED AND RECONSTITUTED FLOWS",
       "  401     45     45     45     45     45     45     45     45     45     45     45     45"
       "      45     270     2334      43",
       "  401     41     41     41     41     41     41     41     41     41     41     41     41"
       "      41     246     2314"},
  };
  std::vector<std::string> expected;
  for (const Period& p : periods) {
    for (const std::string line : {"", "", p.title, kHeader.c_str(), p.max_row, "",
                                   " MINIMUM VOLUMES", kHeader.c_str(), p.min_row})
      expected.push_back(line);
  }
  EXPECT_EQ(lines(io.report.text()), expected);
}

// A generation period of 4 years of steadily rising flows 1..48. The first full 6-month window
// (21) enters only the maximum, so the smallest 6-month volume is the second window, months
// 2..7 (27); 48 months hold no 54-month window: the maximum is the 48-month total and the
// minimum keeps 1.0E9. A generation period is read from year index 1 whatever IPER is.
TEST(PeriodVolumes, GenerationPeriodOfFourRisingYears) {
  auto J = empty_pass({501}, 10);
  for (int k = 1; k <= 120; ++k) J->Q(k + 1, 1) = k <= 48 ? k : 1000.0;
  J->ISTAGE = 0;
  J->MXRCS = 20;
  J->IPER = 2;
  J->NYPER = 4;
  test::Io io;
  period_volumes(*J, io.units);
  const auto r = lines(io.report.text());
  const std::vector<std::string> expected = {
      "",
      "",
      " MAXIMUM VOLUMES FOR PERIOD  2 OF   4 YEARS OF SYNTHETIC FLOWS",
      kHeader,
      "  501     37     38     39     40     41     42     43     44     45     46     47     48"
      "      48     273     1176      25",
      "",
      " MINIMUM VOLUMES",
      kHeader,
      "  501      1      2      3      4      5      6      7      8      9     10     11     12"
      "       1      27*********",
  };
  EXPECT_EQ(r, expected);
  ASSERT_EQ(r.size(), expected.size());
  EXPECT_EQ(r[8].size() + 8, r[4].size());
}

}  // namespace
}  // namespace flowsynth
