#include "records/record.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "records/errors.h"
#include "records/fields.h"

namespace flowsynth {
namespace {

[[noreturn]] void layout_fault(const Layout& l, const char* what) {
  std::fprintf(stderr, "flowsynth: internal error: %s in layout %.*s\n", what,
               static_cast<int>(l.text().size()), l.text().data());
  std::abort();
}

bool kind_matches(Op have, Op want) { return have == want; }

// A card as it can be shown on a terminal: control characters as '?'.
// A card's text as a diagnostic shows it: a byte that is not a printable ASCII character (a
// control character, DEL, a byte of 128 or more) as \xHH, so that it neither reaches the user's
// terminal raw nor hides among the blanks. "A\aB" gives "A\x07B".
std::string printable(std::string_view s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size());
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 32 && c < 127) {
      out.push_back(ch);
    } else {
      out += "\\x";
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

}  // namespace

RecordWriter::RecordWriter(OutUnit& unit, const Layout& layout)
    : unit_(unit), layout_(layout), ops_(layout.ops().data()), nops_(layout.ops().size()) {
  if (layout.max_columns() > static_cast<int>(OutUnit::kRecordMax))
    layout_fault(layout, "record too long");
  buf_ = unit_.begin_record();
}

void RecordWriter::end_record(bool line_end) {
  buf_ = nullptr;  // the record is the unit's again, even if writing it out fails
  unit_.end_record(static_cast<std::size_t>(len_), line_end);
  col_ = 0;
  len_ = 0;
}

void RecordWriter::blank_gap() {
  std::memset(buf_ + len_, ' ', static_cast<std::size_t>(col_ - len_));
}

void RecordWriter::put_literal(std::string_view s) {
  if (col_ > len_) blank_gap();
  if (!s.empty()) std::memcpy(buf_ + col_, s.data(), s.size());
  col_ += static_cast<int>(s.size());
  if (col_ > len_) len_ = col_;
}

// Carries out the positions, literals and record marks up to the next data descriptor or the
// end of the layout.
void RecordWriter::run_to_data() {
  while (k_ < nops_) {
    const Desc& d = ops_[k_];
    switch (d.op) {
      case Op::I: case Op::F: case Op::A: return;
      case Op::X: col_ += d.w; break;
      case Op::T: col_ = d.w - 1; break;
      case Op::Slash:
        end_record(true);
        buf_ = unit_.begin_record();
        break;
      case Op::Dollar: dollar_ = true; break;
      case Op::Lit: put_literal(layout_.literal(d)); break;
    }
    if (col_ > static_cast<int>(OutUnit::kRecordMax) - 1) layout_fault(layout_, "record too long");
    ++k_;
  }
}

const Desc& RecordWriter::next_data(Op want) {
  run_to_data();
  if (k_ == nops_) {
    // The layout is used up with values left: a new record, from the restart point.
    end_record(true);
    buf_ = unit_.begin_record();
    k_ = layout_.restart();
    run_to_data();
    if (k_ == nops_) layout_fault(layout_, "value without a data descriptor");
  }
  const Desc& d = ops_[k_];
  if (!kind_matches(d.op, want)) layout_fault(layout_, "value of the wrong kind");
  ++k_;
  if (col_ > len_) blank_gap();
  return d;
}

void RecordWriter::a(std::string_view text) {
  const Desc& d = data(Op::A);
  int w = d.w > 0 ? d.w : static_cast<int>(text.size());
  if (col_ + w > static_cast<int>(OutUnit::kRecordMax)) layout_fault(layout_, "record too long");
  put_text(buf_ + col_, w, text);
  ++values_;
  advance(w);
}

void RecordWriter::ints(const std::int64_t* v, int n) {
  const Desc* const ops = ops_;
  const std::size_t nops = nops_;
  char* buf = buf_;
  std::size_t k = k_;
  int col = col_, len = len_;
  for (int j = 0; j < n; ++j) {
    if (k < nops && ops[k].op == Op::I && col <= len) [[likely]] {
      const int w = ops[k].w, m = ops[k].d;
      ++k;
      put_int(buf + col, w, m, v[j]);
      if (buf[col] == '*') [[unlikely]] unit_.asterisks_at(values_ + j);
      col += w;
      if (col > len) len = col;
    } else {
      // Positions, literals, record marks or the restart of the layout first: the general way.
      k_ = k;
      col_ = col;
      len_ = len;
      const Desc& d = next_data(Op::I);
      buf = buf_;  // a new record when a record mark or the restart came first
      put_int(buf + col_, d.w, d.d, v[j]);
      if (buf[col_] == '*') [[unlikely]] unit_.asterisks_at(values_ + j);
      advance(d.w);
      k = k_;
      col = col_;
      len = len_;
    }
  }
  k_ = k;
  col_ = col;
  len_ = len;
  values_ += n;
}

void RecordWriter::end() {
  run_to_data();
  end_record(!dollar_);
}

// ---------------------------------------------------------------------------------------------

RecordReader::RecordReader(InUnit& unit, const Layout& layout, const char* card,
                           const char* later_card)
    : unit_(unit), layout_(layout), card_(card), later_card_(later_card) {
  next_record();
}

void RecordReader::next_record() {
  if (!unit_.next(&line_)) {
    std::string what = "end of file while reading ";
    what += records_ > 0 && later_card_ != nullptr ? later_card_ : card_;
    what += unit_.job_context();
    throw FatalError{"unit " + std::to_string(unit_.number()) + " (" + unit_.name() + "): " + what,
                     kExitInput};
  }
  col_ = 0;
  ++records_;
}

const Desc& RecordReader::next_data(Op want) {
  const auto& ops = layout_.ops();
  for (int laps = 0;; ++laps) {
    while (k_ < ops.size()) {
      const Desc& d = ops[k_];
      if (d.is_data()) {
        if (!kind_matches(d.op, want)) layout_fault(layout_, "variable of the wrong kind");
        ++k_;
        return d;
      }
      switch (d.op) {
        case Op::X: col_ += d.w; break;
        case Op::T: col_ = d.w - 1; break;
        case Op::Slash: next_record(); break;
        default: break;
      }
      ++k_;
    }
    if (laps > 0) layout_fault(layout_, "variable without a data descriptor");
    next_record();
    k_ = layout_.restart();
  }
}

std::string_view RecordReader::field(int w) {
  field_col_ = col_;
  std::size_t start = static_cast<std::size_t>(col_);
  col_ += w;
  if (start >= line_.size()) return {};
  return line_.substr(start, static_cast<std::size_t>(w));
}

void RecordReader::unreadable(const Desc& d, std::string_view text, const char* why, Field what) {
  std::string msg = "unit " + std::to_string(unit_.number()) + " (" + unit_.name() + "), card " +
                    std::to_string(unit_.line_number()) + ", columns " +
                    std::to_string(field_col_ + 1) + "-" + std::to_string(field_col_ + d.w);
  if (what.name != nullptr) {
    msg += " (";
    msg += what.name;
    if (what.n > 0) msg += " " + std::to_string(what.n);
    if (what.rest != nullptr) {
      msg += " ";
      msg += what.rest;
    }
    msg += ")";
  }
  msg += ": \"" + printable(text) + "\" " + why;
  // The card itself and a caret under the field, as wide as the field is shown.
  const std::size_t at = std::min(static_cast<std::size_t>(field_col_), line_.size());
  const std::size_t before = printable(line_.substr(0, at)).size() + (field_col_ - at);
  const std::size_t width = printable(text).size() + (static_cast<std::size_t>(d.w) - text.size());
  msg += "\n" + printable(line_) + "\n" + std::string(before, ' ') + std::string(width, '^');
  throw FatalError{msg, kExitInput};
}

std::int32_t RecordReader::i(Field what) {
  const Desc& d = next_data(Op::I);
  std::string_view s = field(d.w);
  std::int32_t v = 0;
  const char* why = nullptr;
  if (!read_int(s, &v, &why)) unreadable(d, s, why, what);
  return v;
}

float RecordReader::f(Field what) {
  const Desc& d = next_data(Op::F);
  std::string_view s = field(d.w);
  float v = 0.0f;
  const char* why = nullptr;
  if (!read_real(s, d.d, &v, &why)) unreadable(d, s, why, what);
  return v;
}

void RecordReader::a(char* item, int n, Field) {
  const Desc& d = next_data(Op::A);
  int w = d.w > 0 ? d.w : n;
  std::string_view s = field(w);
  char tmp[512];
  std::memset(tmp, ' ', static_cast<std::size_t>(w));
  if (!s.empty()) std::memcpy(tmp, s.data(), s.size());
  if (w < n) {
    std::memcpy(item, tmp, static_cast<std::size_t>(w));
    std::memset(item + w, ' ', static_cast<std::size_t>(n - w));
  } else {
    std::memcpy(item, tmp + (w - n), static_cast<std::size_t>(n));
  }
}

}  // namespace flowsynth
