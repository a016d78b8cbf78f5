#include "csvcards/to_cards.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <set>

#include "csvcards/calendar.h"
#include "csvcards/csv.h"
#include "csvcards/numbers.h"
#include "records/fields.h"
#include "records/layout.h"
#include "records/record.h"

namespace flowsynth::csvcards {
namespace {

// The flow card exactly as flowsynth punches it: station number, card year, the whole flows of
// month positions 1-12, without decimal points. The deck's flow-card layout reads it back (a
// station number below 1000 leaves column 1 blank), and so does `to-csv`.
const Layout kFlowCard("(2I4,12I6)");
constexpr std::int64_t kMissingFlow = -1;
constexpr int kFlowWidth = 6;         // the columns of one I6 flow field
constexpr int kLargestFlow = 999999;  // the largest flow that fits them

using Month = CardMonth;
using Station = TableStation;

// The columns of the header, in the order of kColumnKeys.
struct Columns {
  static constexpr int kCount = 4;
  int at[kCount] = {-1, -1, -1, -1};  // field index of each column
  std::size_t fields = 0;
  int station() const { return at[0]; }
  int year() const { return at[1]; }
  int month() const { return at[2]; }
  int flow() const { return at[3]; }
};

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on "literal" + std::string.
std::string quoted(std::string_view s) {
  std::string out(1, '"');
  out.append(s);
  out.push_back('"');
  return out;
}

std::string two_digits(int m) {
  std::string out = m < 10 ? "0" : "";
  out += std::to_string(m);
  return out;
}

// "1950-03"
std::string year_month(int year, int month) {
  return std::to_string(year) + "-" + two_digits(month);
}

// True when `id` is written as a station number of the cards, "1" to "999" without a sign or
// a leading zero: such a station keeps its own number unless the user numbers it otherwise.
bool own_number(const std::string& id, int* number) {
  if (id.empty() || id.size() > 3 || id[0] == '0') return false;
  for (char c : id)
    if (c < '0' || c > '9') return false;
  *number = std::stoi(id);
  return true;
}

// The texts that other programs write for a missing value: R's NA, NaN of Python and others.
bool missing_text(std::string_view t) { return same_name(t, "NA") || same_name(t, "NaN"); }

// A line read as one field may be separated by another character than the delimiter: the hint
// to give that one, or empty.
std::string delimiter_hint(std::string_view line, char delimiter) {
  for (char c : {';', '\t', ',', '|'}) {
    if (c == delimiter || line.find(c) == std::string_view::npos) continue;
    if (c == '\t') return " (the fields seem separated by tabs: give --delimiter tab)";
    return std::string(" (the fields seem separated by \"") + c + "\": give --delimiter \"" + c +
           "\")";
  }
  return {};
}

bool fits_flow_field(std::int64_t whole) {
  char field[kFlowWidth];
  put_int(field, kFlowWidth, 0, whole);
  return field[0] != '*';
}

class CsvReader {
 public:
  CsvReader(InUnit& csv, const ToCardsOptions& opt, int max_stations,
            const std::set<std::string>* only, Messages& msg)
      : csv_(csv),
        opt_(opt),
        msg_(msg),
        file_(csv.name()),
        max_stations_(max_stations),
        only_(only) {}

  bool read();
  void number_stations();
  FlowTable take() { return FlowTable{std::move(stations_), first_card_, last_card_}; }

 private:
  bool error(int line, const std::string& text) { return msg_.error(file_, line, text); }
  // False when the header lacks a column: the rows cannot be read then.
  bool read_header(int line, std::string_view text, const std::vector<std::string>& fields);
  bool read_row(int line, std::string_view text, const std::vector<std::string>& fields);
  void warn_of_partial_years();
  Station* station_of(int line, const std::string& id);
  bool within_period(int line, int year, int month, int card);

