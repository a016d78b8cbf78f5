// The scratch files between passes: record contents returned bit for bit, the counters, the
// forward-only search, and reads past the last record reported instead of crashing.
#include "records/scratch.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include "records/errors.h"
#include "support.h"

namespace flowsynth {
namespace {

std::unique_ptr<Job> new_job() { return std::make_unique<Job>(); }

// Comparing bit patterns tells -0.0 from 0.0, which == would treat as equal.
std::uint32_t bits(Real v) { return std::bit_cast<std::uint32_t>(v.f()); }

// Awkward 4-byte reals: a denormal, a negative zero, the largest finite value, one third.
const float kAwkward[] = {std::numeric_limits<float>::denorm_min(), -0.0f,
                          std::numeric_limits<float>::max(), 1.0f / 3.0f, -1.0E9f, 7.25f};

// The value repeats every 6 steps and the sign flip every 7, so the combination repeats after 42.
// For example, k = 3 gives minus one third and k = 10 gives +1.0E9.
float awkward(int k) { return kAwkward[k % 6] * (k % 7 == 3 ? -1.0f : 1.0f); }

// Expects the call to end the run with a FatalError naming the scratch unit.
template <class Fn>
void expect_fatal(Fn fn, const char* unit) {
  // ADD_FAILURE records a call that returned normally without leaving the test, so later checks
  // still run. An exception of another type is not caught here.
  try {
    fn();
    ADD_FAILURE() << "no error";
  } catch (const FatalError& e) {
    EXPECT_NE(e.text.find(unit), std::string::npos) << e.text;
    EXPECT_EQ(e.status, kExitFile);
  }
}

TEST(ScratchStationRecord, HoldsOneIntegerAndTwelveTimesNPlusFiveReals) {
  auto J = new_job();
  J->ISTA(2) = 204;
  for (int n : {1, 3, 5}) {
    ScratchFile::Record r = encode_station_record(*J, 2, n);
    // Each month has n coefficients and five other reals: mean, deviation, skew, increment and
    // residual. One slot gives 1 + 12 * 6 = 73 words, the first being the station number as a
    // plain integer.
    EXPECT_EQ(r.size(), 1u + 12u * (n + 5)) << "pass of " << n << " slots";
    EXPECT_EQ(r[0], 204u);
  }
  EXPECT_EQ(encode_station_record(*J, 2, 3).size(), 97u);   // 1 + 96
  EXPECT_EQ(encode_station_record(*J, 2, 5).size(), 121u);  // 1 + 120
}

TEST(ScratchStationRecord, ReturnsEveryValueExactlyIntoAnotherSlot) {
  auto J = new_job();
  test::Io io;
  J->NSTA = 3;
  J->ISTA(2) = 311;
  int k = 0;
  for (int m = 1; m <= 12; ++m) {
    // A month uses eight values of the sequence, so k ends at 96, the number of reals in a record
    // with three coefficients.
    J->XMEAN(m, 2) = awkward(k++);
    J->STDDEV(m, 2) = awkward(k++);
    J->SKEW(m, 2) = awkward(k++);
    J->INCRMT(m, 2) = awkward(k++);
    for (int c = 1; c <= 3; ++c) J->COEF(m, 2, c) = awkward(k++);
    J->RESID(m, 2) = awkward(k++);
  }
  // The count of coefficients written follows NSTA, here 3, and the read below must ask for the
  // same count. NRECA counts the records written, while IRECA is the position, which rewind() sets
  // to 0 and a read moves on.
  append_station_record(*J, io.units, 2);
  EXPECT_EQ(J->NRECA, 1);
  EXPECT_EQ(J->IRECA, 1);

  ScratchUnit::A(*J, io.units).rewind();
  EXPECT_EQ(J->IRECA, 0);
  J->ISTA(1) = 999;
  EXPECT_EQ(read_station_record(*J, io.units, 1, 3), 311);
  EXPECT_EQ(J->ISTA(1), 999) << "the caller compares the station number";
  EXPECT_EQ(J->IRECA, 1);
  // The read filled slot 1 and left slot 2 alone, so slot 2 still holds the values that were
  // written.
  for (int m = 1; m <= 12; ++m) {
    EXPECT_EQ(bits(J->XMEAN(m, 1)), bits(J->XMEAN(m, 2)));
    EXPECT_EQ(bits(J->STDDEV(m, 1)), bits(J->STDDEV(m, 2)));
    EXPECT_EQ(bits(J->SKEW(m, 1)), bits(J->SKEW(m, 2)));
    EXPECT_EQ(bits(J->INCRMT(m, 1)), bits(J->INCRMT(m, 2)));
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(bits(J->COEF(m, 1, c)), bits(J->COEF(m, 2, c)));
    EXPECT_EQ(bits(J->RESID(m, 1)), bits(J->RESID(m, 2)));
  }
}

TEST(ScratchStationRecord, ReadWithAnotherCountOfCoefficientsIsAnError) {
  // A pass that lost a station after its count was taken: the reader asks for more values
  // than the record holds, or takes the next pass's header for a station record.
  auto J = new_job();
  test::Io io;
  J->NSTA = 2;
  J->KFIRST = 1;
  J->ISTA(1) = 101;
  J->ISTA(2) = 102;
  append_station_record(*J, io.units, 1);
  append_pass_header(*J, io.units);
  ScratchUnit::A(*J, io.units).rewind();
  // With NSTA = 2 the record holds 1 + 12 * 7 = 85 words, but three coefficients ask for 97.
  expect_fatal([&] { read_station_record(*J, io.units, 1, 3); }, "scratch file A (unit 14)");
  // The count is right this time. The failed read has already moved past the station record, so
  // this one meets the pass header.
  expect_fatal([&] { read_station_record(*J, io.units, 1, 2); }, "scratch file A (unit 14)");
}

TEST(ScratchPassHeader, RoundTripWithoutTouchingTheStationTable) {
  auto J = new_job();
  test::Io io;
  J->KFIRST = 3;
  J->NSTA = 4;
  const int stations[] = {101, 205, 307, 999};
  for (int s = 1; s <= 4; ++s) J->ISTA(s) = stations[s - 1];
  append_pass_header(*J, io.units);
  ScratchUnit::A(*J, io.units).rewind();
  // Changed after the write, so that a read which restored the station table would show up below.
  J->ISTA(1) = 1;
  PassHeader h = read_pass_header(*J, io.units);
  EXPECT_EQ(h.KFIRST, 3);
  EXPECT_EQ(h.NSTA, 4);
  // The header's own station list counts from 0, the job's table from 1.
  for (int s = 1; s <= 4; ++s) EXPECT_EQ(h.ISTA[s - 1], stations[s - 1]);
  EXPECT_EQ(J->ISTA(1), 1);
  // The header was the one record on the file, so a second read runs past the end.
  expect_fatal([&] { read_pass_header(*J, io.units); }, "scratch file A (unit 14)");
}

// Pass 1 of two stations writes their analysis records; pass 2 looks for them again.
struct TwoAnalysisRecords {
  std::unique_ptr<Job> J = new_job();
  test::Io io;
  TwoAnalysisRecords() {
    J->NYRS = 2;
    J->ISTA(1) = 101;
    J->ISTA(2) = 102;
    // Two years take t = 1 to 25: the month before the first year, then 24 months. One station's
    // flows are positive and the other's negative, so swapped records cannot pass unnoticed.
    for (int t = 1; t <= 25; ++t) {
      J->Q(t, 1) = 100.0 + t + 0.1;
      J->Q(t, 2) = -(200.0 + t) / 3.0;
    }
    append_analysis_record(*J, io.units, 1);
    append_analysis_record(*J, io.units, 2);
    // Leaves the unit at its first record with NRECB still 2, ready for searches or for
    // position_at_end().
    ScratchUnit::B(*J, io.units).rewind();
  }
};

TEST(ScratchAnalysisRecords, SearchInSlotOrderFindsBoth) {
  TwoAnalysisRecords f;
  Job& J = *f.J;
  EXPECT_EQ(J.NRECB, 2);
  Real want1[26], want2[26];
  for (int t = 1; t <= 25; ++t) { want1[t] = J.Q(t, 1); want2[t] = J.Q(t, 2); }
  // Pass 2 keeps both stations in the same order, into slots 1 and 2 that it cleared.
  for (int t = 1; t <= 25; ++t) J.Q(t, 1) = J.Q(t, 2) = -1.0;
  // The order of these calls matters: each search goes on from the record where the last one
  // stopped, and 101 was written before 102.
  read_analysis_record(J, f.io.units, 1);
  read_analysis_record(J, f.io.units, 2);
  EXPECT_EQ(J.IRECB, 2);
  for (int t = 1; t <= 25; ++t) {
    EXPECT_EQ(bits(J.Q(t, 1)), bits(want1[t])) << "t " << t;
    EXPECT_EQ(bits(J.Q(t, 2)), bits(want2[t])) << "t " << t;
  }
}

TEST(ScratchAnalysisRecords, SearchInReverseOrderRunsPastTheEnd) {
  TwoAnalysisRecords f;
  Job& J = *f.J;
  // The record is chosen by the station number in ISTA; the slot just says where its flows go.
  J.ISTA(1) = 102;  // the pass card lists the later station first
  J.ISTA(2) = 101;
  // The search for 102 skips the record of 101 and stops at position 2, with nothing left ahead
  // for the next search.
  read_analysis_record(J, f.io.units, 1);
  EXPECT_EQ(J.IRECB, 2);
  try {
    read_analysis_record(J, f.io.units, 2);
    ADD_FAILURE() << "the search for 101 should have run past the end";
  } catch (const FatalError& e) {
    EXPECT_NE(e.text.find("scratch file B (unit 12)"), std::string::npos) << e.text;
    EXPECT_NE(e.text.find("station 101"), std::string::npos) << e.text;
    EXPECT_EQ(e.status, kExitFile);
  }
}

TEST(ScratchAnalysisRecords, AStationWrittenTwiceIsFoundInItsFirstPlace) {
  TwoAnalysisRecords f;
  Job& J = *f.J;
  // Pass 2 lists station 101 again (its own analysis record, with other flows).
  ScratchUnit b = ScratchUnit::B(J, f.io.units);
  // An append goes where the unit stands and drops whatever follows. The fixture left B rewound,
  // so without this step the first two records would be lost.
  b.position_at_end();
  EXPECT_EQ(J.IRECB, 2);
  for (int t = 1; t <= 25; ++t) J.Q(t, 1) = 5.0;
  append_analysis_record(J, f.io.units, 1);
  EXPECT_EQ(J.NRECB, 3);
  b.rewind();
  read_analysis_record(J, f.io.units, 1);
  // 100 + 2 + 0.1 comes from the first record of 101; the later one would give 5.0. The search
  // stops at the first match, hence position 1.
  EXPECT_EQ(J.Q(2, 1), 102.1f);
  EXPECT_EQ(J.IRECB, 1);
}

TEST(ScratchGenerationRecords, HoldTheMonthsOfThePeriodOnly) {
  auto J = new_job();
  test::Io io;
  J->NYPER = 2;
  J->ISTA(3) = 303;
  // Multiples of 0.25 of this size are exact in a 4-byte real, so the values read back can be
  // compared with == below.
  for (int t = 1; t <= 26; ++t) J->Q(t, 3) = 0.25 * t - 2.0;
  append_generation_record(*J, io.units, 3);
  ScratchUnit b = ScratchUnit::B(*J, io.units);
  b.rewind();
  // This direct read uses up the record to count its words, so the unit is rewound again before
  // the search for 303.
  EXPECT_EQ(b.read("a record").size(), 1u + 24u);
  b.rewind();
  J->ISTA(1) = 303;
  // Two years cover t = 2 to 25. The markers at 1 and 26 lie just outside and must survive the
  // read.
  J->Q(1, 1) = 77.0;
  J->Q(26, 1) = 77.0;
  read_generation_record(*J, io.units, 1);
  for (int t = 2; t <= 25; ++t) EXPECT_EQ(J->Q(t, 1), 0.25 * t - 2.0) << "t " << t;
  EXPECT_EQ(J->Q(1, 1), 77.0f) << "the month before the period is not on the record";
  EXPECT_EQ(J->Q(26, 1), 77.0f);
}

TEST(ScratchPosition, SkipsToTheWrittenCountAtMostTheBound) {
  auto J = new_job();
  test::Io io;
  ScratchUnit b = ScratchUnit::B(*J, io.units);
  J->ISTA(1) = 1;
  J->NYRS = 1;
  for (int k = 0; k < 120; ++k) append_analysis_record(*J, io.units, 1);
  b.rewind();
  // 120 records are written, but the bound is smaller, so the unit stops after 100. The append
  // that follows becomes record 101 and the 20 old records behind it are gone.
  b.position_at_end(100);
  EXPECT_EQ(J->IRECB, 100) << "gives up after 100 records";
  append_analysis_record(*J, io.units, 1);
  EXPECT_EQ(io.units.B.size(), 101u) << "and appends from where it stands";

  b.rewind();
  // Set to the number of records now on the file, which the call without an argument must reach
  // exactly.
  J->NRECB = 101;
  b.position_at_end();
  EXPECT_EQ(J->IRECB, 101);
}

TEST(ScratchPosition, WrittenCountBeyondTheRecordsIsAnError) {
  auto J = new_job();
  test::Io io;
  J->NYRS = 1;
  append_analysis_record(*J, io.units, 1);
  ScratchUnit b = ScratchUnit::B(*J, io.units);
  b.rewind();
  // Claims three records where one exists. The bound of 100 does not limit this, so the skip runs
  // past the end of the file.
  J->NRECB = 3;
  expect_fatal([&] { b.position_at_end(100); }, "scratch file B (unit 12)");
}

TEST(ScratchRestart, WritingAfreshReplacesTheOldRecords) {
  // Generation, pass 1 of a period: B is written again from its first record.
  auto J = new_job();
  test::Io io;
  J->NYRS = 1;
  J->NYPER = 1;
  J->ISTA(1) = 101;
  J->ISTA(2) = 102;
  append_analysis_record(*J, io.units, 1);
  append_analysis_record(*J, io.units, 2);
  ScratchUnit b = ScratchUnit::B(*J, io.units);
  // Brings the written count back to none, so that position_at_end() stays at the start instead of
  // skipping two old records, and the next append becomes the first record.
  b.restart_writing();
  b.rewind();
  b.position_at_end();
  append_generation_record(*J, io.units, 2);
  EXPECT_EQ(J->NRECB, 1);
  EXPECT_EQ(io.units.B.size(), 1u);
  b.rewind();
  J->ISTA(3) = 101;
  // The file now holds 102 alone. A search for 101 would succeed if the old analysis records were
  // still there.
  expect_fatal([&] { read_generation_record(*J, io.units, 3); }, "scratch file B (unit 12)");
}

}  // namespace
}  // namespace flowsynth
