// The data-error messages of the report. Each writes its one line and abandons the job: the run
// goes on at the search for the next title card.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "driver/job.h"
#include "records/units.h"

namespace flowsynth {

// Each message may carry `why`: what is wrong, in the user's words, with the card it is about.
// That card is `card` (its line number in the deck), or the card last read when `card` is 0.
// Besides the report line, the job's abandonment is noted on standard error as
// "flowsynth: unit 1 (basin.dat), card 58: <why>; job 2 abandoned".

// "(/,' DIMENSION EXCEEDED',5X,'NYRS',I4,...)" with the current NYRS, NSTA, NCOMB and IPASS.
[[noreturn]] void dimension_exceeded(Job& J, Units& io, std::string_view why = {}, int card = 0);
// "(/,' DATA OUT OF ORDER')": a statistics card for another station than the expected one.
[[noreturn]] void data_out_of_order(Job& J, Units& io, std::string_view why = {}, int card = 0);
// "(/,' UNACCEPTABLE YEAR',I5)" with the year as punched.
[[noreturn]] void unacceptable_year(Job& J, Units& io, int year, std::string_view why = {},
                                    int card = 0);
// "(/,' UNACCEPTABLE MONTH',I5)" with the month as punched: a job-control month outside 1-12.
[[noreturn]] void unacceptable_month(Job& J, Units& io, int month, std::string_view why,
                                     int card);
// "(' CORRELATION MATRIX INCONSISTENT')": the consistency adjustment gave up.
[[noreturn]] void correlation_matrix_inconsistent(Job& J, Units& io);

// Notes on standard error that the job is cut short (a repair that gave up, projections that
// cannot be made); counted, like the data errors, for the exit status.
void note_job_end(Job& J, Units& io, std::string_view why, int card = 0);

// The card number of job-control card 1 or 2 of the job, for `card`: the data errors that a
// job-control value causes are about that card. 0 (the card last read) before any is read.
inline int control_card(const Job& J, int which) { return J.JCCARD > 0 ? J.JCCARD + which - 1 : 0; }

// A line on standard error about a card that does not end the job:
// "flowsynth: unit 1 (basin.dat), card 9: <text>"; `card` 0 names the card last read.
void deck_note(Units& io, int card, std::string_view text);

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

// One line on standard error for values of a station that print as asterisks in a section of a
// unit (too wide for their fields, or not finite), so that the user knows the figures are not
// usable: "flowsynth: unit 3 (basin.rpt), RECORDED AND RECONSTITUTED FLOWS, station 103: <text>";
// `subject` is "station 103" or "combination 1".
void note_asterisks(Units& io, const OutUnit& unit, std::string_view section,
                    std::string_view subject, std::string_view text);

// "station 103", or "combination 1" for a combination slot beyond NSTA.
std::string slot_subject(const Job& J, int s);

// The month columns of places `first`..`first` + 11 of a write (bits of AsteriskWatch::take):
// month position m at place first + (m - 1) * step.
unsigned month_bits(std::uint64_t places, int first, int step = 1);

// "6 stations", "1 combination": a count with its noun, for the texts of `why`.
std::string count_of(int n, std::string_view one, std::string_view many);

}  // namespace flowsynth
