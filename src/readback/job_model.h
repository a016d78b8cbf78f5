// What each job of a run generates from: the statistics of its tables as the generation model
// takes them, once the regression set-up (and any repair of the correlation matrices) is done,
// pass by pass; and which statistics they are (the completed record's, those rebuilt from
// generalized statistics, or the statistics cards).
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace flowsynth::readback {

// The statistics of the logarithms and the correlations of one pass, by slot (from 0) and
// month position (from 0, the month opening the analysis year first), as the job held them in
// 4-byte reals.
struct PassModel {
  int pass = 1;
  int kfirst = 1;             // slots kfirst..stations.size() (from 1) are generated in the pass
  std::vector<int> stations;  // the station numbers of the slots
  std::vector<std::array<double, 12>> mean, std_dev, skew, increment;  // by slot, then month
  // same_month[(m * n + s) * n + j]: slot s with slot j in month m; lag_one likewise, slot s in
  // month m with slot j in the month before (n slots). Undefined coefficients hold -4.
  std::vector<double> same_month, lag_one;
  // The correlation matrices had to be repaired to make them consistent: by the regression
  // set-up, or after their rebuild from generalized statistics.
  bool repaired = false;

  std::size_t slots() const { return stations.size(); }
  double same(int m, int s, int j) const { return same_month[index(m, s, j)]; }
  double lag(int m, int s, int j) const { return lag_one[index(m, s, j)]; }

 private:
  std::size_t index(int m, int s, int j) const {
    const std::size_t n = slots();
    return (static_cast<std::size_t>(m) * n + static_cast<std::size_t>(s)) * n +
           static_cast<std::size_t>(j);
  }
};

struct JobModel {
  enum class Basis {
    kRecord,       // the completed record's statistics (flow cards)
    kGeneralized,  // rebuilt from generalized statistics (IGNRL 1 or 2)
    kCards,        // the statistics cards (IANAL 0)
  };
  Basis basis = Basis::kRecord;
  // As the job-control cards give them: the statistics switches, the schedule and the
  // projections.
  int IANAL = 0, IGNRL = 0, NCSTY = 0, NYRG = 0, NYMXG = 0, NPASS = 0;
  int NPROJ = 0, IYRPJ = 0, MTHPJ = 0, LYRPJ = 0;
  // By pass, those whose regression set-up ran (a job that ended before has fewer).
  std::vector<PassModel> passes;
};

}  // namespace flowsynth::readback
