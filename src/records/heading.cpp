/*
 * Turns a clock reading into the run's stamp and prints it at the head of a page, with both texts
 * shaped by layouts. A reading goes from read_clock() to make_stamp(), and the resulting
 * characters go to page_heading().
 */
#include "records/heading.h"

#include <chrono>
#include <ctime>

#include "records/record.h"

namespace flowsynth {
namespace {

const Layout kHeading("(A1,/,' Kestelmark Basin Water Service, Norva, Processing : ',A23,T109,"
                      "'/TALOM/ORVANE/')");

// Each piece of the stamp in its own columns.
const Layout kStamp("(I2,'-',A3,'-',I4,' ',I2.2,':',I2.2,':',I2.2,'.',I2.2)");

constexpr const char kMonths[] = "JANFEBMARAPRMAYJUNJULAUGSEPOCTNOVDEC";

}  // namespace

ClockReading read_clock() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t secs = system_clock::to_time_t(now);
  auto since = now.time_since_epoch();
  auto centis = duration_cast<milliseconds>(since - duration_cast<seconds>(since)).count() / 10;
  // The remainder has the sign of the time since the epoch: -250 ms gives -25, which becomes 75
  // here.
  if (centis < 0) centis += 100;
  std::tm tm_local{};
  if (const std::tm* p = std::localtime(&secs)) tm_local = *p;
  ClockReading c;
  c.year = tm_local.tm_year + 1900;
  c.month = tm_local.tm_mon + 1;
  c.day = tm_local.tm_mday;
  c.hour = tm_local.tm_hour;
  c.minute = tm_local.tm_min;
  c.second = tm_local.tm_sec > 59 ? 59 : tm_local.tm_sec;
  c.hundredths = static_cast<int>(centis);
  return c;
}

std::string make_stamp(const ClockReading& c) {
  MemoryOut out(0, "stamp");
  // A month outside 1 to 12 is shown as JAN; month 3 takes the three letters from offset 6, MAR.
  int m = c.month >= 1 && c.month <= 12 ? c.month : 1;
  write(out, kStamp, c.day, std::string_view(kMonths + 3 * (m - 1), 3), c.year, c.hour, c.minute,
        c.second, c.hundredths);
  std::string s = out.text();
  if (!s.empty() && s.back() == '\n') s.pop_back();
  // page_heading() takes 23 characters from a bare pointer without checking, so the length must be
  // exact.
  s.resize(23, ' ');
  return s;
}

void page_heading(OutUnit& report, const char* stamp) {
  write(report, kHeading, std::string_view("\f", 1), std::string_view(stamp, 23));
}

void heading_without_values(OutUnit& report) { write(report, kHeading); }

}  // namespace flowsynth
