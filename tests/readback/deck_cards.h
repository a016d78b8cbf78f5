// Cards of small decks built in the tests of the readers: fields right-justified in their columns.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace flowsynth::readback::test_cards {

// A job-control, combination or pass card, layout "(1X,I7,9I8)".
inline std::string control(const std::vector<int>& v) {
  char buf[96];
  int n = std::snprintf(buf, sizeof buf, " %7d", v[0]);
  for (std::size_t k = 1; k < v.size(); ++k)
    n += std::snprintf(buf + n, sizeof buf - static_cast<std::size_t>(n), "%8d", v[k]);
  return buf;
}

// A flow card, layout "(1X,I3,I4,12F6.0)", its flows whole numbers.
inline std::string flow_card(int station, int year, const std::vector<int>& q) {
  char buf[96];
  int n = std::snprintf(buf, sizeof buf, " %3d%4d", station, year);
  for (int f : q) n += std::snprintf(buf + n, sizeof buf - static_cast<std::size_t>(n), "%6d", f);
  return buf;
}

}  // namespace flowsynth::readback::test_cards
