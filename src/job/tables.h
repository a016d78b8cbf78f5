// Fixed-size job tables with 1-based indexing, and the 4-byte real of the job storage.
//
// Every table checks its indices on every access; the check is plain code, not an assert, so no
// build setting can switch it off. A failed check is a broken invariant of the program (never a
// consequence of bad input, which the deck readers reject first): it stops the run loudly.
#pragma once

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>

// The functions whose loops take many values side by side are compiled three times on x86-64
// with the GNU C library: for the processors with 512-bit vector registers (AVX-512), for those
// with 256-bit ones (AVX2) and for every other, and the program takes the one its processor has
// as it starts. All carry out the same operations on the same values in the same order (no
// fused multiply-add, no reassociation), so their results are the same bits. Building with
// FLOWSYNTH_NO_VECTOR_CLONES keeps the one for every processor alone, which the sanitizer build
// of the test command tests.
#if defined(__x86_64__) && defined(__GLIBC__) && !defined(FLOWSYNTH_NO_VECTOR_CLONES)
#define FLOWSYNTH_VECTOR_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define FLOWSYNTH_VECTOR_CLONES
#endif

namespace flowsynth {

// Reports an index outside a table and aborts the run.
[[noreturn]] void index_fault(int index, int low, int high);

inline void check_index(int i, int hi) {
  if (i < 1 || i > hi) [[unlikely]]
    index_fault(i, 1, hi);
}

// A 4-byte real as the job storage holds it. Reading one gives a double, so every expression
// built from stored reals is evaluated in double precision; storing into one rounds the double
// result to 4 bytes. `S1 += x` therefore accumulates in a 4-byte real, one term at a time.
class Real {
 public:
  constexpr Real() = default;
  constexpr Real(double d) : v_(static_cast<float>(d)) {}  // NOLINT: rounding on store is the point
  constexpr operator double() const { return v_; }         // NOLINT
  constexpr float f() const { return v_; }
  Real& operator+=(double d) { v_ = static_cast<float>(static_cast<double>(v_) + d); return *this; }
  Real& operator-=(double d) { v_ = static_cast<float>(static_cast<double>(v_) - d); return *this; }

 private:
  float v_ = 0.0f;
};

// Rounds a double to a 4-byte real and widens it again: the value an intermediate has once stored.
inline double r4(double d) { return static_cast<double>(static_cast<float>(d)); }

// One-dimensional table T(1..N1).
template <class T, int N1>
class Table1 {
 public:
  T& operator()(int i) { check_index(i, N1); return d_[i - 1]; }
  const T& operator()(int i) const { check_index(i, N1); return d_[i - 1]; }
  void fill(const T& v) { d_.fill(v); }
  static constexpr int size() { return N1; }

 private:
  std::array<T, N1> d_{};
};

// Two-dimensional table T(1..N1, 1..N2), first index varying fastest in storage, so that a
// column such as Q(1..1201, s) is one contiguous series.
template <class T, int N1, int N2>
class Table2 {
 public:
  T& operator()(int i, int j) { check_index(i, N1); check_index(j, N2); return d_[(i - 1) + N1 * (j - 1)]; }
  const T& operator()(int i, int j) const {
    check_index(i, N1); check_index(j, N2);
    return d_[(i - 1) + N1 * (j - 1)];
  }
  // Contiguous elements (1..N1, j).
  T* column(int j) { check_index(j, N2); return &d_[N1 * (j - 1)]; }
  const T* column(int j) const { check_index(j, N2); return &d_[N1 * (j - 1)]; }
  void fill(const T& v) { d_.fill(v); }
  // The elements (i_first..i_last, j) of `from` into the same places here, in one move: a run of
  // months of one series. Nothing when i_last < i_first.
  void copy_run(const Table2& from, int j, int i_first, int i_last) {
    if (i_last < i_first) return;
    check_index(i_first, N1); check_index(i_last, N1); check_index(j, N2);
    const std::size_t at =
        static_cast<std::size_t>(i_first - 1) + static_cast<std::size_t>(N1) * (j - 1);
    std::copy_n(from.d_.begin() + at, i_last - i_first + 1, d_.begin() + at);
  }

 private:
  std::array<T, static_cast<std::size_t>(N1) * N2> d_{};
};

// Three-dimensional table T(1..N1, 1..N2, 1..N3).
template <class T, int N1, int N2, int N3>
class Table3 {
 public:
  T& operator()(int i, int j, int k) {
    check_index(i, N1); check_index(j, N2); check_index(k, N3);
    return d_[(i - 1) + N1 * ((j - 1) + N2 * (k - 1))];
  }
  const T& operator()(int i, int j, int k) const {
    check_index(i, N1); check_index(j, N2); check_index(k, N3);
    return d_[(i - 1) + N1 * ((j - 1) + N2 * (k - 1))];
  }
  void fill(const T& v) { d_.fill(v); }

 private:
  std::array<T, static_cast<std::size_t>(N1) * N2 * N3> d_{};
};

}  // namespace flowsynth
