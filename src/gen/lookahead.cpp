#include "gen/lookahead.h"

#include <bit>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#include "correl/uniran.h"
#include "gen/generation.h"
#include "records/units.h"
#include "stats/volumes.h"

namespace flowsynth {
namespace {

bool same(Real a, Real b) {
  return std::bit_cast<std::uint32_t>(a.f()) == std::bit_cast<std::uint32_t>(b.f());
}

// The years of a period of the schedule: NYMXG, or 100 when NYMXG <= 0.
int period_length(const Job& J) { return J.NYMXG > 0 ? J.NYMXG : 100; }

// The values of the job that the generation, conversion, rows and volumes of a period read and
// that stay as they are through the schedule of a job of one pass: the pass and its stations,
// its regression model, the statistics of its slots, the punch switch and the combinations.
bool same_model(const Job& a, const Job& b) {
  if (a.NSTA != b.NSTA || a.KFIRST != b.KFIRST || a.NSTAPV != b.NSTAPV || a.NPASS != b.NPASS ||
      a.IPASS != b.IPASS || a.ITLAST != b.ITLAST || a.IPCHQ != b.IPCHQ || a.NCOMB != b.NCOMB)
    return false;
  for (int j = 1; j <= a.NCOMB; ++j) {
    if (a.NSTCMB(j) != b.NSTCMB(j)) return false;
    for (int k = 1; k <= a.NSTCMB(j); ++k)
      if (a.KCOMB(j, k) != b.KCOMB(j, k) || !same(a.RATIO(j, k), b.RATIO(j, k))) return false;
  }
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
    to.Q.copy_run(from.Q, s, t_first, t_last);
  }
}

}  // namespace

// An output unit that keeps its records for the job to take, a slot at a time.
class PeriodLookahead::Text : public OutUnit {
 public:
  Text(int number, const std::string& name) : OutUnit(number, name) {}
  // Room for the next n characters of records, so that the records of a slot are not moved
  // from one string to a longer one as they come.
  void reserve(std::size_t n) {
    if (text_.capacity() < n) text_.reserve(n);
  }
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

// A list stage's records, the year values of its rows and the flows it lists. Each on cache
// lines of its own: stages on different processors writing to one line would hand it back and
// forth with every record.
struct alignas(128) PeriodLookahead::Lister {
  Lister() : rows(3, "rows"), cards(13, "cards") {}
  Text rows, cards;
  Table1<std::int64_t, 13> ival;
  Table2<Real, MAXMOS, MAXSTA> flows;
};

AheadCrew::~AheadCrew() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  changed_.notify_all();
  if (threads_[0].joinable()) threads_[0].join();  // which joins those it started
}

void AheadCrew::start() {
  if (started_) return;
  started_ = true;
  if (wanted_ == 0) {
    count_ = 0;
    return;
  }
  if (!start_thread(0)) count_ = 0;  // a thread the system would not start: the jobs go on alone
}

bool AheadCrew::start_thread(int i) {
  try {
    threads_[i] = std::thread([this, i] { run(i); });
  } catch (const std::system_error&) {
    return false;
  }
  // The system often gives a new thread the processor of the thread that started it, and lets
  // it run there only when that thread stops for it, or when it moves it to another several
  // milliseconds on. So the starting thread waits for it; woken, it is the one given an idle
  // processor.
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this, i] { return up_[i]; });
  return true;
}

int AheadCrew::threads() {
  if (!started_) return 0;
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return count_ >= 0; });
  return count_;
}

void AheadCrew::run(int i) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    up_[i] = true;
  }
  changed_.notify_all();
  if (i == 0) {
    // One thread a processor, and none on a machine of one. The job works on the stages too
    // while it waits for a period, but it spends most of its time writing the report and the
    // cards, the threads working meanwhile.
    int n = wanted_;
    if (n == kAheadAsProcessorsAllow) {
      const int processors = processors_available();
      n = processors >= 2 ? processors : 0;
    }
    n = std::clamp(n, 0, kMostThreads);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      count_ = n;
    }
    changed_.notify_all();
    if (n == 0) return;
  }
  // Each thread starts up to two more before it sets to work. One the system will not start
  // leaves the stages to fewer threads, and to the job.
  const int first_child = 2 * i + 1;
  const int last_child = std::min(2 * i + 2, count_ - 1);
  for (int c = first_child; c <= last_child; ++c) start_thread(c);
  long long last = 0;  // the last schedule this thread worked on
  for (;;) {
    // The first schedule comes once the job has analysed its record, a few milliseconds on: a
    // thread asleep would take long to wake, so it looks again and again till then.
    const auto given = [this, &last] { return quit_ || (given_ > last && ahead_ != nullptr); };
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
    while (!given() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    PeriodLookahead* ahead;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, given);
      if (quit_) break;
      ahead = ahead_;
      last = given_;
      ++working_;
    }
    ahead->work();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      --working_;
    }
    changed_.notify_all();
  }
  for (int c = first_child; c <= last_child; ++c)
    if (threads_[c].joinable()) threads_[c].join();
}

