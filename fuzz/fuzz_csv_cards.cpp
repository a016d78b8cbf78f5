// Coverage-guided fuzzing of flowsynth-cards to-cards: the CSV reader and the options it takes.
// The first line of the fuzzer's bytes is the command line after "to-cards" (words separated by
// blanks), the rest is the CSV table; everything stays in memory. Built with
// -fsanitize=fuzzer,address,undefined (FLOWSYNTH_FUZZ=ON): any read or write outside a table,
// any undefined behaviour and any internal error is a finding.
//
// Besides the sanitizers, each input is checked for what a user of the cards relies on:
//  - a command line that parses runs the conversion, which either writes cards and no error or
//    says what is wrong (at least one error line) and writes nothing;
//  - every card written is 80 columns at most and the last is the end card;
//  - the cards written read back with to-csv (the opening month the same): what to-cards
//    writes is what to-csv reads.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "csvcards/command.h"
#include "csvcards/to_cards.h"
#include "csvcards/to_csv.h"
#include "records/errors.h"
#include "records/units.h"

namespace {

using namespace flowsynth;
using namespace flowsynth::csvcards;

[[noreturn]] void finding(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "fuzz_csv_cards: %s\n%.*s\n", what, static_cast<int>(detail.size()),
               detail.data());
  std::abort();
}

std::vector<std::string> words(std::string_view line) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t start = line.find_first_not_of(' ', at);
    if (start == std::string_view::npos) break;
    std::size_t end = line.find(' ', start);
    if (end == std::string_view::npos) end = line.size();
    out.emplace_back(line.substr(start, end - start));
    at = end;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nl = input.find('\n');
  const std::string_view options = input.substr(0, nl == std::string_view::npos ? 0 : nl);
  const std::string_view table = nl == std::string_view::npos ? input : input.substr(nl + 1);
  // Long option lines add nothing the table does not: the parser sees at most 32 words.
  std::vector<std::string> args = words(options.substr(0, 512));
  if (args.size() > 32) args.resize(32);
  args.insert(args.begin(), "to-cards");
  args.emplace_back("table.csv");
  Command cmd;
  std::string why;
  if (!parse_command(args, &cmd, &why)) {
    if (why.empty()) finding("a command line refused without a reason");
    return 0;
  }
  if (cmd.kind != Command::Kind::ToCards) return 0;

  InUnit csv(0, "table.csv", std::string(table), InUnit::kLongLine);
  MemoryOut cards(0, "flow cards");
  Messages msg("flowsynth-cards");
  bool ok = false;
  try {
    ok = csv_to_cards(csv, cmd.to_cards, cards, msg);
  } catch (const FatalError& e) {
    finding("a table in memory ended with a file error", e.text);
  }
  const std::string& text = cards.text();
  if (!ok) {
    if (msg.error_lines().empty()) finding("a table refused without an error line");
    if (!text.empty()) finding("a table refused, but cards written", text);
    return 0;
  }
  if (!msg.error_lines().empty()) finding("cards written with an error", msg.error_lines()[0]);
  if (text.empty() || text.back() != '\n') finding("cards that do not end with a line end", text);
  std::size_t start = 0, last = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end - start > 80) finding("a card wider than 80 columns", text.substr(start, end - start));
    last = start;
    start = end + 1;
  }
  if (text.substr(last).find_first_not_of(" 0\n") != std::string::npos)
    finding("the last card is not the end card", text.substr(last));

  // The cards read back as to-csv reads them.
  ToCsvOptions back;
  back.opening_month = cmd.to_cards.opening_month;
  InUnit again(0, "flow cards", text);
  std::string table_back;
  Messages back_msg("flowsynth-cards");
  bool read_back = false;
  try {
    read_back = cards_to_csv(again, back, &table_back, back_msg);
  } catch (const FatalError& e) {
    finding("the cards in memory ended with a file error", e.text);
  }
  if (!read_back) {
    std::string detail = back_msg.error_lines().empty() ? "" : back_msg.error_lines()[0];
    finding("the cards that to-cards wrote do not read back with to-csv", detail + "\n" + text);
  }
  return 0;
}
