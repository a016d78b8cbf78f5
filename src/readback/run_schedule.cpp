#include "readback/run_schedule.h"

#include <algorithm>

namespace flowsynth::readback {
namespace {

constexpr int kMaxYears = 100;  // the years the flow table of a period holds
constexpr int kMaxMonths = 12 * kMaxYears + 1;

}  // namespace

bool projection_years(const GenerationStart& g, int* IYBEG, int* NYPER, int* ITLAST, int* IYEAR) {
  *IYBEG = g.IYRPJ - g.IYRA;
  *NYPER = g.LYRPJ - g.IYRA;
  int mc = g.MTHPJ - g.IMNTH;
  if (mc <= 0) mc += 12;
  int mL = 0;
  if (mc > 1) {
    mL = mc - 1;
    *ITLAST = 12 * (*IYBEG - 1) + mL + 1;
  } else if (mc == 1) {
    mL = 12;
    *ITLAST = 12 * (*IYBEG - 1) + 1;
  }
  if (*IYBEG < 1 || mL < 1 || mL > 12 || *ITLAST < 1 || *ITLAST > kMaxMonths ||
      (*ITLAST > 1 && *ITLAST > 12 * g.NYRS + 1))
    return false;
  *IYEAR = g.IYRPJ - 1;
  return true;
}

int last_year_number(const ListedPass& p) { return p.IYRB + std::max(0, p.NYPER - p.IYBEG + 1); }

GenerationSchedule::GenerationSchedule(const GenerationStart& start)
    : start_(start), NYRG_(start.NYRG) {
  // A projection starts from the recorded flows of the flow table, which after several passes
  // holds only the last pass's stations: such a job generates nothing.
  const bool nothing = start_.passes.empty() || (start_.NPASS >= 2 && start_.NPROJ > 0) ||
                       (start_.NPASS >= 2 && static_cast<int>(start_.passes.size()) < start_.NPASS);
  step_ = nothing ? Step::kEnd : start_.NPROJ > 0 ? Step::kProjection : Step::kWarmUp;
  cut_short_ = !start_.passes.empty() && start_.NPASS >= 2 && start_.NPROJ > 0 &&
               static_cast<int>(start_.passes.size()) >= start_.NPASS;
}

bool GenerationSchedule::next(ListedPass* listed) {
  const GenerationStart& g = start_;
  const bool passes = g.NPASS >= 2;
  for (;;) {
    switch (step_) {
      case Step::kWarmUp:
        NYPER_ = 2;
        IYEAR_ = -2;
        step_ = Step::kList;
        break;
      case Step::kProjection:
        if (!projection_years(g, &IYBEG_, &NYPER_, &ITLAST_, &IYEAR_)) {
          cut_short_ = true;
          step_ = Step::kEnd;
          break;
        }
        IPER_ += 1;
        period_years_ = NYPER_;
        step_ = Step::kList;
        break;
      case Step::kNextPeriod:
        if (NYRG_ <= 0) {
          step_ = Step::kEnd;
          break;
        }
        if (NYPER_ > NYRG_) NYPER_ = NYRG_;
        NYRG_ -= NYPER_;
        IPER_ += 1;
        period_years_ = NYPER_;
        step_ = Step::kList;
        break;
      case Step::kList: {
        // A period longer than the flow table ends the job at its generation.
        if (NYPER_ > kMaxYears) {
          cut_short_ = true;
          step_ = Step::kEnd;
          break;
        }
        if (IPASS_ == 1) IYRB_ = IYEAR_;
        const GenerationStart::Pass& p =
            passes ? g.passes[static_cast<std::size_t>(IPASS_ - 1)] : g.passes.front();
        *listed = ListedPass{IPASS_, IPER_, IYRB_, IYBEG_, NYPER_, ITLAST_,
                             passes ? p.KFIRST : 1, p.NSTA, p.ISTA};
        // The listing leaves the year number of the last year of the pass.
        if (p.NSTA >= 1) IYEAR_ = last_year_number(*listed);
        step_ = IPER_ < g.NPROJ ? Step::kProjection : Step::kPeriodLength;
        return true;
      }
      case Step::kPeriodLength:
        if (g.NYMXG <= 0) {
          NYPER_ = 100;
        } else if (IYEAR_ <= 0) {
          NYPER_ = g.NYMXG;  // after the warm-up
        } else if (NYPER_ < g.NYMXG) {
          step_ = Step::kEnd;  // a short last period: its first pass only
          break;
        } else {
          NYPER_ = g.NYMXG;
        }
        step_ = Step::kNextPass;
        break;
      case Step::kNextPass:
        if (passes) {
          IPASS_ += 1;
          if (IPER_ == 0 && IPASS_ <= g.NPASS) {
            step_ = Step::kWarmUp;  // every pass gets its own warm-up
          } else if (IPASS_ <= g.NPASS) {
            NYPER_ = period_years_;
            step_ = Step::kList;
          } else {
            IPASS_ = 1;
            step_ = Step::kNextPeriod;
          }
        } else {
          step_ = Step::kNextPeriod;
        }
        break;
      case Step::kEnd:
        return false;
    }
  }
}

}  // namespace flowsynth::readback
