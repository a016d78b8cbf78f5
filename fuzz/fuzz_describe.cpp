// Coverage-guided fuzzing of the description of a deck (flowsynth-cards describe): the fuzzer's
// bytes are the deck, described in memory. Built with clang++ -fsanitize=fuzzer,address,undefined
// (FLOWSYNTH_FUZZ=ON).
//
// Besides the sanitizers, the description must agree with the run: for a deck whose jobs stay
// within the bounds of fuzz_deck (at most 6 jobs, 300 years generated and 3 projections each,
// so that the bounded run is the whole run), the exit status and the number of cards that
// describe predicts are those of the run in memory.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "describe/describe.h"
#include "driver/run.h"
#include "readback/deck_run.h"
#include "records/units.h"

namespace {

using namespace flowsynth;

constexpr char kStamp[] = " 5-MAR-2001 09:07:03.04";
constexpr RunLimits kLimits{/*max_jobs=*/6, /*max_years_generated=*/300,
                            /*max_projections=*/3, /*threads=*/0};

[[noreturn]] void finding(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "fuzz_describe: %s\n%.*s\n", what, static_cast<int>(detail.size()),
               detail.data());
  std::abort();
}

long lines(const std::string& text) {
  long n = 0;
  for (char c : text) n += c == '\n';
  return n + (!text.empty() && text.back() != '\n');
}

// What the deck asks for: whether the bounds of the run in memory cut nothing of the deck's
// run, and whether its generation is stepped in so many periods that describing it takes
// longer than the fuzzer should wait (millions of years in periods of a year).
struct Asks {
  bool within_bounds = true, slow = false;
};
Asks asks(const std::string& deck) {
  InUnit in(1, "deck", deck);
  const readback::DeckRun run = readback::run_deck(in);
  Asks a;
  a.within_bounds = run.facts.size() <= 6;
  for (const readback::JobFacts& f : run.facts) {
    const long years = f.control[4], per = f.control[5] >= 1 && f.control[5] <= 100 ? f.control[5] : 100;
    if (years > 300 || f.control[14] > 3) a.within_bounds = false;
    if (years / per > 100000 || f.control[14] > 100000) a.slow = true;
  }
  return a;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string deck(reinterpret_cast<const char*>(data), size);
  const Asks a = asks(deck);
  if (a.slow) return 0;
  InUnit in(1, "deck", deck);
  std::string text;
  const describe::Prediction p = describe::describe_deck(in, "deck", &text);
  if (p.status < 0 || p.status > 2) finding("an exit status outside 0-2", text);
  if (text.empty()) finding("an empty description");
  if (!a.within_bounds) return 0;
  MemoryOut report(3, "report"), cards(13, "cards"), notes(0, "standard error");
  std::string diagnostic;
  const int status = run_in_memory(deck, kStamp, report, cards, &diagnostic, &notes, kLimits);
  if (status != p.status) finding("the exit status described is not the run's", text);
  if (p.cards() != lines(cards.text())) finding("the cards described are not the run's", text);
  return 0;
}
