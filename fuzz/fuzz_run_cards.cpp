// Coverage-guided fuzzing of the reading of a run's card file against its deck (readback/), as
// flowsynth-cards to-csv --deck and flowsynth-validate read it. The fuzzer's bytes are a deck,
// a line "%%", and a card file; both are mutated, and everything stays in memory. Built with
// -fsanitize=fuzzer,address,undefined (FLOWSYNTH_FUZZ=ON): any read or write outside a table,
// any undefined behaviour and any internal error (the always-on index checks abort) is a
// finding.
//
// Besides the sanitizers, each input is checked for what the two programs rely on:
//  - a card file that does not match the run says so in an error line naming a card;
//  - a card file that matches when checked alone matches again when read for the tables of
//    to-csv (flows and statistics), and is read with no error then;
//  - the validation's reading of the same files agrees with the check: a card file that does
//    not match is refused (status 2), and a job it gathers has generated flows; the comparison
//    and the CSV of the page are then made from it, and the page itself for a short run.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "csvcards/to_csv.h"
#include "readback/messages.h"
#include "readback/run_cards.h"
#include "records/errors.h"
#include "records/units.h"
#include "validate/command.h"
#include "validate/comparison.h"
#include "validate/input.h"
#include "validate/page.h"

namespace {

using namespace flowsynth;

[[noreturn]] void finding(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "fuzz_run_cards: %s\n%.*s\n", what, static_cast<int>(detail.size()),
               detail.data());
  std::abort();
}

// The deck before the first line "%%", the card file after it.
void split(std::string_view input, std::string* deck, std::string* cards) {
  std::size_t at = input.rfind("%%", 0) == 0 ? 0 : input.find("\n%%");
  if (at == std::string_view::npos) {
    deck->assign(input);
    return;
  }
  if (at > 0) ++at;  // the line end before belongs to the deck
  deck->assign(input.substr(0, at));
  const std::size_t next = input.find('\n', at);
  if (next != std::string_view::npos) cards->assign(input.substr(next + 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string deck, cards;
  split(std::string_view(reinterpret_cast<const char*>(data), size), &deck, &cards);

  bool matches = false;
  try {
    InUnit deck_unit(0, "deck.dat", deck);
    const readback::RunCards run(deck_unit);
    readback::Messages check_msg("flowsynth-cards");
    {
      InUnit check(0, "run.crd", cards);
      matches = run.read(check, nullptr, check_msg);
    }
    if (!matches) {
      if (check_msg.error_lines().empty()) finding("a card file refused without an error line");
    } else {
      if (!check_msg.error_lines().empty())
        finding("a card file that matches, with an error", check_msg.error_lines()[0]);
      csvcards::ToCsvOptions opt;
      MemoryOut flows(0, "flows");
      MemoryOut* statistics = nullptr;
      readback::Messages msg("flowsynth-cards");
      csvcards::RunTables tables(
          opt, flows,
          [&statistics] {
            auto unit = std::make_unique<MemoryOut>(0, "statistics");
            statistics = unit.get();
            return std::unique_ptr<OutUnit>(std::move(unit));
          },
          msg);
      InUnit again(0, "run.crd", cards);
      if (!run.read(again, &tables, msg))
        finding("a card file that matched when checked does not match when read",
                msg.error_lines().empty() ? "" : msg.error_lines()[0]);
      if (!msg.error_lines().empty())
        finding("the tables of a matching card file with an error", msg.error_lines()[0]);
      if (flows.text().rfind("job,pass,station_id,kind,period,year,month,flow\n", 0) != 0)
        finding("the flows table without its header", flows.text().substr(0, 200));
      if (statistics == nullptr) finding("the statistics table was never opened");
    }
  } catch (const FatalError& e) {
    finding("a deck and card file in memory ended with a file error", e.text);
  }

  InUnit deck_unit(0, "deck.dat", deck), cards_unit(0, "run.crd", cards);
  validate::JobSeries job;
  std::string why;
  const int status = validate::read_run_job_units(deck_unit, cards_unit, 0, &job, &why);
  if (status != validate::kExitDone && status != validate::kExitData)
    finding("the validation's reading ended with another status", why);
  if (status != validate::kExitDone && why.empty()) finding("a job refused without a reason");
  if (!matches && status == validate::kExitDone)
    finding("the validation read a card file that does not match the run");
  if (status == validate::kExitDone) {
    if (job.labels.generated_years <= 0) finding("a job gathered without generated years");
    if (validate::trace_count(job.labels) >= 1) {
      const validate::Comparison c = validate::compare(job);
      if (validate::validation_csv(job, c).empty()) finding("an empty CSV of the page");
      if (job.labels.generated_years <= 400 &&
          validate::validation_page(job, c, {"deck.dat", "run.crd"}).empty())
        finding("an empty validation page");
    }
  }
  return 0;
}
