#include "csvcards/to_csv.h"

#include <map>
#include <set>
#include <utility>

#include "csvcards/calendar.h"
#include "csvcards/csv.h"
#include "records/fields.h"
#include "records/layout.h"
#include "records/record.h"

namespace flowsynth::csvcards {
namespace {

// The flow card as flowsynth punches it: station number, year, the flows of month positions
// 1-12; 80 columns.
const Layout kPunchedFlowCard("(2I4,12I6)");
constexpr int kCardColumns = 80;
constexpr int kFlowColumn = 9;     // the first column of the first flow
constexpr int kMissingBelow = -1;  // a flow card reads a flow of -1 or less as a missing month

struct CardField {
  int column;  // first column, from 1
  int width;
  std::string name;
};

// The fields of the punched card, for checking them one by one before the card is read.
std::vector<CardField> punched_fields() {
  std::vector<CardField> f = {{1, 4, "station number"}, {5, 4, "year"}};
  for (int p = 1; p <= 12; ++p)
    f.push_back({kFlowColumn + 6 * (p - 1), 6, "flow of month position " + std::to_string(p)});
  return f;
}

std::string columns(const CardField& f) {
  return "columns " + std::to_string(f.column) + "-" + std::to_string(f.column + f.width - 1) +
         " (" + f.name + ")";
}

// What is wrong with the fields of a card that is not a statistics card, or empty when every
// field is a whole number.
std::string bad_field(std::string_view card) {
  static const std::vector<CardField> fields = punched_fields();
  for (const CardField& f : fields) {
    std::string_view text =
        card.substr(static_cast<std::size_t>(f.column - 1), static_cast<std::size_t>(f.width));
    if (text.find('*') != std::string_view::npos) {
      return columns(f) + ": \"" + std::string(text) +
             "\": the flow was too wide for its field when it was punched";
    }
    std::int32_t v = 0;
    const char* why = nullptr;
    if (!read_int(text, &v, &why)) return columns(f) + ": \"" + std::string(text) + "\" " + why;
  }
  return {};
}

const std::string* id_of(const ToCsvOptions& opt, int number) {
  for (const StationNumber& s : opt.stations)
    if (s.number == number) return &s.id;
  return nullptr;
}

}  // namespace

bool cards_to_csv(InUnit& cards, const ToCsvOptions& opt, std::string* csv, Messages& msg) {
  const std::string& file = cards.name();
  std::string out = "station_id,year,month,flow\n";
  std::map<std::pair<int, int>, int> card_line;  // by station and year
  std::set<int> stations;
  int flow_cards = 0, skipped = 0, missing = 0;
  std::string_view line;
  while (cards.next(&line)) {
    const int n = cards.line_number();
    const char* why = nullptr;
    if (trim(line).empty()) continue;
    if (line.size() >= kFlowColumn &&
        line.substr(kFlowColumn - 1, kCardColumns - kFlowColumn + 1).find('.') !=
            std::string_view::npos) {
      ++skipped;  // a statistics card: its fields have decimal points, punched flows never
      continue;
    }
    if (std::int32_t station = 0; read_int(line.substr(0, 4), &station, &why) && station <= 0) {
      continue;  // an end card
    }
    if (line.size() < static_cast<std::size_t>(kCardColumns)) {
      if (!msg.error(file, n,
                     "the card has " + std::to_string(line.size()) +
                         " columns; a punched flow card has 80"))
        break;
      continue;
    }
    if (std::string bad = bad_field(line); !bad.empty()) {
      if (!msg.error(file, n, bad)) break;
      continue;
    }
    InUnit one(cards.number(), file, std::string(line));
    RecordReader r(one, kPunchedFlowCard, "a punched flow card");
    const int station = r.i(), year = r.i();
    int flow[12];
    for (int& q : flow) q = r.i();
    r.end();
    auto [at, fresh] = card_line.emplace(std::make_pair(station, year), n);
    if (!fresh) {
      if (!msg.error(file, n,
                     "a second card for station " + std::to_string(station) + ", year " +
                         std::to_string(year) + " (the first is line " +
                         std::to_string(at->second) + ")"))
        break;
      continue;
    }
    ++flow_cards;
    stations.insert(station);
    const std::string* mapped = id_of(opt, station);
    std::string id = csv_field(mapped != nullptr ? *mapped : std::to_string(station));
    for (int p = 1; p <= 12; ++p) {
      const int q = flow[p - 1];
      if (q <= kMissingBelow) ++missing;
      out += id + "," + std::to_string(calendar_year(year, p, opt.opening_month)) + "," +
             std::to_string(calendar_month(p, opt.opening_month)) + "," +
             (q <= kMissingBelow ? std::string() : std::to_string(q)) + "\n";
    }
  }
  if (msg.error_count() == 0 && flow_cards == 0) {
    msg.error(file, 0,
              "no punched flow card in the file" +
                  (skipped > 0 ? " (" + counted(skipped, "card", "cards") +
                                     " with decimal points, statistics cards, skipped)"
                               : std::string()));
  }
  if (msg.error_count() > 0) return false;
  msg.note(counted(flow_cards, "flow card", "flow cards") + " of " +
           counted(static_cast<long>(stations.size()), "station", "stations") +
           ", months from opening month " + std::to_string(opt.opening_month));
  if (missing > 0) {
    msg.note(counted(missing, "month", "months") +
             " of -1 or less, which a flow card holds as missing, written as empty flows");
  }
  if (skipped > 0)
    msg.note(counted(skipped, "card", "cards") + " with decimal points (statistics cards) skipped");
  *csv = std::move(out);
  return true;
}

}  // namespace flowsynth::csvcards
