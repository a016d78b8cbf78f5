// Writing and reading records through a layout.
//
// A write walks its layout from left to right: each data descriptor takes the next value, `/`
// ends a record, literals and positions are carried out on the way. When the values run out,
// the walk goes on to the next data descriptor or the end of the layout and the record ends
// there (unless `$` was met); when the layout runs out with values left, the record ends and the
// walk takes the layout up again at its restart point. A read walks its layout the same way over
// the lines of an input unit, one line per record, short lines read as if filled with blanks.
//
//   RecordWriter w(*io.report, kMeanRow);   // "(/,I6,'    MEAN',12F8.3)"
//   w.i(ISTA(s)); for (m...) w.f(XMEAN(m, s)); w.end();
// or in one call: write(*io.report, kMeanRow, ISTA(s), each(1, 12, [&](int m) { ... })).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "job/tables.h"
#include "records/fields.h"
#include "records/layout.h"
#include "records/units.h"

namespace flowsynth {

// The record is built in place in the unit's block; a writer holds the unit's one open record
// from its construction to end() (or its destruction, which drops an unfinished record).
class RecordWriter {
 public:
  RecordWriter(OutUnit& unit, const Layout& layout);
  ~RecordWriter() {
    if (buf_ != nullptr) unit_.abandon_record();
  }
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  void i(std::int64_t v) {                  // to an I descriptor
    const Desc& d = data(Op::I);
    put_int(buf_ + col_, d.w, d.d, v);
    if (buf_[col_] == '*') [[unlikely]] unit_.asterisks_at(values_);
    ++values_;
    advance(d.w);
  }
  void f(double v) {                        // to an F descriptor (a stored real widened)
    const Desc& d = data(Op::F);
    put_fixed(buf_ + col_, d.w, d.d, v);
    if (buf_[col_] == '*') [[unlikely]] unit_.asterisks_at(values_);
    ++values_;
    advance(d.w);
  }
  void a(std::string_view text);            // to an A descriptor
  void end();                               // finishes the write
  // v[0..n-1] to the next n descriptors, which must be I descriptors; the same as n calls of
  // i(), with the writer's position held in locals (a field's characters could otherwise be
  // taken to overwrite it) so that a row of integers is written in one tight loop.
  void ints(const std::int64_t* v, int n);

 private:
  // The next data descriptor, which must be of the kind `want`. Usually it is the very next op;
  // otherwise the positions, literals and record marks before it are carried out first.
  const Desc& data(Op want) {
    if (k_ < nops_ && ops_[k_].op == want) [[likely]] {
      if (col_ > len_) blank_gap();
      return ops_[k_++];
    }
    return next_data(want);
  }
  void advance(int w) {
    col_ += w;
    if (col_ > len_) len_ = col_;
  }
  void blank_gap();
  const Desc& next_data(Op want);
  void run_to_data();
  void put_literal(std::string_view s);
  void end_record(bool line_end);

  OutUnit& unit_;
  const Layout& layout_;
  const Desc* ops_;
  std::size_t nops_;
  std::size_t k_ = 0;
  int col_ = 0;    // current column, 0-based
  int len_ = 0;    // characters in the record so far
  int values_ = 0; // values written so far, for the places of fields written as asterisks
  bool dollar_ = false;
  char* buf_;      // the open record, OutUnit::kRecordMax characters of room
};

// Watches a unit, while it lives, for the fields it writes as asterisks (a value too wide for its
// field, or not finite): the places of those values in their writes, for a section that names
// the month columns they came from. Watches nothing when `unit` is null.
class AsteriskWatch {
 public:
  explicit AsteriskWatch(OutUnit* unit) : unit_(unit) {
    if (unit_ != nullptr) {
      outer_ = unit_->watch();
      unit_->set_watch(&seen_);
    }
  }
  ~AsteriskWatch() {
    if (unit_ != nullptr) unit_->set_watch(outer_);
  }
  AsteriskWatch(const AsteriskWatch&) = delete;
  AsteriskWatch& operator=(const AsteriskWatch&) = delete;
  // The places (bit k: the value k of a write, from 0) written as asterisks since the last take.
  std::uint64_t take() {
    const std::uint64_t p = seen_.places;
    seen_.places = 0;
    return p;
  }
  long long fields() const { return seen_.fields; }  // since the watch began

