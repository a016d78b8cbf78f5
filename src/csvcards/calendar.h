// Calendar months and analysis years: how a calendar month of a CSV row lands on a flow card,
// and back. A flow card holds one analysis year of twelve months that opens in a fixed calendar
// month; its year is the calendar year in which the analysis year opens.
//
//   opening month 10 (water years): 1950-10 is card year 1950, month position 1;
//                                   1951-09 is card year 1950, month position 12;
//   opening month 1:                1950-03 is card year 1950, month position 3.
#pragma once

namespace flowsynth::csvcards {

// Month position 1-12 of calendar month `month` (1-12) in a year opening in `opening` (1-12).
inline int month_position(int month, int opening) { return (month - opening + 12) % 12 + 1; }

// The card year of calendar month `month` of calendar year `year`.
inline int card_year(int year, int month, int opening) {
  return month >= opening ? year : year - 1;
}

// The calendar month of month position `position` (1-12).
inline int calendar_month(int position, int opening) {
  return (opening - 1 + position - 1) % 12 + 1;
}

// The calendar year of month position `position` of card year `card`: the positions after
// December fall in the following calendar year.
inline int calendar_year(int card, int position, int opening) {
  return opening + position - 1 > 12 ? card + 1 : card;
}

}  // namespace flowsynth::csvcards
