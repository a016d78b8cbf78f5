// Generation ahead of the listing: the periods of a schedule of one pass without projections are
// generated, converted and listed on a fixed chain of threads while the job's thread writes the
// report of the periods before them. The threads read the model of the pass and the flow table,
// copied once as the schedule starts, and the periods handed along the chain, nothing else; the
// job's thread takes each period whole, in the order of the schedule. The report and cards are
// those the job's thread alone would write, byte for byte.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "gen/gen_listing.h"
#include "gen/model.h"
#include "job/job.h"
#include "records/units.h"

namespace flowsynth {

// The threads a run generates on unless told otherwise: one for each processor the process may
// run on (the machine's, or those of its affinity mask), at most GenerationChain::kMostThreads,
// and 0 (the job's thread alone) on one processor.
int default_generation_threads();

class GenerationChain {
 public:
  static constexpr int kMostThreads = 3;  // the job's and two of the chain's own

  // Whether the generation schedule of J, about to start, can run on the chain: one pass, no
  // projections, years to generate in periods that fit the flow table, and stations.
  static bool suits(const Job& J);

  // Starts the chain on the schedule of `model` (its warm-up, then periods of NYMXG years, or
  // 100 when NYMXG <= 0, until NYRG years are generated): with `threads` 2, one thread that
  // generates, converts and lists each period; with 3, one that generates and converts the
  // first third of the slots, and one that converts the rest and lists all but the last third,
  // which the job's thread lists as it takes the period. With `cards_in_report`
  // the cards go among the rows in the order they are written, for a report and card unit that
  // are one (the console). `flows` is the job's flow table as the schedule starts: every period
  // of the ring starts from it, so that a slot the periods do not generate (one a combination of
  // deleted stations still names) reads what it reads on the job's thread. Null when the system
  // will not start the threads.
  static std::unique_ptr<GenerationChain> start(const GenerationModel& model,
                                                const Table2<Real, MAXMOS, MAXSTA>& flows,
                                                int threads, bool cards_in_report);
  // Stops the threads (at the end of their period) and waits for them.
  ~GenerationChain();
  GenerationChain(const GenerationChain&) = delete;
  GenerationChain& operator=(const GenerationChain&) = delete;

  // In place of the generation, conversion and listing of the job's next period: waits for it,
  // writes its records on `report`, leaves its tables in the job as the job's own generation
  // would, and punches its cards on `cards` (when IPCHQ > 0 and the cards do not go
  // among the report's). The period must be the one the job is at (period_place(J)); anything
  // else is a fault of the program, which stops the run. An exception of a thread of the chain
  // is thrown here. What the period's listing and punch showed as asterisks is left in `seen`.
  void next(Job& J, OutUnit& report, OutUnit* cards, PeriodAsterisks& seen);

 private:
  struct Period;
  static constexpr int kRing = 16;  // periods on their way at most

  GenerationChain(const GenerationModel& model, const Table2<Real, MAXMOS, MAXSTA>& flows,
                  bool cards_in_report, int split, int listed);

  // A thread of the chain: generates and/or lists the periods of the schedule, one after the
  // other, until the last or until the chain stops.
  void run(bool generate, bool list);
  void generate(Period& p, long long i);
  void list(Period& p);

  const GenerationModel model_;
  const bool cards_in_report_;
  const int split_;  // the slots the generating thread converts, 1..split_
  const int listed_slots_;  // the slots listed on the chain, 1..listed_slots_; the job lists the rest
  long long periods_ = 0;  // of the schedule, the warm-up included
  std::unique_ptr<Period> ring_[kRing];
  // The state the generating thread carries from one period to the next.
  Table1<Real, MAXSTA> ZVAL_;
  int ISEED_ = 0;
  std::int32_t IYRAN_ = 0;
  int IYEAR_ = 0, IPER_ = 0, left_ = 0;
  // The listing thread's unit, whose records go to the period listed.
  MemoryOut report_{3, "report"};

  std::mutex mutex_;
  std::condition_variable changed_;
  long long generated_ = 0, listed_ = 0;  // periods generated, and converted and listed
  long long taken_ = 0, released_ = 0;    // periods the job took, and is done with
  bool stop_ = false;
  std::exception_ptr failure_;
  std::thread threads_[kMostThreads - 1];
};

}  // namespace flowsynth