void AheadCrew::take_up(PeriodLookahead* ahead) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ahead_ = ahead;
    ++given_;
  }
  changed_.notify_all();
}

void AheadCrew::let_go(PeriodLookahead* ahead) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (ahead_ == ahead) ahead_ = nullptr;
  changed_.wait(lock, [this] { return working_ == 0; });
}

bool PeriodLookahead::suits(const Job& J) {
  return J.NPASS < 2 && J.NPROJ <= 0 && J.NYRG > 0 && period_length(J) <= MAXYRS;
}

std::unique_ptr<PeriodLookahead> PeriodLookahead::start(const Job& J) {
  return start(J, kAheadAsProcessorsAllow);
}

bool PeriodLookahead::at_schedule_start(const Job& J) {
  // And its one pass of stations all new to it about to start.
  return suits(J) && J.NSTA >= 1 && J.NSTA <= MAXSTA && J.KFIRST == 1 && J.NSTAPV == 0 &&
         J.IPASS == 1 && J.ITLAST == 0 && J.IYBEG == 1;
}

std::unique_ptr<PeriodLookahead> PeriodLookahead::start(const Job& J, int threads) {
  if (threads == 0) return nullptr;
  auto crew = std::make_unique<AheadCrew>(threads);
  AheadCrew& c = *crew;
  return begin(J, c, std::move(crew));
}

std::unique_ptr<PeriodLookahead> PeriodLookahead::start(const Job& J, AheadCrew& crew) {
  return begin(J, crew, nullptr);
}

std::unique_ptr<PeriodLookahead> PeriodLookahead::begin(const Job& J, AheadCrew& crew,
                                                        std::unique_ptr<AheadCrew> own) {
  if (!at_schedule_start(J)) return nullptr;
  crew.start();  // when the job did not start it before
  if (crew.threads() == 0) return nullptr;
  std::unique_ptr<PeriodLookahead> ahead(new PeriodLookahead(J, crew, std::move(own)));
  crew.take_up(ahead.get());
  return ahead;
}

// Only the job's own copy is made here. The stages' copies of the job, the periods of the ring
// and the list stages' records are made by the thread that first needs each: the job goes on to
// its first period at once, and the threads, not the job, pay for the memory they work in.
PeriodLookahead::PeriodLookahead(const Job& J, AheadCrew& crew, std::unique_ptr<AheadCrew> own)
    : start_(std::make_unique<const Job>(J)),
      own_crew_(std::move(own)),
      crew_(crew),
      left_(J.NYRG) {}

PeriodLookahead::~PeriodLookahead() {
  announce([this] { stop_ = true; });
  crew_.let_go(this);
}

template <class Ready>
void PeriodLookahead::await(Ready ready) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(1000);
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

bool PeriodLookahead::ready(Stage k) const {
  // A period of the ring is free for the drawing once the job has taken the one after it: the
  // job lists a period from its slot until it takes the next.
  if (k == kDraw) return !last_ && done_[kDraw] - (taken_ - 1) < kRing;
  return done_[k] < done_[kAfter[k]];
}

bool PeriodLookahead::through(Stage k) const {
  return last_ && done_[k] == done_[kDraw];
}

PeriodLookahead::Stage PeriodLookahead::claim(Stage last) {
  if (last != kStages && !busy_[last] && ready(last)) {
    busy_[last] = true;
    return last;
  }
  for (int i = kStages - 1; i >= 0; --i) {
    const Stage k = static_cast<Stage>(i);
    if (!busy_[k] && ready(k)) {
      busy_[k] = true;
      return k;
    }
  }
  return kStages;
}

