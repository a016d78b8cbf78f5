// Generation ahead of the listing.
//
// In a job of one pass without projections, the schedule of periods is known when generation
// starts: a warm-up of two years, then periods of NYMXG years (100 when NYMXG <= 0) until NYRG
// years are generated. The deviates of a period and their conversion to flows depend only on the
// regression model, the statistics of the pass, the last deviates and the state of the random
// numbers, none of which the listing, the punch or the volume tables change. So while the main
// thread lists and punches a period, a second thread generates and converts the next ones from
// a copy of the job, with the same code.
//
// A period computed ahead is taken only when every value that its generation and conversion
// read is, bit for bit, the same in the job as in the copy it was computed from; otherwise the
// job generates that period itself and goes on without the second thread. Either way the flows
// are the same: the thread changes when they are computed, never what they are.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "driver/job.h"

namespace flowsynth {

class PeriodLookahead {
 public:
  // The thread for the schedule about to start in J (IYBEG, IPASS, IPER and ITLAST set for the
  // warm-up), or none when the job is not of that kind.
  static std::unique_ptr<PeriodLookahead> start(const Job& J);
  ~PeriodLookahead();
  PeriodLookahead(const PeriodLookahead&) = delete;
  PeriodLookahead& operator=(const PeriodLookahead&) = delete;

  // In place of generate_period(J) followed by convert_generated_period(J): the next period
  // computed ahead, stored into J, when it was computed from the values J holds now. False when
  // it was not (J is then unchanged and the thread is of no further use).
  bool take(Job& J);

 private:
  // One period as the second thread left it: what it was computed from, and what generation
  // and conversion stored.
  struct Period {
    int IYEAR, IYBEG, NYPER;       // the period's place in the schedule, as it began
    int ISEED;                     // the random numbers before the period ...
    std::int32_t IYRAN;
    float ZVAL[MAXSTA];            // ... and the deviates it starts from
    int ISEED_after;               // and after it
    std::int32_t IYRAN_after;
    float ZVAL_after[MAXSTA];
    int IYRB;
    float YRSG;
    float GMEAN[12][MAXSTA], GSD[12][MAXSTA];  // the period statistics of every slot
    int t_first, t_last;                       // the months of the period
    float Q[MAXMOS][MAXSTA];                   // their flows, Q[t - 1][s - 1]
  };
  static constexpr int kAhead = 2;  // periods computed ahead at most

  explicit PeriodLookahead(const Job& J);
  void produce();
  void compute(Job& W, Period& p);
  bool same_inputs(const Job& J, const Period& p) const;

  const std::unique_ptr<const Job> start_;  // the job as the schedule began
  std::unique_ptr<Job> work_;               // the second thread's copy
  std::unique_ptr<Period[]> ring_;

  std::mutex mutex_;
  std::condition_variable changed_;
  long long produced_ = 0, taken_ = 0;  // periods published by the thread, taken by the job
  bool done_ = false;                   // the thread has published its last period
  bool stop_ = false;                   // the job wants no more periods
  std::thread thread_;
};

}  // namespace flowsynth
