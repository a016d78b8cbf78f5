// Jobs of several passes: the kept stations read back from the scratch files, the pass card and
// its errors, and the generation that replays the passes in every period.
#include "gen/passes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "deck/pass_fixture.h"
#include "driver/run.h"
#include "gen/gen_fixture.h"
#include "gen/generation.h"
#include "gen/schedule.h"
#include "records/errors.h"
#include "records/scratch.h"
#include "support.h"

namespace flowsynth {
namespace {

using Cards = std::vector<std::string>;

const char kTwoPassDeck[] = "decks/pass_two_passes.dat";

std::uint32_t bits(Real v) { return std::bit_cast<std::uint32_t>(v.f()); }

// The ten flow cards 1950-1959 of a station of the two-pass deck, under another station number
// when `as` is given.
Cards station_cards(int station, int as = 0) {
  Cards out;
  const std::string key = " " + std::to_string(station) + "19";
  for (const auto& l : test::lines(test::read_test_file(kTwoPassDeck))) {
    if (l.rfind(key, 0) != 0) continue;
    out.push_back(as == 0 ? l : " " + std::to_string(as) + l.substr(4));
  }
  return out;
}

struct Control {
  int NYRG = 20, NYMXG = 20, NPASS = 2, IPCHQ = 0;
  int NPROJ = 0, IYRPJ = 0, MTHPJ = 0, LYRPJ = 0;
};

// The title and job-control cards of a job whose analysis year opens in October 1950.
Cards job_cards(const std::string& title, const Control& c) {
  return {"A" + title, " ", " ",
          test::group_card({1950, 10, 1, 0, c.NYRG, c.NYMXG, c.NPASS, c.IPCHQ, 0, 0}),
          test::group_card({0, 0, 0, 0, c.NPROJ, c.IYRPJ, c.MTHPJ, c.LYRPJ})};
}

// One pass: its pass card (none for pass 1), the flow cards of its new stations, the end card.
Cards pass_cards(const std::string& pass_card, const Cards& flows) {
  Cards out;
  if (!pass_card.empty()) out.push_back(pass_card);
  out.insert(out.end(), flows.begin(), flows.end());
  out.push_back(test::kEndCard);
  return out;
}

Cards concat(std::initializer_list<Cards> parts) {
  Cards out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A job of one pass after the jobs under test: it must still run.
const Cards kNextJob =
    concat({job_cards(" NEXT JOB", Control{0, 0, 1}), pass_cards("", station_cards(101))});
const Cards kEndingJob = {"A END", " ", " ", test::group_card({1950, 10, 0, 0, 0, 0, 0, 0, 0, 0}),
                          test::group_card({0, 0, 0, 0, 0, 0, 0, 0})};

// The two-pass deck with other job-control values: pass 1 gauges 101, 102 and 103, pass 2 keeps
// 101 and 103 and adds 201 and 202.
std::string two_pass_deck(const Control& c) {
  const Cards pass1 = concat({station_cards(101), station_cards(102), station_cards(103)});
  const Cards pass2 = concat({station_cards(201), station_cards(202)});
  return test::deck(concat({job_cards(" TWO PASSES", c), pass_cards("", pass1),
                            pass_cards(test::group_card({2, 101, 103}), pass2), kEndingJob}));
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// The rows "(1X,I4,I6,12I8,I10)" of a station in a listing of generated flows.
std::size_t generated_rows(const std::string& page, int station) {
  std::size_t n = 0;
  const std::string head = "  " + std::to_string(station) + " ";
  for (const auto& l : test::lines(page))
    if (l.size() == 117 && l.rfind(head, 0) == 0) ++n;
  return n;
}

// The report from the given text on, as far as the next page.
std::string page_from(const std::string& report, const std::string& text) {
  const std::size_t p = report.find(text);
  if (p == std::string::npos) return "<" + text + " not found>";
  return report.substr(p, report.find('\f', p) - p);
}

// The first job of a deck, stage by stage as the run driver carries it out, until the job ends
// or `stop` holds before a stage; returns that stage (Search when the job ended).
template <class Stop>
Stage run_first_job(Job& J, test::Io& io, Stop stop) {
  std::memcpy(J.STAMP, test::kStamp, 23);
  Stage stage = Stage::Search;
  do {
    if (stop(J, stage)) return stage;
    try {
      stage = run_stage(J, io.units, stage);
    } catch (const JobEnd& e) {
      report_job_end(J, io.units, e);
      stage = Stage::Search;
    }
  } while (stage != Stage::Search && stage != Stage::RunEnd);
  return stage;
}

Stage run_first_job(Job& J, test::Io& io) {
  return run_first_job(J, io, [](const Job&, Stage) { return false; });
}

TEST(TwoPasses, KeptStationsComeBackBitForBit) {
  test::Io io(two_pass_deck({}));
  auto J = std::make_unique<Job>();
  const Stage at =
      run_first_job(*J, io, [](const Job& j, Stage s) { return s == Stage::T12 && j.IPASS == 1; });
  ASSERT_EQ(at, Stage::T12);
  regression_setup(*J, io.units);
  const auto pass1 = std::make_unique<Job>(*J);
  ASSERT_EQ(pass1->NSTA, 3);
  ASSERT_TRUE(end_of_pass(*J, io.units));

  EXPECT_EQ(J->IPASS, 2);
  EXPECT_EQ(J->NSTAPV, 2);
  EXPECT_EQ(J->KFIRST, 3);
  EXPECT_TRUE(io.report.text().ends_with(
      "\f\n Kestelmark Basin Water Service, Norva, Processing :  5-MAR-2001 09:07:03.04"
      "                                /TALOM/ORVANE/\n"
      "0PASS  2\n STA(S) FROM PREVIOUS PASSES   101   103\n"));
  // Station 101 was slot 1 of pass 1, station 103 slot 3; both come back as pass 1 left them
  // at its regression set-up: the completed flows with the month before the period, the
  // statistics and the three coefficients of pass 1 per month.
  const int from[] = {0, 1, 3};
  for (int s = 1; s <= 2; ++s) {
    const int p = from[s];
    EXPECT_EQ(J->ISTA(s), pass1->ISTA(p));
    for (int t = 1; t <= 121; ++t) ASSERT_EQ(bits(J->Q(t, s)), bits(pass1->Q(t, p))) << t;
    for (int m = 1; m <= 12; ++m) {
      EXPECT_EQ(bits(J->XMEAN(m, s)), bits(pass1->XMEAN(m, p)));
      EXPECT_EQ(bits(J->STDDEV(m, s)), bits(pass1->STDDEV(m, p)));
      EXPECT_EQ(bits(J->SKEW(m, s)), bits(pass1->SKEW(m, p)));
      EXPECT_EQ(bits(J->INCRMT(m, s)), bits(pass1->INCRMT(m, p)));
      for (int k = 1; k <= 3; ++k) EXPECT_EQ(bits(J->COEF(m, s, k)), bits(pass1->COEF(m, p, k)));
      EXPECT_EQ(bits(J->RESID(m, s)), bits(pass1->RESID(m, p)));
      EXPECT_EQ(J->NYEARS(m, s), 10);  // a completed record: every year
    }
    EXPECT_EQ(J->NUPST(s), 0);
  }
  // Scratch file A holds pass 1's header and its three station records of 1 + 12 * 8 values.
  EXPECT_EQ(J->NRECA, 4);
  EXPECT_EQ(io.units.A.size(), 4u);
}

// Pass 2 converts the deviates that pass 1 generated for the stations it keeps: their flows are
// pass 1's, bit for bit. Period 1 of 20 years is generated twice from the same analysis, once
// as a short last period that lists pass 1 only (NYMXG 30), once with both passes (NYMXG 0).
// Twenty years rescale the deviates of columns with skew over the period, the kept slots
// included.
TEST(TwoPasses, KeptStationsOfPassTwoHaveTheFlowsOfPassOne) {
  test::Io short_io(two_pass_deck(Control{20, 30}));
  auto first = std::make_unique<Job>();
  run_first_job(*first, short_io);
  ASSERT_EQ(first->IPASS, 1);
  ASSERT_EQ(first->ISTA(1), 101);
  ASSERT_EQ(first->ISTA(3), 103);

  test::Io both_io(two_pass_deck(Control{20, 0}));
  auto both = std::make_unique<Job>();
  run_first_job(*both, both_io);
  ASSERT_EQ(both->IPASS, 1);  // back to 1 after the last pass of the last period
  ASSERT_EQ(both->NSTAPV, 2);
  ASSERT_EQ(both->ISTA(1), 101);
  ASSERT_EQ(both->ISTA(2), 103);
  EXPECT_EQ(both->YRSG.f(), 20.0f);
  EXPECT_NE(both->SKEW(1, 1).f(), 0.0f);

  for (int t = 2; t <= 241; ++t) {
    ASSERT_EQ(bits(both->Q(t, 1)), bits(first->Q(t, 1))) << "101, month " << t;
    ASSERT_EQ(bits(both->Q(t, 2)), bits(first->Q(t, 3))) << "103, month " << t;
  }
  // The pass 1 listing of both runs is the same; the short period ends the job after it.
  const std::string s = short_io.report.text(), b = both_io.report.text();
  EXPECT_EQ(page_from(s, " GENERATED FLOWS FOR PERIOD  1\n PASS  1\n"),
            page_from(b, " GENERATED FLOWS FOR PERIOD  1\n PASS  1\n"));
  EXPECT_EQ(count(s, " PASS  2\n"), 1u);  // the flows listing of pass 2
  EXPECT_EQ(count(b, " PASS  2\n"), 2u);  // and its generated flows
}

// The two-pass deck as it stands: 50 years in periods of 20. Every pass of a full period is
// listed under its own heading and followed by its own volume tables; the last period of 10
// years lists pass 1 only and ends the job.
TEST(TwoPasses, EveryPassOfAPeriodUnderItsOwnHeadingAndTheShortLastPeriodPassOneOnly) {
  auto r = test::run_deck(test::read_test_file(kTwoPassDeck));
  ASSERT_EQ(r.status, 0) << r.diagnostic;
  std::vector<std::string> headings;
  for (const auto& l : test::lines(r.report)) {
    if (l.rfind(" GENERATED FLOWS FOR PERIOD", 0) == 0) headings.push_back(l.substr(27));
    if (l.rfind(" PASS", 0) == 0 && !headings.empty()) headings.back() += l.substr(5);
  }
  EXPECT_EQ(headings, (std::vector<std::string>{"  1  1", "  1  2", "  2  1", "  2  2", "  3  1"}));
  EXPECT_EQ(count(r.report, " MAXIMUM VOLUMES FOR PERIOD  1 OF  20 YEARS OF SYNTHETIC FLOWS"), 2u);
  EXPECT_EQ(count(r.report, " MAXIMUM VOLUMES FOR PERIOD  2 OF  20 YEARS OF SYNTHETIC FLOWS"), 2u);
  EXPECT_EQ(count(r.report, "FOR PERIOD  3 OF"), 0u);
  // Pass 2 lists only its new stations; the kept ones were listed by pass 1.
  const std::string pass2 = page_from(r.report, " GENERATED FLOWS FOR PERIOD  1\n PASS  2\n");
  EXPECT_EQ(generated_rows(pass2, 201), 20u);
  EXPECT_EQ(generated_rows(pass2, 202), 20u);
  EXPECT_EQ(count(pass2, "\n  101 "), 0u);
  EXPECT_EQ(count(pass2, "\n  103 "), 0u);
  // The volume tables of pass 2 hold its new stations only.
  const std::size_t vol = pass2.find(" MAXIMUM VOLUMES FOR PERIOD");
  ASSERT_NE(vol, std::string::npos);
  EXPECT_EQ(count(pass2.substr(vol), "\n  201 "), 2u);
  EXPECT_EQ(count(pass2.substr(vol), "\n  202 "), 2u);
  // Punched: 30 + 20 cards of the completed records, 100 per full period, 30 of period 3.
  EXPECT_EQ(test::lines(r.cards).size(), 280u);
}

// NYMXG 0: periods of 100 years, the last of the 150 years 50; pass 2 of that period generates
// the 50 years of pass 1 and finds them on scratch file B.
TEST(TwoPasses, PeriodsOfHundredYearsEveryPassGeneratesTheYearsOfItsFirstPass) {
  auto r = test::run_deck(two_pass_deck(Control{150, 0}));
  ASSERT_EQ(r.status, 0) << r.diagnostic;
  const std::string last = page_from(r.report, " GENERATED FLOWS FOR PERIOD  2\n PASS  2\n");
  EXPECT_EQ(generated_rows(last, 201), 50u);
  EXPECT_NE(last.find("\n  201   150 "), std::string::npos);
  EXPECT_EQ(last.find("\n  201   151 "), std::string::npos);
  EXPECT_EQ(count(r.report, "SYNTHETIC FLOWS"), 0u);
}

TEST(TwoPasses, ProjectionsNeedAJobOfOnePass) {
  Control c{0, 0, 2};
  c.NPROJ = 1;
  c.IYRPJ = 1955;
  c.MTHPJ = 4;
  c.LYRPJ = 1957;
  auto r = test::run_deck(two_pass_deck(c));
  ASSERT_EQ(r.status, kExitJobsCut) << r.diagnostic;
  // Both passes are analysed, then the job ends where its generation would start.
  EXPECT_NE(r.report.find("0PASS  2\n"), std::string::npos);
  const std::size_t end = r.report.find("\n PROJECTIONS NEED A JOB OF ONE PASS\n\f");
  ASSERT_NE(end, std::string::npos);
  EXPECT_LT(r.report.find(" RECORDED AND RECONSTITUTED FLOWS\n PASS  2"), end);
  EXPECT_EQ(r.report.find("GENERATED FLOWS"), std::string::npos);
  EXPECT_NE(r.report.find("  END", end), std::string::npos);
  EXPECT_EQ(r.notes,
            "flowsynth: unit 1 (deck), card 5: NPROJ 1 asks for projections in a job of 2 "
            "passes; projections need a job of one pass; no flows generated; job 1 ended\n");
}

// Pass cards that the job cannot go on from end it with their report line; the next job runs.
struct PassCardCase {
  const char* name;
  std::string card;
  const char* line;  // the end of the job's report
};
void PrintTo(const PassCardCase& c, std::ostream* os) { *os << c.name; }

class PassCards : public ::testing::TestWithParam<PassCardCase> {};

TEST_P(PassCards, EndTheJobAndTheNextJobRuns) {
  const auto& c = GetParam();
  const Cards job = concat({job_cards(" BAD PASS CARD", Control{}),
                            pass_cards("", concat({station_cards(101), station_cards(103)})),
                            pass_cards(c.card, station_cards(201)), kNextJob, kEndingJob});
  auto r = test::run_deck(test::deck(job));
  ASSERT_EQ(r.status, kExitJobsCut) << r.diagnostic;
  const std::size_t next = r.report.find("  NEXT JOB");
  ASSERT_NE(next, std::string::npos);
  const std::string bad = r.report.substr(0, next);
  EXPECT_TRUE(bad.ends_with(std::string(c.line) + "\n\f\n" + test::lines(bad).back() + "\n"))
      << bad.substr(bad.size() > 400 ? bad.size() - 400 : 0);
  EXPECT_EQ(bad.find("GENERATED FLOWS"), std::string::npos);
  // The next job analyses its station.
  EXPECT_NE(r.report.find(" RECORDED AND RECONSTITUTED FLOWS", next), std::string::npos);
  EXPECT_NE(r.notes.find("job 1 "), std::string::npos) << r.notes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PassCards,
    ::testing::Values(
        PassCardCase{"ReverseOrder", test::group_card({2, 103, 101}),
                     " STA(S) FROM PREVIOUS PASSES   103   101\n\n"
                     " STATION  101 OF THE PASS CARD NOT FOUND IN EARLIER PASSES"},
        PassCardCase{"UnknownStation", test::group_card({1, 555}),
                     " STA(S) FROM PREVIOUS PASSES   555\n\n"
                     " STATION  555 OF THE PASS CARD NOT FOUND IN EARLIER PASSES"},
        PassCardCase{"SixKept", test::group_card({6, 101, 103, 101, 103, 101, 103}),
                     "\n DIMENSION EXCEEDED     NYRS  10     NSTA  2     NCOMB  0     IPASS  2"},
        PassCardCase{"NegativeCount", test::group_card({-1}),
                     "\n DIMENSION EXCEEDED     NYRS  10     NSTA  2     NCOMB  0     IPASS  2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PassCards, NoStationKeptStartsAPassOfNewStationsOnly) {
  const Cards job = concat({job_cards(" NONE KEPT", Control{}),
                            pass_cards("", concat({station_cards(101), station_cards(103)})),
                            pass_cards(test::group_card({0}), station_cards(201)), kEndingJob});
  auto r = test::run_deck(test::deck(job));
  ASSERT_EQ(r.status, 0) << r.diagnostic;
  EXPECT_NE(r.report.find("/TALOM/ORVANE/\n0PASS  2\n STA(S) FROM PREVIOUS PASSES\n\n"
                          " MAXIMUM VOLUMES OF RECORDED FLOWS\n"),
            std::string::npos);
  const std::string pass2 = page_from(r.report, " GENERATED FLOWS FOR PERIOD  1\n PASS  2\n");
  EXPECT_EQ(generated_rows(pass2, 201), 20u);
}

// Pass 2 keeps 101 and pass 3 keeps 102, then 101. The completed flows and the statistics hold
// 101 twice, from pass 1 and from pass 2, so both stations are found in that order now; but the
// deviates of a period hold each station once, where it was new, 101 before 102, and the replay
// of pass 3 would look for 101 after 102 in vain. The pass card ends the job already.
TEST(PassCards, OrderThatTheGenerationCouldNotFollowEndsTheJobAtThePassCard) {
  Control c;
  c.NPASS = 3;
  const Cards job =
      concat({job_cards(" THREE PASSES", c),
              pass_cards("", concat({station_cards(101), station_cards(102)})),
              pass_cards(test::group_card({1, 101}), station_cards(201)),
              pass_cards(test::group_card({2, 102, 101}), station_cards(202)), kEndingJob});
  auto r = test::run_deck(test::deck(job));
  ASSERT_EQ(r.status, kExitJobsCut) << r.diagnostic;
  EXPECT_NE(r.report.find(" STA(S) FROM PREVIOUS PASSES   102   101\n\n"
                          " STATION  101 OF THE PASS CARD NOT FOUND IN EARLIER PASSES\n"),
            std::string::npos);
  EXPECT_EQ(r.report.find("GENERATED FLOWS"), std::string::npos);
  EXPECT_NE(r.notes.find("out of order"), std::string::npos) << r.notes;
}

// Station 102 of pass 1 has two values in January and is deleted after the flow cards counted
// three stations: pass 1's group on scratch file A holds two station records. Pass 3 keeps 201
// of pass 2, whose records lie after that short group.
TEST(PassCards, AStationDeletedAfterItsPassWasCountedLeavesTheLaterGroupsReadable) {
  Cards short102 = station_cards(102);
  for (std::size_t k = 2; k < short102.size(); ++k) short102[k].replace(26, 6, "    -1");
  Control c;
  c.NPASS = 3;
  const Cards job =
      concat({job_cards(" A DELETED STATION", c),
              pass_cards("", concat({station_cards(101), short102, station_cards(103)})),
              pass_cards(test::group_card({1, 103}), station_cards(201)),
              pass_cards(test::group_card({2, 103, 201}), station_cards(202)), kEndingJob});
  auto r = test::run_deck(test::deck(job));
  ASSERT_EQ(r.status, 0) << r.diagnostic;
  EXPECT_NE(r.report.find(" STA   102  DELETED, INSUFFICIENT DATA"), std::string::npos);
  EXPECT_NE(r.report.find("0PASS  3\n STA(S) FROM PREVIOUS PASSES   103   201\n"),
            std::string::npos);
  const std::string pass3 = page_from(r.report, " GENERATED FLOWS FOR PERIOD  1\n PASS  3\n");
  EXPECT_EQ(generated_rows(pass3, 202), 20u);
}

// Passes of one new station each, nothing kept: twenty passes generate, a twenty-first is
// DIMENSION EXCEEDED at its page heading, before its pass card is read.
struct PassCountCase {
  int NPASS;
  bool generates;
};
void PrintTo(const PassCountCase& c, std::ostream* os) { *os << "NPASS " << c.NPASS; }

class PassCount : public ::testing::TestWithParam<PassCountCase> {};

TEST_P(PassCount, AtMostTwentyPasses) {
  Control c{2, 2, GetParam().NPASS};
  Cards job = job_cards(" MANY PASSES", c);
  for (int p = 1; p <= c.NPASS; ++p) {
    const Cards pass = pass_cards(p == 1 ? "" : test::group_card({0}), station_cards(101, 300 + p));
    job.insert(job.end(), pass.begin(), pass.end());
  }
  job = concat({job, kNextJob, kEndingJob});
  auto r = test::run_deck(test::deck(job));
  ASSERT_EQ(r.status, GetParam().generates ? kExitNormal : kExitJobsCut) << r.diagnostic;
  const std::string first = r.report.substr(0, r.report.find("  NEXT JOB"));
  EXPECT_EQ(count(first, " RECORDED AND RECONSTITUTED FLOWS\n"), 20u);
  const std::string exceeded =
      "\n DIMENSION EXCEEDED     NYRS  10     NSTA  1     NCOMB  0     IPASS 21\n";
  if (GetParam().generates) {
    EXPECT_EQ(first.find(exceeded), std::string::npos);
    EXPECT_NE(first.find(" GENERATED FLOWS FOR PERIOD  1\n PASS 20\n"), std::string::npos);
  } else {
    EXPECT_TRUE(
        first.ends_with("/TALOM/ORVANE/\n" + exceeded + "\f\n" + test::lines(first).back() + "\n"));
    EXPECT_EQ(first.find("0PASS 21"), std::string::npos);
    EXPECT_EQ(first.find("GENERATED FLOWS"), std::string::npos);
  }
  EXPECT_NE(r.report.find(" RECORDED AND RECONSTITUTED FLOWS", r.report.find("  NEXT JOB")),
            std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, PassCount,
                         ::testing::Values(PassCountCase{20, true}, PassCountCase{21, false}),
                         [](const auto& info) {
                           return "Npass" + std::to_string(info.param.NPASS);
                         });

// The end-of-period deviates hold 100 entries. Only a scratch file A made by hand can ask for
// more: 21 passes of five new stations each, all of them generated in the warm-up.
TEST(PassGeneration, MoreThanHundredEndOfPeriodDeviatesIsDimensionExceeded) {
  auto J = test::generation_job(5, 0.3);
  test::Io io;
  regression_setup(*J, io.units);
  ASSERT_EQ(io.report.text(), "");
  for (int g = 1; g <= 21; ++g) {
    append_pass_header(*J, io.units);
    for (int s = 1; s <= 5; ++s) append_station_record(*J, io.units, s);
  }
  J->NPASS = 21;
  J->NYRG = 10;
  J->NYMXG = 10;
  EXPECT_TRUE(test::ends_the_job(*J, io, [&] { generation_schedule(*J, io.units); }));
  EXPECT_EQ(io.report.text(),
            "\n DIMENSION EXCEEDED     NYRS  30     NSTA  5     NCOMB  0     IPASS 21\n");
  EXPECT_EQ(J->IZEND, 101);
}

}  // namespace
}  // namespace flowsynth
