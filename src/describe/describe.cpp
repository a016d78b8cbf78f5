/*
 * Turns the simulated run of a deck into a plain-English account and a set of expected totals. The
 * deck is run first; a writer then goes through the jobs in order, putting each job's control
 * values, passes, output and refusals into the caller's string. Generated flows are sized by
 * stepping through the same kind of schedule a generation follows, and the sizes of the listing
 * are added to those the run already found for the rest of the report. Each job adds its counts to
 * one shared prediction, which the closing lines read, so the jobs must be described before the
 * ending is written.
 */
#include "describe/describe.h"

#include <algorithm>
#include <cstdio>

#include "readback/run_schedule.h"

namespace flowsynth::describe {
namespace {

using readback::CardSection;
using readback::DeckRun;
using readback::GenerationSchedule;
using readback::JobFacts;
using readback::ListedPass;
using readback::RunJob;

const char* const kMonths[12] = {"January",   "February", "March",    "April",
                                 "May",       "June",     "July",     "August",
                                 "September", "October",  "November", "December"};

// A number outside 1..12 gives "no month" instead of an index outside the table, so values from a
// deck can be passed unchecked.
std::string month_name(int m) { return m >= 1 && m <= 12 ? kMonths[m - 1] : "no month"; }

// Only exactly 1 takes the singular: 0 gives "0 years" and 1 gives "1 year".
std::string count(long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string stations_text(const std::vector<int>& s) {
  std::string t;
  // The last number is joined by "and", the ones between by commas: 101, 102, 103 gives "101, 102
  // and 103", and two numbers give "101 and 102".
  for (std::size_t i = 0; i < s.size(); ++i)
    t += (i == 0 ? "" : i + 1 == s.size() ? " and " : ", ") + std::to_string(s[i]);
  return t.empty() ? "none" : t;
}

// The lines and bytes of the report's listing of generated flows and of their volume tables,
// from the sizes of their lines: a period heading (a page heading and the title, and the pass
// line in a job of several passes), per station its heading, its 12 lines of monthly statistics in
// a period of 20 years or more, a row per year and a blank; the volume tables of a full period, of
// its stations and combinations.
struct ListingSize {
  // Running totals over every period of every pass of one job; they start at zero for each job.
  long lines = 0, bytes = 0;
  // The page of a period and its title; `listed` false for a pass without a slot (every
  // station deleted), whose period title stands alone.
  void heading(bool passes, bool listed) {
    lines += (listed ? 4 : 3) + (passes ? 1 : 0);
    bytes += (listed ? 156 : 155) + (passes ? 9 : 0);
  }
  void station(long rows, bool statistics) {
    // Twenty rows with statistics come to 2 + 12 + 20 = 34 lines and 119 + 576 + 2360 + 1 = 3056
    // bytes.
    lines += 2 + (statistics ? 12 : 0) + rows;
    bytes += 119 + (statistics ? 12 * 48 : 0) + rows * 118 + 1;
  }
  // The maximum and minimum volume tables of a period: their titles and headers (the maximum's
  // title the longer), a row of each per series, the maximum's wider.
  void volumes(long series) {
    // Both tables are counted together. Three series give 2 * (3 + 3) = 12 lines.
    lines += 2 * (3 + series);
    bytes += 63 + 123 + 123 * series + 1 + 17 + 123 + 115 * series + 2;
  }
};

// The sentence of each job-control value.
std::string control_meaning(int k, const std::array<int, 18>& v, const RunJob& job) {
  // The positions in v are the zero-based order of the values on the cards; the cases below and
  // kNames use the same order.
  const int IANAL = v[2], MXRCS = v[3], NYRG = v[4], NYMXG = v[5], NPASS = v[6], IGNRL = v[13],
            NPROJ = v[14];
  switch (k) {
    case 0:
      return "first year of the analysis period (a year is named by the calendar year in which it "
             "opens)";
    case 1:
      return "the analysis year opens in " + month_name(v[1]);
    case 2:
      return IANAL > 0 ? "flow cards follow: the recorded flows are analysed"
                       : "statistics cards follow instead of flow cards";
    case 3:
      return MXRCS > 0
                 ? "volumes of the completed record by periods of " +
                       count(MXRCS, "year", "years") + " (printed for a record with missing months)"
                 : "no volumes of the completed record by periods";
    case 4:
      // Synthetic years are named first, so a job with both NYRG and NPROJ above 0 is described
      // here by its years, and its projections only under case 14.
      return NYRG > 0    ? count(NYRG, "year", "years") + " of synthetic flows"
             : NPROJ > 0 ? "no synthetic flows but projections"
                         : "no synthetic flows";
    case 5:
      return NYMXG > 0 ? "generation periods of " + count(NYMXG, "year", "years") +
                             ", each with its volume tables"
                       : "generation periods of 100 years, no volume tables of synthetic flows";
    case 6:
      return NPASS > 1 ? count(NPASS, "pass", "passes") : "one pass, no pass cards";
    case 7:
      return v[7] > 0 ? "the completed and the generated flows are punched" : "no flow is punched";
    case 8:
      return v[8] > 0 ? "the statistics of a completed record are punched (only when months were "
                        "missing)"
                      : "no statistics are punched";
    case 9:
      // With flow cards station_slot counts the stations as they appear; with statistics cards
      // this value sets how many cards read_statistics_cards expects.
      return IANAL > 0 ? "not used: the stations are counted from the flow cards"
                       : "stations of the statistics cards";
    case 10:
      return count(v[10], "combination", "combinations");
    case 11:
      return count(v[11], "tandem group", "tandem groups");
    case 12:
      return count(v[12], "consistency test", "consistency tests");
    case 13:
      return IGNRL == 1   ? "generalized statistics: one statistics card per station"
             : IGNRL == 2 ? "the statistics are condensed into generalized statistics, which the "
                            "generation starts from"
                          : "no generalized statistics";
    case 14:
      return NPROJ > 0 ? count(NPROJ, "projection", "projections") : "no projections";
    case 15:
      return NPROJ > 0 ? "first year of the projections" : "not used";
    case 16:
      return NPROJ > 0 ? "the projections start in " + month_name(v[16]) : "not used";
    case 17:
      return NPROJ > 0 ? "last year of the projections" : "not used";
  }
  (void)job;
  return "";
}

// Must stay in step with the cases of control_meaning: entry k labels the value that case k
// explains, so an insertion here shifts both.
const char* const kNames[18] = {"IYRA",  "IMNTH", "IANAL", "MXRCS", "NYRG",  "NYMXG",
                                "NPASS", "IPCHQ", "IPCHS", "NSTA",  "NCOMB", "NTNDM",
                                "NCSTY", "IGNRL", "NPROJ", "IYRPJ", "MTHPJ", "LYRPJ"};

std::string lower_title(const std::string& t) {
  std::string out = t;
  // The first character keeps its case and only A to Z are changed, so "MONTHLY FLOWS" becomes
  // "Monthly flows".
  for (std::size_t i = 0; i < out.size(); ++i)
    if (i > 0 && out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] - 'A' + 'a');
  return out;
}

// Holds references to the run and to the caller's string, so both must outlive it. The totals in
// p_ only grow, so describe is meant to be called once per object.
class Writer {
 public:
  Writer(const DeckRun& run, std::string* text) : run_(run), out_(*text) {}
  Prediction describe(const std::string& name);

