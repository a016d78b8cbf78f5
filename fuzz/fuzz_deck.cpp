// Coverage-guided fuzzing of whole runs: the fuzzer's bytes are the input deck, the report and
// the card images stay in memory and the processing stamp is fixed, so a run depends on the deck
// alone. Built with clang++ -fsanitize=fuzzer,address,undefined (FLOWSYNTH_FUZZ=ON); any read or
// write outside a table, any undefined behaviour and any internal error (the always-on index
// checks abort) is a finding.
//
// Bounding the work of one input: a deck may ask for up to 99,999,999 years of synthetic flows
// (NYRG), as many projections (NPROJ) and any number of jobs, each of which the program carries
// out faithfully. The harness runs with RunLimits that cut NYRG to 300 years (enough for
// three full periods of 100 years and a short last one), NPROJ to 3 and the run to 6 jobs, so
// that one input takes milliseconds. Everything else a deck can drive is bounded by the tables
// themselves (100 years, 5 stations, 20 passes, 100 end-of-period deviates) or by the length of
// the deck, which libFuzzer's -max_len keeps small.
//
// Besides the sanitizers, each input is checked for what a reader of the report relies on:
//  - the run ends at its ending job (status 0, or 1 when a job was abandoned or cut short) or
//    with the deck diagnostic (status 2; 3 needs a real file, or a scratch file read past its
//    last record, which the pass card checks forestall);
//  - every card image is at most 80 columns, so that it can be read back as a card;
//  - no "nan" or "inf" appears in the report or card output that the deck itself did not hold;
//  - a second run of the same deck, on the job's thread alone, gives the same report, cards and
//    diagnostic, byte for byte, as the first, which generates on a chain of three threads.
// With FUZZ_DECK_NONFINITE=1 in the environment, a flow, volume or report field computed as a
// NaN or an infinity is a finding too. Such a value prints as asterisks, like a value too wide
// for its field; it may come from a fault (a logarithm of the missing mark, a division by a
// count of zero) or from a deck whose statistics overflow a 4-byte real on the way back to
// flows, so this check serves a campaign whose findings are read one by one, not the short run
// of the test command.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "driver/run.h"
#include "records/errors.h"
#include "records/fields.h"
#include "records/units.h"

namespace {

constexpr char kStamp[] = " 5-MAR-2001 09:07:03.04";

// The first run generates ahead on a chain of three threads, whatever the machine ...
constexpr flowsynth::RunLimits kLimits{/*max_jobs=*/6, /*max_years_generated=*/300,
                                       /*max_projections=*/3, /*threads=*/3};
// ... the second on the job's thread alone.
constexpr flowsynth::RunLimits kSerial{6, 300, 3, /*threads=*/0};

struct Outcome {
  int status = 0;
  std::string report, cards, diagnostic, notes;
  bool operator==(const Outcome&) const = default;
};

const bool kNonFinite = [] {
  const char* v = std::getenv("FUZZ_DECK_NONFINITE");
  return v != nullptr && v[0] == '1';
}();

Outcome run(const std::string& deck, const flowsynth::RunLimits& limits) {
  flowsynth::MemoryOut report(3, "report"), cards(13, "cards"), notes(0, "standard error");
  Outcome o;
  o.status = flowsynth::run_in_memory(deck, kStamp, report, cards, &o.diagnostic, &notes, limits);
  o.report = report.text();
  o.cards = cards.text();
  o.notes = notes.text();
  return o;
}

[[noreturn]] void finding(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "fuzz_deck: %s\n%.*s\n", what, static_cast<int>(detail.size()),
               detail.data());
  std::abort();
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// A text that prints a non-finite number ("nan", "inf") the deck did not already hold.
void check_no_nonfinite(const std::string& deck_lower, const std::string& text, const char* unit) {
  const std::string t = lower(text);
  for (const char* word : {"nan", "inf"})
    if (t.find(word) != std::string::npos && deck_lower.find(word) == std::string::npos)
      finding(unit, t.substr(t.find(word) > 200 ? t.find(word) - 200 : 0, 400));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string deck(reinterpret_cast<const char*>(data), size);
  const std::uint64_t without_value = flowsynth::fields_without_value();
  const Outcome first = run(deck, kLimits);
  if (kNonFinite && flowsynth::fields_without_value() != without_value)
    finding("a flow, volume or report field computed as a value that is not finite");

  const bool ended =
      first.status == flowsynth::kExitNormal || first.status == flowsynth::kExitJobsCut;
  if (!ended && first.status != flowsynth::kExitInput)
    finding("unexpected exit status", first.diagnostic);
  if (!ended && first.diagnostic.empty()) finding("a fatal end without a diagnostic");

  std::size_t start = 0;
  while (start < first.cards.size()) {
    std::size_t end = first.cards.find('\n', start);
    if (end == std::string::npos) end = first.cards.size();
    if (end - start > 80) finding("a card image wider than 80 columns",
                                  std::string_view(first.cards).substr(start, end - start));
    start = end + 1;
  }

  const std::string deck_lower = lower(deck);
  check_no_nonfinite(deck_lower, first.report, "a non-finite number in the report");
  check_no_nonfinite(deck_lower, first.cards, "a non-finite number in the card images");

  if (!(run(deck, kSerial) == first))
    finding("two runs of the same deck differ (the second on the job's thread alone)");
  return 0;
}
