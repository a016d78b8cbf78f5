#include "gen/lookahead.h"

#include <bit>
#include <chrono>
#include <string>

#include "gen/generation.h"
#include "records/units.h"

namespace flowsynth {
namespace {

bool same(Real a, Real b) {
  return std::bit_cast<std::uint32_t>(a.f()) == std::bit_cast<std::uint32_t>(b.f());
}

// The years of a period of the schedule: NYMXG, or 100 when NYMXG <= 0.
int period_length(const Job& J) { return J.NYMXG > 0 ? J.NYMXG : 100; }

// The values of the job that the generation, conversion and rows of a period read and that stay
// as they are through the schedule of a job of one pass: the pass and its stations, its
// regression model, the statistics of its slots and the punch switch.
bool same_model(const Job& a, const Job& b) {
  if (a.NSTA != b.NSTA || a.KFIRST != b.KFIRST || a.NSTAPV != b.NSTAPV || a.NPASS != b.NPASS ||
      a.IPASS != b.IPASS || a.ITLAST != b.ITLAST || a.IPCHQ != b.IPCHQ)
    return false;
  for (int s = 1; s <= a.NSTA; ++s) {
    if (a.ISTA(s) != b.ISTA(s) || a.NUPST(s) != b.NUPST(s)) return false;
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

// The months of the period that generation and conversion write, and the rows read.
int first_month(const Job& J) { return month_index(J.IYBEG, 1); }
int last_month(const Job& J) { return month_index(J.NYPER, 12); }

// The sums or period statistics (GMEAN, GSD) and the deviates or flows (Q) of the months of
// the period of every slot of the pass, from one holder to another: a job or a period on its
// way through the threads.
template <class From, class To>
void copy_period(const From& from, To& to, int nsta, int t_first, int t_last) {
  for (int s = 1; s <= nsta; ++s) {
    for (int m = 1; m <= 12; ++m) {
      to.GMEAN(m, s) = from.GMEAN(m, s);
      to.GSD(m, s) = from.GSD(m, s);
    }
    for (int t = t_first; t <= t_last; ++t) to.Q(t, s) = from.Q(t, s);
  }
}

// An output unit that keeps its records for the job to take, a slot at a time.
class RowsOut : public OutUnit {
 public:
  RowsOut(int number, const std::string& name) : OutUnit(number, name) {}
  // The records written since the last call, into `into`.
  void move_to(std::string& into) {
    flush();
    into.swap(text_);
    text_.clear();
  }

 protected:
  void emit(const char* p, std::size_t n) override { text_.append(p, n); }

 private:
  std::string text_;
};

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
      generating_(std::make_unique<Job>(J)),
      converting_(std::make_unique<Job>(J)),
      ring_(std::make_unique<Period[]>(kRing)) {
  threads_[0] = std::thread([this] { generate(); });
  threads_[1] = std::thread([this] { convert(); });
  threads_[2] = std::thread([this] { list(); });
}

PeriodLookahead::~PeriodLookahead() {
  announce([this] { stop_ = true; });
  for (std::thread& t : threads_) t.join();
}

template <class Ready>
void PeriodLookahead::await(Ready ready) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
  do {
    if (ready()) return;
    std::this_thread::yield();
  } while (std::chrono::steady_clock::now() < until);
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, ready);
}

template <class Change>
void PeriodLookahead::announce(Change change) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    change();
  }
  changed_.notify_all();
}

PeriodLookahead::Period* PeriodLookahead::next_for(int k) {
  if (k == 0) {
    // A period of the ring is free once the job has taken the one after it: the job lists a
    // period from its slot until it takes the next.
    await([this] { return stop_ || done_[0] - (taken_ - 1) < kRing; });
  } else {
    await([this, k] {
      return stop_ || done_[k] < done_[k - 1] || (last_ && done_[k] == done_[0]);
    });
    if (done_[k] == done_[k - 1]) return nullptr;  // stopped, or every period is through
  }
  if (stop_) return nullptr;
  return &ring_[done_[k] % kRing];
}

void PeriodLookahead::finished(int k) {
  announce([this, k] { ++done_[k]; });
}

// The schedule as the job will run it: the warm-up from deviates of 0.0, two years numbered -1
// and 0; then periods of NYMXG years, the last one taking the years left. After each period the
// year number IYEAR is where the listing leaves it.
void PeriodLookahead::generate() {
  Job& W = *generating_;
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
    Period* p = next_for(0);
    if (p == nullptr) return;
    p->IYEAR = W.IYEAR;
    p->IYBEG = W.IYBEG;
    p->NYPER = W.NYPER;
    p->ISEED = W.ISEED;
    p->IYRAN = W.IYRAN;
    for (int s = 1; s <= MAXSTA; ++s) p->ZVAL[s - 1] = W.ZVAL(s);
    generate_period(W);
    p->ISEED_after = W.ISEED;
    p->IYRAN_after = W.IYRAN;
    for (int s = 1; s <= MAXSTA; ++s) p->ZVAL_after[s - 1] = W.ZVAL(s);
    p->IYRB = W.IYRB;
    copy_period(W, *p, W.NSTA, first_month(W), last_month(W));
    finished(0);
    W.IYEAR = W.IYRB + (W.NYPER - W.IYBEG + 1);
  }
  announce([this] { last_ = true; });
}

void PeriodLookahead::convert() {
  Job& W = *converting_;
  while (Period* p = next_for(1)) {
    W.IYBEG = p->IYBEG;
    W.NYPER = p->NYPER;
    W.IYRB = p->IYRB;
    copy_period(*p, W, W.NSTA, first_month(W), last_month(W));
    convert_generated_period(W);
    p->YRSG = W.YRSG;
    copy_period(W, *p, W.NSTA, first_month(W), last_month(W));
    finished(1);
  }
}

void PeriodLookahead::list() {
  const Job& J = *start_;
  RowsOut report(3, "rows"), cards(13, "cards");
  Table1<std::int64_t, 13> ival;
  while (Period* p = next_for(2)) {
    for (int s = 1; s <= J.NSTA; ++s) {
      const SlotYears years{J.ISTA(s), p->IYRB, p->IYBEG, p->NYPER, p->Q.column(s)};
      list_slot_years(years, ival, &report, J.IPCHQ > 0 ? &cards : nullptr);
      report.move_to(p->rows.report[s - 1]);
      cards.move_to(p->rows.cards[s - 1]);
    }
    finished(2);
  }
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
  taken_rows_ = nullptr;
  await([this] { return done_[2] > taken_ || (last_ && done_[2] == done_[0]); });
  if (done_[2] == taken_) return false;  // the schedule of the threads ended before the job's
  Period* p = &ring_[taken_ % kRing];
  if (!same_inputs(J, *p)) return false;

  J.ISEED = p->ISEED_after;
  J.IYRAN = p->IYRAN_after;
  for (int s = 1; s <= MAXSTA; ++s) J.ZVAL(s) = p->ZVAL_after[s - 1];
  J.IYRB = p->IYRB;
  J.YRSG = p->YRSG;
  copy_period(*p, J, J.NSTA, first_month(J), last_month(J));
  taken_rows_ = &p->rows;
  announce([this] { ++taken_; });  // the period before this one is free for the generation again
  return true;
}

}  // namespace flowsynth
