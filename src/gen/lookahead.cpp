#include "gen/lookahead.h"

#include <bit>
#include <cstring>

#include "gen/gen_listing.h"
#include "gen/generation.h"

namespace flowsynth {
namespace {

bool same(Real a, Real b) { return std::bit_cast<std::uint32_t>(a.f()) == std::bit_cast<std::uint32_t>(b.f()); }
bool same(Real a, float b) { return std::bit_cast<std::uint32_t>(a.f()) == std::bit_cast<std::uint32_t>(b); }

// The years of a period of the schedule: NYMXG, or 100 when NYMXG <= 0.
int period_length(const Job& J) { return J.NYMXG > 0 ? J.NYMXG : 100; }

// The values of the job that the generation and conversion of a period read and that stay as
// they are through the schedule of a job of one pass: the pass, its regression model and the
// statistics of its slots.
bool same_model(const Job& a, const Job& b) {
  if (a.NSTA != b.NSTA || a.KFIRST != b.KFIRST || a.NSTAPV != b.NSTAPV || a.NPASS != b.NPASS ||
      a.IPASS != b.IPASS || a.ITLAST != b.ITLAST)
    return false;
  for (int s = 1; s <= a.NSTA; ++s) {
    if (a.NUPST(s) != b.NUPST(s)) return false;
    for (int k = 1; k <= a.NUPST(s); ++k)
      if (a.KUSTA(s, k) != b.KUSTA(s, k)) return false;
    for (int m = 1; m <= 12; ++m) {
      if (!same(a.RESID(m, s), b.RESID(m, s)) || !same(a.SKEW(m, s), b.SKEW(m, s)) ||
          !same(a.STDDEV(m, s), b.STDDEV(m, s)) || !same(a.XMEAN(m, s), b.XMEAN(m, s)) ||
          !same(a.INCRMT(m, s), b.INCRMT(m, s)) || !same(a.QMIN(m, s), b.QMIN(m, s)))
        return false;
      for (int j = 1; j <= a.NSTA; ++j)
        if (!same(a.COEF(m, s, j), b.COEF(m, s, j))) return false;
    }
  }
  return true;
}

}  // namespace

std::unique_ptr<PeriodLookahead> PeriodLookahead::start(const Job& J) {
  // One pass of stations all new to it, no projection, and periods that fit the flow table.
  if (J.NPASS >= 2 || J.NPROJ > 0 || J.NYRG <= 0 || J.NSTA < 1 || J.NSTA > MAXSTA ||
      J.KFIRST != 1 || J.NSTAPV != 0 || J.IPASS != 1 || J.ITLAST != 0 || J.IYBEG != 1 ||
      period_length(J) > MAXYRS)
    return nullptr;
  return std::unique_ptr<PeriodLookahead>(new PeriodLookahead(J));
}

PeriodLookahead::PeriodLookahead(const Job& J)
    : start_(std::make_unique<const Job>(J)),
      work_(std::make_unique<Job>(J)),
      ring_(std::make_unique<Period[]>(kAhead)) {
  thread_ = std::thread([this] { produce(); });
}

PeriodLookahead::~PeriodLookahead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

// The schedule as the job will run it: the warm-up from deviates of 0.0, two years numbered -1
// and 0; then periods of NYMXG years, the last one taking the years left. After each period the
// year number IYEAR is where the listing leaves it.
void PeriodLookahead::produce() {
  Job& W = *work_;
  random_start(W);
  W.NYPER = 2;
  W.IYEAR = -2;
  int left = W.NYRG;
  for (bool warm_up = true;; warm_up = false) {
    if (!warm_up) {
      if (left <= 0) break;
      W.NYPER = period_length(W);
      if (W.NYPER > left) W.NYPER = left;
      left -= W.NYPER;
    }
    Period* p;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return stop_ || produced_ - taken_ < kAhead; });
      if (stop_) return;
      p = &ring_[produced_ % kAhead];
    }
    compute(W, *p);  // the slot is this thread's until it is published
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++produced_;
    }
    changed_.notify_all();
    W.IYEAR = W.IYRB + (W.NYPER - W.IYBEG + 1);
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
  }
  changed_.notify_all();
}

void PeriodLookahead::compute(Job& W, Period& p) {
  p.IYEAR = W.IYEAR;
  p.IYBEG = W.IYBEG;
  p.NYPER = W.NYPER;
  p.ISEED = W.ISEED;
  p.IYRAN = W.IYRAN;
  for (int s = 1; s <= MAXSTA; ++s) p.ZVAL[s - 1] = W.ZVAL(s).f();

  generate_period(W);
  convert_generated_period(W);

  p.ISEED_after = W.ISEED;
  p.IYRAN_after = W.IYRAN;
  for (int s = 1; s <= MAXSTA; ++s) p.ZVAL_after[s - 1] = W.ZVAL(s).f();
  p.IYRB = W.IYRB;
  p.YRSG = W.YRSG.f();
  for (int m = 1; m <= 12; ++m)
    for (int s = 1; s <= W.NSTA; ++s) {
      p.GMEAN[m - 1][s - 1] = W.GMEAN(m, s).f();
      p.GSD[m - 1][s - 1] = W.GSD(m, s).f();
    }
  p.t_first = month_index(W.IYBEG, 1);
  p.t_last = month_index(W.NYPER, 12);
  for (int s = 1; s <= W.NSTA; ++s)
    for (int t = p.t_first; t <= p.t_last; ++t) p.Q[t - 1][s - 1] = W.Q(t, s).f();
}

bool PeriodLookahead::same_inputs(const Job& J, const Period& p) const {
  if (J.IYEAR != p.IYEAR || J.IYBEG != p.IYBEG || J.NYPER != p.NYPER || J.ISEED != p.ISEED ||
      J.IYRAN != p.IYRAN)
    return false;
  for (int s = 1; s <= MAXSTA; ++s)
    if (!same(J.ZVAL(s), p.ZVAL[s - 1])) return false;
  return same_model(J, *start_);
}

bool PeriodLookahead::take(Job& J) {
  Period* p;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return done_ || produced_ > taken_; });
    if (produced_ == taken_) return false;  // the thread ended its schedule before the job did
    p = &ring_[taken_ % kAhead];
  }
  if (!same_inputs(J, *p)) return false;

  J.ISEED = p->ISEED_after;
  J.IYRAN = p->IYRAN_after;
  for (int s = 1; s <= MAXSTA; ++s) J.ZVAL(s) = p->ZVAL_after[s - 1];
  J.IYRB = p->IYRB;
  J.YRSG = p->YRSG;
  for (int m = 1; m <= 12; ++m)
    for (int s = 1; s <= J.NSTA; ++s) {
      J.GMEAN(m, s) = p->GMEAN[m - 1][s - 1];
      J.GSD(m, s) = p->GSD[m - 1][s - 1];
    }
  for (int s = 1; s <= J.NSTA; ++s)
    for (int t = p->t_first; t <= p->t_last; ++t) J.Q(t, s) = p->Q[t - 1][s - 1];

  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++taken_;
  }
  changed_.notify_all();
  return true;
}

}  // namespace flowsynth
