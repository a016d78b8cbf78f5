// The processing stamp of a run and the page heading that opens every page of the report.
#pragma once

#include <string>

#include "records/units.h"

namespace flowsynth {

// The local date and time as the platform gives it.
struct ClockReading {
  int year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0, hundredths = 0;
};

// Reads the local date and time with hundredths of a second.
ClockReading read_clock();

// The 23-character stamp: 5 March 2001 at 9 h 7 min 3.04 s gives " 5-MAR-2001 09:07:03.04".
std::string make_stamp(const ClockReading& c);

// A new page: a record holding the form feed alone, then the banner line with the stamp
// (122 characters, "/TALOM/ORVANE/" in columns 109-122).
void page_heading(OutUnit& report, const char* stamp);

// The heading layout written with no values: it stops at its first field, one empty record.
void heading_without_values(OutUnit& report);

}  // namespace flowsynth
