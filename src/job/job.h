// The job-wide storage: every run-wide and job-wide value and table of the program, fixed in size.
//
// One instance lives for the whole run. A new job overwrites what it needs and does not clear the
// rest, so entries beyond the counts of the current job keep what an earlier job left in them.
// Names follow the deck format and the report: upper case, integers beginning with I to N.
#pragma once

#include <array>
#include <cstdint>

#include "job/tables.h"

namespace flowsynth {

// A 4-character text word of the title cards (left-justified, blank-filled).
using Word = std::array<char, 4>;

// Limits of the tables.
inline constexpr int MAXSTA = 5;     // station slots
inline constexpr int MAXYRS = 100;   // years a monthly series holds
inline constexpr int MAXMOS = 1201;  // months a series holds: 12 * MAXYRS + 1
inline constexpr int MAXPAS = 20;    // largest pass number
inline constexpr int MXZEND = 100;   // entries of the end-of-period deviates
inline constexpr int NTAPA = 14;     // unit of scratch file A
inline constexpr int NTAPB = 12;     // unit of scratch file B
inline constexpr double BIG = 1.0E9; // missing logarithm or deviate

// The shared result block of the linear-equation solver.
struct SolverBlock {
  Real DTRMC;                          // explained-variance fraction, 1.5 on failure
  int NIND = 0;                        // order of the system, 1..5
  std::array<double, MAXSTA> BCOEF{};  // regression coefficients 1..NIND, BCOEF[i - 1]
};

struct Job {
  // ---- Run-wide ----
  char STAMP[24] = {};  // processing stamp, 23 characters and a terminating zero
  int JOBNO = 0;        // jobs begun so far in the run, for diagnostics
  int NJCUT = 0;        // jobs of the run abandoned or cut short, for the exit status

  // ---- Title and job-control cards ----
  Word ICOL1{};
  Table2<Word, 3, 20> TITLE;
  int IYRA = 0, IMNTH = 0, IANAL = 0, MXRCS = 0, NYRG = 0, NYMXG = 0, NPASS = 0, IPCHQ = 0,
      IPCHS = 0, NSTA = 0;
  int NCOMB = 0, NTNDM = 0, NCSTY = 0, IGNRL = 0, NPROJ = 0, IYRPJ = 0, MTHPJ = 0, LYRPJ = 0;
  // Card number of the first job-control card (the second follows it), for the diagnostics of
  // data errors that a job-control value causes.
  int JCCARD = 0;

  // ---- Job and pass bookkeeping ----
  int IPASS = 0, KFIRST = 1, NSTAPV = 0, ISEED = 0, NSTA1 = 0, NSTA2 = 0, NYRS = 0;
  int ISTAGE = 0, MISS = 0, IADJ = 0;
  Table1<int, MAXPAS> NSTAP;

  // ---- Station-group cards and the month table ----
  Table1<int, 12> MONTH;
  Table2<int, 2, 5> ICOMB;
  Table1<int, 2> NSTCMB;
  Table2<Real, 2, 5> RATIO;
  Table1<int, 5> IDSTA;
  Table1<int, 5> NUSTA;
  Table2<int, 5, 5> IUSTA;
  Table1<int, 5> INDEP;
  Table1<int, 5> IDEP;
  // Station numbers replaced by slots once the flow cards are read.
  Table2<int, 2, 5> KCOMB;
  Table1<int, MAXSTA> NUPST;
  Table2<int, MAXSTA, 5> KUSTA;

  // ---- Station table and flows ----
  Table1<int, MAXSTA> ISTA;
  Table2<Real, MAXMOS, MAXSTA> Q;
  Table2<char, MAXMOS, MAXSTA> QFLAG;  // ' ' recorded, 'E' reconstituted
  Table2<int, 12, MAXSTA> NYEARS;
  Table2<Real, 12, MAXSTA> INCRMT;
  Table2<Real, 12, MAXSTA> QMIN;
  // The flow cards of each slot's station in this pass, for diagnostics: the card number of its
  // first card and the number of its cards.
  Table1<int, MAXSTA> ICARD1, NCARDS;
  // The flow card being read.
  int ISTCD = 0, IYRCD = 0, IYR = 0;
  Table1<Real, 12> QCARD;

  // Where the mean and standard deviation of each month column and slot came from, for
  // diagnostics: the slot of the longer record they were extended from (0: the station's own
  // record) and the concurrent months the extension rested on.
  Table2<int, 12, MAXSTA> KEXTND, NCONC;
  // The stations already named on standard error for values printed as asterisks in this job,
  // by section kind (1 generated flows, 2 period control lines, 3 volumes of generated periods):
  // station numbers (a combination's number made negative) from NOTED(kind, 1) on, 0 after the
  // last (see first_time_noted). By station, not slot: a later pass puts other stations in the
  // same slots.
  Table2<int, 3, MAXPAS * MAXSTA> NOTED;

  // ---- Monthly and generalized statistics ----
  Table2<Real, 12, MAXSTA> XMEAN;
  Table2<Real, 12, MAXSTA> STDDEV;
  Table2<Real, 12, MAXSTA> SKEW;
  Table2<Real, MAXSTA, MAXSTA> RAV;
  Table1<Real, MAXSTA> AVMX, AVMN, SDAV;
  Table1<int, MAXSTA> MAXMO, MINMO;

  // ---- Volumes ----
  Table2<Real, 30, MAXSTA> VOL;
  Table1<Real, MAXSTA> AVMO;

  // ---- Correlations and their running sums ----
  Table3<Real, 12, MAXSTA, 2 * MAXSTA> CORR;
  Table3<Real, 12, MAXSTA, 2 * MAXSTA> SUMX, SUMY, SUMXX, SUMYY, SUMXY;
  Table3<int, 12, MAXSTA, 2 * MAXSTA> NPAIR;

  // ---- Solver and random numbers ----
  Table2<double, MAXSTA, MAXSTA + 1> CMAT;
  SolverBlock SOLV;
  Table2<double, MAXSTA, MAXSTA + 1> AWORK;  // the solver's private working copy
  std::int32_t IYRAN = 0;                    // state of the uniform generator
  Table1<Real, MAXSTA> PRED;
  Real SEFAC;

  // ---- Listings ----
  Table1<Real, 12> QAVG;
  Real TAVG;

  // ---- Generation ----
  Table3<Real, 12, MAXSTA, MAXSTA> COEF;
  Table2<Real, 12, MAXSTA> RESID;
  Table1<Real, MAXSTA> ZVAL;
  Table2<Real, 12, MAXSTA> GMEAN, GSD;
  Real YRSG;
  int IPER = 0, IYBEG = 0, NYPER = 0, ITLAST = 0, IYEAR = 0, IYRB = 0;
  Table1<Real, MXZEND> ZEND;
  int IZEND = 0;
  Table1<std::int64_t, 13> IVAL;  // rounded flows of a generated year and their total

  // ---- Consistency adjustment ----
  Real FACT;
  int NRST = 0, NSWP = 0, IRED = 0, IPHASE = 0, ITRY = 0;

  // ---- Scratch file record counters ----
  int NRECA = 0, IRECA = 0, NRECB = 0, IRECB = 0;
};

// Month index of month position m (1..12) of year index iy: t = 1 is the month before the period.
constexpr int month_index(int iy, int m) { return 12 * (iy - 1) + m + 1; }

// Month position of month index t >= 2.
constexpr int month_of(int t) { return (t - 2) % 12 + 1; }

// The preceding month position (12 before 1).
constexpr int prev_month(int m) { return m == 1 ? 12 : m - 1; }

}  // namespace flowsynth
