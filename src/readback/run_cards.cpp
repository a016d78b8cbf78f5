#include "readback/run_cards.h"

#include <algorithm>
#include <optional>

#include "readback/deck_run.h"
#include "records/fields.h"

namespace flowsynth::readback {
namespace {

constexpr int kCardColumns = 80;
constexpr int kFirstValueColumn = 9;  // the first column of the twelve values of every card
constexpr int kFieldWidth = 6;

// The card that the run punched at a place of the file.
struct Expected {
  const CardSection* section = nullptr;
  int pass = 1, period = 0;
  int station = 0, year = 0;  // a flow card: the station and the year number it holds
  // The flags of the card's months in the completed record ('E' reconstituted), or nullptr
  // for generated flows; of a generated card, only the first `kept` months (recorded months
  // that a projection keeps) read them.
  const char* flags = nullptr;
  int kept = 0;
  const StatisticsCard* statistics = nullptr;
};

// The cards of the run, one after the other, as the sections of the run lay them out.
class RunOrder {
 public:
  explicit RunOrder(const DeckRun& run) : run_(run) {}

  // The next card of the run; false after its last.
  bool next(Expected* e) {
    while (at_ < run_.sections.size()) {
      const CardSection& c = run_.sections[at_];
      if (next_of(c, e)) {
        e->section = &c;
        return true;
      }
      ++at_;
      k_ = 0;
      iy_ = 1;
      schedule_.reset();
    }
    return false;
  }

 private:
  bool next_of(const CardSection& c, Expected* e) {
    switch (c.what) {
      case CardSection::What::kRecord:
        if (k_ >= c.stations.size() || c.years <= 0) return false;
        *e = Expected{};
        e->pass = c.pass;
        e->station = c.stations[k_];
        e->year = c.first_year + iy_ - 1;
        e->flags = c.flags.data() + (k_ * static_cast<std::size_t>(c.years) +
                                     static_cast<std::size_t>(iy_ - 1)) * 12;
        if (++iy_ > c.years) {
          iy_ = 1;
          ++k_;
        }
        return true;
      case CardSection::What::kStatistics:
        if (k_ >= c.statistics.size()) return false;
        *e = Expected{};
        e->pass = c.pass;
        e->statistics = &c.statistics[k_++];
        return true;
      case CardSection::What::kGenerated:
        return next_generated(c, e);
    }
    return false;
  }

  // The listing of a pass lists, for each new slot, the years whose number is above 0.
  bool next_generated(const CardSection& c, Expected* e) {
    if (!schedule_) {
      schedule_.emplace(c.generation);
      listed_ = ListedPass{};
      slot_ = 1;
      listed_.NSTA = 0;
    }
    while (slot_ > listed_.NSTA || iy_ > listed_.NYPER) {
      if (slot_ <= listed_.NSTA && ++slot_ <= listed_.NSTA) {
        iy_ = first_listed_year(listed_);
        continue;
      }
      if (!schedule_->next(&listed_)) return false;
      slot_ = listed_.KFIRST;
      iy_ = first_listed_year(listed_);
    }
    const int iy = iy_++;
    *e = Expected{};
    e->pass = listed_.pass;
    e->period = listed_.period;
    e->station = listed_.ISTA[static_cast<std::size_t>(slot_ - 1)];
    e->year = listed_.IYRB + (iy - listed_.IYBEG + 1);
    e->kept = std::clamp(listed_.ITLAST - 12 * (iy - 1) - 1, 0, 12);
    if (e->kept > 0 && c.record >= 0) {
      const CardSection& r = run_.sections[static_cast<std::size_t>(c.record)];
      auto k = std::find(r.stations.begin(), r.stations.end(), e->station);
      if (k != r.stations.end() && iy <= r.years)
        e->flags = r.flags.data() + (static_cast<std::size_t>(k - r.stations.begin()) *
                                         static_cast<std::size_t>(r.years) +
                                     static_cast<std::size_t>(iy - 1)) * 12;
    }
    return true;
  }

