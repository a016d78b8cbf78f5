/*
 * Builds a flowsynth card deck from a CSV flow table and the choices made for the job. The entry
 * point reads the table, hands it to a writer object that checks the choices against it, and lets
 * that object write cards only when nothing was refused. The check also works out the passes and
 * the analysis years, which the notes and the cards are then made from, so it must run first and
 * succeed. Refusals are gathered as lines of text, so that one run can report several of them.
 */
#include "csvcards/to_deck.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>

#include "csvcards/calendar.h"
#include "readback/run_schedule.h"
#include "records/layout.h"
#include "records/record.h"

namespace flowsynth::csvcards {
namespace {

// The integer cards of a deck: the job-control, combination, tandem-group, consistency-test
// and pass cards.
const Layout kIntegerCard("(1X,I7,9I8)");
// Every field of the ratio card is this wide, the leading constant included, so each factor stands
// in the same columns as its station number on the combination card above it.
constexpr int kFactorWidth = 8;    // a factor of the ratio card: F8.0
constexpr int kTitleColumns = 79;  // columns 2-80 of a title card

// The layout gives ten fields in 80 columns: 1 blank and 7 digits, then nine fields of 8. Each
// field thus ends on a multiple of eight.
void integer_card(OutUnit& deck, const std::vector<std::int64_t>& v) {
  write_integers(deck, kIntegerCard, v.data(), static_cast<int>(v.size()));
}

// The stations of one pass: indices into the table's stations, in slot order, the first `kept`
// of them kept from earlier passes.
struct Pass {
  // These are positions in `table_.stations`, not card station numbers; `number()` translates them
  // when a card is punched.
  std::vector<int> slots;
  // Splits `slots` in two: those before it are listed on the pass card, those from it on get flow
  // cards in `write()`.
  int kept = 0;
};

// Holds the table, the options and the CSV name by reference, so they must outlive the writer.
class DeckWriter {
 public:
  DeckWriter(const FlowTable& table, const ToDeckOptions& opt, const std::string& csv_name,
             std::vector<std::string>* refused)
      : table_(table), opt_(opt), c_(opt.choices), csv_name_(csv_name), refused_(refused) {}

  bool check();
  void write(OutUnit& deck) const;
  std::vector<std::string> notes() const;

 private:
  // An empty `value` drops the space as well: "--pass 104,105: why" against "--pass: why".
  void refuse(const std::string& option, const std::string& value, const std::string& why) {
    refused_->push_back(option + (value.empty() ? "" : " " + value) + ": " + why);
  }
  int station_index(const std::string& id) const;
  bool check_passes();
  // A station named by a group: in the table, and in every pass (the group's cards are read
  // again at every pass start).
  void check_group_station(const char* option, const std::string& text, const std::string& id);
  void check_groups();
  void check_projection();
  // The years are held in ascending order, so the last entry is the latest. The station must have
  // at least one year, and the index must not be the -1 of a failed search.
  int last_year(int station) const {
    return table_.stations[static_cast<std::size_t>(station)].years.rbegin()->first;
  }
  int first_year(int station) const {
    return table_.stations[static_cast<std::size_t>(station)].years.begin()->first;
  }
  int number(int station) const {
    return table_.stations[static_cast<std::size_t>(station)].number;
  }
  // Only for identifiers that `check_groups()` has accepted: an unknown one would turn -1 into a
  // huge index.
  int number_of(const std::string& id) const { return number(station_index(id)); }

