#include "gen/chain.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "gen/gen_listing.h"
#include "gen/generation.h"
#include "platform/processors.h"

namespace flowsynth {

namespace {

// The job asks for a period after the last of the schedule: a fault of the program.
[[noreturn]] void fault_beyond_schedule(const Job& J) {
  std::fprintf(stderr,
               "flowsynth: internal error: period %d (years %d-%d) is beyond the schedule "
               "generated ahead\n",
               J.IPER, J.IYBEG, J.NYPER);
  std::abort();
}

}  // namespace

// One period on its way along the chain: its place, the tables it is generated in, and the
// records of its listing.
struct GenerationChain::Period {
  PeriodPlace at;
  Table2<Real, MAXMOS, MAXSTA> Q;
  Table2<Real, 12, MAXSTA> GMEAN, GSD;
  Real YRSG;
  Table1<Real, MAXSTA> ZVAL;
  int ISEED = 0;
  std::int32_t IYRAN = 0;
  Table1<std::int64_t, 13> IVAL;
  std::string report;  // the records of its listing: the rows (and cards) of the report
  KeptCards cards;     // its cards, when they do not go among the report's
  PeriodAsterisks asterisks;  // what its listing and punch showed as asterisks

  PeriodTables tables() { return {Q, GMEAN, GSD, YRSG, ZVAL, ISEED, IYRAN, IVAL}; }
};

int default_generation_threads() {
  int n = static_cast<int>(std::thread::hardware_concurrency());
  if (const int count = platform::affinity_processors(); count > 0)
    n = n > 0 ? std::min(n, count) : count;
  if (n <= 1) return 0;
  return std::min(n, GenerationChain::kMostThreads);
}

bool GenerationChain::suits(const Job& J) {
  const int years = J.NYMXG > 0 ? J.NYMXG : 100;
  return J.NPASS <= 1 && J.NPROJ <= 0 && J.NYRG > 0 && years <= MAXYRS && J.NSTA >= 1 &&
         J.NSTA <= MAXSTA && J.KFIRST == 1 && J.NSTAPV == 0;
}

std::unique_ptr<GenerationChain> GenerationChain::start(const GenerationModel& model,
                                                        const Table2<Real, MAXMOS, MAXSTA>& flows,
                                                        int threads, bool cards_in_report) {
  // With a thread that converts and lists after the one that generates, the generating thread
  // converts a third of the slots too, whose regressions leave it time to spare, and the job's
  // thread lists the last third, its writes leaving it time to spare too.
  const int split = threads >= 3 ? model.NSTA / 3 : 0;
  const int listed = threads >= 3 ? model.NSTA - model.NSTA / 3 : model.NSTA;
  std::unique_ptr<GenerationChain> chain(
      new GenerationChain(model, flows, cards_in_report, split, listed));
  try {
    if (threads >= 3) {
      chain->threads_[0] = std::thread([c = chain.get()] { c->run(true, false); });
      chain->threads_[1] = std::thread([c = chain.get()] { c->run(false, true); });
    } else {
      chain->threads_[0] = std::thread([c = chain.get()] { c->run(true, true); });
    }
  } catch (const std::system_error&) {
    return nullptr;  // the system starts no more threads: the job generates on its own
  }
  return chain;
}

GenerationChain::GenerationChain(const GenerationModel& model,
                                 const Table2<Real, MAXMOS, MAXSTA>& flows, bool cards_in_report,
                                 int split, int listed)
    : model_(model), cards_in_report_(cards_in_report), split_(split), listed_slots_(listed) {
  // The warm-up, then the periods that take up the years asked for.
  const long long years = model_.NYMXG > 0 ? model_.NYMXG : 100;
  periods_ = 1 + (model_.NYRG + years - 1) / years;
  for (auto& p : ring_) {
    p = std::make_unique<Period>();
    p->Q = flows;
  }
  ISEED_ = model_.ISEED;
  IYRAN_ = model_.IYRAN;
  left_ = model_.NYRG;
}

GenerationChain::~GenerationChain() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  for (std::thread& t : threads_)
    if (t.joinable()) t.join();
}