  // The first year index of a listed pass whose year number IYRB + (iy - IYBEG + 1) is above 0.
  static int first_listed_year(const ListedPass& p) {
    return std::max(p.IYBEG, p.IYBEG - p.IYRB);
  }

  const DeckRun& run_;
  std::size_t at_ = 0;
  std::size_t k_ = 0;  // the station of a record, or the card of a statistics punch
  int iy_ = 1;         // the year index of the next card
  std::optional<GenerationSchedule> schedule_;
  ListedPass listed_;
  int slot_ = 1;
};

// Columns column..column + width - 1 of a card of at least that many columns.
std::string_view field(std::string_view card, int column, int width) {
  return std::string_view(card.data() + column - 1, static_cast<std::size_t>(width));
}

bool asterisks(std::string_view f) {
  return !f.empty() && f.find_first_not_of('*') == std::string_view::npos;
}

// The plain form of an integer field of W columns that flowsynth punches: blanks, a minus,
// digits to the end of the field. False for anything else, which read_int then reads.
template <std::size_t W>
inline bool plain_whole(const char* f, int* v) {
  std::size_t i = 0;
  while (i < W && f[i] == ' ') ++i;
  const bool neg = i < W && f[i] == '-';
  i += neg ? 1 : 0;
  if (i == W) return false;
  int x = 0;
  for (; i < W; ++i) {
    const unsigned d = static_cast<unsigned char>(f[i]) - static_cast<unsigned>('0');
    if (d > 9) return false;
    x = x * 10 + static_cast<int>(d);
  }
  *v = neg ? -x : x;
  return true;
}

bool other_whole(std::string_view f, int* v) {
  std::int32_t x = 0;
  const char* why = nullptr;
  if (!read_int(f, &x, &why)) return false;
  *v = x;
  return true;
}

// An integer field, read as the deck's flow cards read it: blanks anywhere are ignored, an
// all-blank field is 0.
inline bool whole(std::string_view f, int* v) {
  switch (f.size()) {
    case 4: if (plain_whole<4>(f.data(), v)) return true; break;
    case 6: if (plain_whole<6>(f.data(), v)) return true; break;
    default: break;
  }
  return other_whole(f, v);
}

// Does the year number fit the 4 columns of a card's year field, or does it show as "****"?
bool fits_year_field(int year) { return year >= -999 && year <= 9999; }

// "1,234": a count of cards with its thousands marked. Built by appending: GCC 12 at -O3 warns
// falsely (-Wrestrict) on inserting into a string.
std::string thousands(long n) {
  const std::string digits = std::to_string(n);
  std::string s;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) s.push_back(',');
    s.push_back(digits[i]);
  }
  return s;
}

const char* statistic_card_name(StatisticKind k) {
  switch (k) {
    case StatisticKind::kSameMonthCorrelation: return "same-month correlation card";
    case StatisticKind::kLagOneCorrelation: return "lag-one correlation card";
    case StatisticKind::kMean: return "mean card";
    case StatisticKind::kStdDev: return "standard-deviation card";
    case StatisticKind::kSkew: return "skew card";
    case StatisticKind::kIncrement: return "increment card";
  }
  return "";
}

bool is_correlation(StatisticKind k) {
  return k == StatisticKind::kSameMonthCorrelation || k == StatisticKind::kLagOneCorrelation;
}

