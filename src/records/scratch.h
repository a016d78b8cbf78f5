// The two scratch files that carry stations from pass to pass: file A (unit 14) holds each
// pass's header and the statistics and coefficients of its stations, file B (unit 12) holds
// monthly series (completed flows during the analysis, generated deviates during generation).
//
// Every value goes into a record as its 32-bit pattern, so integers and 4-byte reals come back
// bit for bit. A record is read back with the same list of items it was written with: a record
// whose length does not match, or a read or skip past the last record written, ends the run
// with a FatalError (status kExitFile) naming the unit and what was being read. The counters
// NRECA/IRECA and NRECB/IRECB of the job are kept by these operations, as follows.
#pragma once

#include <array>

#include "job/job.h"
#include "records/units.h"

namespace flowsynth {

// One scratch file with its two job-wide counters: `written` (NRECA or NRECB), the records
// written since the writing last started afresh, and `passed` (IRECA or IRECB), the records
// read, skipped or written since the last rewind.
class ScratchUnit {
 public:
  // Scratch file A with NRECA and IRECA; scratch file B with NRECB and IRECB.
  static ScratchUnit A(Job& J, Units& io);
  static ScratchUnit B(Job& J, Units& io);

  // Back to the first record; passed = 0.
  void rewind();
  // B is written afresh from wherever it next appends: written = 0 (generation, pass 1 of
  // every period). The records behind stay until an append replaces them.
  void restart_writing();
  // Skips records, passed + 1 each, while passed differs from written; at most `max_skips` of
  // them when it is not negative (the flows listing gives 100), after which the next append
  // goes wherever the file stands. Running past the last record is a FatalError.
  void position_at_end(int max_skips = -1);
  // Writes a record at the current position (a sequential file: records that lay behind it are
  // gone); written + 1 and passed + 1.
  void append(ScratchFile::Record record);
  // The next record, passed + 1; the reference holds until the next append. Past the last
  // record: FatalError naming `what` ("the header record of a pass").
  const ScratchFile::Record& read(const char* what);
  // Passes over the next record without taking a value, passed + 1.
  void skip(const char* what);
  // Reads forward, passed + 1 per record, to the first record whose leading integer is
  // `station`, and returns it. Searches never go back: a station whose record lies behind the
  // current position makes the search run past the last record, a FatalError.
  const ScratchFile::Record& search(int station, const char* what);

  int written() const { return *written_; }
  int passed() const { return *passed_; }
  // "scratch file B (unit 12)", for diagnostics.
  const char* name() const { return name_; }

 private:
  ScratchUnit(ScratchFile& f, int& written, int& passed, const char* name)
      : file_(&f), written_(&written), passed_(&passed), name_(name) {}
  [[noreturn]] void past_end(const char* what) const;

  ScratchFile* file_;
  int* written_;
  int* passed_;
  const char* name_;
};

// The station number that leads a station record of A or a flow record of B.
int leading_station(const ScratchFile::Record& r);

// ---- Scratch file A: one group per pass ----

// The header record of a pass: KFIRST, NSTA, ISTA(1..NSTA), all integers.
struct PassHeader {
  int KFIRST = 1;
  int NSTA = 0;
  std::array<int, MAXSTA> ISTA{};  // ISTA[s - 1] for s = 1..NSTA
};

// Appends the header of the current pass: J.KFIRST, J.NSTA, J.ISTA(1..NSTA).
void append_pass_header(Job& J, Units& io);
// Reads the next record of A as a pass header; it does not change J's station table.
PassHeader read_pass_header(Job& J, Units& io);

// The station record of slot s, with n = NSTA of the pass that writes it:
// ISTA(s), then for m = 1..12: XMEAN(m,s), STDDEV(m,s), SKEW(m,s), INCRMT(m,s),
// COEF(m,s,1..n), RESID(m,s); 1 integer and 12 * (n + 5) reals (a 3-slot pass: 1 + 96 values).
ScratchFile::Record encode_station_record(const Job& J, int s, int n);
void append_station_record(Job& J, Units& io, int s);  // n = J.NSTA
// Reads the next record of A as a station record with n coefficients per month into slot s
// (XMEAN, STDDEV, SKEW, INCRMT, COEF(·,s,1..n), RESID) and returns its station number;
// ISTA(s) is not changed (the caller compares or ignores the number).
int read_station_record(Job& J, Units& io, int s, int n);

// ---- Scratch file B: monthly series of one slot ----

// A flow record: ISTA(s) then Q(tfirst..tlast, s), unrounded.
ScratchFile::Record encode_flow_record(const Job& J, int s, int tfirst, int tlast);

// Analysis record: Q(1 .. 12*NYRS+1, s), the completed flows with the month before the period.
void append_analysis_record(Job& J, Units& io, int s);
// Searches B forward for the analysis record of ISTA(s) and reads it into Q(1..12*NYRS+1, s).
void read_analysis_record(Job& J, Units& io, int s);

// Generation record: Q(2 .. 12*NYPER+1, s), the deviates of the period's years 1..NYPER.
void append_generation_record(Job& J, Units& io, int s);
// Searches B forward for the generation record of ISTA(s) and reads it into
// Q(2..12*NYPER+1, s).
void read_generation_record(Job& J, Units& io, int s);

}  // namespace flowsynth
