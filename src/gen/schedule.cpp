// The generation schedule.
//
// The schedule is a small state machine whose states are the steps of the schedule: a warm-up
// or the projections, then periods of NYMXG years (100 when NYMXG <= 0) until NYRG years have
// been generated, each period replaying the passes of the job in order.
#include "gen/schedule.h"

#include <memory>
#include <string>

#include "gen/chain.h"
#include "gen/gen_listing.h"
#include "gen/generation.h"
#include "job/messages.h"
#include "records/record.h"
#include "records/scratch.h"
#include "stats/volumes.h"

namespace flowsynth {
namespace {

const Layout kProjectionsNeedOnePass("(/,' PROJECTIONS NEED A JOB OF ONE PASS')");

// Several passes, at the pass set-up of a period: the pass's header record and its station
// records from scratch file A (read in pass order, one group per pass), the kept stations'
// deviates of this period from scratch file B (left there by the earlier passes of the period),
// and the end-of-period deviates ZEND of the new slots as their starting state.
void pass_setup(Job& J, Units& io) {
  ScratchUnit a = ScratchUnit::A(J, io);
  ScratchUnit b = ScratchUnit::B(J, io);
  if (J.IPASS == 1) {
    a.rewind();
    b.restart_writing();  // the period's deviates replace those of the period before
    J.IZEND = 0;
  }
  b.rewind();
  const PassHeader h = read_pass_header(J, io);
  J.KFIRST = h.KFIRST;
  J.NSTA = h.NSTA;
  J.NSTAPV = h.KFIRST - 1;
  J.NSTA1 = J.NSTA + 1;
  J.NSTA2 = 2 * J.NSTA;
  for (int s = 1; s <= J.NSTA; ++s) J.ISTA(s) = h.ISTA[s - 1];
  // Each station record holds the NSTA coefficients of its own pass; the kept stations' records
  // of this pass come first, in the order of the pass card, so their numbers are not compared.
  for (int s = 1; s <= J.NSTAPV; ++s) {
    read_generation_record(J, io, s);
    read_station_record(J, io, s, J.NSTA);
  }
  for (int s = J.KFIRST; s <= J.NSTA; ++s) {
    J.IZEND += 1;
    if (J.IPER > 0) J.ZVAL(s) = J.ZEND(J.IZEND);  // the warm-up starts from 0.0
    read_station_record(J, io, s, J.NSTA);
  }
}

// Several passes, after a pass of a period is generated: the generation records of the new
// slots on scratch file B for the later passes of the period, and their last deviates in ZEND
// for the next period. IZEND goes back to the entry before the pass's first new slot, which the
// pass set-up has already counted.
void save_pass_deviates(Job& J, Units& io) {
  ScratchUnit::B(J, io).position_at_end();
  J.IZEND = J.IZEND - J.NSTA + J.NSTAPV;
  for (int s = J.KFIRST; s <= J.NSTA; ++s) {
    append_generation_record(J, io, s);
    J.IZEND += 1;
    if (J.IZEND > MXZEND)
      dimension_exceeded(J, "the passes of a period generate more than " + std::to_string(MXZEND) +
                             " stations, the entries of the end-of-period deviates");
    J.ZEND(J.IZEND) = J.Q(12 * J.NYPER + 1, s);
  }
}

enum class Step {
  kWarmUp,        // two years from ZVAL = 0.0, never listed
  kProjection,    // one projection from a recorded month
  kNextPeriod,    // the next period of NYMXG years, or the end of the job
  kPassSetup,     // the pass's statistics and kept deviates (several passes)
  kGenerate,      // the period heading and the deviates of the period
  kSaveDeviates,  // the pass's deviates for the later passes (several passes)
  kList,          // conversion, listing and punch, then the combination flows
  kPeriodLength,  // volume tables of a full period and the length of the next
  kNextPass,      // the next pass of the period, or the next period
};

}  // namespace

void generation_schedule(Job& J, Units& io, int threads) {
  note_punched_years(J, io);
  // A projection starts from the recorded flows in the flow table, which after several passes
  // holds only the last pass's stations.
  if (J.NPASS >= 2 && J.NPROJ > 0) {
    write(*io.report, kProjectionsNeedOnePass);
    job_cut_short("NPROJ " + std::to_string(J.NPROJ) + " asks for projections in a job of " +
                      std::to_string(J.NPASS) +
                      " passes; projections need a job of one pass; no flows generated",
                  control_card(J, 2));
  }
  J.IYBEG = 1;
  J.IPASS = 1;
  J.IPER = 0;
  J.ITLAST = 0;
  // The years of the period as its first pass generates them. With NYMXG <= 0 the period-length
  // step sets NYPER to 100 for the next period right after the first pass, and the later passes
  // of the period must still generate, and find on scratch file B, the first pass's years.
  int period_years = 0;
  // The model the periods are generated from: the pass's, read back for every pass of every
  // period when there are several.
  GenerationModel model = generation_model(J);
  const PeriodTables tables = job_tables(J);
  // What the listing of the period showed as asterisks, for the notes on standard error.
  PeriodAsterisks asterisks;
  // The periods generated, converted and listed ahead on other threads, while this one writes.
  std::unique_ptr<GenerationChain> ahead;
  if (threads >= 2 && GenerationChain::suits(J))
    ahead = GenerationChain::start(model, J.Q, threads, io.cards == io.report);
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
        projection_start(J);
        J.IPER += 1;
        period_years = J.NYPER;
        step = Step::kPassSetup;
        break;
      case Step::kNextPeriod:
        if (J.NYRG <= 0) return;  // every year asked for has been generated
        if (J.NYPER > J.NYRG) J.NYPER = J.NYRG;
        J.NYRG -= J.NYPER;
        J.IPER += 1;
        period_years = J.NYPER;
        step = Step::kPassSetup;
        break;
      case Step::kPassSetup:
        // With one pass the arrays of the pass are used as they stand, and KFIRST is 1.
        if (J.NPASS >= 2) {
          pass_setup(J, io);
          model = generation_model(J);
        }
        step = Step::kGenerate;
        break;
      case Step::kGenerate:
        if (J.IPER > 0) period_heading(J, io);
        // A period longer than the flow table holds (NYMXG above 100).
        if (J.NYPER > MAXYRS) dimension_exceeded(J);
        if (J.IPASS == 1) J.IYRB = J.IYEAR;  // the later passes repeat the year numbers
        asterisks = PeriodAsterisks{};
        if (ahead != nullptr)
          ahead->next(J, *io.report, io.cards, asterisks);  // generated, converted and listed
        else
          generate_period(model, period_place(J), tables);
        step = Step::kSaveDeviates;
        break;
      case Step::kSaveDeviates:
        if (J.NPASS >= 2) save_pass_deviates(J, io);
        step = Step::kList;
        break;
      case Step::kList:
        if (ahead == nullptr)
          convert_and_list_period(model, period_place(J), tables, *io.report, io.cards,
                                  asterisks);
        note_period_asterisks(J, io, asterisks);
        // The years are numbered on as the listing goes through a slot: a pass without one
        // leaves IYEAR as it was.
        if (model.NSTA >= 1) J.IYEAR = period_end_year(period_place(J));
        step = J.IPER < J.NPROJ ? Step::kProjection : Step::kPeriodLength;
        break;
      case Step::kPeriodLength:
        if (J.NYMXG <= 0) {
          J.NYPER = 100;
        } else if (J.IYEAR <= 0) {
          J.NYPER = J.NYMXG;  // after the warm-up
        } else if (J.NYPER < J.NYMXG) {
          return;  // a short last period: its first pass only, and no volume table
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
            J.NYPER = period_years;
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

}  // namespace flowsynth
