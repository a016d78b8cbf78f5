#include "csvcards/to_csv.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <set>
#include <utility>

#include "csvcards/calendar.h"
#include "csvcards/csv.h"
#include "csvcards/decimal.h"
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
      if (f.column == 5) return {};  // a synthetic year of 10,000 or more: the caller says so
      return columns(f) + ": \"" + std::string(text) +
             "\": the flow was too wide for its field when it was punched";
    }
    std::int32_t v = 0;
    const char* why = nullptr;
    if (!read_int(text, &v, &why)) return columns(f) + ": \"" + std::string(text) + "\" " + why;
  }
  return {};
}

constexpr const char kWithTheDeck[] =
    "give the deck of the run with --deck, which tells every card's job, pass, kind and year";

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
    if (line.substr(4, 4) == "****") {
      msg.error(file, n,
                "columns 5-8 (year): \"****\": a year of 10,000 or more, which only a synthetic "
                "year reaches: the file holds generated flows; " +
                    std::string(kWithTheDeck));
      break;
    }
    InUnit one(cards.number(), file, std::string(line));
    RecordReader r(one, kPunchedFlowCard, "a punched flow card");
    const int station = r.i(), year = r.i();
    int flow[12];
    for (int& q : flow) q = r.i();
    r.end();
    auto [at, fresh] = card_line.emplace(std::make_pair(station, year), n);
    if (!fresh) {
      // The synthetic years of generated flows repeat years of the record, or of each other in
      // a run of several jobs or passes: only the deck tells the cards apart.
      msg.error(file, n,
                "a second card for station " + std::to_string(station) + ", year " +
                    std::to_string(year) + " (the first is line " + std::to_string(at->second) +
                    "): the file holds generated flows or more than one job; " +
                    std::string(kWithTheDeck));
      break;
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
             (q <= kMissingBelow ? std::string() : unscaled(q, opt.scale)) + "\n";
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

RunTables::RunTables(const ToCsvOptions& opt, OutUnit& flows, Opener open_statistics,
                     Messages& msg)
    : opt_(opt), flows_(flows), open_statistics_(std::move(open_statistics)), msg_(msg) {
  for (int n = 0; n <= 999; ++n) {
    const std::string* mapped = id_of(opt, n);
    ids_.push_back(csv_field(mapped != nullptr ? *mapped : std::to_string(n)));
  }
}

RunTables::~RunTables() = default;

void RunTables::begin(const std::vector<RunJob>&) {
  static constexpr std::string_view kFlows = "job,pass,station_id,kind,period,year,month,flow";
  flows_.record(kFlows.data(), kFlows.size(), true);
  if (open_statistics_) {
    static constexpr std::string_view kStatistics =
        "job,pass,station_id,statistic,other_station_id,month,value";
    statistics_ = open_statistics_();
    statistics_->record(kStatistics.data(), kStatistics.size(), true);
  }
}

// "1,1,102,generated,37,": the fields that the months of a card share before the year.
void RunTables::new_prefix(const FlowRow& r) {
  job_ = r.job;
  pass_ = r.pass;
  station_ = r.station;
  kind_ = r.kind;
  period_ = r.period;
  head_ = std::to_string(r.job) + "," + std::to_string(r.pass) + "," +
          ids_[static_cast<std::size_t>(r.station)] + "," + readback::kind_name(r.kind) + "," +
          (r.period > 0 ? std::to_string(r.period) : std::string()) + ",";
  if (head_.size() <= kPrefixMax) std::memcpy(prefix_, head_.data(), head_.size());
  new_year(r.year);
}

// "3612,": the year after the head (in the record, a card's months after December have the
// next one).
void RunTables::new_year(int year) {
  year_ = year;
  char text[16];
  char* end = std::to_chars(text, text + sizeof text - 1, year).ptr;
  *end++ = ',';
  const std::size_t n = static_cast<std::size_t>(end - text);
  prefix_size_ = head_.size() + n;
  if (head_.size() <= kPrefixMax) std::memcpy(prefix_ + head_.size(), text, n);
}

// The prefix as a string, for a row that does not fit the fast path.
std::string RunTables::prefix() const {
  return prefix_size_ <= kPrefixMax + 16 && head_.size() <= kPrefixMax
             ? std::string(prefix_, prefix_size_)
             : head_ + std::to_string(year_) + ",";
}

void RunTables::flow(const FlowRow& r) {
  if (r.station != station_ || r.kind != kind_ || r.period != period_ || r.pass != pass_ ||
      r.job != job_) {
    new_prefix(r);
  } else if (r.year != year_) {
    new_year(r.year);
  }
  // The month and the flow: "10,97".
  static constexpr char kMonths[13][4] = {"0,", "1,", "2,", "3,", "4,", "5,", "6,",
                                           "7,", "8,", "9,", "10,", "11,", "12,"};
  char tail[OutUnit::kRecordMax];
  const std::size_t month = static_cast<std::size_t>(r.month >= 1 && r.month <= 12 ? r.month : 0);
  std::memcpy(tail, kMonths[month], 4);
  char* t = tail + (month >= 10 ? 3 : 2);
  if (!r.flow) {
    ++flows_too_wide_;
  } else if (opt_.scale.mant == 1 && opt_.scale.exp == 0) {
    t = std::to_chars(t, tail + sizeof tail, *r.flow).ptr;
  } else {
    const std::string q = unscaled(*r.flow, opt_.scale);
    t = q.size() < sizeof tail - 4 ? std::copy(q.begin(), q.end(), t) : t;
    if (q.size() >= sizeof tail - 4) {  // a scale of hundreds of digits
      const std::string row = prefix() + std::string(tail, t) + q;
      flows_.record(row.data(), row.size(), true);
      return;
    }
  }
  const std::size_t tail_size = static_cast<std::size_t>(t - tail);
  if (head_.size() > kPrefixMax || prefix_size_ + tail_size > OutUnit::kRecordMax) {
    const std::string row = prefix() + std::string(tail, t);  // a very long identifier
    flows_.record(row.data(), row.size(), true);
    return;
  }
  // Copies of a fixed size where they fit (the record has room for kRecordMax characters):
  // one move of registers instead of a call for a few bytes.
  char* out = flows_.begin_record();
  if (prefix_size_ <= 48) std::memcpy(out, prefix_, 48); else std::memcpy(out, prefix_, prefix_size_);
  if (tail_size <= 16) {
    std::memcpy(out + prefix_size_, tail, 16);
  } else {
    std::memcpy(out + prefix_size_, tail, tail_size);
  }
  flows_.end_record(prefix_size_ + tail_size, true);
}

void RunTables::statistic(const StatisticRow& r) {
  if (statistics_ == nullptr) return;
  std::string row = std::to_string(r.job) + "," + std::to_string(r.pass) + "," +
                    ids_[static_cast<std::size_t>(r.station)] + "," + readback::statistic_name(r.kind) +
                    "," + (r.other > 0 ? ids_[static_cast<std::size_t>(r.other)] : std::string()) +
                    "," + std::to_string(r.month) + ",";
  // The layouts of the punch, F6.3 and F6.1, always have room for the zero before the point.
  if (r.value.empty()) ++statistics_too_wide_;
  row += r.value;
  statistics_->record(row.data(), row.size(), true);
}

void RunTables::end() {
  if (statistics_ != nullptr) statistics_->flush();
  if (flows_too_wide_ > 0)
    msg_.note(counted(flows_too_wide_, "flow", "flows") +
              " too wide for the 6 columns of a card when punched (asterisks) written as empty "
              "flows; the report lists them");
  if (statistics_too_wide_ > 0)
    msg_.note(counted(statistics_too_wide_, "statistic", "statistics") +
              " too wide for the 6 columns of a card when punched (asterisks) written as empty "
              "values");
}

}  // namespace flowsynth::csvcards
