/*
 * Checks the printed form of the time stamp and of the page heading, the stamp from given clock
 * readings and the heading from the text a MemoryOut collects.
 */
#include "records/heading.h"

#include <gtest/gtest.h>

namespace flowsynth {
namespace {

TEST(Stamp, Layout) {
  struct { ClockReading c; const char* s; } cases[] = {
      {{2001, 3, 5, 9, 7, 3, 4}, " 5-MAR-2001 09:07:03.04"},
      {{2026, 12, 1, 0, 0, 0, 0}, " 1-DEC-2026 00:00:00.00"},
      {{1999, 10, 31, 23, 59, 59, 99}, "31-OCT-1999 23:59:59.99"},
  };
  for (const auto& c : cases) EXPECT_EQ(make_stamp(c.c), c.s);
}

TEST(PageHeading, FormFeedRecordThenBanner) {
  MemoryOut u(3, "report");
  page_heading(u, " 5-MAR-2001 09:07:03.04");
  std::string banner = " Kestelmark Basin Water Service, Norva, Processing :  5-MAR-2001 09:07:03.04" +
                       std::string(32, ' ') + "/TALOM/ORVANE/";
  // The prefix takes 53 characters, the stamp 23, the blanks 32 and the final text 14, which gives
  // 122.
  EXPECT_EQ(banner.size(), 122u);
  EXPECT_EQ(u.text(), "\f\n" + banner + "\n");
}

TEST(PageHeading, WithoutValuesIsOneEmptyRecord) {
  MemoryOut u(3, "report");
  heading_without_values(u);
  EXPECT_EQ(u.text(), "\n");
}

}  // namespace
}  // namespace flowsynth