 private:
  OutUnit* unit_;
  AsteriskCount* outer_ = nullptr;
  AsteriskCount seen_;
};

// The integer values v[0..n-1] through the layout: the record that write() writes with them. A
// layout of one record of integer fields and blanks only, given a value for each of its fields,
// is written in one go, without a walk of the layout (the rows of the listings, the flow cards).
void write_integers(OutUnit& unit, const Layout& layout, const std::int64_t* v, int n);

// A run of values produced by fn(lo) .. fn(hi), for one call of write().
template <class Fn>
struct Each {
  int lo, hi;
  Fn fn;
};
template <class Fn>
Each<Fn> each(int lo, int hi, Fn fn) { return {lo, hi, fn}; }

namespace detail {
inline void put(RecordWriter& w, int v) { w.i(v); }
inline void put(RecordWriter& w, long v) { w.i(v); }
inline void put(RecordWriter& w, long long v) { w.i(v); }
inline void put(RecordWriter& w, Real v) { w.f(v); }
inline void put(RecordWriter& w, double v) { w.f(v); }
inline void put(RecordWriter& w, float v) { w.f(v); }
inline void put(RecordWriter& w, std::string_view v) { w.a(v); }
inline void put(RecordWriter& w, const char* v) { w.a(v); }
template <class Fn>
void put(RecordWriter& w, const Each<Fn>& e) {
  for (int k = e.lo; k <= e.hi; ++k) put(w, e.fn(k));
}

// Integer values, gathered to be written with RecordWriter::ints a batch at a time.
template <class V>
struct Integers : std::is_integral<V> {};
template <class Fn>
struct Integers<Each<Fn>> : std::is_integral<decltype(std::declval<Fn>()(0))> {};

// Up to kSize values at a time; a write of no more than that goes to write_integers whole.
class Batch {
 public:
  Batch(OutUnit& unit, const Layout& layout) : unit_(unit), layout_(layout) {}
  void add(std::int64_t x) {
    v_[n_++] = x;
    if (n_ == kSize) flush();
  }
  // The values gathered so far, and the end of the write.
  void finish() {
    if (!writer_) {
      write_integers(unit_, layout_, v_, n_);
      return;
    }
    flush();
    writer_->end();
  }

 private:
  static constexpr int kSize = 32;
  void flush() {
    if (!writer_) writer_.emplace(unit_, layout_);
    writer_->ints(v_, n_);
    n_ = 0;
  }
  OutUnit& unit_;
  const Layout& layout_;
  std::optional<RecordWriter> writer_;
  std::int64_t v_[kSize];
  int n_ = 0;
};
template <class V>
void gather(Batch& b, const V& v) {
  b.add(v);
}
template <class Fn>
void gather(Batch& b, const Each<Fn>& e) {
  for (int k = e.lo; k <= e.hi; ++k) b.add(e.fn(k));
}
}  // namespace detail

// Writes the values in order through the layout, then ends the write. A write of integers only
// (the rows of the listings, the flow cards) takes them in batches, a short one in one go.
template <class... Vs>
void write(OutUnit& unit, const Layout& layout, const Vs&... values) {
  if constexpr (sizeof...(Vs) > 0 && (detail::Integers<Vs>::value && ...)) {
    detail::Batch b(unit, layout);
    (detail::gather(b, values), ...);
    b.finish();
    return;
  } else {
    RecordWriter w(unit, layout);
    (detail::put(w, values), ...);
    w.end();
  }
}

// Names a field of a card for diagnostics: {"flow of month", 3} is "flow of month 3", and
// {"station", 2, "of the combination"} is "station 2 of the combination". A zero n is left out.
struct Field {
  const char* name = nullptr;
  int n = 0;
  const char* rest = nullptr;
};

class RecordReader {
 public:
  // Starts the read at the next line of the unit; `card` names the card being read in
  // diagnostics ("a flow card"), `later_card` the cards after the first when the read spans
  // several ("the second job-control card"). The end of the file ends the run with a
  // FatalError that names the card and the job.
  RecordReader(InUnit& unit, const Layout& layout, const char* card,
               const char* later_card = nullptr);
  RecordReader(const RecordReader&) = delete;
  RecordReader& operator=(const RecordReader&) = delete;

  std::int32_t i(Field what = {});
  float f(Field what = {});
  // Aw into a text item of n characters.
  void a(char* item, int n, Field what = {});
  void end() {}

 private:
  const Desc& next_data(Op want);
  void next_record();
  std::string_view field(int w);
  [[noreturn]] void unreadable(const Desc& d, std::string_view text, const char* why, Field what);

  InUnit& unit_;
  const Layout& layout_;
  const char* card_;
  const char* later_card_;
  std::size_t k_ = 0;
  std::string_view line_;
  int col_ = 0;
  int records_ = 0;
  int field_col_ = 0;
};

}  // namespace flowsynth