void GenerationChain::run(bool generating, bool listing) {
  try {
    for (long long i = 0; i < periods_; ++i) {
      {
        // A generating thread waits for a free period of the ring, a listing thread for a
        // period generated.
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] {
          return stop_ || (generating ? i < released_ + kRing : i < generated_);
        });
        if (stop_) return;
      }
      Period& p = *ring_[i % kRing];
      if (generating) generate(p, i);
      if (listing) list(p);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (generating) generated_ = i + 1;
        if (listing) listed_ = i + 1;
      }
      changed_.notify_all();
    }
  } catch (...) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (failure_ == nullptr) failure_ = std::current_exception();
      stop_ = true;
    }
    changed_.notify_all();
  }
}

// The schedule as the job runs it: the warm-up (period i = 0), two years numbered -1 and 0 from
// deviates of 0.0; then periods of NYMXG years, the last one taking the years left, each
// numbered on from the one before. Each period's statistics and its slots 1..split_ are
// converted here.
void GenerationChain::generate(Period& p, long long i) {
  if (i == 0) {
    p.at = PeriodPlace{0, 1, 2, 0, -2};
    for (int s = 1; s <= MAXSTA; ++s) ZVAL_(s) = 0.0;
  } else {
    const int nyper = std::min(model_.NYMXG > 0 ? model_.NYMXG : 100, left_);
    left_ -= nyper;
    IPER_ += 1;
    p.at = PeriodPlace{IPER_, 1, nyper, 0, IYEAR_};
  }
  p.ZVAL = ZVAL_;
  p.ISEED = ISEED_;
  p.IYRAN = IYRAN_;
  generate_period(model_, p.at, p.tables());
  convert_first_slots(model_, p.at, p.tables(), split_);
  ZVAL_ = p.ZVAL;
  ISEED_ = p.ISEED;
  IYRAN_ = p.IYRAN;
  IYEAR_ = period_end_year(p.at);
}

// The rest of the period's conversion, and the report's records of its slots 1..listed_slots_,
// their cards among them or kept for the job's thread to punch.
void GenerationChain::list(Period& p) {
  p.asterisks = PeriodAsterisks{};
  convert_rest_and_list_period(model_, p.at, p.tables(), split_, listed_slots_, report_,
                               cards_in_report_ ? &report_ : nullptr, p.cards, p.asterisks);
  report_.take(p.report);
}

void GenerationChain::next(Job& J, OutUnit& report, OutUnit* cards, PeriodAsterisks& seen) {
  long long i = 0;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (taken_ == periods_) fault_beyond_schedule(J);
    changed_.wait(lock, [&] { return failure_ != nullptr || listed_ > taken_; });
    if (failure_ != nullptr) std::rethrow_exception(failure_);
    i = taken_++;
  }
  Period& p = *ring_[i % kRing];
  if (!(p.at == period_place(J))) {
    std::fprintf(stderr,
                 "flowsynth: internal error: the period generated ahead (IPER %d, years %d-%d, "
                 "IYRB %d) is not the job's (IPER %d, years %d-%d, IYRB %d)\n",
                 p.at.IPER, p.at.IYBEG, p.at.NYPER, p.at.IYRB, J.IPER, J.IYBEG, J.NYPER, J.IYRB);
    std::abort();
  }
  report.records(p.report);
  // The cards of the slots listed, punched here: the thread that converts and lists has the
  // most to do; then the listing of the slots after them.
  seen = p.asterisks;
  if (!cards_in_report_ && cards != nullptr) punch_kept_cards(model_, p.cards, *cards, seen);
  list_slots_after(model_, p.at, p.tables(), listed_slots_, report,
                   cards_in_report_ ? &report : cards, seen);
  // The job's tables as its own generation, conversion and listing of the period leave them.
  const int t_first = month_index(p.at.IYBEG, 1), t_last = month_index(p.at.NYPER, 12);
  for (int s = 1; s <= model_.NSTA + model_.NCOMB; ++s) J.Q.copy_run(p.Q, s, t_first, t_last);
  for (int s = 1; s <= model_.NSTA; ++s) {
    J.GMEAN.copy_run(p.GMEAN, s, 1, 12);
    J.GSD.copy_run(p.GSD, s, 1, 12);
  }
  J.YRSG = p.YRSG;
  J.ZVAL = p.ZVAL;
  J.ISEED = p.ISEED;
  J.IYRAN = p.IYRAN;
  if (period_end_year(p.at) > 0) J.IVAL = p.IVAL;  // a year was listed
  {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = i + 1;  // its place in the ring is free for the period kRing on
  }
  changed_.notify_all();
}

}  // namespace flowsynth
