// The volume tables and the frequency statistics of a whole deck read by the run: two stations
// of four years, their combination 1.0 x 11 + 0.5 x 12, and station 12 missing December 1951.
//
// The checked-in section was checked by hand for the volumes (the maxima and minima by column,
// the 6-month extremes, e.g. 78 for station 11 from September 1952 to November 1953, 94.5
// printed as 95 for the combination over the same months, the averages, e.g. 1552 / 48 for
// station 11) and, for the statistics, against the independent python3 computation described
// in freq_stats_test.cpp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support.h"

namespace flowsynth {
namespace {

// The lines from the empty line before the maximum table to the last YEARS row of the
// frequency statistics.
std::string recorded_sections(const std::string& report) {
  const auto all = test::lines(report);
  std::size_t first = 0, last = 0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i] == " MAXIMUM VOLUMES OF RECORDED FLOWS" && first == 0) first = i - 1;
    if (first > 0 && all[i].rfind("         YEARS", 0) == 0) last = i;
  }
  std::string out;
  if (first == 0 || last == 0) return out;
  for (std::size_t i = first; i <= last; ++i) out += all[i] + "\n";
  return out;
}

TEST(RecordedFlowDeck, VolumeTablesAndFrequencyStatistics) {
  const auto r = test::run_deck(test::read_test_file("decks/stats_two_stations.deck"));
  const std::string sections = recorded_sections(r.report);
  ASSERT_FALSE(sections.empty()) << r.report;
  EXPECT_EQ(test::compare_golden("decks/stats_two_stations.expected", sections), "");
}

}  // namespace
}  // namespace flowsynth