// "the flows of station 102, year 1930 (job 1, pass 1: completed record)"
std::string expected_text(const DeckRun& run, const Expected& e) {
  const int job = run.jobs[static_cast<std::size_t>(e.section->job)].job;
  std::string where = "job " + std::to_string(job) + ", pass " + std::to_string(e.pass);
  if (e.statistics != nullptr) {
    const StatisticsCard& s = *e.statistics;
    return std::string("the ") + statistic_card_name(s.kind) +
           (is_correlation(s.kind)
                ? " of stations " + std::to_string(s.station) + " and " + std::to_string(s.other)
                : " of station " + std::to_string(s.station)) +
           " (" + where + ": statistics)";
  }
  std::string year = std::to_string(e.year);
  if (!fits_year_field(e.year)) year += ", punched as ****";
  return "the flows of station " + std::to_string(e.station) + ", year " + year + " (" + where +
         (e.section->what == CardSection::What::kRecord
              ? ": completed record)"
              : ": generated flows of period " + std::to_string(e.period) + ")");
}

bool has_decimal_point(std::string_view card) {
  return card.size() >= kFirstValueColumn &&
         card.substr(kFirstValueColumn - 1).find('.') != std::string_view::npos;
}

// What a card that is not the expected one looks like: "a flow card of station 101, year 1969".
std::string found_text(std::string_view card) {
  int station = 0, other = 0, year = 0;
  if (has_decimal_point(card)) {
    // A correlation card "(1X,I3,I4,...)" has its station in columns 2-4, a statistics card
    // "(1X,I7,...)" in columns 2-8, right-justified.
    if (field(card, 2, 3) != "   " && whole(field(card, 2, 3), &station) &&
        whole(field(card, 5, 4), &other))
      return "a correlation card of stations " + std::to_string(station) + " and " +
             std::to_string(other);
    if (whole(field(card, 2, 7), &station))
      return "a statistics card of station " + std::to_string(station);
    return "a statistics card";
  }
  if (card.size() >= 8 && whole(field(card, 1, 4), &station)) {
    std::string_view y = field(card, 5, 4);
    if (asterisks(y)) return "a flow card of station " + std::to_string(station) + ", year ****";
    if (whole(y, &year))
      return "a flow card of station " + std::to_string(station) + ", year " +
             std::to_string(year);
  }
  return "a card that is not a punched flow card";
}

std::string columns(int first, int width, const std::string& what) {
  return "columns " + std::to_string(first) + "-" + std::to_string(first + width - 1) + " (" +
         what + ")";
}

// Reads the cards against the run. One object per reading of a card file.
class CardReader {
 public:
  CardReader(const DeckRun& run, const std::string& deck, InUnit& cards, RunCardsSink* sink,
             Messages& msg)
      : run_(run), deck_(deck), cards_(cards), sink_(sink), msg_(msg), order_(run) {}

  bool read();

 private:
  // A card that is not the one the run punched: the reading stops.
  bool mismatch(int line, const std::string& found, const Expected& e) {
    msg_.error(cards_.name(), line,
               found + ", where the run of " + deck_ + " punches " + expected_text(run_, e));
    return false;
  }
  // An unreadable field: the reading goes on to the next card, up to the most errors.
  bool field_error(int line, const std::string& text) {
    bad_card_ = true;
    return msg_.error(cards_.name(), line, text);
  }
  bool flow_card(std::string_view card, int line, const Expected& e);
  bool statistics_card(std::string_view card, int line, const Expected& e);
  void announce_jobs(int up_to) {
    for (; announced_ <= up_to && announced_ < static_cast<int>(run_.jobs.size()); ++announced_)
      sink_->job(run_.jobs[static_cast<std::size_t>(announced_)]);
  }

  const DeckRun& run_;
  const std::string& deck_;
  InUnit& cards_;
  RunCardsSink* sink_;
  Messages& msg_;
  RunOrder order_;
  int announced_ = 0;
  bool bad_card_ = false;
  long counts_[3] = {0, 0, 0};  // cards read of each kind of section
};

