// Where the generated flow cards of a job fall in its card file: the passes of its periods in the
// order the generation lists them, and the years each lists, worked out from the job-control
// values and the stations of each pass alone, without generating a flow.
#pragma once

#include <array>
#include <vector>

namespace flowsynth::readback {

// What the generation of a job starts from, as the job holds it when its last pass has been
// analysed.
struct GenerationStart {
  // The stations of one pass: slots 1..NSTA, those below KFIRST kept from earlier passes.
  struct Pass {
    int KFIRST = 1, NSTA = 0;
    std::array<int, 5> ISTA{};  // ISTA[s - 1] is the station of slot s
  };
  int NYRG = 0, NYMXG = 0, NPASS = 0;
  int NPROJ = 0, IYRPJ = 0, MTHPJ = 0, LYRPJ = 0;
  int IYRA = 0, IMNTH = 0;  // the year and the month before the analysis period (reduced)
  int NYRS = 0;             // the years of the record
  std::vector<Pass> passes;  // pass 1 first; one pass when NPASS <= 1
};

// One pass of one period as the listing writes it: the slots KFIRST..NSTA of the pass, each
// with one row (and one card) for every year index iy = IYBEG..NYPER whose year number
// IYRB + (iy - IYBEG + 1) is above 0. Months t <= ITLAST (t = 12 * (iy - 1) + m + 1) are
// recorded months that a projection keeps.
struct ListedPass {
  int pass = 1, period = 0;
  int IYRB = 0, IYBEG = 1, NYPER = 0, ITLAST = 0;
  int KFIRST = 1, NSTA = 0;
  std::array<int, 5> ISTA{};
};

// The generation schedule of one job, stepped one listed pass at a time: the warm-up of every
// pass (listed with no year above 0) or the projections, then the periods of NYMXG years (100
// when NYMXG <= 0) until NYRG years are generated, each replaying the passes in order; a short
// last period lists its first pass only. The schedule ends early where the job would: a job of
// several passes with projections generates nothing, a projection outside the record and a
// period longer than the flow table (NYMXG above 100) end the job before they are listed.
class GenerationSchedule {
 public:
  explicit GenerationSchedule(const GenerationStart& start);

  // The next pass the listing writes; false when the job's generation has ended.
  bool next(ListedPass* listed);
  // Once next() is false: true when the job ends its generation short of NYRG, with a message
  // (projections in a job of several passes, a projection outside the record, a period longer
  // than the flow table), which makes the job one cut short.
  bool cut_short() const { return cut_short_; }

 private:
  enum class Step { kWarmUp, kProjection, kNextPeriod, kList, kPeriodLength, kNextPass, kEnd };
  GenerationStart start_;
  Step step_;
  int NYRG_, IPASS_ = 1, IPER_ = 0, IYBEG_ = 1, ITLAST_ = 0, NYPER_ = 0, IYEAR_ = 0, IYRB_ = 0;
  int period_years_ = 0;
  bool cut_short_ = false;
};

// The projection start of a job: the year indices IYBEG of IYRPJ and NYPER of LYRPJ, the last
// recorded month kept ITLAST (the month before MTHPJ) and the year number IYEAR before the first
// year. False when the projection would start outside the record, where the job ends with
// DIMENSION EXCEEDED.
bool projection_years(const GenerationStart& g, int* IYBEG, int* NYPER, int* ITLAST, int* IYEAR);

// The year number of the last year of a listed pass: IYRB and one more for each year index.
int last_year_number(const ListedPass& p);

}  // namespace flowsynth::readback
