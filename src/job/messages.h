// The end of a job short of its last stage, and the texts that the diagnostics of a job are
// made of.
//
// A data error ends the job with one line on the report and one on standard error; a job cut
// short (a repair that gave up, projections that cannot be made, a kept station not found) with
// the line on standard error, after whatever its stage has written on the report. Either travels
// as a JobEnd, thrown by the stage that finds it, to the job loop, which writes it
// (report_job_end, driver/run.h) and goes on with the next job.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "job/job.h"

namespace flowsynth {

// The current job ends here.
struct JobEnd {
  // The report line of a data error, none for a job cut short or with nothing more to do.
  enum class Report {
    kNone,
    kDimensionExceeded,               // (/,' DIMENSION EXCEEDED',5X,'NYRS',I4,...)
    kDataOutOfOrder,                  // (/,' DATA OUT OF ORDER')
    kUnacceptableYear,                // (/,' UNACCEPTABLE YEAR',I5)
    kUnacceptableMonth,               // (/,' UNACCEPTABLE MONTH',I5)
    kCorrelationMatrixInconsistent,   // (' CORRELATION MATRIX INCONSISTENT')
  };
  Report report = Report::kNone;
  // The values of the report line: NYRS, NSTA, NCOMB and IPASS as they were at the error; or the
  // year or the month as punched.
  int values[4] = {};
  // What is wrong, in the user's words, for the line on standard error
  // "flowsynth: unit 1 (basin.dat), card 58: <why>; job 2 abandoned" ("ended" for a job cut
  // short); none when it is empty (a job with nothing more to do). The card is `card`, its line
  // number in the deck, or the card last read when `card` is 0.
  std::string why;
  int card = 0;
  bool abandoned = true;  // a data error; false for a job cut short
};

// Each data error may carry `why` and `card` as JobEnd says; without `why` its note says what the
// report line says.

// DIMENSION EXCEEDED with the current NYRS, NSTA, NCOMB and IPASS.
[[noreturn]] void dimension_exceeded(const Job& J, std::string_view why = {}, int card = 0);
// DATA OUT OF ORDER: a statistics card for another station than the expected one.
[[noreturn]] void data_out_of_order(std::string_view why = {}, int card = 0);
// UNACCEPTABLE YEAR with the year as punched.
[[noreturn]] void unacceptable_year(int year, std::string_view why = {}, int card = 0);
// UNACCEPTABLE MONTH with the month as punched: a job-control month outside 1-12.
[[noreturn]] void unacceptable_month(int month, std::string_view why, int card);
// CORRELATION MATRIX INCONSISTENT: the consistency adjustment gave up.
[[noreturn]] void correlation_matrix_inconsistent();
// The job is cut short for `why` (about card `card`): its stage has written what the report says
// of it, if anything. Counted, like the data errors, for the exit status.
[[noreturn]] void job_cut_short(std::string_view why, int card = 0);

// The card number of job-control card 1 or 2 of the job, for `card`: the data errors that a
// job-control value causes are about that card. 0 (the card last read) before any is read.
inline int control_card(const Job& J, int which) { return J.JCCARD > 0 ? J.JCCARD + which - 1 : 0; }

// "the 3rd month, December": month position m (1-12) of the analysis year, with its calendar
// month from the month table.
std::string nth_month(const Job& J, int m);

// "101 (from card 2: 47 cards)", "106 (card 9: 1 card)": the station of slot k and where its flow
// cards of the pass are; "102 (kept from an earlier pass)" for a slot below KFIRST.
std::string station_with_cards(const Job& J, int k);

// "the 1st month, January" or "the 1st month, January and 2 more months": the month columns whose
// bits (bit m - 1 for month position m) are set in `months`, the first by name.
std::string month_columns(const Job& J, unsigned months);

// A computed value as the diagnostics show it: six significant digits ("137.456", "8e+18"), "nan"
// for any value that is not a number, "inf" or "-inf".
std::string shown_value(double v);

// "a mean of -91.2, a standard deviation of 137 and a skew of 0 in log units" of month position
// m of slot s, and where they came from when the record was extended: "..., extended from
// station 102 on 3 concurrent years".
std::string log_statistics(const Job& J, int m, int s);

// "station 103", or "combination 1" for a combination slot beyond NSTA.
std::string slot_subject(const Job& J, int s);

// The month columns of places `first`..`first` + 11 of a write (bits of AsteriskWatch::take):
// month position m at place first + (m - 1) * step.
unsigned month_bits(std::uint64_t places, int first, int step = 1);

// What a listing of flows of slot s printed as asterisks: `listed` fields of the listing and
// `punched` of the flow cards, in the month columns `months` (none when only totals or means were
// too wide), and the logarithm statistics of the first of those months: "6 values of the listing
// and 2 of the flow cards, in the 1st month, January, print as asterisks ...; those cards cannot
// be read back; the logarithms of the 1st month, January have a mean of ...".
std::string unshowable_flows(const Job& J, int s, unsigned months, long long listed,
                             long long punched);

// Whether the station of slot s (or the combination, for a slot beyond NSTA) is named for the
// first time in this job in section kind `kind` of NOTED; it is then on the list, and the next
// call for it says false.
bool first_time_noted(Job& J, int kind, int s);

// "6 stations", "1 combination": a count with its noun, for the texts of `why`.
std::string count_of(int n, std::string_view one, std::string_view many);

}  // namespace flowsynth
