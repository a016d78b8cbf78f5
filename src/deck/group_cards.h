// The cards that open every pass: month table, combination and ratio cards, tandem-group cards,
// consistency-test cards, and the statistics cards of a job that works from statistics.
#pragma once

#include "job/job.h"
#include "records/units.h"

namespace flowsynth {

// MONTH(i) = i + IMNTH (the reduced value), less 12 from 13 on.
void build_month_table(Job& J);

// Combination and ratio cards (NCOMB of each) and tandem-group cards (NTNDM), with their echoes.
// A count beyond its table is a data error (DIMENSION EXCEEDED).
void read_group_cards(Job& J, Units& io);

// The consistency-test heading and cards (NCSTY), with their echo.
void read_consistency_cards(Job& J, Units& io);

// The statistics cards of an IANAL <= 0 job: correlation cards, then the mean, standard
// deviation, skew and increment cards of each station (the mean card alone with IGNRL = 1).
// Learns the station table; DATA OUT OF ORDER on a station number other than the expected one.
void read_statistics_cards(Job& J, Units& io);

}  // namespace flowsynth