bool CardReader::flow_card(std::string_view card, int line, const Expected& e) {
  int station = 0, year = 0;
  std::string_view y = field(card, 5, 4);
  const bool starred = asterisks(y);
  if (!whole(field(card, 1, 4), &station) || station != e.station ||
      (starred ? fits_year_field(e.year) : !whole(y, &year) || year != e.year))
    return mismatch(line, found_text(card), e);
  std::optional<int> flow[12];
  for (int p = 1; p <= 12; ++p) {
    const int column = kFirstValueColumn + kFieldWidth * (p - 1);
    std::string_view f = field(card, column, kFieldWidth);
    int v = 0;
    if (whole(f, &v)) {
      flow[p - 1] = v;
      continue;
    }
    // A statistics card with the station and year expected in its first columns (its two
    // station numbers, the second a synthetic year's) differs in its values.
    if (has_decimal_point(card)) return mismatch(line, found_text(card), e);
    if (!asterisks(f) &&
        !field_error(line, columns(column, kFieldWidth,
                                   "flow of month position " + std::to_string(p)) +
                               ": \"" + std::string(f) + "\" is not a whole number"))
      return false;
  }
  if (sink_ == nullptr || bad_card_) return true;
  const RunJob& job = run_.jobs[static_cast<std::size_t>(e.section->job)];
  announce_jobs(e.section->job);
  const bool record = e.section->what == CardSection::What::kRecord;
  FlowRow row;
  row.job = job.job;
  row.pass = e.pass;
  row.station = e.station;
  row.period = e.period;
  row.line = line;
  for (int p = 1; p <= 12; ++p) {
    const int month = job.months[static_cast<std::size_t>(p - 1)];
    const bool from_record = record || p <= e.kept;
    row.kind = !from_record ? FlowKind::kGenerated
               : e.flags != nullptr && e.flags[p - 1] == 'E' ? FlowKind::kReconstituted
                                                             : FlowKind::kRecorded;
    // The record's months after December belong to the calendar year after the card's.
    row.year = record && month < job.months[0] ? e.year + 1 : e.year;
    row.month = month;
    row.flow = flow[p - 1];
    sink_->flow(row);
  }
  return true;
}

bool CardReader::statistics_card(std::string_view card, int line, const Expected& e) {
  const StatisticsCard& s = *e.statistics;
  int station = 0, other = 0;
  const bool ok = has_decimal_point(card) &&
                  (is_correlation(s.kind)
                       ? whole(field(card, 2, 3), &station) && whole(field(card, 5, 4), &other) &&
                             station == s.station && other == s.other
                       : whole(field(card, 2, 7), &station) && station == s.station);
  if (!ok) return mismatch(line, found_text(card), e);
  const int decimals = s.kind == StatisticKind::kIncrement ? 1 : 3;
  std::string_view values[12];
  for (int p = 1; p <= 12; ++p) {
    const int column = kFirstValueColumn + kFieldWidth * (p - 1);
    std::string_view f = field(card, column, kFieldWidth);
    float v = 0;
    const char* why = nullptr;
    if (asterisks(f)) {
      values[p - 1] = {};  // a value too wide for its field when it was punched
    } else if (read_real(f, decimals, &v, &why)) {
      // A blank field, which flowsynth reads as zero.
      const std::size_t at = f.find_first_not_of(' ');
      values[p - 1] = at == std::string_view::npos ? std::string_view("0") : f.substr(at);
    } else if (!field_error(line, columns(column, kFieldWidth, "value of month position " +
                                                                   std::to_string(p)) +
                                      ": \"" + std::string(f) + "\" " + why)) {
      return false;
    }
  }
  if (sink_ == nullptr || bad_card_) return true;
  const RunJob& job = run_.jobs[static_cast<std::size_t>(e.section->job)];
  announce_jobs(e.section->job);
  StatisticRow row;
  row.job = job.job;
  row.pass = e.pass;
  row.station = s.station;
  row.kind = s.kind;
  row.other = s.other;
  row.line = line;
  for (int p = 1; p <= 12; ++p) {
    row.month = job.months[static_cast<std::size_t>(p - 1)];
    row.value = values[p - 1];
    sink_->statistic(row);
  }
  return true;
}