  const FlowTable& table_;
  const ToDeckOptions& opt_;
  const DeckChoices& c_;
  const std::string& csv_name_;
  std::vector<std::string>* refused_;
  std::vector<Pass> passes_;
  // Set by `check()`. The first year is taken over every pass, the last over pass 1 alone.
  int first_ = 0, last_of_pass1_ = 0;  // the analysis years of the job
};

int DeckWriter::station_index(const std::string& id) const {
  for (std::size_t i = 0; i < table_.stations.size(); ++i)
    if (table_.stations[i].id == id) return static_cast<int>(i);
  return -1;
}

// Fills `passes_` from the choices. A refused pass is still stored and the loop goes on, so that
// later passes are checked too; `check()` stops on false, before anything uses such a list.
bool DeckWriter::check_passes() {
  const int ncomb = static_cast<int>(c_.combinations.size());
  // Each combination adds a series that takes a slot in every pass, so two combinations leave two
  // fewer places for stations.
  const int room = kMaxStations - ncomb;
  const std::string with_combinations =
      ncomb == 0 ? ""
                 : " (with " + counted(ncomb, "combination", "combinations") +
                       ", whose series take slots too, " + std::to_string(room) + ")";
  // Without --pass, all stations form one pass in table order with none kept, so each of them gets
  // flow cards.
  if (c_.passes.empty()) {
    Pass p;
    for (std::size_t i = 0; i < table_.stations.size(); ++i) p.slots.push_back(static_cast<int>(i));
    if (static_cast<int>(p.slots.size()) > room) {
      refuse("--pass", "",
             "the table has " + std::to_string(p.slots.size()) +
                 " stations and a pass holds at most " + std::to_string(kMaxStations) +
                 with_combinations + ": --pass names the stations of each pass");
      return false;
    }
    passes_.push_back(p);
    return true;
  }
  if (static_cast<int>(c_.passes.size()) > kMaxPasses) {
    refuse("--pass", "",
           std::to_string(c_.passes.size()) + " passes; a job has at most " +
               std::to_string(kMaxPasses));
    return false;
  }
  std::set<int> analysed;  // the stations of the passes so far
  // Where each station was first held: its order among the stations of the passes so far. The
  // run finds the stations a pass keeps by forward searches of what the earlier passes wrote,
  // so they must come in that order.
  std::map<int, int> first_held;
  bool ok = true;
  for (std::size_t n = 0; n < c_.passes.size(); ++n) {
    const std::string& text = c_.pass_texts[n];
    Pass p;
    std::set<int> in_pass;
    // `good` covers this pass and `ok` all of them. Once a pass is bad, the tests of its size
    // below are skipped, since its list is incomplete or out of order.
    bool good = true;
    for (const std::string& id : c_.passes[n]) {
      const int s = station_index(id);
      if (s < 0) {
        refuse("--pass", text, "no station " + id + " in the table");
        good = false;
        continue;
      }
      if (!in_pass.insert(s).second) {
        refuse("--pass", text, "station " + id + " is named twice");
        good = false;
        continue;
      }
      if (analysed.count(s) != 0) {
        // Slots and kept count are equal only while no new station has been added. After a first
        // pass of 1,2, a pass 1,3,2 reaches station 2 with two slots and one kept, and is refused.
        if (static_cast<int>(p.slots.size()) != p.kept) {
          refuse("--pass", text,
                 "station " + id +
                     " is kept from an earlier pass and must come before the stations new in "
                     "the pass: the kept stations take the first slots");
          // The last slot is a kept station here, so both have a rank. If pass 1 was A,B,C (ranks
          // 0,1,2), a later pass A,C is accepted, but C,A is refused because 2 > 0.
          good = false;
        } else if (p.kept > 0 && first_held[p.slots.back()] > first_held[s]) {
          refuse("--pass", text,
                 "station " + id + " is kept after " + table_.stations[static_cast<std::size_t>(
                                                           p.slots.back())].id +
                     ", which an earlier pass held after it: the kept stations come in the "
                     "order of the passes and slots that first held them");
          good = false;
        }
        ++p.kept;
      }
      p.slots.push_back(s);
    }
    if (good && static_cast<int>(p.slots.size()) > room) {
      refuse("--pass", text,
             std::to_string(p.slots.size()) + " stations; a pass holds at most " +
                 std::to_string(kMaxStations) + with_combinations);
      good = false;
    }
    // Only the first pass must name a station: the last analysis year is taken from its stations.
    if (good && n == 0 && p.slots.empty()) {
      refuse("--pass", text, "the first pass names no station");
      good = false;
    }
    // Done after the whole pass is read, so that a station counts as kept only from the next pass
    // on. The map's size before insertion is the next free rank; stations already held keep their
    // old one.
    for (int s : p.slots) {
      const int order = static_cast<int>(first_held.size());
      if (analysed.insert(s).second) first_held[s] = order;
    }
    passes_.push_back(p);
    ok = ok && good;
  }
  return ok;
}

void DeckWriter::check_group_station(const char* option, const std::string& text,
                                     const std::string& id) {
  const int s = station_index(id);
  if (s < 0) {
    refuse(option, text,
           c_.passes.empty() ? "no station " + id + " in the table"
                             : "station " + id + " is in no --pass, or not in the table");
    return;
  }
  // Stops at the first pass that lacks the station, giving one line per name. Without --pass the
  // single pass holds the whole table, so the search succeeds and `pass_texts` is not indexed.
  for (std::size_t n = 0; n < passes_.size(); ++n) {
    const std::vector<int>& slots = passes_[n].slots;
    if (std::find(slots.begin(), slots.end(), s) == slots.end()) {
      refuse(option, text,
             "station " + id + " is not in pass " + std::to_string(n + 1) + " (--pass " +
                 c_.pass_texts[n] +
                 "): the group's cards are read again in every pass and need "
                 "its stations there");
      return;
    }
  }
}

void DeckWriter::check_groups() {
  for (std::size_t m = 0; m < c_.combinations.size(); ++m)
    for (const DeckChoices::Member& member : c_.combinations[m])
      check_group_station("--combination", c_.combination_texts[m], member.id);
  for (std::size_t t = 0; t < c_.tandems.size(); ++t) {
    check_group_station("--tandem", c_.tandem_texts[t], c_.tandems[t].down);
    for (const std::string& up : c_.tandems[t].up)
      check_group_station("--tandem", c_.tandem_texts[t], up);
  }
  for (std::size_t j = 0; j < c_.consistency.size(); ++j) {
    check_group_station("--consistency", c_.consistency_texts[j], c_.consistency[j].first);
    check_group_station("--consistency", c_.consistency_texts[j], c_.consistency[j].second);
  }
}

// Pads the month to two digits: 1931 and 4 give 1931-04, 1931 and 10 give 1931-10.
std::string year_month_text(int year, int month) {
  return std::to_string(year) + (month < 10 ? "-0" : "-") + std::to_string(month);
}

// The projection start of the generation, with the program's own arithmetic: a start before the
// record or after its last month, or an end 100 years or more after the first year of the
// record, ends the job instead of generating.
void DeckWriter::check_projection() {
  // Only the year is tested for the start, so the month must be set whenever the year is.
  const bool start = c_.projection_year.has_value(), end = c_.projection_end.has_value();
  if (c_.projections <= 0) {
    if (start) refuse("--projection-start", "", "needs --projections, the number of projections");
    if (end) refuse("--projection-end", "", "needs --projections, the number of projections");
    return;
  }
  const std::string start_text =
      start ? year_month_text(*c_.projection_year, *c_.projection_month) : "";
  if (!start || !end) {
    refuse("--projections", std::to_string(c_.projections),
           std::string("needs ") + (!start ? "--projection-start YYYY-MM" : "") +
               (!start && !end ? " and " : "") + (!end ? "--projection-end YYYY" : "") +
               ", the first month and the last year of the projections");
    return;
  }
  if (passes_.size() > 1) {
    refuse("--projections", std::to_string(c_.projections),
           "projections need a job of one pass (the flow table holds only the last pass's "
           "stations when generation starts)");
    return;
  }
  const std::string record = "the record's analysis years are " + std::to_string(first_) + "-" +
                             std::to_string(last_of_pass1_);
  if (*c_.projection_end < *c_.projection_year) {
    refuse("--projection-end", std::to_string(*c_.projection_end),
           "before the first year of the projections, " + std::to_string(*c_.projection_year));
    return;
  }
  // With a record opening in 1921 and a table of 100 years, an end in 2020 passes (99 years on)
  // and one in 2021 is refused.
  if (*c_.projection_end - first_ >= kMaxYears) {
    refuse("--projection-end", std::to_string(*c_.projection_end),
           "a projection ends at most " + std::to_string(kMaxYears - 1) +
               " years after the first year of the record, " + std::to_string(first_) +
               " (the flow table holds " + std::to_string(kMaxYears) + " years)");
    return;
  }
  // Year and month go in one lower than on the job-control card. A record of 1921-1960 opening in
  // October gives IYRA 1920, IMNTH 9 and NYRS 40.
  readback::GenerationStart g;
  g.IYRA = first_ - 1;
  g.IMNTH = opt_.cards.opening_month - 1;
  g.NYRS = last_of_pass1_ - first_ + 1;
  g.IYRPJ = *c_.projection_year;
  g.MTHPJ = *c_.projection_month;
  g.LYRPJ = *c_.projection_end;
  // The call needs somewhere to put these results, but only its true or false is used here.
  int IYBEG = 0, NYPER = 0, ITLAST = 0, IYEAR = 0;
  if (!readback::projection_years(g, &IYBEG, &NYPER, &ITLAST, &IYEAR)) {
    refuse("--projection-start", start_text,
           "outside the record: a projection starts from the recorded month before it, and " +
               record + " (a year is named by the calendar year in which it opens, in month " +
               std::to_string(opt_.cards.opening_month) + ")");
  }
}

// Returns true only if this call added no refusal; lines already in the list do not count. The
// order matters: the group checks search `passes_`, and the projection check needs both analysis
// years.
bool DeckWriter::check() {
  const std::size_t before = refused_->size();
  if (!check_passes()) return false;
  // The analysis years: from the first year of any station written, to the last of pass 1 (a
  // later pass reads no card after it).
  first_ = 0;
  // Zero stands for "no year yet". If pass 1 covers 1925-1960 and a new station of pass 2 covers
  // 1921-1958, the analysis years become 1921-1960.
  for (const Pass& p : passes_)
    for (int s : p.slots)
      if (first_ == 0 || first_year(s) < first_) first_ = first_year(s);
  for (int s : passes_.front().slots) last_of_pass1_ = std::max(last_of_pass1_, last_year(s));
  for (std::size_t n = 1; n < passes_.size(); ++n) {
    const Pass& p = passes_[n];
    // Starts after the kept stations, because each was already measured in the pass that brought
    // it in.
    for (std::size_t k = static_cast<std::size_t>(p.kept); k < p.slots.size(); ++k) {
      const int s = p.slots[k];
      if (last_year(s) > last_of_pass1_)
        refuse("--pass", c_.pass_texts[n],
               "station " + table_.stations[static_cast<std::size_t>(s)].id + " has flows in " +
                   std::to_string(last_year(s)) + ", after " + std::to_string(last_of_pass1_) +
                   ", the last analysis year of the first pass, whose years every later pass "
                   "keeps (--last-year cuts the table)");
    }
  }
  check_groups();
  check_projection();
  return refused_->size() == before;
}

std::vector<std::string> DeckWriter::notes() const {
  std::vector<std::string> out;
  out.push_back(
      "a deck of one job: " + counted(static_cast<long>(passes_.size()), "pass", "passes") +
      ", analysis years from " + std::to_string(first_) + ", then the ending job");
  // A station with fewer than three recorded flows in a month of the year is deleted by the run
  // for insufficient data, and a group that names it loses it: said before the deck is run.
  static constexpr const char* kMonths[12] = {"January", "February", "March",     "April",
                                              "May",     "June",     "July",      "August",
                                              "September", "October", "November", "December"};
  // A station kept through several passes is looked at once.
  std::set<int> done;
  for (const Pass& p : passes_)
    for (int s : p.slots) {
      if (!done.insert(s).second) continue;
      const TableStation& st = table_.stations[static_cast<std::size_t>(s)];
      for (int m = 1; m <= 12; ++m) {
        int recorded = 0;
        for (const auto& [year, months] : st.years) {
          const CardMonth& c = months[static_cast<std::size_t>(m - 1)];
          // A month counts only if it has a line and is not marked missing.
          recorded += c.line != 0 && !c.missing ? 1 : 0;
        }
        if (recorded >= 3) continue;
        out.push_back("warning: station " + st.id + " (card station " +
                      std::to_string(st.number) + ") has " + std::to_string(recorded) +
                      " recorded " + (recorded == 1 ? "flow" : "flows") + " in " +
                      kMonths[calendar_month(m, opt_.cards.opening_month) - 1] +
                      "; flowsynth deletes a station with fewer than 3 in a month of the year, "
                      "for insufficient data");
        // One short month is enough to lose the station, so the warning names the first, in
        // analysis-year order, and stops.
        break;
      }
    }
  return out;
}

// The default title: the CSV file and the stations of the deck, with their card numbers.
std::string default_title(const std::string& csv_name, const FlowTable& table,
                          const std::vector<Pass>& passes) {
  // When the name has no slash, the search gives npos, and adding 1 wraps to 0, which keeps the
  // whole name. "data/flows.csv" becomes "FLOWS OF flows.csv:".
  std::string t = "FLOWS OF " + csv_name.substr(csv_name.find_last_of('/') + 1) + ":";
  std::set<int> done;
  for (const Pass& p : passes)
    for (int s : p.slots)
      if (done.insert(s).second) {
        const TableStation& st = table.stations[static_cast<std::size_t>(s)];
        t += " " + std::to_string(st.number) + " " + st.id;
      }
  // The cut may fall inside an identifier; a longer title would run past column 80.
  if (t.size() > static_cast<std::size_t>(kTitleColumns)) t.resize(kTitleColumns);
  return t;
}

// Pads on the left, so "0.5" at width 8 gets five blanks. A longer text is returned whole and
// would shift the fields after it, hence the limit of 8 characters on factors.
std::string right(const std::string& text, int width) {
  return std::string(static_cast<std::size_t>(std::max(0, width - static_cast<int>(text.size()))),
                     ' ') +
         text;
}

// Call only after `check()` has returned true; the lookups and the projection values are used here
// without further tests.
void DeckWriter::write(OutUnit& deck) const {
  std::vector<std::string> titles = c_.titles;
  if (titles.empty()) titles.push_back(default_title(csv_name_, table_, passes_));
  // Makes exactly three titles: missing ones become blank cards, and a fourth or later one is
  // dropped.
  titles.resize(3);
  deck.records("A" + titles[0] + "\n " + titles[1] + "\n " + titles[2] + "\n");
  const std::int64_t IYRA = first_, IMNTH = opt_.cards.opening_month;
  const std::int64_t NPASS = c_.passes.empty() ? 1 : static_cast<std::int64_t>(passes_.size());
  integer_card(deck, {IYRA, IMNTH, 1, c_.record_periods, c_.generate_years, c_.period_years, NPASS,
                      c_.punch_flows ? 1 : 0, c_.punch_statistics ? 1 : 0, 0});
  const bool proj = c_.projections > 0;
  // The projection values are read only when projections are asked for; otherwise they may be
  // unset, and zeros are punched.
  integer_card(deck, {static_cast<std::int64_t>(c_.combinations.size()),
                      static_cast<std::int64_t>(c_.tandems.size()),
                      static_cast<std::int64_t>(c_.consistency.size()), c_.generalized ? 2 : 0,
                      c_.projections, proj ? *c_.projection_year : 0,
                      proj ? *c_.projection_month : 0, proj ? *c_.projection_end : 0});
  // The card order is fixed by how the run reads them: the pass card (from pass 2 on), the group
  // cards, repeated in every pass, then the flow cards.
  for (std::size_t n = 0; n < passes_.size(); ++n) {
    const Pass& p = passes_[n];
    if (n > 0) {
      // The count comes first, then the card numbers in slot order: keeping 101 and 104 punches 2,
      // 101, 104.
      std::vector<std::int64_t> card{p.kept};
      for (int k = 0; k < p.kept; ++k) card.push_back(number(p.slots[static_cast<std::size_t>(k)]));
      integer_card(deck, card);
    }
    for (const auto& comb : c_.combinations) {
      std::vector<std::int64_t> card{static_cast<std::int64_t>(comb.size())};
      // Fills the eight columns under the member count. Members 101 at 0.5 and 102 at 1.25 give
      // the cards 2, 101, 102 and 0.0, 0.5, 1.25.
      std::string ratio = "     0.0";
      for (const DeckChoices::Member& m : comb) {
        card.push_back(number_of(m.id));
        ratio += right(m.factor, kFactorWidth);
      }
      integer_card(deck, card);
      deck.records(ratio + "\n");
    }
    for (const auto& t : c_.tandems) {
      // Here the downstream station comes before the count, and the count covers the upstream
      // stations only.
      std::vector<std::int64_t> card{number_of(t.down), static_cast<std::int64_t>(t.up.size())};
      for (const std::string& up : t.up) card.push_back(number_of(up));
      integer_card(deck, card);
    }
    for (const auto& [ind, dep] : c_.consistency)
      integer_card(deck, {number_of(ind), number_of(dep)});
    // Only stations new in the pass are passed on. The call is made even when all are kept and the
    // list is empty.
    write_flow_cards(table_, std::vector<int>(p.slots.begin() + p.kept, p.slots.end()), deck);
  }
  // The ending job: no analysis, no generation.
  deck.records("A END OF THE RUN\n \n \n");
  // Repeats the opening year and month, with zero in the third field where the real job has 1.
  integer_card(deck, {IYRA, IMNTH, 0, 0, 0, 0, 0, 0, 0, 0});
  integer_card(deck, {0, 0, 0, 0, 0, 0, 0, 0});
}

}  // namespace

// The deck is not touched until both the table and the choices have passed, so either failure
// leaves it as it was.
DeckWritten csv_to_deck(InUnit& csv, const ToDeckOptions& opt, OutUnit& deck, Messages& msg,
                        std::vector<std::string>* refused) {
  FlowTable table;
  std::set<std::string> named;  // the stations of the passes, when --pass names them
  for (const auto& pass : opt.choices.passes) named.insert(pass.begin(), pass.end());
  // The names limit the reading to stations of the passes; a null pointer stands for no such
  // limit, which an empty set could not express clearly.
  if (!read_flow_table(csv, opt.cards, kMaxPasses * kMaxStations,
                       opt.choices.passes.empty() ? nullptr : &named, &table, msg))
    return DeckWritten::kCsvErrors;
  DeckWriter writer(table, opt, csv.name(), refused);
  if (!writer.check()) return DeckWritten::kChoicesRefused;
  for (const std::string& note : writer.notes()) msg.note(note);
  writer.write(deck);
  return DeckWritten::kDone;
}

}  // namespace flowsynth::csvcards
