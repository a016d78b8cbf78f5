// Generation ahead of the listing.
//
// In a job of one pass without projections, the schedule of periods is known when generation
// starts: a warm-up of two years, then periods of NYMXG years (100 when NYMXG <= 0) until NYRG
// years are generated. The deviates of a period, their conversion to flows and the rows that
// list them depend only on the regression model, the statistics and station numbers of the
// pass, the last deviates and the state of the random numbers, none of which the listing, the
// punch or the volume tables change. So while the main thread writes the report of a period,
// other threads work on the next ones. A period passes through nine stages: the first draws its
// normal deviates, the second generates the series by the regressions, the next two convert
// them to flows (the first half of its years, then the rest), the next four write the rows and
// cards of a quarter of its years each, and the last forms its combinations and scans its
// volumes; each stage with its own copy of the job and the same code as the job itself. A stage
// takes its periods in order, one at a time; a thread takes up whichever stage has a period
// ready for it and no other thread at work, so that from one to nine threads (as many as the
// machine has processors for) and the job itself, while it waits, share the nine stages.
//
// A period computed ahead is taken only when every value that its generation, conversion and
// rows read is, bit for bit, the same in the job as in the copy it was computed from; otherwise
// the job generates that period itself and goes on without the threads. Either way the report
// and the cards are the same: the threads change when they are computed, never what they are.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "driver/job.h"
#include "gen/gen_listing.h"
#include "records/units.h"

namespace flowsynth {

class PeriodLookahead;

// The threads that generate ahead, kept for the whole run. They are started when a job that can
// use them has been read, before it analyses its record: a thread takes a while to be given a
// processor of its own, and by the time the job reaches its generation they are there, looking
// for its schedule. Between schedules they wait, a short while by looking again and again, then
// asleep.
class AheadCrew {
 public:
  static constexpr int kMostThreads = 9;  // one for each stage of a period

  // `threads` threads (at most kMostThreads), or kAheadAsProcessorsAllow: one for each processor
  // this process may run on, none when it may run on only one. None are started yet.
  explicit AheadCrew(int threads) : wanted_(threads) {}
  ~AheadCrew();
  AheadCrew(const AheadCrew&) = delete;
  AheadCrew& operator=(const AheadCrew&) = delete;

  // Starts the threads, once; later calls do nothing. The job waits only for the first thread
  // to run; that one counts the processors and starts the others.
  void start();
  // The threads there are to work (0 when none could be started or none are wanted); waits for
  // the first thread to have counted them.
  int threads();

 private:
  friend class PeriodLookahead;
  // Puts every thread to work on `ahead` (PeriodLookahead::work, until it returns).
  void take_up(PeriodLookahead* ahead);
  // No thread works on `ahead` any more when this returns (it has told them to stop).
  void let_go(PeriodLookahead* ahead);
  // Thread i: starts threads 2i + 1 and 2i + 2, works on each schedule given, joins them.
  void run(int i);
  // Starts thread i and waits for it to run; false when the system will not start it.
  bool start_thread(int i);

  const int wanted_;
  bool started_ = false;  // by the job's thread
  std::mutex mutex_;
  std::condition_variable changed_;
  int count_ = -1;                          // the threads to start, once the first has counted
  std::atomic<PeriodLookahead*> ahead_{nullptr};  // the schedule being worked on, if any
  std::atomic<long long> given_{0};         // schedules given so far
  int working_ = 0;                         // threads inside the schedule's work
  std::atomic<bool> quit_{false};
  bool up_[kMostThreads] = {};              // thread i has begun to run
  std::thread threads_[kMostThreads];
};

class PeriodLookahead {
 public:
  static constexpr int kMostThreads = AheadCrew::kMostThreads;

  // The threads of `crew` for the schedule about to start in J (IYBEG, IPASS, IPER and ITLAST
  // set for the warm-up); none when the job is not of that kind or the crew has no threads.
  static std::unique_ptr<PeriodLookahead> start(const Job& J, AheadCrew& crew);
  // The same with a crew of its own of `threads` threads, or one for each processor.
  static std::unique_ptr<PeriodLookahead> start(const Job& J, int threads);
  static std::unique_ptr<PeriodLookahead> start(const Job& J);
  // Whether a job with these job-control values can generate ahead: one pass, no projection,
  // years to generate in periods that fit the flow table. (Its stations are counted later.)
  static bool suits(const Job& J);
  ~PeriodLookahead();
  PeriodLookahead(const PeriodLookahead&) = delete;
  PeriodLookahead& operator=(const PeriodLookahead&) = delete;

  // In place of generate_period(J) followed by convert_generated_period(J): the next period
  // computed ahead, stored into J, when it was computed from the values J holds now (the job
  // takes up the threads' stages itself while the period is on its way); its rows
  // for list_converted_period are then rows() until the next call. False when it was not (J is
  // then unchanged and the threads are of no further use).
  bool take(Job& J);
  const PeriodRows* rows() const { return taken_period_ == nullptr ? nullptr : &taken_period_->rows; }
  // After take: the period's VOL and AVMO, as period_volumes would scan them, into J.
  void volumes(Job& J) const;

