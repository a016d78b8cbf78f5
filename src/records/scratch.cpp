/*
 * Packs station statistics and monthly series into records of 32-bit words and unpacks them again,
 * moving them through two sequential files. The static makers A and B build short-lived handles
 * that point at a file and two counters in the job, so handles from separate calls share one
 * position and one pair of counts. Each reader repeats the item order of the matching writer and
 * checks the record's length before storing values. File A is taken strictly record by record;
 * file B is searched forward by station number, so a rewind is needed to reach records behind the
 * position.
 */
#include "records/scratch.h"

#include <bit>
#include <cstdint>
#include <string>

#include "records/errors.h"

namespace flowsynth {
namespace {

using Record = ScratchFile::Record;

// Values go into a record as their bit patterns, so they come back exactly.
std::uint32_t word(int v) { return static_cast<std::uint32_t>(static_cast<std::int32_t>(v)); }
std::uint32_t word(Real v) { return std::bit_cast<std::uint32_t>(v.f()); }
// Negative numbers survive the round trip: -1 is stored as 0xFFFFFFFF and comes back as -1.
int int_of(std::uint32_t w) { return static_cast<std::int32_t>(w); }
Real real_of(std::uint32_t w) { return Real(std::bit_cast<float>(w)); }

[[noreturn]] void fatal(const std::string& text) { throw FatalError{text, kExitFile}; }

// A record read back with another list of items than it was written with.
void expect_length(const ScratchUnit& u, const Record& r, std::size_t want, const char* what) {
  if (r.size() == want) return;
  // The read has already raised passed(), so the number shown is that of the offending record,
  // counted from 1.
  fatal(std::string(u.name()) + ": record " + std::to_string(u.passed()) + " holds " +
        std::to_string(r.size()) + " values where " + what + " has " + std::to_string(want));
}

// The values of a flow record with months tfirst..tlast.
std::size_t flow_record_length(int tfirst, int tlast) {
  // One word for the station, then one per month with both ends included: months 2..13 give 13.
  return 1 + static_cast<std::size_t>(tlast - tfirst + 1);
}

// Searches B for slot s's record with months tfirst..tlast and stores it in Q(tfirst..tlast, s).
void read_flow_record(Job& J, Units& io, int s, int tfirst, int tlast, const char* what) {
  ScratchUnit b = ScratchUnit::B(J, io);
  const Record& r = b.search(J.ISTA(s), what);
  expect_length(b, r, flow_record_length(tfirst, tlast), what);
  // Word 0 is the station, so with tfirst = 2 month 5 comes from r[4].
  for (int t = tfirst; t <= tlast; ++t) J.Q(t, s) = real_of(r[1 + (t - tfirst)]);
}

}  // namespace

ScratchUnit ScratchUnit::A(Job& J, Units& io) {
  return ScratchUnit(io.A, J.NRECA, J.IRECA, "scratch file A (unit 14)");
}

ScratchUnit ScratchUnit::B(Job& J, Units& io) {
  return ScratchUnit(io.B, J.NRECB, J.IRECB, "scratch file B (unit 12)");
}

void ScratchUnit::past_end(const char* what) const {
  fatal(std::string(name_) + ": read past the last record (" + std::to_string(file_->size()) +
        " written) while looking for " + what);
}

void ScratchUnit::rewind() {
  file_->rewind();
  *passed_ = 0;
}

void ScratchUnit::restart_writing() { *written_ = 0; }

void ScratchUnit::position_at_end(int max_skips) {
  // With 3 written and 1 passed, two records are skipped.
  for (int k = 0; *passed_ != *written_; ++k) {
    if (max_skips >= 0 && k >= max_skips) return;
    skip("the end of the records written");
  }
}

// Counts appends, not the file's size: after 5 records, a rewind and one append leave 1 record but
// written at 6, unless restart_writing came first.
void ScratchUnit::append(Record record) {
  file_->write(std::move(record));
  *written_ += 1;
  *passed_ += 1;
}

const Record& ScratchUnit::read(const char* what) {
  const Record* r = file_->read();
  if (r == nullptr) past_end(what);
  *passed_ += 1;
  return *r;
}

void ScratchUnit::skip(const char* what) {
  if (!file_->skip()) past_end(what);
  *passed_ += 1;
}

const Record& ScratchUnit::search(int station, const char* what) {
  for (;;) {
    const Record& r = read(what);
    // An empty record has leading station 0, so without the first test a search for 0 would accept
    // it.
    if (!r.empty() && leading_station(r) == station) return r;
  }
}

int leading_station(const Record& r) { return r.empty() ? 0 : int_of(r[0]); }

// ---- Scratch file A ----

void append_pass_header(Job& J, Units& io) {
  Record r;
  r.push_back(word(J.KFIRST));
  r.push_back(word(J.NSTA));
  for (int s = 1; s <= J.NSTA; ++s) r.push_back(word(J.ISTA(s)));
  ScratchUnit::A(J, io).append(std::move(r));
}

PassHeader read_pass_header(Job& J, Units& io) {
  ScratchUnit a = ScratchUnit::A(J, io);
  const char* what = "the header record of a pass";
  const Record& r = a.read(what);
  PassHeader h;
  // A record too short to hold the count gets -1, which the range test below rejects.
  const int nsta = r.size() >= 2 ? int_of(r[1]) : -1;
  if (nsta < 0 || nsta > MAXSTA) {  // a pass may have lost every station to deletion
    fatal(std::string(a.name()) + ": record " + std::to_string(a.passed()) +
          " is not the header record of a pass");
  }
  // Guards the unchecked indexing of r in the loop below.
  expect_length(a, r, 2 + static_cast<std::size_t>(nsta), what);
  h.KFIRST = int_of(r[0]);
  h.NSTA = nsta;
  for (int s = 1; s <= nsta; ++s) h.ISTA[s - 1] = int_of(r[1 + s]);
  return h;
}

ScratchFile::Record encode_station_record(const Job& J, int s, int n) {
  Record r;
  // Each month takes four values, n coefficients and one closing value, hence n + 5.
  r.reserve(1 + 12 * static_cast<std::size_t>(n + 5));
  r.push_back(word(J.ISTA(s)));
  for (int m = 1; m <= 12; ++m) {
    r.push_back(word(J.XMEAN(m, s)));
    r.push_back(word(J.STDDEV(m, s)));
    r.push_back(word(J.SKEW(m, s)));
    r.push_back(word(J.INCRMT(m, s)));
    for (int k = 1; k <= n; ++k) r.push_back(word(J.COEF(m, s, k)));
    r.push_back(word(J.RESID(m, s)));
  }
  return r;
}

void append_station_record(Job& J, Units& io, int s) {
  ScratchUnit::A(J, io).append(encode_station_record(J, s, J.NSTA));
}

// The record does not store n, so the caller must pass the NSTA it was written with; another n
// fails the length check before any value of the slot changes.
int read_station_record(Job& J, Units& io, int s, int n) {
  ScratchUnit a = ScratchUnit::A(J, io);
  const char* what = "a station record";
  const Record& r = a.read(what);
  expect_length(a, r, 1 + 12 * static_cast<std::size_t>(n + 5), what);
  std::size_t p = 0;
  const int station = int_of(r[p++]);
  for (int m = 1; m <= 12; ++m) {
    J.XMEAN(m, s) = real_of(r[p++]);
    J.STDDEV(m, s) = real_of(r[p++]);
    J.SKEW(m, s) = real_of(r[p++]);
    J.INCRMT(m, s) = real_of(r[p++]);
    for (int k = 1; k <= n; ++k) J.COEF(m, s, k) = real_of(r[p++]);
    J.RESID(m, s) = real_of(r[p++]);
  }
  return station;
}

// ---- Scratch file B ----

ScratchFile::Record encode_flow_record(const Job& J, int s, int tfirst, int tlast) {
  Record r;
  r.reserve(flow_record_length(tfirst, tlast));
  r.push_back(word(J.ISTA(s)));
  for (int t = tfirst; t <= tlast; ++t) r.push_back(word(J.Q(t, s)));
  return r;
}

void append_analysis_record(Job& J, Units& io, int s) {
  // For NYRS = 2 this is months 1..25, 26 words with the station.
  ScratchUnit::B(J, io).append(encode_flow_record(J, s, 1, 12 * J.NYRS + 1));
}

void read_analysis_record(Job& J, Units& io, int s) {
  const std::string what = "the completed flows of station " + std::to_string(J.ISTA(s));
  read_flow_record(J, io, s, 1, 12 * J.NYRS + 1, what.c_str());
}

void append_generation_record(Job& J, Units& io, int s) {
  ScratchUnit::B(J, io).append(encode_flow_record(J, s, 2, 12 * J.NYPER + 1));
}

void read_generation_record(Job& J, Units& io, int s) {
  const std::string what = "the generated deviates of station " + std::to_string(J.ISTA(s));
  // The search matches on station alone. An analysis record met here is caught by its length,
  // since 12 * NYRS + 2 words can never equal 12 * NYPER + 1.
  read_flow_record(J, io, s, 2, 12 * J.NYPER + 1, what.c_str());
}

}  // namespace flowsynth
