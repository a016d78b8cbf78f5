// Coverage-guided fuzzing of the deck writer (flowsynth-cards to-deck): the fuzzer's first
// bytes choose the options, the rest is the CSV table. The command line is built from the
// choices and read as the command reads it; the stations of the groups and passes are taken,
// by the choice bytes, from the stations the table holds. Built with clang++
// -fsanitize=fuzzer,address,undefined (FLOWSYNTH_FUZZ=ON).
//
// Besides the sanitizers, a deck that the writer writes must run as meant: the run, in memory
// with the bounds of fuzz_deck (6 jobs, 300 years generated, 3 projections), ends at its
// ending job (status 0, or 1 for a job its data end, such as a station deleted for too few
// values), and its report holds none of the messages with which flowsynth refuses what a deck
// asks for (DIMENSION EXCEEDED, UNACCEPTABLE YEAR, DATA OUT OF ORDER, projections in a job of
// several passes): the writer refuses those choices before it writes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "csvcards/command.h"
#include "csvcards/to_deck.h"
#include "driver/run.h"
#include "records/errors.h"
#include "records/units.h"

namespace {

using namespace flowsynth;
using namespace flowsynth::csvcards;

constexpr char kStamp[] = " 5-MAR-2001 09:07:03.04";
constexpr RunLimits kLimits{/*max_jobs=*/6, /*max_years_generated=*/300,
                            /*max_projections=*/3, /*threads=*/0};
constexpr std::size_t kChoiceBytes = 12;

[[noreturn]] void finding(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "fuzz_to_deck: %s\n%.*s\n", what, static_cast<int>(detail.size()),
               detail.data());
  std::abort();
}

// The choice bytes, taken in order.
class Bytes {
 public:
  explicit Bytes(const std::uint8_t* p) : p_(p) {}
  int next() { return p_[at_++ % kChoiceBytes]; }
  template <std::size_t N>
  const char* pick(const char* const (&v)[N]) {
    return v[static_cast<std::size_t>(next()) % N];
  }

 private:
  const std::uint8_t* p_;
  std::size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kChoiceBytes) return 0;
  const std::string csv(reinterpret_cast<const char*>(data) + kChoiceBytes, size - kChoiceBytes);
  Bytes b(data);
  std::vector<std::string> args = {"to-deck", "--opening-month", std::to_string(b.next() % 13)};
  const int flags = b.next();
  if (flags & 1) args.push_back("--negative-as-missing");
  if (flags & 2) args.insert(args.end(), {"--scale", b.pick({"0.001", "1", "0.5", "10"})});
  if (flags & 4) args.insert(args.end(), {"--first-year", b.pick({"1900", "1950", "2000"})});
  if (flags & 8) args.insert(args.end(), {"--last-year", b.pick({"1950", "1960", "2020"})});
  if (flags & 16) args.push_back("--punch-flows");
  if (flags & 32) args.push_back("--punch-statistics");
  if (flags & 64) args.push_back("--generalized");
  if (flags & 128) args.insert(args.end(), {"--title", b.pick({"", "T", "  A TITLE  "})});
  const int years = b.next();
  args.insert(args.end(), {"--generate-years", b.pick({"0", "1", "3", "25", "250", "0", "7"})});
  if (years & 1) args.insert(args.end(), {"--period-years", b.pick({"0", "1", "2", "10", "100", "20"})});
  if (years & 2) args.insert(args.end(), {"--record-periods", b.pick({"1", "5", "20", "200"})});

  // The stations of the table, as to-deck reads it, for the choices that name them.
  Command table_cmd;
  std::string why;
  if (!parse_command([&] {
        auto a = args;
        a.push_back("t.csv");
        return a;
      }(),
                     &table_cmd, &why))
    return 0;
  std::vector<std::string> ids;
  {
    InUnit in(0, "t.csv", csv, InUnit::kLongLine);
    FlowTable table;
    Messages msg("fuzz");
    if (!read_flow_table(in, table_cmd.to_cards, kMaxPasses * kMaxStations, nullptr, &table, msg))
      return 0;
    for (const TableStation& s : table.stations) ids.push_back(s.id);
  }
  auto station = [&] { return ids[static_cast<std::size_t>(b.next()) % ids.size()]; };
  auto list = [&](int n, const char* sep_first = ",") {
    std::string t;
    for (int k = 0; k < n; ++k) t += (k == 0 ? "" : k == 1 ? sep_first : ",") + station();
    return t;
  };
  const int groups = b.next();
  for (int c = 0; c < (groups & 3) % 3; ++c) {
    std::string t;
    for (int k = 0, n = 1 + b.next() % 3; k < n; ++k)
      t += (k == 0 ? "" : ",") + station() + "*" + b.pick({"1", "0.5", "1.00", "-2", "0"});
    args.insert(args.end(), {"--combination", t});
  }
  for (int t = 0; t < ((groups >> 2) & 3); ++t)
    args.insert(args.end(), {"--tandem", list(2 + b.next() % 3, "=")});
  for (int t = 0; t < ((groups >> 4) & 3); ++t)
    args.insert(args.end(), {"--consistency", list(2, "=")});
  const int passes = b.next() % 4;
  for (int p = 0; p < passes; ++p) args.insert(args.end(), {"--pass", list(1 + b.next() % 5)});
  const int proj = b.next();
  if (proj & 1) {
    args.insert(args.end(), {"--projections", b.pick({"1", "2", "0"})});
    args.insert(args.end(), {"--projection-start", std::to_string(1900 + b.next() % 130) + "-" +
                                                       std::to_string(1 + b.next() % 12)});
    args.insert(args.end(), {"--projection-end", std::to_string(1900 + b.next() % 130)});
  }
  args.push_back("t.csv");

  Command cmd;
  if (!parse_command(args, &cmd, &why)) return 0;
  InUnit in(0, "t.csv", csv, InUnit::kLongLine);
  MemoryOut deck(0, "deck");
  Messages msg("fuzz");
  std::vector<std::string> refused;
  const DeckWritten w = csv_to_deck(in, ToDeckOptions{cmd.to_cards, cmd.choices}, deck, msg, &refused);
  if (w != DeckWritten::kDone) {
    if (!deck.text().empty()) finding("a refused deck was written in part");
    if (w == DeckWritten::kChoicesRefused && refused.empty()) finding("refused without a reason");
    return 0;
  }
  MemoryOut report(3, "report"), cards(13, "cards"), notes(0, "standard error");
  std::string diagnostic;
  const int status =
      run_in_memory(deck.text(), kStamp, report, cards, &diagnostic, &notes, kLimits);
  if (status != kExitNormal && status != kExitJobsCut)
    finding("the deck written does not run to its ending job", diagnostic + "\n" + deck.text());
  // Each message is a line of its own; a title may hold the same words.
  for (const char* refusal : {"\n DIMENSION EXCEEDED", "\n UNACCEPTABLE YEAR",
                              "\n DATA OUT OF ORDER", "\n PROJECTIONS NEED A JOB OF ONE PASS"})
    if (report.text().find(refusal) != std::string::npos)
      finding(refusal + 1, deck.text());
  return 0;
}