bool PeriodLookahead::claimable() const {
  for (int i = 0; i < kStages; ++i)
    if (!busy_[i] && ready(static_cast<Stage>(i))) return true;
  return false;
}

void PeriodLookahead::work() {
  Stage k = kStages;  // the stage this thread took up last
  for (;;) {
    // Looking without the lock until a stage seems free to take up, then claiming it under the
    // lock, where another thread may have been first.
    bool over = false;
    const auto settled = [this, &over] {
      over = true;
      for (int i = 0; i < kStages; ++i) over = over && through(static_cast<Stage>(i));
      over = over || stop_;
      return over || claimable();
    };
    await(settled);
    if (over) return;
    Stage next;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      next = claim(k);
    }
    if (next != kStages) step(k = next);
  }
}

void PeriodLookahead::step(Stage k) {
  std::unique_ptr<Period>& slot = ring_[done_[k] % kRing];
  if (slot == nullptr) slot = std::make_unique<Period>();  // the drawing's first use of it
  Period& p = *slot;
  switch (k) {
    case kDraw: draw(p); break;
    case kRegress: regress(p); break;
    case kConvert:
    case kConvertLater: convert(k, p); break;
    case kList:
    case kList2:
    case kList3:
    case kList4: list(k, p); break;
    case kVolumes: scan(p); break;
    case kStages: break;
  }
  announce([this, k] {
    ++done_[k];
    if (k == kDraw && left_ <= 0) last_ = true;  // every year of the schedule is drawn
    busy_[k] = false;
  });
}

// The schedule as the job will run it: the warm-up, two years numbered -1 and 0; then periods
// of NYMXG years, the last one taking the years left; each period drawing its normal deviates
// year by year, as the generation would. After each period the year number IYEAR is where the
// listing leaves it.
void PeriodLookahead::draw(Period& p) {
  if (drawing_ == nullptr) drawing_ = std::make_unique<Job>(*start_);
  Job& W = *drawing_;
  if (warm_up_) {
    W.NYPER = 2;
    W.IYEAR = -2;
    warm_up_ = false;
  } else {
    W.NYPER = period_length(W);
    if (W.NYPER > left_) W.NYPER = left_;
    left_ -= W.NYPER;
  }
  p.IYEAR = W.IYEAR;
  p.IYBEG = W.IYBEG;
  p.NYPER = W.NYPER;
  p.ISEED = W.ISEED;
  p.IYRAN = W.IYRAN;
  float* e = p.E;
  for (int iy = W.IYBEG; iy <= W.NYPER; ++iy) {
    const int n = deviates_of_year(W, iy);
    normal_deviates(W, e, n);
    e += n;
  }
  p.ISEED_after = W.ISEED;
  p.IYRAN_after = W.IYRAN;
  W.IYEAR = period_end_year(W.IYEAR, W.IYBEG, W.NYPER);  // IYRB is IYEAR at the start
}

// The series of the period by the regressions.
void PeriodLookahead::regress(Period& p) {
  if (regressing_ == nullptr) {
    regressing_ = std::make_unique<Job>(*start_);
    random_start(*regressing_);  // the series start from the deviates of 0.0 of the warm-up
  }
  Job& W = *regressing_;
  W.IYEAR = p.IYEAR;
  W.IYBEG = p.IYBEG;
  W.NYPER = p.NYPER;
  for (int s = 1; s <= MAXSTA; ++s) p.ZVAL[s - 1] = W.ZVAL(s);
  generate_period(W, p.E);
  for (int s = 1; s <= MAXSTA; ++s) p.ZVAL_after[s - 1] = W.ZVAL(s);
  p.IYRB = W.IYRB;
  copy_period(W, p, W.NSTA, first_month(W), last_month(W));
}

void PeriodLookahead::years_of(Stage k, const Period& p, int& first_year, int& last_year) {
  // Halves of the years for the conversion, and halves of those for the listing.
  const auto split = [](int first, int last, bool early, int& from, int& to) {
    if (last < first) {  // no years to split: none in either part
      from = first;
      to = last;
      return;
    }
    const int mid = first + (last - first) / 2;
    from = early ? first : mid + 1;
    to = early ? mid : last;
  };
  split(p.IYBEG, p.NYPER, k == kConvert || k == kList || k == kList2, first_year, last_year);
  if (k >= kList && k < kVolumes)
    split(first_year, last_year, k == kList || k == kList3, first_year, last_year);
}

