/*
 * Carries a run from its file names to its exit status, on real files or wholly in memory. Jobs
 * are worked through as a state machine: run_jobs calls run_stage again and again, and each stage
 * does its part on the shared Job and Units and returns the stage that follows. A data error
 * travels as a JobEnd exception to run_jobs, which reports it and resumes at the search for the
 * next title card, while a FatalError passes through and ends the run. Units must be opened and
 * checked against each other before the first job starts, and outputs are flushed even after a
 * failure.
 */
#include "driver/run.h"

#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "correl/correlation.h"
#include "correl/flow_listing.h"
#include "correl/reconstitute.h"
#include "deck/flow_cards.h"
#include "deck/group_cards.h"
#include "gen/chain.h"
#include "gen/consistency.h"
#include "gen/from_general.h"
#include "gen/generation.h"
#include "gen/passes.h"
#include "gen/schedule.h"
#include "job/messages.h"
#include "records/errors.h"
#include "records/notes.h"
#include "records/record.h"
#include "stats/adjusted.h"
#include "stats/extension.h"
#include "stats/freq_stats.h"
#include "stats/generalized.h"
#include "stats/volumes.h"

namespace flowsynth {
namespace {

// Fills 80 columns: 1 + 3 + 36 + 40. Column 1 goes to ICOL1 on its own and the other 79 make the
// 20 words of the title row.
const Layout kTitleCard("(A1,A3,9A4,10A4)");
// Holds 20 words a record, so a list of 40 words runs over two cards and one of 60 prints three
// lines; column 1 is skipped.
const Layout kTitleRest("(1X,A3,9A4,10A4)");
// Ten values a card, the first in columns 1-8 and each later one 8 columns wide. The 18
// job-control values therefore take 10 fields of the first card and 8 of the second; the 17th,
// MTHPJ, is field 7 there, columns 49-56.
const Layout kJobControl("(1X,I7,9I8)");
const Layout kJobControlNames(
    "(/,'  IYRA IMNTH IANAL MXRCS  NYRG NYMXG NPASS IPCHQ IPCHS  NSTA NCOMB NTNDM NCSTY IGNRL "
    "NPROJ IYRPJ MTHPJ LYRPJ')");
const Layout kJobControlValues("(20I6)");

// The closing $ holds back the line end, so that the answer is typed on the prompt's own line.
const Layout kPromptData("(' Enter Data File      : ',$)");
const Layout kPromptReport("(' Enter Output Unit 3  : ',$)");
const Layout kPromptCards("(' Enter Output Unit 13 : ',$)");
const Layout kConsoleReport("(T25,'Unit 3')");
const Layout kConsoleCards("(T25,'Unit 13')");

// The report lines of the data errors.
const Layout kDimension(
    "(/,' DIMENSION EXCEEDED',5X,'NYRS',I4,5X,'NSTA',I3,5X,'NCOMB',I3,5X,'IPASS',I3)");
const Layout kOutOfOrder("(/,' DATA OUT OF ORDER')");
const Layout kYear("(/,' UNACCEPTABLE YEAR',I5)");
const Layout kMonth("(/,' UNACCEPTABLE MONTH',I5)");
const Layout kInconsistent("(' CORRELATION MATRIX INCONSISTENT')");

// Column 1 was read alone into a four-character word, so a title card leaves A padded with three
// blanks.
bool is_title_card(const Word& w) { return w[0] == 'A' && w[1] == ' ' && w[2] == ' ' && w[3] == ' '; }

// The job-control values in card order, with the names that the diagnostics of an unreadable
// value give them.
struct ControlValue {
  int Job::*value;
  const char* name;
};
// The order is the reading order: start_job assigns the fields one after another through this
// table, so moving an entry would put a punched value in the wrong field.
constexpr ControlValue kControlValues[18] = {
    {&Job::IYRA, "IYRA, first year of the analysis period"},
    {&Job::IMNTH, "IMNTH, month that opens the analysis year"},
    {&Job::IANAL, "IANAL, analysis switch"},
    {&Job::MXRCS, "MXRCS, years of a period of the completed record"},
    {&Job::NYRG, "NYRG, years of synthetic flows"},
    {&Job::NYMXG, "NYMXG, years of a generation period"},
    {&Job::NPASS, "NPASS, number of passes"},
    {&Job::IPCHQ, "IPCHQ, flow punch switch"},
    {&Job::IPCHS, "IPCHS, statistics punch switch"},
    {&Job::NSTA, "NSTA, number of stations of the statistics cards"},
    {&Job::NCOMB, "NCOMB, number of combinations"},
    {&Job::NTNDM, "NTNDM, number of tandem groups"},
    {&Job::NCSTY, "NCSTY, number of consistency tests"},
    {&Job::IGNRL, "IGNRL, generalized statistics switch"},
    {&Job::NPROJ, "NPROJ, number of projections"},
    {&Job::IYRPJ, "IYRPJ, first year of the projections"},
    {&Job::MTHPJ, "MTHPJ, month that starts the projections"},
    {&Job::LYRPJ, "LYRPJ, last year of the projections"},
};

// Cards after the ending job are never read. When the deck meant more, the usual cause is a title
// card missing or one too many, which shifts the job-control values onto other cards (a flow
// card read as a job-control card can ask for nothing): standard error says so.
void note_cards_after_ending_job(const Job& J, Units& io) {
  // Without a diagnostic unit there is nowhere to write the note; run_in_memory may be called that
  // way.
  if (io.diag == nullptr) return;
  const long long rest = io.deck->count_rest_not_blank();
  if (rest == 0) return;
  const std::string line =
      "flowsynth: unit " + std::to_string(io.deck->number()) + " (" + io.deck->name() +
      "), card " + std::to_string(io.deck->job_card()) + ": the run ends at job " +
      std::to_string(J.JOBNO) + ", whose job-control cards ask for neither analysis nor " +
      "generation (NYRG " + std::to_string(J.NYRG) + ", IANAL " + std::to_string(J.IANAL) +
      "), and " + (rest == 1 ? std::string("1 card follows it that was") : std::to_string(rest) +
      " cards follow it that were") + " not read; a missing or an extra title card is the " +
      "usual cause";
  io.diag->record(line.data(), line.size(), true);
  io.diag->flush();
}

// Steps 4 to 8: the title-card search, the title and job-control cards and the job set-up.
Stage start_job(Job& J, Units& io) {
  // A failure during the search would otherwise be laid to the job before.
  io.deck->set_job(0, 0);  // the cards searched belong to no job yet
  for (;;) {
    // A new reader on each turn takes a new card, so cards left over from an abandoned job are
    // skipped here until one has A in column 1.
    RecordReader r(*io.deck, kTitleCard, "a title card: the deck has no ending job");
    r.a(J.ICOL1.data(), 4);
    for (int w = 1; w <= 20; ++w) r.a(J.TITLE(1, w).data(), 4);
    if (is_title_card(J.ICOL1)) break;
  }
  // The job is counted as soon as its title card is found, so an ending job or one refused below
  // has a number too.
  io.deck->set_job(++J.JOBNO, io.deck->line_number());
  page_heading(*io.report, J.STAMP);
  {
    RecordReader r(*io.deck, kTitleRest, "the second title card", "the third title card");
    for (int row = 2; row <= 3; ++row)
      for (int w = 1; w <= 20; ++w) r.a(J.TITLE(row, w).data(), 4);
  }
  {
    RecordWriter w(*io.report, kTitleRest);
    for (int row = 1; row <= 3; ++row)
      for (int k = 1; k <= 20; ++k) w.a(std::string_view(J.TITLE(row, k).data(), 4));
    w.end();
  }
  {
    RecordReader r(*io.deck, kJobControl, "the first job-control card",
                   "the second job-control card");
    for (const ControlValue& c : kControlValues) J.*c.value = r.i(Field{c.name});
  }
  // The reader has just taken both job-control cards, so the current line is the second.
  // control_card adds the 1 back for card 2.
  J.JCCARD = io.deck->line_number() - 1;
  // The run ends at a job that asks for neither generation nor analysis.
  if (static_cast<long long>(J.NYRG) + J.IANAL <= 0) {
    note_cards_after_ending_job(J, io);
    return Stage::RunEnd;
  }
  // Printed ahead of the checks, so that a job refused below still shows the values it was refused
  // for.
  write(*io.report, kJobControlNames);
  write(*io.report, kJobControlValues, J.IYRA, J.IMNTH, J.IANAL, J.MXRCS, J.NYRG, J.NYMXG, J.NPASS,
        J.IPCHQ, J.IPCHS, J.NSTA, J.NCOMB, J.NTNDM, J.NCSTY, J.IGNRL, J.NPROJ, J.IYRPJ, J.MTHPJ,
        J.LYRPJ);
  // A month outside the year would number the months of the analysis year, and place the
  // projections, outside the calendar.
  if (J.IMNTH < 1 || J.IMNTH > 12)
    unacceptable_month(J.IMNTH,
                       "columns 9-16 (IMNTH, month that opens the analysis year): month " +
                           std::to_string(J.IMNTH) + " is not a month 1-12",
                       control_card(J, 1));
  // Without projections the starting month is not looked at and may be 0.
  if (J.NPROJ > 0 && (J.MTHPJ < 1 || J.MTHPJ > 12))
    unacceptable_month(J.MTHPJ,
                       "columns 49-56 (MTHPJ, month that starts the projections): month " +
                           std::to_string(J.MTHPJ) + " is not a month 1-12",
                       control_card(J, 2));
  // IYRA is still the year as punched here. With 1950, a last year of 2049 passes and 2050 gives a
  // difference of 100 and is refused.
  if (static_cast<long long>(J.LYRPJ) - J.IYRA >= 100)
    dimension_exceeded(J, "the last projection year " + std::to_string(J.LYRPJ) +
                           " is 100 or more years after the first year " + std::to_string(J.IYRA) +
                           " (at most " + std::to_string(J.IYRA + 99) + ")");

  // The same Job serves the whole deck, so whatever an earlier job left, even one abandoned
  // halfway, is reset from here on. JOBNO and NJCUT are left alone because they count over the
  // run.
  J.IPASS = 1;
  J.KFIRST = 1;
  J.NSTAPV = 0;
  J.ISEED = 0;
  J.NSTA1 = J.NSTA + 1;
  J.NSTA2 = 2 * J.NSTA;
  J.ISTAGE = 0;
  J.MISS = 0;
  J.NOTED.fill(0);
  // From here both hold one less than was punched: 1950 and 10 become 1949 and 9. The checks and
  // messages above need the punched values and so must stay before this.
  J.IYRA -= 1;
  J.IMNTH -= 1;
  io.A.rewind();
  io.B.rewind();
  J.NRECA = J.IRECA = J.NRECB = J.IRECB = 0;
  return Stage::PassStart;
}

// Steps 9 to 11.
Stage start_pass(Job& J, Units& io) {
  // In an analysis job the punched NSTA is replaced, in the first pass by the 0 that start_job put
  // in NSTAPV.
  if (J.IANAL > 0) J.NSTA = J.NSTAPV;
  build_month_table(J);
  // The deck is read strictly forward, so the order of the read calls is the order of the cards:
  // groups, consistency tests, then statistics or flows.
  read_group_cards(J, io);
  setup_slots(J);
  read_consistency_cards(J, io);
  if (J.IANAL <= 0) {
    // Given statistics need no analysis of a record, so stages T1 to T5 are passed over.
    read_statistics_cards(J, io);
    return Stage::T6;
  }
  read_flow_cards(J, io);
  return Stage::T1;
}

}  // namespace

// Runs one stage and names the next. When the calls leave ISTAGE and MISS as set, an analysis job
// with MISS 1, NCSTY above 0 and IGNRL 0 goes T1, T2, T3, T4, T5, T6, T7, T3, T8, T5, T9, T10,
// T11, T12. With MISS 0 it goes T1, T2, T4, T5, T6, T7, T10, T11, T12.
Stage run_stage(Job& J, Units& io, Stage stage, const RunLimits& limits) {
  switch (stage) {
    case Stage::Search:
      return start_job(J, io);
    case Stage::PassStart:
      return start_pass(J, io);
    case Stage::T1:
      recorded_volumes(J, io);
      return Stage::T2;
    case Stage::T2:
      frequency_statistics(J, io);
      // ISTAGE tells the stages that are entered twice which visit this is: 0 up to the flow
      // listing, above 0 after it. A second pass must begin at 0 again.
      J.ISTAGE = 0;
      return J.MISS == 1 ? Stage::T3 : Stage::T4;
    case Stage::T3:
      if (J.ISTAGE > 0) {
        // Entered from T7: only the consistency limits, on the completed record.
        consistency_limits(J);
        return Stage::T8;
      }
      record_extension(J, io);
      return Stage::T4;
    case Stage::T4:
      deviates_from_logarithms(J);
      compute_correlations(J);
      return Stage::T5;
    case Stage::T5:
      correlation_report(J, io);
      // A statistics job gets here only by way of T11, with nothing left to analyse.
      if (J.IANAL <= 0) return Stage::T12;
      return J.ISTAGE > 0 ? Stage::T9 : Stage::T6;
    case Stage::T6:
      // Generalized statistics are to take the place of the computed ones, so filling in
      // correlations, reconstitution and the flow listing are all skipped.
      if (J.IGNRL == 1) return Stage::T11;
      if (J.NSTA > 1) fill_undefined_correlations(J);
      if (J.IANAL <= 0) return Stage::T12;
      if (J.MISS == 1) reconstitute(J);
      return Stage::T7;
    case Stage::T7:
      flows_listing(J, io);
      // Set before the branch, since T3 and T5 would otherwise take the path of the first visit
      // again.
      J.ISTAGE = 1;
      // With no missing flows the record was not changed, so there are no adjusted statistics to
      // show.
      if (J.MISS == 0) return Stage::T10;
      return J.NCSTY > 0 ? Stage::T3 : Stage::T8;
    case Stage::T8:
      adjusted_statistics_page(J, io);
      J.ISTAGE = 1;
      return Stage::T5;
    case Stage::T9:
      if (J.MISS == 1) {
        statistics_punch_and_combinations(J, io);
        J.ISTAGE = 1;
        if (J.MXRCS > 0 && J.NYRS > 0) completed_record_volumes(J, io);
      }
      J.ISTAGE = 1;
      return Stage::T10;
    case Stage::T10:
      if (J.IGNRL == 2) generalized_statistics(J, io);
      return Stage::T11;
    case Stage::T11:
      if (J.IGNRL <= 0) return Stage::T12;
      statistics_from_general(J);
      consistency_adjustment(J, io);
      // ISTAGE 2 sends the job on to T12; any other value goes round by T5, which reports the
      // correlations of the new statistics. T9 puts ISTAGE back to 1, so an analysis job cannot
      // get past this point on T9's value.
      return J.ISTAGE != 2 ? Stage::T5 : Stage::T12;
    case Stage::T12:
      if (J.NYRG <= 0 && J.NPROJ <= 0) return Stage::Search;
      regression_setup(J, io);
      // While passes remain, the job returns to its cards without a new title search, and
      // generation waits until the last pass is set up.
      if (end_of_pass(J, io)) return Stage::PassStart;  // the next pass reads its cards
      generation_schedule(J, io, limits.threads);
      return Stage::Search;
    case Stage::RunEnd:
      return Stage::RunEnd;
  }
  return Stage::RunEnd;
}

namespace {
// Cuts a job-control value to its bound; a bound of 0 leaves it as it is.
void cap(int& value, int bound) {
  if (bound > 0 && value > bound) value = bound;
}
}  // namespace

// The throwing code only fills in the JobEnd; its report line is written here, once the job's own
// work has been unwound.
void report_job_end(Job& J, Units& io, const JobEnd& e) {
  switch (e.report) {
    case JobEnd::Report::kNone: break;
    case JobEnd::Report::kDimensionExceeded:
      write(*io.report, kDimension, e.values[0], e.values[1], e.values[2], e.values[3]);
      break;
    case JobEnd::Report::kDataOutOfOrder: write(*io.report, kOutOfOrder); break;
    case JobEnd::Report::kUnacceptableYear: write(*io.report, kYear, e.values[0]); break;
    case JobEnd::Report::kUnacceptableMonth: write(*io.report, kMonth, e.values[0]); break;
    case JobEnd::Report::kCorrelationMatrixInconsistent: write(*io.report, kInconsistent); break;
  }
  // An end without a reason gets no note and is not counted, so it leaves the exit status as it
  // was.
  if (e.why.empty()) return;
  // Every job abandoned or cut short is noted here, and counted for the exit status.
  J.NJCUT += 1;
  deck_note(io, e.card,
            e.why + "; job " + std::to_string(J.JOBNO) + (e.abandoned ? " abandoned" : " ended"));
}

void run_jobs(Job& J, Units& io, const RunLimits& limits) {
  Stage stage = Stage::Search;
  while (stage != Stage::RunEnd) {
    const Stage from = stage;
    // Tested only between jobs, so the last job allowed is finished: with a limit of 2 the run
    // stops when the search for a third would begin. A limit of 0 means no limit.
    if (from == Stage::Search && limits.max_jobs > 0 && J.JOBNO >= limits.max_jobs) return;
    try {
      stage = run_stage(J, io, stage, limits);
    } catch (const JobEnd& e) {
      // Job may be half filled at this point, which does no harm because start_job sets it up
      // afresh.
      report_job_end(J, io, e);
      stage = Stage::Search;
    }
    if (from == Stage::Search && stage == Stage::PassStart) {
      // The bounds come in after start_job has printed the values and tested for the ending job,
      // so both use the punched figures: NYRG 500 under a bound of 10 is printed as 500 and run as
      // 10. A later pass does not come through here, as it starts from T12.
      cap(J.NYRG, limits.max_years_generated);
      cap(J.NPROJ, limits.max_projections);
    }
  }
}

namespace {

// Flushes every output unit; the first failure is returned as a diagnostic.
void flush_all(OutUnit* units[], int n, std::string* first_error, int* status) {
  for (int i = 0; i < n; ++i) {
    // An output that goes to the console has no file unit of its own.
    if (units[i] == nullptr) continue;
    try {
      if (auto* s = dynamic_cast<StreamOut*>(units[i])) s->close(); else units[i]->flush();
    } catch (const FatalError& e) {
      // The loop goes on after a failure, so that one bad output does not keep the others from
      // being written out; only the first failure is kept.
      if (first_error->empty()) { *first_error = e.text; *status = e.status; }
    }
  }
}

// Reads one console answer of up to 80 characters; trailing blanks are not part of it. The rest
// of a longer line is read and dropped, never kept.
std::string read_answer(std::FILE* in, const char* what) {
  std::string line;
  int c;
  bool any = false;
  while ((c = std::fgetc(in)) != EOF) {
    any = true;
    if (c == '\n') break;
    // The test lets in an 81st character. A name of 80 characters with a CR after it keeps all 80
    // once the CR is dropped, while one of 81 without a CR is cut to 80 below.
    if (line.size() <= 80) line.push_back(static_cast<char>(c));  // 81: room for a CR to drop
  }
  // An empty line is a valid blank answer, and a last line without a line end still counts. Only
  // an input that gives no character at all is an error.
  if (!any)
    throw FatalError{std::string("console: end of input while reading the name of ") + what,
                     kExitInput};
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > 80) line.resize(80);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

// An output file that would be the deck, or the other output's file, ends the run before
// anything is created: the deck would be lost, or report and card images mixed in one file.
void check_output_files(const InUnit& deck, const std::string& report, const std::string& cards) {
  FilePlace deck_place;
  // The deck is already open, so its identity is taken from the unit and not looked up by name.
  deck_place.exists = deck_place.known =
      deck.file_identity(&deck_place.device, &deck_place.inode);
  // An empty name stands for standard output, which has no path to look up; both outputs may go
  // there together.
  const FilePlace report_place = report.empty() ? FilePlace{} : file_place(report);
  const FilePlace cards_place = cards.empty() ? FilePlace{} : file_place(cards);
  auto refuse = [](int unit, const std::string& name, int other, const std::string& other_name,
                   const char* would) {
    throw FatalError{"unit " + std::to_string(unit) + " (" + name + ") and unit " +
                         std::to_string(other) + " (" + other_name + ") are the same file: " +
                         would + "; nothing was written",
                     kExitFile};
  };
  // Compared by place and not by spelling, since two different names can lead to one file.
  if (same_file(report_place, deck_place))
    refuse(3, report, 1, deck.name(), "the report would overwrite the deck");
  if (same_file(cards_place, deck_place))
    refuse(13, cards, 1, deck.name(), "the card images would overwrite the deck");
  if (same_file(report_place, cards_place))
    refuse(3, report, 13, cards, "the report and the card images would be mixed in one file");
}

}  // namespace

int run_program(std::FILE* in, std::FILE* out, std::FILE* err, const ClockReading& clock,
                const RunFiles& given) {
  auto job = std::make_unique<Job>();
  Job& J = *job;
  std::string stamp = make_stamp(clock);
  // Copies a fixed 23 characters, so the stamp must be at least that long.
  std::memcpy(J.STAMP, stamp.data(), 23);

  // Units 3 and 13 share the console's unit when their answers are blank, so that prompts,
  // report and card images reach standard output in the order they were written.
  StreamOut console(0, "standard output", out, false);
  StreamOut diag(0, "standard error", err, false);
  // The units are declared outside the try block so that they outlive an exception and can still
  // be flushed after the handlers.
  std::unique_ptr<InUnit> deck;
  std::unique_ptr<StreamOut> report_file, cards_file;
  Units io;
  io.diag = &diag;
  int status = kExitNormal;
  std::string diagnostic;
  // A name given on the command line takes the place of its prompt and answer.
  auto answer = [&](const std::optional<std::string>& name, const Layout& prompt,
                    const char* what) {
    // A given name may be empty, which means standard output; only an absent one brings up the
    // prompt.
    if (name) return *name;
    write(console, prompt);
    return read_answer(in, what);
  };
  try {
    // The deck then uses up the input that answers would come from. parse_command_line always sets
    // both output names for such a run, so no question is asked.
    if (given.deck_from_input) {
      deck = std::make_unique<InUnit>(InUnit::of_stream(1, "standard input", in));
    } else {
      std::string data = answer(given.deck, kPromptData, "the data file");
      deck = std::make_unique<InUnit>(InUnit::open(1, data));
    }
    io.deck = deck.get();

    std::string rpt = answer(given.report, kPromptReport, "output unit 3");
    if (rpt.empty()) {
      io.report = &console;
      // The unit's name is shown only in reply to a blank answer; with the name given as an
      // argument nothing was asked.
      if (!given.report) write(console, kConsoleReport);
    }
    std::string crd = answer(given.cards, kPromptCards, "output unit 13");
    if (crd.empty()) {
      io.cards = &console;
      if (!given.cards) write(console, kConsoleCards);
    }
    // Has to come before either create call, while a refusal can still leave every file untouched.
    check_output_files(*deck, rpt, crd);
    if (!rpt.empty()) {
      report_file.reset(StreamOut::create(3, rpt));
      io.report = report_file.get();
    }
    if (!crd.empty()) {
      cards_file.reset(StreamOut::create(13, crd));
      io.cards = cards_file.get();
    }

    RunLimits limits;
    limits.threads = default_generation_threads();
    run_jobs(J, io, limits);
    if (J.NJCUT > 0) status = kExitJobsCut;
  } catch (const FatalError& e) {
    diagnostic = e.text;
    status = e.status;
  } catch (const std::bad_alloc&) {
    // bad_alloc is itself a std::exception, so its handler must stand before the general one.
    diagnostic = "out of memory";
    status = kExitFile;
  } catch (const std::exception& e) {
    diagnostic = std::string("internal error: ") + e.what();
    status = kExitFile;
  }
  // Reached after a failure too, so the output made up to that point is kept. The files stand
  // before the console, so a file's error is the one reported if both fail.
  OutUnit* units[] = {report_file.get(), cards_file.get(), &console};
  std::string flush_error;
  int flush_status = kExitNormal;
  flush_all(units, 3, &flush_error, &flush_status);
  if (!diagnostic.empty()) std::fprintf(err, "flowsynth: %s\n", diagnostic.c_str());
  if (!flush_error.empty()) {
    std::fprintf(err, "flowsynth: %s\n", flush_error.c_str());
    // A failed write overrides a normal end or cut jobs, but not the status of an error that had
    // already ended the run.
    if (status == kExitNormal || status == kExitJobsCut) status = flush_status;
  }
  std::fflush(err);
  return status;
}

// Runs the same jobs without console or files. The stamp must hold at least 23 characters, and a
// null notes unit silences the diagnostics. On a FatalError the report and cards keep what was
// written before it; other exceptions go through to the caller.
int run_in_memory(const std::string& deck_text, const char* stamp, MemoryOut& report,
                  MemoryOut& cards, std::string* diagnostic, MemoryOut* notes,
                  const RunLimits& limits) {
  auto job = std::make_unique<Job>();
  Job& J = *job;
  std::memcpy(J.STAMP, stamp, 23);
  InUnit deck(1, "deck", deck_text);
  Units io;
  io.deck = &deck;
  io.report = &report;
  io.cards = &cards;
  io.diag = notes;
  try {
    run_jobs(J, io, limits);
  } catch (const FatalError& e) {
    // Set only on failure; after a normal return the caller's string is as it was.
    if (diagnostic != nullptr) *diagnostic = e.text;
    return e.status;
  }
  return J.NJCUT > 0 ? kExitJobsCut : kExitNormal;
}

}  // namespace flowsynth
