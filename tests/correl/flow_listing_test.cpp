// RECORDED AND RECONSTITUTED FLOWS: the back-transformation and its limits for reconstituted
// months, negative flows, rounding, the tandem flags, the year rows, means and punched cards,
// the PASS line and the records kept on scratch file B.
#include "correl/flow_listing.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "records/record.h"
#include "records/scratch.h"
#include "support.h"

namespace flowsynth {
namespace {

// One month column of a listing case: the deviate and the column's statistics.
struct Column {
  double z, g, sd, mean, incr, qmin;
  bool reconstituted;
};

// A job of one year (October to September, 1950) whose stations are all given the columns.
std::unique_ptr<Job> listing_job(int nsta, const std::vector<Column>& cols) {
  auto J = std::make_unique<Job>();
  J->NSTA = nsta;
  J->NYRS = 1;
  J->IYRA = 1949;
  J->NPASS = 1;
  J->IPASS = 1;
  J->IPCHQ = 1;
  J->MISS = 0;
  for (int m = 1; m <= 12; ++m) J->MONTH(m) = (m + 8) % 12 + 1;
  for (int s = 1; s <= nsta; ++s) {
    J->ISTA(s) = 100 + s;
    J->NUPST(s) = 0;
    for (int m = 1; m <= 12; ++m) {
      const Column& c = cols[m - 1];
      J->Q(month_index(1, m), s) = c.z;
      J->QFLAG(month_index(1, m), s) = c.reconstituted ? 'E' : ' ';
      J->SKEW(m, s) = c.g;
      J->STDDEV(m, s) = c.sd;
      J->XMEAN(m, s) = c.mean;
      J->INCRMT(m, s) = c.incr;
      J->QMIN(m, s) = c.qmin;
    }
  }
  return J;
}

// The twelve columns of the worked examples, one case per month column.
const std::vector<Column> kCases = {
    {3.0, 0.0, 0.6, 0.0, 0.0, 0.0, false},    // k = 3.0 recorded: 10^1.8 = 63.1
    {3.0, 0.0, 0.6, 0.0, 0.0, 0.0, true},     // reconstituted: k shrunk to 2.5, 10^1.5 = 31.6
    {-15.0, 0.5, 1.0, 5.0, 0.0, 0.0, true},   // g = 0.5: k = -4.07 raised to -4.0, 10^1
    {-15.0, 0.5, 1.0, 5.0, 0.0, 0.0, false},  // recorded: k = -4.07 stays, 8.55
    {15.0, -0.5, 0.25, 1.0, 0.0, 0.0, true},  // g = -0.5: k = 4.07 lowered to 4.0, 10^2
    {15.0, -0.5, 0.25, 1.0, 0.0, 0.0, false}, // recorded: 104.0
    {0.0, 0.0, 1.0, 0.0, 3.3, -1.0, false},   // 1 - 3.3 = -2.3 kept (QMIN < 0), prints -1
    {0.0, 0.0, 1.0, 0.0, 3.3, 0.0, false},    // the same made 0.0 (QMIN >= 0)
    {0.0, 0.0, 0.0, 1.0, -2.5, 0.0, false},   // 12.5 prints 13
    {0.0, 0.0, 0.0, 1.0, -2.49, 0.0, false},  // 12.49 prints 12
    {3.0, 0.0, 0.25, 1.0, 0.0, 0.0, true},    // STDDEV 0.25: k = 3.0 not shrunk, 10^1.75
    {0.5, 0.2, 0.2, 1.5, 0.5, 0.0, false},    // an ordinary month, 38.8
};

// The report lines after the page heading (form feed and banner).
std::vector<std::string> listing_lines(test::Io& io) {
  auto all = test::lines(io.report.text());
  EXPECT_GE(all.size(), 2u);
  return std::vector<std::string>(all.begin() + 2, all.end());
}

TEST(FlowsListing, WorkedExamplesInOneYear) {
  auto J = listing_job(1, kCases);
  test::Io io;
  flows_listing(*J, io.units);
  const std::vector<std::string> want = {
      " RECORDED AND RECONSTITUTED FLOWS",
      "",
      "  STA  YEAR      10      11      12       1       2       3       4       5       6       7"
      "       8       9      TOTAL",
      "  101  1950      63      32E     10E      9     100E    104      -1       0      13      12"
      "      56E     39        437",
      "",
      "    MEAN,       63.1    31.6    10.0     8.6   100.0   104.0    -2.3     0.0    12.5    12.5"
      "    56.2    38.8      437.0",
  };
  EXPECT_EQ(listing_lines(io), want);
  EXPECT_EQ(io.cards.text(), " 1011950    63    32    10     9   100   104    -1     0    13    12    56    39\n");
  EXPECT_EQ(J->Q(month_index(1, 7), 1), Real(-2.3));
  EXPECT_EQ(J->Q(month_index(1, 8), 1), 0.0);
  EXPECT_EQ(J->Q(1, 1), 0.0) << "the month before the period is not converted";
  EXPECT_EQ(io.units.B.size(), 0u) << "one pass: nothing kept on scratch file B";
  EXPECT_EQ(J->NRECB, 0);
}

TEST(FlowsListing, PunchedCardsReadBackAsFlowCards) {
  auto J = listing_job(2, kCases);
  J->NYRS = 2;
  for (int m = 1; m <= 12; ++m)
    for (int s = 1; s <= 2; ++s) {
      J->Q(month_index(2, m), s) = kCases[m - 1].z * 0.5;
      J->QFLAG(month_index(2, m), s) = ' ';
    }
  test::Io io;
  flows_listing(*J, io.units);
  // Every year row of the listing against its card, read with the flow-card layout.
  std::vector<std::string> rows;
  for (const auto& l : test::lines(io.report.text()))
    if (l.size() == 118 && l.compare(0, 3, "  1") == 0) rows.push_back(l);
  ASSERT_EQ(rows.size(), 4u);
  InUnit cards(13, "cards", io.cards.text());
  const Layout kFlowCardIn("(1X,I3,I4,12F6.0)");
  for (const auto& row : rows) {
    RecordReader r(cards, kFlowCardIn, "a punched flow card");
    EXPECT_EQ(r.i(), std::stoi(row.substr(1, 4)));
    EXPECT_EQ(r.i(), std::stoi(row.substr(5, 6)));
    long total = 0;
    for (int m = 1; m <= 12; ++m) {
      const int end = 19 + 8 * (m - 1);  // the flow field ends in column 19, 27, ..., 107
      const int printed = std::stoi(row.substr(end - 7, 7));
      EXPECT_EQ(r.f(), static_cast<float>(printed)) << row << " month " << m;
      total += printed;
    }
    EXPECT_EQ(total, std::stol(row.substr(108, 10))) << "the total is the sum of its months";
  }
}

TEST(FlowsListing, TandemFlagsCompareWithTheUpstreamSum) {
  // Flows made exact: STDDEV 0 and XMEAN 0 give 10^0 = 1, less the increment.
  auto flow = [](double q, bool e) { return Column{0.0, 0.0, 0.0, 0.0, 1.0 - q, 0.0, e}; };
  auto J = listing_job(3, std::vector<Column>(12, flow(10.0, false)));
  J->NUPST(3) = 2;
  J->KUSTA(3, 1) = 1;
  J->KUSTA(3, 2) = 2;
  const struct { double q; bool e; char flag; int printed; } downstream[] = {
      {20.0, false, '+', 20}, {30.0, false, ' ', 30}, {15.0, true, '=', 20},
      {25.0, true, 'E', 25},  {19.0, false, '+', 19},
  };
  for (int m = 1; m <= 5; ++m) {
    J->INCRMT(m, 3) = 1.0 - downstream[m - 1].q;
    J->QFLAG(month_index(1, m), 3) = downstream[m - 1].e ? 'E' : ' ';
  }
  test::Io io;
  flows_listing(*J, io.units);
  const auto all = test::lines(io.report.text());
  std::string row;
  for (const auto& l : all)
    if (l.compare(0, 6, "  103 ") == 0) row = l;
  ASSERT_FALSE(row.empty());
  for (int m = 1; m <= 5; ++m) {
    const int end = 19 + 8 * (m - 1);
    EXPECT_EQ(row[end], downstream[m - 1].flag) << "month " << m;
    EXPECT_EQ(std::stoi(row.substr(end - 7, 7)), downstream[m - 1].printed) << "month " << m;
  }
  EXPECT_EQ(J->Q(month_index(1, 3), 3), 20.0) << "raised to the sum";
}

TEST(FlowsListing, TandemWithAnUpstreamStationNotYetConvertedIsNotTested) {
  // Slot 1 is downstream of slot 2, which still holds deviates when slot 1 is converted.
  auto J = listing_job(2, std::vector<Column>(12, Column{0.0, 0.0, 0.0, 0.0, -4.0, 0.0, true}));
  J->NUPST(1) = 1;
  J->KUSTA(1, 1) = 2;
  for (int m = 1; m <= 12; ++m) J->Q(month_index(1, m), 2) = 10.0;  // above 5.0 as it stands
  test::Io io;
  flows_listing(*J, io.units);
  for (const auto& l : test::lines(io.report.text())) {
    if (l.compare(0, 6, "  101 ") != 0) continue;
    for (int m = 1; m <= 12; ++m) EXPECT_EQ(l[19 + 8 * (m - 1)], 'E') << l;
  }
  for (int m = 1; m <= 12; ++m) EXPECT_EQ(J->Q(month_index(1, m), 1), 5.0);
}

TEST(FlowsListing, SeveralPassesAddThePassLineAndKeepEveryStationOnB) {
  auto J = listing_job(2, kCases);
  J->NPASS = 2;
  J->IPASS = 2;
  J->NSTAPV = 1;  // slot 1 carried over from pass 1
  J->KFIRST = 2;
  test::Io io;
  // Pass 1 left two records on B; the retrieval of its station read the first one.
  for (int k = 0; k < 2; ++k) append_analysis_record(*J, io.units, 1);
  ScratchUnit b = ScratchUnit::B(*J, io.units);
  b.rewind();
  b.skip("a record");
  flows_listing(*J, io.units);

  const auto l = listing_lines(io);
  ASSERT_GE(l.size(), 3u);
  EXPECT_EQ(l[0], " RECORDED AND RECONSTITUTED FLOWS");
  EXPECT_EQ(l[1], " PASS  2");
  int rows_101 = 0, rows_102 = 0;
  for (const auto& s : l) {
    rows_101 += s.compare(0, 6, "  101 ") == 0;
    rows_102 += s.compare(0, 6, "  102 ") == 0;
  }
  EXPECT_EQ(rows_101, 0) << "a carried-over station is not listed";
  EXPECT_EQ(rows_102, 1);
  EXPECT_EQ(test::lines(io.cards.text()).size(), 1u) << "nor punched";

  EXPECT_EQ(J->NRECB, 4);
  EXPECT_EQ(J->IRECB, 4);
  ASSERT_EQ(io.units.B.size(), 4u);
  // Both stations' converted flows, the carried-over one included, read back exactly.
  auto K = std::make_unique<Job>();
  K->NYRS = 1;
  K->ISTA(1) = 101;
  K->ISTA(2) = 102;
  K->NRECB = J->NRECB;
  ScratchUnit kb = ScratchUnit::B(*K, io.units);
  kb.rewind();
  kb.skip("a record");
  kb.skip("a record");
  read_analysis_record(*K, io.units, 1);
  read_analysis_record(*K, io.units, 2);
  for (int t = 1; t <= 13; ++t) {
    EXPECT_EQ(K->Q(t, 1), J->Q(t, 1)) << "t " << t;
    EXPECT_EQ(K->Q(t, 2), J->Q(t, 2)) << "t " << t;
  }
  EXPECT_EQ(K->Q(month_index(1, 9), 1), 12.5);
}

}  // namespace
}  // namespace flowsynth