// The flows of the first half of the years of the period (kConvert), or of the rest
// (kConvertLater), each from the period statistics of the deviates of the whole period.
void PeriodLookahead::convert(Stage k, Period& p) {
  std::unique_ptr<Job>& copy = k == kConvert ? converting_ : converting_later_;
  if (copy == nullptr) copy = std::make_unique<Job>(*start_);
  Job& W = *copy;
  W.IYBEG = p.IYBEG;
  W.NYPER = p.NYPER;
  W.IYRB = p.IYRB;
  int first_year, last_year;
  years_of(k, p, first_year, last_year);
  const int t_from = month_index(first_year, 1), t_to = month_index(last_year, 12);
  copy_period(p, W, W.NSTA, t_from, t_to);
  if (k == kConvert) {
    generated_period_statistics(W);  // the sums of the deviates become the period statistics
    p.YRSG = W.YRSG;
    for (int s = 1; s <= W.NSTA; ++s)
      for (int m = 1; m <= 12; ++m) {
        p.GMEAN(m, s) = W.GMEAN(m, s);
        p.GSD(m, s) = W.GSD(m, s);
      }
  } else {
    W.YRSG = p.YRSG;  // and the period statistics, which kConvert stored in p
  }
  convert_generated_months(W, t_from, t_to);
  for (int s = 1; s <= W.NSTA; ++s)
    p.Q.copy_run(W.Q, s, t_from, t_to);
}

// The rows of the report and the cards of every slot, for a quarter of the years of the period.
void PeriodLookahead::list(Stage k, Period& p) {
  const Job& J = *start_;
  const int part = k - kList;
  if (listers_[part] == nullptr) listers_[part] = std::make_unique<Lister>();
  Lister& lister = *listers_[part];
  Text& rows = lister.rows;
  Text& cards = lister.cards;
  int first_year, last_year;
  years_of(k, p, first_year, last_year);
  // The flows of its years, taken in one sweep from the processor that converted them: read a
  // year at a time between the rows, each year would wait for its own transfer.
  Table2<Real, MAXMOS, MAXSTA>& flows = lister.flows;
  const int t_from = month_index(first_year, 1), t_to = month_index(last_year, 12);
  for (int s = 1; s <= J.NSTA; ++s) flows.copy_run(p.Q, s, t_from, t_to);
  // A row is 117 characters and a line end, a card 80 and a line end; a heading a blank line,
  // the month header and twelve control lines of 47 characters.
  const std::size_t years = last_year >= first_year ? last_year - first_year + 1 : 0;
  for (int s = 1; s <= J.NSTA; ++s) {
    if (part == 0) {  // the slot's heading, before its rows
      rows.reserve(1 + 118 + 12 * 48);
      list_slot_heading(J, s, SlotHeading{p.IYRB, p.NYPER, p.YRSG, p.GMEAN, p.GSD}, rows);
      rows.move_to(p.rows.heading[s - 1]);
    }
    rows.reserve(years * 118);
    if (J.IPCHQ > 0) cards.reserve(years * 81);
    // The years first_year..last_year, numbered on from those before them.
    const SlotYears years{J.ISTA(s), p.IYRB + (first_year - p.IYBEG), first_year, last_year,
                          flows.column(s)};
    list_slot_years(years, lister.ival, &rows, J.IPCHQ > 0 ? &cards : nullptr);
    rows.move_to(p.rows.report[s - 1][part]);
    cards.move_to(p.rows.cards[s - 1][part]);
  }
}

// The combination flows of the period, and its volume scan as the job makes it for a
// generation period (ISTAGE 0, the years 1..NYPER of the flow table).
void PeriodLookahead::scan(Period& p) {
  if (scanning_ == nullptr) {
    scanning_ = std::make_unique<Job>(*start_);
    scanning_->ISTAGE = 0;  // the volume scan of a generation period
  }
  Job& W = *scanning_;
  const int combinations = W.NSTA + W.NCOMB;
  W.IYBEG = p.IYBEG;
  W.NYPER = p.NYPER;
  for (int s = 1; s <= W.NSTA; ++s)
    W.Q.copy_run(p.Q, s, first_month(W), last_month(W));
  combination_flows(W);
  scan_period_volumes(W);
  for (int s = W.NSTA + 1; s <= combinations; ++s)
    p.Q.copy_run(W.Q, s, first_month(W), last_month(W));
  for (int s = 1; s <= combinations; ++s) {
    for (int i = 1; i <= 30; ++i) p.VOL(i, s) = W.VOL(i, s);
    p.AVMO(s) = W.AVMO(s);
  }
}