 private:
  // One period on its way through the threads: what it was computed from, and what each
  // stage made of it.
  struct Period {
    int IYEAR, IYBEG, NYPER;  // the period's place in the schedule, as it began
    int ISEED;                // the random numbers before the period ...
    std::int32_t IYRAN;
    int ISEED_after;          // ... and after it
    std::int32_t IYRAN_after;
    float E[12 * MAXSTA * MAXYRS];  // its normal deviates, in the order they are drawn
    Real ZVAL[MAXSTA];              // the deviates it starts from ...
    Real ZVAL_after[MAXSTA];        // ... and ends with
    int IYRB;
    Real YRSG;
    Table2<Real, 12, MAXSTA> GMEAN, GSD;  // sums of the deviates, then period statistics
    Table2<Real, MAXMOS, MAXSTA> Q;       // deviates, then flows, of the months of the period
    PeriodRows rows;
    Table2<Real, 30, MAXSTA> VOL;         // the volume scan of the period
    Table1<Real, MAXSTA> AVMO;
  };
  // The stages, and the one whose work each takes up.
  enum Stage {
    kDraw, kRegress, kConvert, kConvertLater,  // the conversion: two halves of the years
    kList, kList2, kList3, kList4,             // rows and cards: four quarters of the years
    kVolumes, kStages
  };
  static constexpr int kListParts = PeriodRows::kParts;
  static_assert(kVolumes - kList == kListParts);
  static constexpr Stage kAfter[kStages] = {kDraw,    kDraw,         kRegress,      kConvert,
                                            kConvert, kConvert,      kConvertLater, kConvertLater,
                                            kConvertLater};
  static constexpr int kRing = 12;  // periods on their way at most

  class Text;  // the records of a slot, kept for the job to paste into its units
  struct Lister;  // the records, year values and flows of a list stage

  friend class AheadCrew;
  PeriodLookahead(const Job& J, AheadCrew& crew, std::unique_ptr<AheadCrew> own);
  // suits(J), and J as the schedule of its pass begins.
  static bool at_schedule_start(const Job& J);
  // The schedule of J on the threads of `crew` (`own`, when it is the schedule's own), when J
  // is at its start and the crew has threads.
  static std::unique_ptr<PeriodLookahead> begin(const Job& J, AheadCrew& crew,
                                                std::unique_ptr<AheadCrew> own);
  // A thread: one period through a stage, then another, until every stage has had its last
  // period or the job wants no more.
  void work();
  // A period waits for stage k (the ring has room for the drawing of one more).
  bool ready(Stage k) const;
  // Some stage is ready and no thread is at work on it.
  bool claimable() const;
  // Stage k has had its last period.
  bool through(Stage k) const;
  // Under the lock: a stage that is ready and that no thread is at work on, now this thread's:
  // the one it took up last (its copy of the job is in this processor's cache), else the latest
  // stage; kStages when there is none.
  Stage claim(Stage last);
  // The next period through stage k, by the thread that claimed it.
  void step(Stage k);
  void draw(Period& p);
  void regress(Period& p);
  void convert(Stage k, Period& p);
  void list(Stage k, Period& p);
  // The year indices of the period that stage k converts or lists.
  static void years_of(Stage k, const Period& p, int& first_year, int& last_year);
  void scan(Period& p);
  bool same_inputs(const Job& J, const Period& p) const;

  // Waits until `ready` holds: for a millisecond by looking again and again (a thread put to
  // sleep and woken for every period would spend longer waking than the period takes, and the
  // system may take a millisecond or more to give it a processor again), then asleep until a
  // change is announced.
  template <class Ready>
  void await(Ready ready);
  // Makes a change under the lock and announces it.
  template <class Change>
  void announce(Change change);

  const std::unique_ptr<const Job> start_;  // the job as the schedule began
  const std::unique_ptr<AheadCrew> own_crew_;  // when it has one of its own
  AheadCrew& crew_;
  // The stages' own copies of the job, each made by its stage's first period.
  std::unique_ptr<Job> drawing_, regressing_, converting_, converting_later_, scanning_;
  // What each list stage writes as it goes, each apart from the others.
  std::unique_ptr<Lister> listers_[kListParts];
  std::unique_ptr<Period> ring_[kRing];  // each made by the drawing of its first period
  int left_;                 // the drawing's years of the schedule still to draw ...
  bool warm_up_ = true;      // ... after the warm-up
  const Period* taken_period_ = nullptr;  // the period of the last take, if it gave one

  std::mutex mutex_;
  std::condition_variable changed_;
  std::atomic<long long> done_[kStages] = {};  // periods through each stage
  std::atomic<long long> taken_ = 0;           // periods taken by the job
  std::atomic<bool> last_ = false;             // the drawing has passed its last period
  std::atomic<bool> stop_ = false;             // the job wants no more periods
  std::atomic<bool> busy_[kStages] = {};       // a thread is at work on the stage (set under the lock)
};

// The processors this process may run on: the machine's, or fewer when the process is confined
// to some of them (its processor affinity, or a share of processor time, as the system shows
// them under /proc and /sys/fs/cgroup); at least 1.
int processors_available();
// The processors of a list such as "0-3,8,10-11" (Cpus_allowed_list of /proc/self/status); 0
// when the list cannot be read.
int processors_in_list(const std::string& list);

}  // namespace flowsynth