bool CardReader::read() {
  if (sink_ != nullptr) sink_->begin(run_.jobs);
  std::string_view card;
  Expected e;
  int last = 0;
  while (cards_.next(&card)) {
    const int line = last = cards_.line_number();
    if (!order_.next(&e)) {
      std::string text = found_text(card) + " after the last card that the run of " + deck_ +
                         " punches";
      if (!run_.run_end.empty()) text += " (the run ends early: " + run_.run_end + ")";
      msg_.error(cards_.name(), line, text);
      return false;
    }
    counts_[static_cast<int>(e.section->what)] += 1;
    bad_card_ = false;
    if (card.size() < static_cast<std::size_t>(kCardColumns)) {
      if (!field_error(line, "the card has " + std::to_string(card.size()) +
                                 " columns; a punched card has 80"))
        return false;
      continue;
    }
    const bool go_on =
        e.statistics != nullptr ? statistics_card(card, line, e) : flow_card(card, line, e);
    if (!go_on || msg_.stopped()) return false;
  }
  if (order_.next(&e)) {
    msg_.error(cards_.name(), 0,
               (last == 0 ? std::string("the file is empty")
                          : "the file ends after line " + std::to_string(last)) +
                   ", where the run of " + deck_ + " punches " + expected_text(run_, e));
    return false;
  }
  if (msg_.error_count() > 0) return false;
  if (sink_ != nullptr) {
    announce_jobs(static_cast<int>(run_.jobs.size()));
    sink_->end();
    msg_.note(cards_.name() + ": " + thousands(last) + " cards of the run of " + deck_ + ": " +
              thousands(counts_[0]) + " of completed records, " + thousands(counts_[1]) +
              " of statistics, " + thousands(counts_[2]) + " of generated flows");
  }
  return true;
}

}  // namespace

const char* kind_name(FlowKind kind) {
  switch (kind) {
    case FlowKind::kRecorded: return "recorded";
    case FlowKind::kReconstituted: return "reconstituted";
    case FlowKind::kGenerated: return "generated";
  }
  return "";
}

const char* statistic_name(StatisticKind kind) {
  switch (kind) {
    case StatisticKind::kSameMonthCorrelation: return "same_month_correlation";
    case StatisticKind::kLagOneCorrelation: return "lag_one_correlation";
    case StatisticKind::kMean: return "mean";
    case StatisticKind::kStdDev: return "std_dev";
    case StatisticKind::kSkew: return "skew";
    case StatisticKind::kIncrement: return "increment";
  }
  return "";
}

RunCards::RunCards(InUnit& deck)
    : run_(std::make_unique<DeckRun>(run_deck(deck))), deck_(deck.name()) {}
RunCards::~RunCards() = default;

const std::vector<RunJob>& RunCards::jobs() const { return run_->jobs; }
const std::string& RunCards::run_end() const { return run_->run_end; }

bool RunCards::read(InUnit& cards, RunCardsSink* sink, Messages& msg) const {
  return CardReader(*run_, deck_, cards, sink, msg).read();
}

bool read_run_cards(const std::string& deck, const std::string& cards, RunCardsSink& sink,
                    Messages& msg) {
  InUnit deck_unit = InUnit::open(0, deck);
  RunCards run(deck_unit);
  {
    InUnit check = InUnit::open(0, cards);
    if (!run.read(check, nullptr, msg)) return false;
  }
  InUnit again = InUnit::open(0, cards);
  if (!run.read(again, &sink, msg)) return false;
  for (const RunJob& j : run.jobs())
    if (!j.ended.empty()) msg.note("the run ends job " + std::to_string(j.job) + " early: " + j.ended);
  if (!run.run_end().empty())
    msg.note("the run of " + deck + " ends before its ending job: " + run.run_end());
  return true;
}

}  // namespace flowsynth::readback