void PeriodLookahead::volumes(Job& J) const {
  for (int s = 1; s <= J.NSTA + J.NCOMB; ++s) {
    for (int i = 1; i <= 30; ++i) J.VOL(i, s) = taken_period_->VOL(i, s);
    J.AVMO(s) = taken_period_->AVMO(s);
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
  taken_period_ = nullptr;
  const auto takeable = [this] {
    bool through = true, all = true;  // through the last stages; and every period drawn
    for (Stage k : {kList, kList2, kList3, kList4, kVolumes}) {
      through = through && done_[k] > taken_;
      all = all && done_[k] == done_[kDraw];
    }
    return through || (last_ && all);
  };
  // Until its period is through, the job takes up stages itself, as one more thread.
  for (;;) {
    bool stage_free = false;
    await([&] { return takeable() || (stage_free = claimable()); });
    if (!stage_free) break;
    Stage k;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      k = claim(kStages);
    }
    if (k != kStages) step(k);
  }
  if (done_[kList] == taken_) return false;  // the schedule of the threads ended before the job's
  Period* p = ring_[taken_ % kRing].get();
  if (!same_inputs(J, *p)) return false;

  J.ISEED = p->ISEED_after;
  J.IYRAN = p->IYRAN_after;
  for (int s = 1; s <= MAXSTA; ++s) J.ZVAL(s) = p->ZVAL_after[s - 1];
  J.IYRB = p->IYRB;
  J.YRSG = p->YRSG;
  copy_period(*p, J, J.NSTA, first_month(J), last_month(J));
  for (int s = J.NSTA + 1; s <= J.NSTA + J.NCOMB; ++s)  // the combination flows
    J.Q.copy_run(p->Q, s, first_month(J), last_month(J));
  taken_period_ = p;
  announce([this] { ++taken_; });  // the period before this one is free for the drawing again
  return true;
}

int processors_in_list(const std::string& list) {
  int count = 0;
  std::size_t at = 0;
  while (at < list.size()) {
    std::size_t used = 0;
    int first = 0, last = 0;
    try {
      first = last = std::stoi(list.substr(at), &used);
      at += used;
      if (at < list.size() && list[at] == '-') {
        last = std::stoi(list.substr(at + 1), &used);
        at += used + 1;
      }
    } catch (const std::exception&) {
      return 0;
    }
    if (first < 0 || last < first) return 0;
    count += last - first + 1;
    if (at < list.size() && list[at] == ',') ++at;
    else if (at < list.size()) return 0;
  }
  return count;
}

int processors_available() {
  int n = static_cast<int>(std::thread::hardware_concurrency());
  if (n <= 0) n = 1;
  // The processors the system lets this process run on. (Read with the C library's streams: the
  // first use of a file stream of the C++ library costs more than the whole of this.)
  if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
    const std::string key = "Cpus_allowed_list:";
    char line[4096];
    while (std::fgets(line, sizeof line, status) != nullptr) {
      std::string text(line);
      if (text.compare(0, key.size(), key) != 0) continue;
      text.erase(0, key.size());
      text.erase(0, text.find_first_not_of(" \t"));
      text.erase(text.find_last_not_of(" \t\n") + 1);
      const int allowed = processors_in_list(text);
      if (allowed > 0) n = std::min(n, allowed);
      break;
    }
    std::fclose(status);
  }
  // A share of processor time: "QUOTA PERIOD" in microseconds, or "max PERIOD" for none.
  if (std::FILE* share = std::fopen("/sys/fs/cgroup/cpu.max", "r")) {
    char quota[32];
    long long period = 0;
    if (std::fscanf(share, "%31s %lld", quota, &period) == 2 && std::string(quota) != "max" &&
        period > 0) {
      char* end = nullptr;
      const long long q = std::strtoll(quota, &end, 10);
      if (end != quota && *end == '\0' && q > 0)
        n = std::min<long long>(n, std::max<long long>(1, (q + period - 1) / period));
    }
    std::fclose(share);
  }
  return n;
}

}  // namespace flowsynth
