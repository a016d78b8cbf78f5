// Record layouts: the parenthesised edit-descriptor lists in which every card, report line and
// card image is described, parsed once into a flat list of descriptors.
//
// Supported: Iw, Iw.m, Fw.d, Aw, A, nX, Tn, /, $, 'literal' (apostrophe doubled inside), a repeat
// count before a data descriptor (12F8.3) or a parenthesised group (11(I7,A1)). Repeats are
// expanded at parse time; `restart()` is where the layout is taken up again when its end is
// reached with values left: the start of the last top-level group, or the beginning.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace flowsynth {

enum class Op : std::uint8_t { I, F, A, X, T, Slash, Dollar, Lit };

struct Desc {
  Op op;
  std::int16_t w = 0;   // field width; for A, 0 means "as wide as the item"; for X and T, n
  std::int16_t d = -1;  // digits after the point (F) or least digits (I.m); -1 when absent
  std::uint16_t lit = 0, lit_len = 0;  // the literal's characters in Layout::literals()
  bool is_data() const { return op == Op::I || op == Op::F || op == Op::A; }
};

class Layout {
 public:
  // Parses a layout; a malformed layout is a fault of the program and aborts with its text.
  explicit Layout(std::string_view text);

  const std::vector<Desc>& ops() const { return ops_; }
  std::size_t restart() const { return restart_; }
  std::string_view literal(const Desc& d) const { return {lits_.data() + d.lit, d.lit_len}; }
  std::string_view text() const { return text_; }
  // The rightmost column that one record of this layout can reach.
  int max_columns() const { return max_col_; }

  // An integer field of a layout of one record of integer fields and blanks only (I and nX
  // descriptors, such as (1X,I4,I6,12I8,I10)): its first column (0-based), width and least
  // digits; and the values low .. low + span - 1 that it shows as their digits, sign and leading
  // blanks alone, in its last four columns from `four` on (-9999 .. 9999 when w >= 5 and m <= 1,
  // 0 .. 9999 when w = 4 and m <= 1, none otherwise).
  struct IntegerField {
    int col, w, m, four;
    std::int64_t low;
    std::uint64_t span;
  };
  // The fields of such a layout, left to right, for a record written in one go; empty for any
  // other layout.
  const std::vector<IntegerField>& integer_record() const { return integer_record_; }

 private:
  std::string text_;
  std::vector<Desc> ops_;
  std::string lits_;
  std::size_t restart_ = 0;
  int max_col_ = 0;
  std::vector<IntegerField> integer_record_;
};

}  // namespace flowsynth