 private:
  void line(const std::string& s) { out_ += s + "\n"; }
  void job(std::size_t i);
  const DeckRun& run_;
  std::string& out_;
  Prediction p_;
};

// Appends the text of job i and adds its counts to p_. The same index is used for jobs and facts;
// describe stops at the shorter of the two.
void Writer::job(std::size_t i) {
  const RunJob& job = run_.jobs[i];
  const JobFacts& f = run_.facts[i];
  line("Job " + std::to_string(job.job) + ", title card at line " + std::to_string(job.title_card));
  for (const std::string& t : job.title) line("  | " + t);
  line("  Job-control values (cards at lines " + std::to_string(f.control_card) + "-" +
       std::to_string(f.control_card + 1) + "):");
  for (int k = 0; k < 18; ++k) {
    // Four blanks, a six-wide name, a number of at most 11 characters and two blanks make 23
    // characters, well within the buffer.
    char head[40];
    std::snprintf(head, sizeof head, "    %-6s%9d  ", kNames[k],
                  f.control[static_cast<std::size_t>(k)]);
    line(head + control_meaning(k, f.control, job));
  }
  if (job.first_year > 0)
    line("  The record: analysis years " + std::to_string(job.first_year) + "-" +
         std::to_string(job.last_year) + " (" +
         count(job.last_year - job.first_year + 1, "year", "years") + "), opening in " +
         month_name(job.opening_month));
  for (std::size_t n = 0; n < f.passes.size(); ++n) {
    const JobFacts::Pass& pass = f.passes[n];
    // The facts may list more passes than the job has; rp is then null and whatever depends on it
    // is left out or counted as 0.
    const RunJob::Pass* rp = n < job.passes.size() ? &job.passes[n] : nullptr;
    std::string head = "  Pass " + std::to_string(n + 1);
    // The kept stations are the first `kept` entries of the pass's list, so that list must hold
    // them ahead of the new ones. Pass 1 has no earlier pass to keep from.
    if (rp != nullptr && n > 0) {
      head +=
          ", keeping " +
          stations_text(std::vector<int>(rp->stations.begin(), rp->stations.begin() + rp->kept)) +
          " from earlier passes";
    }
    line(head + ": stations of its flow cards");
    for (const JobFacts::Station& s : pass.stations) {
      std::string t = "    " + std::to_string(s.number) + ": ";
      // Without a recorded month there is no first or last year to print.
      if (s.recorded == 0) {
        t += "no recorded month";
      } else {
        t += "recorded " + std::to_string(s.first_year) + "-" + std::to_string(s.last_year) + ", " +
             count(s.recorded, "month", "months") + " recorded, " +
             (s.missing == 0 ? std::string("none missing")
                             : count(s.missing, "month", "months") +
                                   " missing (reconstituted from the other stations)");
      }
      line(t);
    }
    for (std::size_t m = 0; m < pass.combinations.size(); ++m) {
      // The series of a combination takes the slot after the pass's stations, and the number
      // 1000 less that slot.
      const int slots = rp != nullptr ? static_cast<int>(rp->stations.size()) : 0;
      // With 3 stations the first combination takes slot 4 and is series 1000 - 3 - 0 - 1 = 996,
      // the second 995. This is the placeholder number that setup_slots gives those slots.
      std::string t = "    combination " + std::to_string(m + 1) + " (series " +
                      std::to_string(1000 - slots - static_cast<int>(m) - 1) + "):";
      const auto& c = pass.combinations[m];
      for (std::size_t l = 0; l < c.stations.size(); ++l) {
        char factor[32];
        // The factor is taken at the index of its station, so the two lists must run parallel.
        std::snprintf(factor, sizeof factor, "%.3f", c.factors[l]);
        t += std::string(l == 0 ? " " : " + ") + factor + " x " + std::to_string(c.stations[l]);
      }
      if (c.stations.empty()) t += " no station with flow cards";
      line(t);
    }
    for (std::size_t g = 0; g < pass.tandems.size(); ++g) {
      const auto& t = pass.tandems[g];
      // A downstream number of 0 or less stands for a station without flow cards, as tandem_slots
      // marks such a group with 0.
      line("    tandem group " + std::to_string(g + 1) + ": downstream station " +
           (t.down > 0 ? std::to_string(t.down) : std::string("(none with flow cards)")) +
           ", upstream " + stations_text(t.up));
    }
    for (std::size_t j = 0; j < pass.tests.size(); ++j) {
      const auto& [ind, dep] = pass.tests[j];
      line("    consistency test " + std::to_string(j + 1) + ": independent " +
           (ind > 0 ? std::to_string(ind) : std::string("(no station)")) + ", dependent " +
           (dep > 0 ? std::to_string(dep) : std::string("(no station)")));
    }
  }

  // What the run will print, generate and punch.
  long record = 0, statistics = 0, generated = 0, years = 0, rows = 0;
  // Sections of all jobs are in one list and are picked by the job's zero-based index, not by the
  // number printed in its heading. A record section counts one card per station and year: 3
  // stations over 40 years give 120.
  for (const CardSection& c : run_.sections) {
    if (c.job != static_cast<int>(i)) continue;
    if (c.what == CardSection::What::kRecord)
      record += static_cast<long>(c.stations.size()) * c.years;
    if (c.what == CardSection::What::kStatistics)
      statistics += static_cast<long>(c.statistics.size());
  }
  ListingSize listing;
  bool cut_in_generation = false;
  std::string generation_text;
  if (f.generates) {
    GenerationSchedule schedule(f.generation);
    ListedPass lp;
    int periods = 0;
    const bool passes = f.generation.NPASS >= 2;
    while (schedule.next(&lp)) {
      // Counts the years after IYRB up to the last, leaving out those numbered 0 or less: from -2
      // to 50 counts 50, and from 50 to 100 also 50. The outer limit keeps an empty stretch from
      // counting below zero.
      const long y = std::max(0, readback::last_year_number(lp) - std::max(0, lp.IYRB));
      // Slots below KFIRST belong to earlier passes and are not listed again: KFIRST 4 and NSTA 5
      // give 2 stations.
      const long stations = lp.NSTA - lp.KFIRST + 1;
      if (lp.period > 0) {
        listing.heading(passes, lp.NSTA >= 1);
        // The monthly statistics of the generated deviates are listed for periods of 20 years
        // or more.
        for (long s = 0; s < stations; ++s) listing.station(y, lp.NYPER - lp.IYBEG + 1 >= 20);
        // The volume tables of a period of NYMXG years, after the projections: the stations
        // new in the pass and the combinations.
        const int full = f.generation.NYMXG;
        // A pass of no slot numbers no year, and the period then has no volume table.
        if (full > 0 && lp.NYPER >= full && lp.period >= f.generation.NPROJ && lp.NSTA >= 1)
          listing.volumes(stations + f.control[10]);
      }
      rows += stations * y;
      // Later passes add rows but not years. If two passes of 3 and 2 new stations each cover 100
      // years, that is 100 years but 500 rows.
      if (lp.pass == 1) years += y;
      // Period numbers can recur in each pass, so the highest is kept rather than a sum.
      periods = std::max(periods, lp.period);
    }
    // Asked only once the loop has run the schedule to its end.
    cut_in_generation = schedule.cut_short();
    // Each row becomes a card only when the job punches its flows; otherwise the rows count for
    // the report alone.
    if (job.flows_punched) generated = rows;
    if (rows == 0 && periods > 0)
      generation_text = "  Generates no flows: no station is left to generate them; the report "
                        "heads each of its " + count(periods, "period", "periods") +
                        " with nothing under it";
    else
      generation_text =
          "  Generates " + count(years, "synthetic year", "synthetic years") +
          (f.generation.NPROJ > 0 ? " of projections" : "") + " in " +
          count(periods, "period", "periods") +
          (f.generation.NPROJ > 0 ? "" : ", after a two-year warm-up of every pass") + ": " +
          count(rows, "row", "rows") + " of generated flows (a station and a year each)";
  }
  if (!f.sections.empty()) {
    std::string t = "  Prints: the job-control echo";
    for (const std::string& s : f.sections) t += "; " + lower_title(s);
    if (f.generates && rows > 0) t += "; generated flows by period";
    line(t);
  }
  if (!generation_text.empty())
    line(generation_text);
  else if (job.ended.empty() && f.control[4] <= 0 && f.control[14] <= 0)
    line("  Generates nothing (NYRG and NPROJ 0): an analysis only");
  line("  Punches " + count(record + statistics + generated, "card", "cards") + ": " +
       count(record, "card", "cards") + " of the completed record, " +
       count(statistics, "statistics card", "statistics cards") + ", " +
       count(generated, "card", "cards") + " of generated flows");
  const long report_lines = f.report_lines + listing.lines;
  const long report_bytes = f.report_bytes + listing.bytes;
  // Adding 512 rounds to the nearest KiB: 1535 bytes give 1 and 1536 give 2.
  line("  Report: about " + count(report_lines, "line", "lines") + ", " +
       std::to_string((report_bytes + 512) / 1024) +
       " KiB; cards: " + std::to_string((record + statistics + generated) * 81) + " bytes");

  // What the run will refuse or drop: what it says on standard error, each with its card.
  std::vector<std::string> said = f.said;
  if (cut_in_generation)
    said.push_back("the generation ends short of its years (see the job-control values): job " +
                   std::to_string(job.job) + " ended");
  if (!said.empty()) {
    line("  Refused or dropped:");
    for (const std::string& s : said) line("    " + s);
  }
  line("");
  // From here on the job's counts go into the totals of the whole run. The status is raised by
  // maximum, so a later complete job cannot lower it.
  p_.record_cards += record;
  p_.statistics_cards += statistics;
  p_.generated_cards += generated;
  p_.generated_years += years;
  p_.generated_rows += rows;
  p_.report_lines += report_lines;
  p_.report_bytes += report_bytes;
  if (cut_in_generation) p_.status = std::max(p_.status, 1);
}

Prediction Writer::describe(const std::string& name) {
  line("The deck " + name + ": " + count(static_cast<long>(run_.jobs.size()), "job", "jobs") +
       (run_.run_end.empty() ? " and the ending job" : ""));
  line("");
  // Must come before the lines below, which print the totals that the jobs add up.
  for (std::size_t i = 0; i < run_.jobs.size() && i < run_.facts.size(); ++i) job(i);
  p_.report_lines += run_.ending_report_lines;
  p_.report_bytes += run_.ending_report_bytes;
  if (run_.jobs_cut > 0) p_.status = std::max(p_.status, 1);
  if (!run_.run_end.empty()) {
    line("The run stops before its ending job: " + run_.run_end);
    // Set outright, as 2 outranks the 1 that an abandoned job may have left.
    p_.status = 2;
  } else {
    line("The run ends at the ending job, title card at line " + std::to_string(run_.ending_card) +
         ".");
  }
  for (const std::string& s : run_.said) line(s);
  line("Exit status " + std::to_string(p_.status) +
       (p_.status == 0   ? ": every job runs to its end"
        : p_.status == 1 ? ": a job is abandoned or cut short"
                         : ": the deck cannot be read to its ending job") +
       "; " + count(p_.cards(), "card", "cards") + " punched, a report of about " +
       count(p_.report_lines, "line", "lines") + ".");
  return p_;
}

}  // namespace

Prediction describe_deck(InUnit& deck, const std::string& name, std::string* text) {
  // The whole deck is run before any text is written. The result is a local that outlives the
  // writer referring to it, and the text is appended to whatever the caller's string already
  // holds.
  const DeckRun run = readback::run_deck(deck);
  Writer w(run, text);
  return w.describe(name);
}

}  // namespace flowsynth::describe
