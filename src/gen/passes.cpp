// The end of a pass and the generation schedule.
//
// The schedule is a small state machine whose states are the steps of the schedule: a warm-up
// or the projections, then periods of NYMXG years (100 when NYMXG <= 0) until NYRG years have
// been generated, each period replaying the passes of the job in order.
#include "gen/passes.h"

#include "driver/messages.h"
#include "gen/gen_listing.h"
#include "gen/generation.h"
#include "records/errors.h"
#include "records/record.h"
#include "stats/volumes.h"

namespace flowsynth {
namespace {

const Layout kProjectionsNeedOnePass("(/,' PROJECTIONS NEED A JOB OF ONE PASS')");

// Jobs of several passes carry their stations between passes on the scratch files; that part of
// the schedule is not in this build yet, and such a job ends the run with a diagnostic rather
// than generating from the wrong stations.
[[noreturn]] void several_passes_not_built() {
  throw FatalError{"jobs of several passes (NPASS >= 2) are not supported by this build",
                   kExitInput};
}

// Several passes, at the pass set-up of a period: the pass's header and station records from
// scratch file A, the kept stations' deviates of this period from scratch file B, and the
// end-of-period deviates ZEND of the new slots as their starting state.
void pass_setup(Job&, Units&) { several_passes_not_built(); }

// Several passes, after a pass of a period is generated: the generation records of the new
// slots on scratch file B and their last deviates in ZEND.
void save_pass_deviates(Job&, Units&) { several_passes_not_built(); }

enum class Step {
  kWarmUp,          // two years from ZVAL = 0.0, never listed
  kProjection,      // one projection from a recorded month
  kNextPeriod,      // the next period of NYMXG years, or the end of the job
  kPassSetup,       // the pass's statistics and kept deviates (several passes)
  kGenerate,        // the period heading and the deviates of the period
  kSaveDeviates,    // the pass's deviates for the later passes (several passes)
  kList,            // conversion, listing and punch, then the combination flows
  kPeriodLength,    // volume tables of a full period and the length of the next
  kNextPass,        // the next pass of the period, or the next period
};

}  // namespace

void generation_schedule(Job& J, Units& io) {
  // A projection starts from the recorded flows in the flow table, which after several passes
  // holds only the last pass's stations.
  if (J.NPASS >= 2 && J.NPROJ > 0) {
    write(*io.report, kProjectionsNeedOnePass);
    return;
  }
  J.IYBEG = 1;
  J.IPASS = 1;
  J.IPER = 0;
  J.ITLAST = 0;
  Step step = J.NPROJ > 0 ? Step::kProjection : Step::kWarmUp;
  for (;;) {
    switch (step) {
      case Step::kWarmUp:
        random_start(J);
        J.NYPER = 2;
        J.IYEAR = -2;
        step = Step::kPassSetup;
        break;
      case Step::kProjection:
        projection_start(J, io);
        J.IPER += 1;
        step = Step::kPassSetup;
        break;
      case Step::kNextPeriod:
        if (J.NYRG <= 0) return;  // every year asked for has been generated
        if (J.NYPER > J.NYRG) J.NYPER = J.NYRG;
        J.NYRG -= J.NYPER;
        J.IPER += 1;
        step = Step::kPassSetup;
        break;
      case Step::kPassSetup:
        // With one pass the arrays of the pass are used as they stand, and KFIRST is 1.
        if (J.NPASS >= 2) pass_setup(J, io);
        step = Step::kGenerate;
        break;
      case Step::kGenerate:
        if (J.IPER > 0) period_heading(J, io);
        // A period longer than the flow table holds (NYMXG above 100).
        if (J.NYPER > MAXYRS) dimension_exceeded(J, io);
        generate_period(J);
        step = Step::kSaveDeviates;
        break;
      case Step::kSaveDeviates:
        if (J.NPASS >= 2) save_pass_deviates(J, io);
        step = Step::kList;
        break;
      case Step::kList:
        list_generated_period(J, io);
        combination_flows(J);
        step = J.IPER < J.NPROJ ? Step::kProjection : Step::kPeriodLength;
        break;
      case Step::kPeriodLength:
        if (J.NYMXG <= 0) {
          J.NYPER = 100;
        } else if (J.IYEAR <= 0) {
          J.NYPER = J.NYMXG;  // after the warm-up
        } else if (J.NYPER < J.NYMXG) {
          return;  // a short last period: the job ends without its volume table
        } else {
          J.ISTAGE = 0;
          period_volumes(J, io);
          J.NYPER = J.NYMXG;
        }
        step = Step::kNextPass;
        break;
      case Step::kNextPass:
        if (J.NPASS >= 2) {
          J.IPASS += 1;
          if (J.IPER == 0 && J.IPASS <= J.NPASS) {
            step = Step::kWarmUp;  // every pass gets its own warm-up
          } else if (J.IPASS <= J.NPASS) {
            step = Step::kPassSetup;
          } else {
            J.IPASS = 1;
            step = Step::kNextPeriod;
          }
        } else {
          step = Step::kNextPeriod;
        }
        break;
    }
  }
}

bool end_of_pass(Job& J, Units& io) {
  if (J.NPASS <= 1) {
    generation_schedule(J, io);
    return false;
  }
  // Several passes: the pass's group of records on scratch file A; then, while IPASS < NPASS,
  // the next pass (page heading, pass card, the PASS line, KFIRST, the kept stations read back
  // from the scratch files) continuing at the pass start; after the last pass, the schedule.
  several_passes_not_built();
}

}  // namespace flowsynth
