/*
 * Parses a layout's text by recursive descent into a flat list of descriptors, then walks that
 * list for its widest column and its integer fields. The constructor enters list(), which hands
 * each element to item(); item() calls list() again for a group. They share one position in the
 * text and one string of literal characters, which descriptors refer to by offset. A syntax error
 * aborts the program, so no half-parsed layout is ever used.
 */
#include "records/layout.h"

#include <cstdio>
#include <cstdlib>

namespace flowsynth {
namespace {

[[noreturn]] void bad_layout(std::string_view text, std::size_t at) {
  std::fprintf(stderr, "flowsynth: internal error: malformed layout %.*s at position %zu\n",
               static_cast<int>(text.size()), text.data(), at);
  std::abort();
}

struct Parser {
  std::string_view s;
  std::size_t p = 0;
  std::string* lits;

  bool at_end() const { return p >= s.size(); }
  char peek() const { return at_end() ? '\0' : s[p]; }
  void skip_blanks() { while (!at_end() && s[p] == ' ') ++p; }
  bool digit() const { return peek() >= '0' && peek() <= '9'; }
  int number() {
    if (!digit()) bad_layout(s, p);
    int n = 0;
    // The limit keeps n from overflowing and lets each number fit the 16-bit fields of Desc.
    while (digit()) { n = n * 10 + (s[p] - '0'); ++p; if (n > 9999) bad_layout(s, p); }
    return n;
  }

  // Parses items up to the closing parenthesis of the current group; appends expanded ops.
  // `top` marks the outermost list, where the start of each group is remembered.
  void list(std::vector<Desc>& out, bool top, std::size_t* restart) {
    for (;;) {
      skip_blanks();
      if (peek() == ')') { ++p; return; }
      if (at_end()) bad_layout(s, p);
      item(out, top, restart);
      skip_blanks();
      if (peek() == ',') { ++p; continue; }
      if (peek() == ')') { ++p; return; }
      // A record mark may follow an item without a comma.
      if (peek() != '/') bad_layout(s, p);
    }
  }

  void item(std::vector<Desc>& out, bool top, std::size_t* restart) {
    int repeat = 1;
    bool counted = false;
    if (digit()) { repeat = number(); counted = true; }
    char c = peek();
    if (c == '(') {
      ++p;
      std::vector<Desc> group;
      list(group, false, nullptr);
      // Taken before the copies go in, so a restart repeats the whole group with its count:
      // (I5,2(I3,A1)) restarts at op 1. A later top-level group overrides it; nested groups
      // receive a null restart and must not touch it.
      if (top) *restart = out.size();
      for (int r = 0; r < repeat; ++r) out.insert(out.end(), group.begin(), group.end());
      return;
    }
    if (c == '\'') {
      if (counted) bad_layout(s, p);
      ++p;
      std::string text;
      for (;;) {
        if (at_end()) bad_layout(s, p);
        if (s[p] == '\'') {
          if (p + 1 < s.size() && s[p + 1] == '\'') { text += '\''; p += 2; continue; }
          ++p;
          break;
        }
        text += s[p++];
      }
      Desc d{Op::Lit};
      // The offset is the length before the text is appended, so this must come ahead of the
      // append.
      d.lit = static_cast<std::uint16_t>(lits->size());
      d.lit_len = static_cast<std::uint16_t>(text.size());
      *lits += text;
      out.push_back(d);
      return;
    }
    ++p;
    Desc d{Op::Lit};
    switch (c) {
      case 'I': case 'i':
        d.op = Op::I; d.w = static_cast<std::int16_t>(number());
        if (peek() == '.') { ++p; d.d = static_cast<std::int16_t>(number()); }
        break;
      case 'F': case 'f':
        d.op = Op::F; d.w = static_cast<std::int16_t>(number());
        if (peek() != '.') bad_layout(s, p);
        ++p; d.d = static_cast<std::int16_t>(number());
        break;
      case 'A': case 'a':
        d.op = Op::A; d.w = digit() ? static_cast<std::int16_t>(number()) : 0;
        break;
      case 'X': case 'x':
        if (!counted) bad_layout(s, p);
        // The count of nX is a distance, not a repetition: 3X becomes one op of width 3, and
        // repeat goes back to 1 to pass the check below.
        d.op = Op::X; d.w = static_cast<std::int16_t>(repeat); repeat = 1;
        break;
      case 'T': case 't':
        if (counted) bad_layout(s, p);
        d.op = Op::T; d.w = static_cast<std::int16_t>(number());
        if (d.w < 1) bad_layout(s, p);
        break;
      case '/': d.op = Op::Slash; break;
      case '$': d.op = Op::Dollar; break;
      default: bad_layout(s, p - 1);
    }
    if (repeat != 1 && !d.is_data()) bad_layout(s, p);
    for (int r = 0; r < repeat; ++r) out.push_back(d);
  }
};

}  // namespace

Layout::Layout(std::string_view text) : text_(text) {
  Parser ps{text_, 0, &lits_};
  ps.skip_blanks();
  if (ps.peek() != '(') bad_layout(text_, 0);
  ++ps.p;
  ps.list(ops_, true, &restart_);
  ps.skip_blanks();
  if (!ps.at_end()) bad_layout(text_, ps.p);
  // The widest record: walk the ops once, restarting the column at each record mark.
  int col = 0;
  for (const Desc& d : ops_) {
    switch (d.op) {
      case Op::I: case Op::F: col += d.w; break;
      // A bare A has no width until a value arrives, so 80 columns are assumed here; the writer
      // checks the real width.
      case Op::A: col += d.w > 0 ? d.w : 80; break;
      case Op::X: col += d.w; break;
      case Op::T: col = d.w - 1; break;
      case Op::Lit: col += d.lit_len; break;
      case Op::Slash: col = 0; break;
      case Op::Dollar: break;
    }
    // A restart begins at column 0, so it cannot reach further right than this single walk.
    if (col > max_col_) max_col_ = col;
  }
  col = 0;
  for (const Desc& d : ops_) {
    if (d.op == Op::I) {
      // I5 gives low -9999 and span 19999, I4 gives 0 and 10000. A narrower field, or one with m
      // above 1, gets low 10000 and span 0, a range that holds no value.
      const std::int64_t low = d.d > 1 || d.w < 4 ? 10000 : d.w >= 5 ? -9999 : 0;
      integer_record_.push_back(
          {col, d.w, d.d, col + d.w - 4, low, static_cast<std::uint64_t>(10000 - low)});
    } else if (d.op != Op::X) {
      // One op of another kind disqualifies the whole layout, so the fields gathered before it are
      // dropped too.
      integer_record_.clear();
      break;
    }
    col += d.w;
  }
}

}  // namespace flowsynth
