// Extension of short records from correlated longer ones, and the consistency-test limits.
#pragma once

#include "job/job.h"
#include "records/units.h"

namespace flowsynth {

// Stage T3 with ISTAGE = 0 (MISS = 1): pair sums and correlations of the logarithms, record
// extension of XMEAN and STDDEV, consistency limits when NCSTY > 0, and the table FREQUENCY
// STATISTICS AFTER ADJUSTMENTS when an adjustment was made or NCSTY > 0.
void record_extension(Job& J, Units& io);

// Adds to the pair sums (NPAIR, SUMX, SUMY, SUMXX, SUMYY, SUMXY) of every slot s and companion
// j > s the months t = 2 .. 12 NYRS + 1 in which both values are defined (not BIG): x = Q(t,s)
// and y = Q(t,j), or Q(t-1, j-NSTA) for a companion in the preceding month. Each sum is a 4-byte
// real, rounded after every term, and takes its months in calendar order. A same-month pair
// (j <= NSTA) is mirrored into (m,j,s) with the roles of the two series exchanged, so the pairs
// of a station with the stations before it come from the earlier stations' sums.
void pair_sums(Job& J);

// The consistency limits on STDDEV of each test's dependent station (NCSTY > 0).
void consistency_limits(Job& J);

// The effective record length of a station with nc months concurrent with another station of nk
// recorded months, the two correlated r: nc / (1 - r^2 (nk - nc) / nk). With nc = 10, nk = 30
// and r = 0.9 it is 10 / (1 - 0.81 * 20 / 30), about 21.7; with r = 0.0 it is nc.
double effective_record_length(int nc, int nk, double r);

}  // namespace flowsynth
