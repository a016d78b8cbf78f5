// Gathering a job's flows as the reader of the run's cards hands them on: recorded months in
// their place of the record, reconstituted months left missing, generated flows of the pass
// that first lists a station.
#include "validate/series.h"

#include <gtest/gtest.h>

#include "validate/sample_stats.h"

namespace flowsynth::validate {
namespace {

TEST(SeriesBuilder, PlacesEachFlowOfTheCards) {
  JobLabels l;
  l.first_year = 1950;
  l.opening_month = 10;
  l.record_years = 2;
  SeriesBuilder b(l);
  b.station(103);
  std::string why;
  // October 1950 opens the record; September 1951 closes its first year; January 1952 is
  // month 4 of the second.
  EXPECT_TRUE(b.flow(1, 101, FlowKind::Recorded, 1950, 10, 5.0, &why));
  EXPECT_TRUE(b.flow(1, 101, FlowKind::Recorded, 1951, 9, 6.0, &why));
  EXPECT_TRUE(b.flow(1, 101, FlowKind::Reconstituted, 1951, 10, 99.0, &why));
  EXPECT_TRUE(b.flow(1, 101, FlowKind::Recorded, 1952, 1, 7.0, &why));
  EXPECT_FALSE(b.flow(1, 101, FlowKind::Recorded, 1950, 9, 1.0, &why));
  EXPECT_EQ(why, "station 101: month 1950-9 lies outside the record");
  EXPECT_FALSE(b.flow(1, 101, FlowKind::Recorded, 1952, 10, 1.0, &why));
  // Station 101 is generated in pass 1 and listed again in pass 2; 103 comes in pass 2.
  for (double f : {1.0, 2.0}) EXPECT_TRUE(b.flow(1, 101, FlowKind::Generated, 1, 10, f, &why));
  EXPECT_TRUE(b.flow(2, 101, FlowKind::Generated, 1, 10, 9.0, &why));
  EXPECT_TRUE(b.flow(2, 103, FlowKind::Generated, 1, 10, 3.0, &why));

  const JobSeries job = b.take();
  ASSERT_EQ(job.stations.size(), 2u);
  EXPECT_EQ(job.stations[0].station, 103);  // named first, as the deck's slots are
  const StationSeries& s = job.stations[1];
  ASSERT_EQ(s.recorded.size(), 24u);
  EXPECT_EQ(s.recorded[0], 5.0);
  EXPECT_EQ(s.recorded[11], 6.0);
  EXPECT_TRUE(std::isnan(s.recorded[12]));  // reconstituted: not in the deck
  EXPECT_EQ(s.recorded[15], 7.0);
  EXPECT_EQ(s.generated, (std::vector<double>{1.0, 2.0}));
  EXPECT_EQ(job.stations[0].generated, (std::vector<double>{3.0}));
}

}  // namespace
}  // namespace flowsynth::validate