  InUnit& csv_;
  const ToCardsOptions& opt_;
  Messages& msg_;
  const std::string& file_;
  const int max_stations_;
  const std::set<std::string>* only_;  // the stations read, when not all
  Columns cols_;
  std::vector<Station> stations_;      // in order of first appearance, at most max_stations_
  std::set<std::string> ids_seen_;     // every station of the file, kept rows or not
  std::set<std::string> ids_refused_;  // stations beyond the fifth, reported once each
  bool have_period_ = false;
  int first_card_ = 0, last_card_ = 0;  // the analysis years of the rows kept
  bool period_refused_ = false;
  int rows_left_out_ = 0;
  int rows_of_others_ = 0;  // of stations not read
};

bool CsvReader::read() {
  std::string_view line;
  std::vector<std::string> fields;
  bool header = false;
  while (csv_.next(&line)) {
    int n = csv_.line_number();
    if (n == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);  // a UTF-8 mark
    if (trim(line).empty()) continue;
    const char* why = nullptr;
    if (!split_csv_line(line, &fields, &why, opt_.delimiter)) {
      if (!error(n, std::string("the line ") + why)) return false;
      if (!header) return false;
      continue;
    }
    if (!header) {
      if (!read_header(n, line, fields)) return false;
      header = true;
      continue;
    }
    if (!read_row(n, line, fields)) return false;
  }
  if (!header) {
    error(0, "the file is empty: it needs a header station_id,year,month,flow and a row per month");
    return false;
  }
  for (const StationNumber& s : opt_.stations) {
    if (ids_seen_.count(s.id) == 0)
      error(0, "--station " + s.id + "=" + std::to_string(s.number) + ": no station " + s.id +
                   " in the file");
  }
  // Stations that --pass names and the file does not have are the deck writer's to refuse, by
  // the option that names them.
  const bool passes_name_none_of_the_file =
      only_ != nullptr && std::none_of(only_->begin(), only_->end(), [&](const std::string& id) {
        return ids_seen_.count(id) > 0;
      });
  if (msg_.error_count() == 0 && stations_.empty() && !passes_name_none_of_the_file) {
    error(0, rows_left_out_ > 0 ? "no row lies in the years that --first-year and --last-year give"
                                : "the file has a header but no rows");
  }
  return msg_.error_count() == 0;
}

bool CsvReader::read_header(int line, std::string_view text,
                            const std::vector<std::string>& fields) {
  if (fields.size() == 1) {
    if (std::string hint = delimiter_hint(text, opt_.delimiter); !hint.empty()) {
      error(line, "the header is one field, " + quoted(fields[0]) + hint);
      return false;
    }
  }
  cols_.fields = fields.size();
  for (int c = 0; c < Columns::kCount; ++c) {
    const std::string& name = opt_.columns[static_cast<std::size_t>(c)];
    for (std::size_t k = 0; k < fields.size(); ++k) {
      if (!same_name(fields[k], name)) continue;
      if (cols_.at[c] >= 0) {
        error(line, "the header has the column " + name + " twice");
        return false;
      }
      cols_.at[c] = static_cast<int>(k);
    }
  }
  bool complete = true;
  for (int c = 0; c < Columns::kCount; ++c) {
    if (cols_.at[c] >= 0) continue;
    const auto k = static_cast<std::size_t>(c);
    error(line, "the header has no column " + opt_.columns[k] +
                    (opt_.renamed[k] ? std::string(" (the ") + kColumnKeys[k] +
                                           " column, as --columns names it)"
                                     : " (it needs station_id, year, month and flow; "
                                       "--columns gives other names)"));
    complete = false;
  }
  return complete;
}

bool CsvReader::read_row(int line, std::string_view text,
                         const std::vector<std::string>& fields) {
  if (fields.size() != cols_.fields) {
    const std::string hint = fields.size() == 1 ? delimiter_hint(text, opt_.delimiter) : "";
    return error(line,
                 counted(static_cast<long>(fields.size()), "field", "fields") +
                     " where the header has " + std::to_string(cols_.fields) +
                     (!hint.empty() ? hint
                      : fields.size() < cols_.fields
                          ? ": a column is missing"
                          : std::string(" (a ") + (opt_.delimiter == ',' ? "comma" : "delimiter") +
                                " inside a value needs quotes)"));
  }
  const std::string& id = fields[static_cast<std::size_t>(cols_.station())];
  const std::string& year_text = fields[static_cast<std::size_t>(cols_.year())];
  const std::string& month_text = fields[static_cast<std::size_t>(cols_.month())];
  const std::string& flow_text = fields[static_cast<std::size_t>(cols_.flow())];
  if (id.empty()) return error(line, "the station_id is empty");
  int year = 0, month = 0;
  if (!parse_whole(year_text, &year))
    return error(line, "year " + quoted(year_text) + " is not a whole number");
  if (year < 1 || year > 9999) return error(line, "year " + year_text + " is outside 1-9999");
  if (!parse_whole(month_text, &month))
    return error(line, "month " + quoted(month_text) + " is not a whole number");
  if (month < 1 || month > 12) return error(line, "month " + month_text + " is outside 1-12");
  Decimal flow;
  bool missing = flow_text.empty() || missing_text(flow_text);
  const char* why = nullptr;
  if (!missing && !parse_decimal(flow_text, &flow, &why))
    return error(line, "flow " + quoted(flow_text) + " " + why);
  ids_seen_.insert(id);
  if (only_ != nullptr && only_->count(id) == 0) {
    ++rows_of_others_;
    return true;
  }

  int card = card_year(year, month, opt_.opening_month);
  if ((opt_.first_year && card < *opt_.first_year) || (opt_.last_year && card > *opt_.last_year)) {
    ++rows_left_out_;
    return true;
  }
  Station* st = station_of(line, id);
  if (st == nullptr) return !msg_.stopped();
  if (!within_period(line, year, month, card)) return !msg_.stopped();

  Month& m =
      st->years[card][static_cast<std::size_t>(month_position(month, opt_.opening_month) - 1)];
  if (m.line != 0) {
    return error(line, "a second row for station " + id + ", " + year_month(year, month) +
                           " (the first is line " + std::to_string(m.line) + ")");
  }
  if (missing) {
    m = Month{line, true, 0};
    return true;
  }
  std::optional<std::int64_t> whole = scaled_whole(flow, opt_.scale);
  std::string at_scale = "flow " + flow_text + " at scale " + opt_.scale_text;
  if (whole && *whole <= -1) {
    if (!opt_.negative_as_missing) {
      return error(line, at_scale + " is " + std::to_string(*whole) +
                             ", which a flow card reads as a missing month (-1 or less); "
                             "--negative-as-missing writes it as one");
    }
    msg_.note(file_ + ", line " + std::to_string(line) + ": " + at_scale + " is " +
              std::to_string(*whole) + ", written as a missing month of station " + id + ", " +
              year_month(year, month));
    m = Month{line, true, 0};
    return true;
  }
  if (!whole || !fits_flow_field(*whole)) {
    return error(line, at_scale + (whole ? " is " + std::to_string(*whole) : " is over 10^15") +
                           ", too wide for the 6 columns of a flow card (at most " +
                           std::to_string(kLargestFlow) + " whole units)");
  }
  m = Month{line, false, *whole};
  return true;
}

// The station of `id`, opened at its first row; nullptr for a station beyond the fifth.
Station* CsvReader::station_of(int line, const std::string& id) {
  for (Station& s : stations_)
    if (s.id == id) return &s;
  if (static_cast<int>(stations_.size()) == max_stations_) {
    if (ids_refused_.insert(id).second) {
      error(line, "station " + id +
                      (max_stations_ == kMaxStations
                           ? " would be a sixth station; a deck holds at most " +
                                 std::to_string(kMaxStations)
                           : " would be station " + std::to_string(max_stations_ + 1) +
                                 "; a deck of " + std::to_string(kMaxPasses) +
                                 " passes holds at most " + std::to_string(max_stations_)));
    }
    return nullptr;
  }
  stations_.push_back(Station{id, {}, 0, ""});
  return &stations_.back();
}

// Widens the analysis period to the card year of a row; false when that would make it longer
// than a deck holds (reported once).
bool CsvReader::within_period(int line, int year, int month, int card) {
  if (!have_period_) {
    have_period_ = true;
    first_card_ = last_card_ = card;
    return true;
  }
  int first = std::min(first_card_, card), last = std::max(last_card_, card);
  if (last - first + 1 > kMaxYears) {
    if (!period_refused_) {
      period_refused_ = true;
      error(line, year_month(year, month) + " would make the analysis years " +
                      std::to_string(first) + "-" + std::to_string(last) + ", " +
                      std::to_string(last - first + 1) + " years; a deck holds at most " +
                      std::to_string(kMaxYears) + " (--first-year and --last-year choose them)");
    }
    return false;
  }
  first_card_ = first;
  last_card_ = last;
  return true;
}

void CsvReader::number_stations() {
  std::set<int> taken;
  for (const StationNumber& s : opt_.stations) taken.insert(s.number);
  for (Station& st : stations_) {
    for (const StationNumber& s : opt_.stations)
      if (s.id == st.id) {
        st.number = s.number;
        st.how = "given";
      }
  }
  for (Station& st : stations_) {
    int n = 0;
    if (st.number == 0 && own_number(st.id, &n) && taken.insert(n).second) {
      st.number = n;
      st.how = "its own number";
    }
  }
  int next = 1;
  for (Station& st : stations_) {
    if (st.number != 0) continue;
    while (taken.count(next) != 0) ++next;
    st.number = next;
    st.how = "numbered in order of first appearance";
    taken.insert(next);
  }
  for (const Station& st : stations_) {
    msg_.note("station " + st.id + " is card station " + std::to_string(st.number) + " (" + st.how +
              ")");
  }
  int cards = 0;
  for (const Station& st : stations_) cards += static_cast<int>(st.years.size());
  msg_.note("analysis years " + std::to_string(first_card_) + "-" + std::to_string(last_card_) +
            " (" + counted(last_card_ - first_card_ + 1, "year", "years") + "), opening in month " +
            std::to_string(opt_.opening_month) + ": " + counted(cards, "flow card", "flow cards") +
            " and the end card");
  if (rows_left_out_ > 0) {
    msg_.note(counted(rows_left_out_, "row", "rows") +
              " outside the years of --first-year and --last-year left out");
  }
  if (rows_of_others_ > 0)
    msg_.note(counted(rows_of_others_, "row", "rows") + " of stations in no --pass left out");
  warn_of_partial_years();
}

// A table that starts or ends within an analysis year leaves that year's other months missing
// at every station; flowsynth would reconstitute them all. Said for the first and the last
// year, with the option that leaves the year out.
void CsvReader::warn_of_partial_years() {
  for (int card : {first_card_, last_card_}) {
    std::vector<int> missing;  // month positions without a flow at any station
    for (int p = 1; p <= 12; ++p) {
      bool flow = false;
      for (const Station& st : stations_) {
        auto y = st.years.find(card);
        if (y == st.years.end()) continue;
        const Month& m = y->second[static_cast<std::size_t>(p - 1)];
        flow = flow || (m.line != 0 && !m.missing);
      }
      if (!flow) missing.push_back(p);
    }
    if (missing.empty()) continue;
    const int o = opt_.opening_month;
    auto named = [&](int p) {
      return year_month(calendar_year(card, p, o), calendar_month(p, o));
    };
    const bool only = first_card_ == last_card_;
    const bool first = card == first_card_;
    std::string text = std::string("warning: the ") +
                       (only ? "only" : first ? "first" : "last") + " analysis year, " +
                       std::to_string(card) + ", has no flow at any station in " +
                       std::to_string(missing.size()) + " of its 12 months (" +
                       named(missing.front()) +
                       (missing.size() > 1 ? " to " + named(missing.back()) : std::string()) +
                       "): flowsynth would fill them by reconstitution at every station";
    if (!only)
      text += first ? "; --first-year " + std::to_string(card + 1) + " leaves the year out"
                    : "; --last-year " + std::to_string(card - 1) + " leaves the year out";
    msg_.note(text);
    if (only) return;
  }
}

}  // namespace

bool read_flow_table(InUnit& csv, const ToCardsOptions& opt, int max_stations,
                     const std::set<std::string>* only, FlowTable* table, Messages& msg) {
  CsvReader reader(csv, opt, max_stations, only, msg);
  if (!reader.read()) return false;
  reader.number_stations();
  *table = reader.take();
  return true;
}

void write_flow_cards(const FlowTable& table, const std::vector<int>& stations, OutUnit& cards) {
  for (int i : stations) {
    const TableStation& st = table.stations[static_cast<std::size_t>(i)];
    for (const auto& entry : st.years) {
      const CardMonths& months = entry.second;
      flowsynth::write(cards, kFlowCard, st.number, entry.first, each(1, 12, [&](int p) {
                         const CardMonth& m = months[static_cast<std::size_t>(p - 1)];
                         return m.line == 0 || m.missing ? kMissingFlow : m.whole;
                       }));
    }
  }
  flowsynth::write(cards, kFlowCard, 0);  // the end card: station 0 in columns 1-4
}

bool csv_to_cards(InUnit& csv, const ToCardsOptions& opt, OutUnit& cards, Messages& msg) {
  FlowTable table;
  if (!read_flow_table(csv, opt, kMaxStations, nullptr, &table, msg)) return false;
  std::vector<int> all(table.stations.size());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
  write_flow_cards(table, all, cards);
  return true;
}

}  // namespace flowsynth::csvcards
