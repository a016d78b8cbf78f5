/*
 * Builds the text of one HTML page that sets the recorded flows of each job against its generated
 * traces. validation_page writes the head, a list of links when there are several jobs, one
 * section per job and the shared definitions, appending to a single string. A Writer makes a
 * section from a job and the comparison at the same index: its constructor works out the lookups
 * and warnings first, because the words and the charts both read them. The facts, the warnings and
 * the legend then go straight to the page, while the chart parts are written by further Writers
 * into separate strings that are joined in a fixed order. Text from the deck passes through
 * escaped, whereas many of the fixed sentences are already HTML with entities, so each piece must
 * be escaped once or not at all.
 */
#include "validate/page.h"

#include <array>
#include <iterator>
#include <map>
#include <tuple>

#include "validate/charts.h"
#include "validate/labels.h"
#include "validate/parallel.h"
#include "validate/svg.h"

namespace flowsynth::validate {
namespace {

// No script and no outside resource: the policy makes a browser refuse (and report) anything
// the page would load, so that it opens the same offline.
const char kHead[] =
    "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
    "style-src 'unsafe-inline'\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";

// The rules stay inside the page because the policy in kHead admits inline style and nothing from
// elsewhere; a linked style sheet would be refused.
const char kStyle[] = R"(<style>
body { font-family: sans-serif; margin: 1.5em auto; max-width: 1300px; padding: 0 1em;
       color: #222; line-height: 1.4; }
h1 { font-size: 1.5em; margin-bottom: 0.2em; }
h2 { font-size: 1.2em; border-bottom: 1px solid #bbb; margin-top: 1.8em; }
h3 { font-size: 1.05em; margin: 1.4em 0 0.4em; }
h4 { font-size: 1em; margin: 1.2em 0 0.4em; }
section.job { border-top: 3px solid #2f5f8f; margin-top: 2.5em; }
h2.job { border-bottom: none; }
pre.titles { background: #f4f4f4; padding: 0.5em; overflow-x: auto; }
table { border-collapse: collapse; margin: 0.5em 0; }
th, td { padding: 0.15em 0.7em; text-align: left; border-bottom: 1px solid #e2e2e2; }
td.num { text-align: right; font-variant-numeric: tabular-nums; }
.warnings { border-left: 4px solid #d62728; padding: 0.2em 1em; background: #fff6f5; }
.ok { border-left: 4px solid #2ca02c; padding: 0.2em 1em; background: #f4fbf4; }
.panels { display: flex; flex-wrap: wrap; gap: 6px 10px; }
svg { background: #fff; }
svg .panel-title { font-size: 12px; font-weight: bold; fill: #333; }
svg .tick { font-size: 10px; fill: #555; }
svg .none { font-size: 11px; fill: #999; }
svg .grid { stroke: #e6e6e6; stroke-width: 1; }
svg .frame { fill: none; stroke: #999; stroke-width: 1; }
svg .box { fill: #c6dbef; stroke: #2f5f8f; stroke-width: 1; }
svg .whisker { stroke: #2f5f8f; stroke-width: 1; }
svg .median { stroke: #12365c; stroke-width: 2; }
svg .trace { fill: #9ecae1; stroke: #2f5f8f; stroke-width: 0.5; }
svg .recorded { fill: #d62728; stroke: #7f1010; stroke-width: 1; }
svg .recorded.outside { fill: #ffbf00; stroke: #000; stroke-width: 2; }
svg .band { fill: #c6dbef; stroke: none; }
svg .median-line { fill: none; stroke: #2f5f8f; stroke-width: 1.5; }
svg .recorded-line { fill: none; stroke: #d62728; stroke-width: 2; }
svg .thin { stroke-width: 1; }
svg .target { stroke: #2ca02c; stroke-width: 2.5; }
svg .target.missed { stroke: #ff7f0e; stroke-width: 4; }
.notes { border-left: 4px solid #e0a000; padding: 0.2em 1em; background: #fffaf0; }
dt { font-weight: bold; margin-top: 0.5em; }
dd { margin-left: 1.5em; }
</style>
)";

// The index of every key, for the panels that pick their items by statistic and month.
using KeyId = std::tuple<int, int, int, int>;
// The order of the four numbers must match the one Writer::key builds, since both form the same
// map key; swapping two fields in one place would make lookups fail or find another statistic.
KeyId id_of(const MeasureKey& k) {
  return {static_cast<int>(k.statistic), k.station, k.other, k.at};
}

// Holds references to the job, the comparison and the output string, so all three must outlive it.
// The public constructor computes the lookups; the private one copies them for a chart part and
// changes only where the text goes.
class Writer {
 public:
  Writer(const JobSeries& job, const Comparison& c, std::string& out)
      : job_(job), c_(c), out_(out) {
    // The map turns a statistic, its stations and its month into a position in c.keys, and that
    // same position indexes recorded, target, spread, each trace, flagged_ and missed_.
    for (std::size_t i = 0; i < c.keys.size(); ++i) index_[id_of(c.keys[i])] = i;
    outside_ = outside_warnings(c);
    repeated_ = repeated_warnings(job);
    // Both vectors need one entry per key before the loop below, which writes at w.key without a
    // range check.
    flagged_.assign(c.keys.size(), false);
    missed_.assign(c.keys.size(), false);
    // Each warning marks one of the two vectors: TargetNotKept marks the target as missed, the
    // other kinds mark the recorded value as outside. The charts can then colour the target bar
    // and the record's diamond independently.
    for (const OutsideWarning& w : outside_)
      (w.kind == Outside::TargetNotKept ? missed_ : flagged_)[w.key] = true;
    // This is the same threshold that warnings() tests, so the charts show dots exactly when the
    // text says there are too few traces for an interval. Change both together.
    dots_ = static_cast<int>(c.traces.size()) < kTracesForInterval;
    // Keeps heading ids apart when the page has several jobs: job 3 gives "job3-warnings" and
    // "job3-series". This rests on the job numbers being distinct.
    prefix_ = "job" + std::to_string(job.labels.job) + "-";
  }

  // The job's section: its labels, warnings and charts.
  void section(const SourceNames& names) {
    // The id is the target of the "#job" links that validation_page writes, so the two spellings
    // must stay the same.
    out_ += "<section class=\"job\" id=\"job" + std::to_string(job_.labels.job) + "\">\n";
    out_ += "<h2 class=\"job\">Job " + std::to_string(job_.labels.job) + ": " +
            escaped(first_title()) + "</h2>\n";
    // These three append to out_ directly and must be done before the parts are joined, or the
    // charts would come ahead of the text that explains them.
    facts(names);
    warnings();
    legend();
    // The charts, part by part side by side, each into a text of its own, joined in order.
    using Part = void (Writer::*)();
    // The order here is the order on the page, whatever order the parts finish in. A new part
    // needs only an entry here, as the count follows from the array.
    constexpr Part kParts[] = {&Writer::series, &Writer::monthly, &Writer::pairs,
                               &Writer::droughts, &Writer::durations};
    constexpr int kCount = static_cast<int>(std::size(kParts));
    // One string per part exists before any part starts, so no call resizes shared storage and
    // each appends only to its own element.
    std::array<std::string, kCount> texts;
    // Parts may overlap in time, which works because they only read the job and the comparison. A
    // part that appended to this Writer's out_ would mix its text with the others'. The join below
    // needs every call to have finished.
    for_each_index(kCount, usable_threads(), [&](int i) {
      // The private constructor takes the map, the warnings and the flags from this Writer, so
      // they are not computed again for each part.
      Writer part(*this, texts[static_cast<std::size_t>(i)]);
      (part.*kParts[i])();
    });
    for (const std::string& t : texts) out_ += t;
    out_ += "</section>\n";
  }

 private:
  // The same job's writer, writing into `out`.
  Writer(const Writer& w, std::string& out)
      : job_(w.job_),
        c_(w.c_),
        out_(out),
        prefix_(w.prefix_),
        index_(w.index_),
        outside_(w.outside_),
        repeated_(w.repeated_),
        flagged_(w.flagged_),
        missed_(w.missed_),
        dots_(w.dots_) {}

  // Gives an empty string for a job without titles, where front() would be undefined. The result
  // is not escaped; the caller does that.
  std::string first_title() const {
    return job_.labels.titles.empty() ? std::string() : job_.labels.titles.front();
  }
  // Takes a position in job_.stations and returns the station's own number as text. The keys hold
  // positions too, so they must pass through here before being shown; the position is not
  // range-checked.
  std::string station(int s) const {
    return std::to_string(job_.stations[static_cast<std::size_t>(s)].station);
  }
  // Months are kept as positions 1 to 12 in the analysis year, which starts in opening_month; this
  // turns one into a calendar month for names and labels.
  int calendar(int position) const { return calendar_month(position, job_.labels.opening_month); }
  // Throws std::out_of_range when the comparison has no such statistic, so every panel asked for
  // below must have its keys. The value -1 stands for "no second station" in other and "no month"
  // in at.
  std::size_t key(Statistic st, int s, int other, int at) const {
    return index_.at({static_cast<int>(st), s, other, at});
  }
  int traces() const { return static_cast<int>(c_.traces.size()); }
  int trace_years() const { return trace_length(job_.labels); }
  // A job that works from statistics cards has no recorded years. This test decides the wording,
  // the recorded column of the tables and whether a record panel is drawn.
  bool has_record() const { return job_.labels.record_years > 0; }
  // The text goes in unescaped, so callers must pass words that are already valid HTML.
  std::string heading(const std::string& id, const std::string& text) const {
    return "<h3 id=\"" + prefix_ + id + "\">" + text + "</h3>\n";
  }

  // Where a statistic lies: "station 102, March", "stations 102 and 103, March",
  // "station 102, 5% of the months" (the flow exceeded in them).
  std::string where(const MeasureKey& k) const {
    // A second station of 0 or more means a pair; 0 is a valid position, so the test must include
    // it.
    std::string s = k.other >= 0 ? "stations " + station(k.station) + " and " + station(k.other)
                                 : "station " + station(k.station);
    // Duration has to be tested first because its at is an index into kDurationPercent, not a
    // month: index 0 would otherwise lose its percentage and index 1 would be named as the first
    // month. For annual and drought statistics at is -1 and nothing is added.
    if (k.statistic == Statistic::Duration)
      s += ", " + tick_label(kDurationPercent[static_cast<std::size_t>(k.at)], 1) +
           "% of the months";
    else if (k.at > 0)
      s += ", " + month_name(calendar(k.at));
    return s;
  }

  // Plain text with line breaks, not yet escaped. The target line appears only where a target is
  // defined, and the trace lines only when there is at least one trace.
  std::string tooltip(std::size_t i) const {
    const MeasureKey& k = c_.keys[i];
    // The five values are quantiles over the traces in rising order: 2.5%, 25%, 50%, 75% and
    // 97.5%. The warnings and the duration band rely on the same positions.
    const auto& q = c_.spread[i];
    std::string t = statistic_title(k.statistic) + ", " + where(k) + "\nrecorded " +
                    shown(c_.recorded[i], k.statistic);
    if (defined(c_.target[i])) t += "\ntarget " + shown(c_.target[i], k.statistic);
    if (traces() > 0)
      t += "\ntraces: 2.5% " + shown(q[0], k.statistic) + ", quartiles " +
           shown(q[1], k.statistic) + " and " + shown(q[3], k.statistic) + ", median " +
           shown(q[2], k.statistic) + ", 97.5% " + shown(q[4], k.statistic);
    return t;
  }

  // Gathers all that a box or a column of dots needs for the key at position i. Values of single
  // traces are copied only when dots are drawn; otherwise the five quantiles stand for them,
  // however many traces there are.
  BoxItem item(std::size_t i, std::string label) const {
    BoxItem it;
    it.label = std::move(label);
    it.spread = c_.spread[i];
    if (dots_)
      for (const std::vector<double>& t : c_.traces) it.traces.push_back(t[i]);
    it.recorded = c_.recorded[i];
    it.target = c_.target[i];
    it.target_missed = missed_[i];
    it.outside = flagged_[i];
    it.tooltip = tooltip(i);
    return it;
  }

  // A panel of the twelve months of one statistic.
  std::string months_panel(Statistic st, int s, int other, const std::string& title) const {
    BoxPanel p;
    p.title = title;
    p.dots = dots_;
    // The loop runs over positions in the analysis year, so the first box is the opening month,
    // not January. Each label is the first letter of the calendar month at that position.
    for (int m = 1; m <= 12; ++m)
      p.items.push_back(item(key(st, s, other, m), month_abbreviation(calendar(m)).substr(0, 1)));
    return box_panel_svg(p);
  }

  // What the generation was built from, in words.
  std::string basis_words() const {
    // The result is HTML, with entities for the apostrophes, which is why facts() passes it to
    // row() as raw. The cases below end without a full stop, because the repair sentence may still
    // follow and the last line adds the stop.
    const Target& t = job_.target;
    if (!t.known) return "not known: no pass of the job reached its generation";
    std::string w;
    switch (t.basis) {
      case Basis::Record: {
        // One undefined month at any station is enough to choose the wording of the completed
        // record for the whole job.
        bool missing = false;
        for (const StationSeries& s : job_.stations)
          for (double q : s.recorded) missing = missing || !defined(q);
        // Only the count changes the noun: 1 gives "1 consistency test of the deck", 3 gives "3
        // consistency tests of the deck". With 0 the text is built but not used.
        const std::string tests = std::to_string(t.NCSTY) + " consistency test" +
                                  (t.NCSTY == 1 ? "" : "s") + " of the deck";
        if (missing) {
          w = "the statistics of the completed record: its months missing in the deck "
              "reconstituted";
          if (t.NCSTY > 0) w += ", and the " + tests + " applied";
          w += " (the ADJUSTED FREQUENCY STATISTICS and CONSISTENT CORRELATION MATRIX of the "
               "report)";
        } else {
          w = "the statistics of the record, which has no month missing";
          if (t.NCSTY > 0) w += ", after the " + tests;
          w += " (the FREQUENCY STATISTICS";
          if (t.NCSTY > 0) w += " AFTER ADJUSTMENTS";
          w += " of the report and its correlation coefficients)";
        }
        break;
      }
      case Basis::Generalized:
        w = "statistics rebuilt from generalized statistics (IGNRL " + std::to_string(t.IGNRL) +
            "): a smooth seasonal cycle of the means between a high and a low season, one "
            "standard deviation, no skew and no increment in every month, the same "
            "correlations between stations in every month. The record&#39;s month-to-month "
            "detail is not kept, by design: the record&#39;s statistics and these targets differ";
        break;
      case Basis::Cards:
        w = "the statistics cards of the deck (IANAL 0)";
        if (t.IGNRL == 1) w += ", generalized statistics rebuilt into monthly ones";
        w += ": the job has no record, the traces are compared with the cards&#39; statistics";
        break;
    }
    // Repair does not depend on the basis, so the sentence is added after the switch and can
    // follow any of the three.
    if (t.repaired)
      w += ". The correlation matrices were not mutually consistent and were repaired before "
           "the generation: the targets are the repaired ones";
    return w + ".";
  }

  // Writes the titles and the table that says what is compared: stations, record, generation,
  // basis and traces.
  void facts(const SourceNames& names) {
    const JobLabels& l = job_.labels;
    out_ += "<p>Deck <code>" + escaped(names.deck) + "</code>, cards of its run <code>" +
            escaped(names.cards) + "</code>, job " + std::to_string(l.job) + ":</p>\n";
    out_ += "<pre class=\"titles\">";
    // Each title is escaped on its own and ends in a newline, which the pre element keeps as a
    // line break.
    for (const std::string& t : l.titles) out_ += escaped(t) + "\n";
    out_ += "</pre>\n<table>\n";
    std::string stations;
    for (std::size_t s = 0; s < job_.stations.size(); ++s)
      stations += (s > 0 ? ", " : "") + station(static_cast<int>(s));
    row("Stations", stations);
    if (has_record()) {
      // An analysis year that opens after January ends in the next calendar year, hence the extra
      // 1. With a first year of 1951, 20 years and opening month 10 this is 1951 + 20 - 1 + 1 =
      // 1971; with opening month 1 it is 1970.
      const int last_year = l.first_year + l.record_years - 1 + (l.opening_month > 1 ? 1 : 0);
      row("Record",
          month_name(l.opening_month) + " " + std::to_string(l.first_year) + " to " +
              month_name(calendar(12)) + " " + std::to_string(last_year) + ", " +
              std::to_string(l.record_years) + " years, in the deck&#39;s flow units",
          true);
    } else {
      row("Record", "none: the job works from statistics cards");
    }
    // Gaps are counted per station, and stations without any get no row. The empty head makes
    // these rows read as a continuation of the record's row.
    for (const StationSeries& s : job_.stations) {
      int missing = 0;
      for (double q : s.recorded) missing += defined(q) ? 0 : 1;
      if (missing > 0 && has_record())
        row("", "station " + std::to_string(s.station) + ": " + std::to_string(missing) +
                    (missing == 1 ? " month" : " months") +
                    " missing in the deck (reconstituted by the run), left out here");
    }
    // The description of the generation is optional; its separator is added only together with it,
    // so an empty one leaves no stray semicolon.
    std::string gen = l.generated.empty() ? std::string() : l.generated + "; ";
    gen += with_thousands(l.generated_years) + " years punched (whole units)";
    row("Generated", gen);
    row("Generated from", basis_words(), true);
    // This text is escaped by row(), unlike the two raw rows, so it must hold plain characters and
    // no entities.
    std::string tr =
        with_thousands(traces()) + " of " + std::to_string(trace_years()) + " years each";
    // The order of the cases matters. Equal lengths are settled first; then a job with no trace
    // length of its own has a single trace shorter than the record; then a set length that differs
    // from the record's; what remains has no record.
    if (has_record() && trace_years() == l.record_years) {
      tr += ", as long as the record";
    } else if (has_record() && l.trace_years <= 0) {
      tr += ": the job generated fewer years than the " + std::to_string(l.record_years) +
            " of the record, so its one trace is the years it has. The volumes, the lowest "
            "year and the extremes of a shorter trace are not those of a trace as long as the "
            "record";
    } else if (has_record()) {
      tr += " (the length of each projection), against the " + std::to_string(l.record_years) +
            " years of the record. The volumes, the lowest year and the extremes of a trace "
            "of another length are not those of one as long as the record";
    } else {
      tr += ", a generation period each";
    }
    // Traces are whole blocks of years, so a remainder can be left at the end. With 1005 generated
    // years and 20 traces of 50 years, 1005 - 20 * 50 = 5 years are reported as unused; a
    // remainder of 0 adds nothing.
    const int left = l.generated_years - traces() * trace_years();
    if (left == 1) tr += "; the last generated year is not used";
    if (left > 1) tr += "; the last " + with_thousands(left) + " generated years are not used";
    row("Traces", tr);
    out_ += "</table>\n";
  }

  // Set raw only for text that is already HTML: escaping it again would show the entities as
  // characters. Text with anything from the deck in it must leave raw off or be escaped
  // beforehand. The head is escaped either way.
  void row(const std::string& head, const std::string& text, bool raw = false) {
    out_ +=
        "<tr><th>" + escaped(head) + "</th><td>" + (raw ? text : escaped(text)) + "</td></tr>\n";
  }

  // The warnings of one kind as a table.
  void outside_table(Outside kind) {
    // Warnings of kind Recorded concern statistics without a target, so their table has no target
    // column. The header and the rows test the same two flags, which keeps the columns aligned.
    const bool target = kind != Outside::Recorded, recorded = has_record();
    out_ += "<table>\n<tr><th>statistic</th><th>where</th>";
    if (recorded) out_ += "<th>recorded</th>";
    if (target) out_ += "<th>target</th>";
    out_ += "<th>central 95% of the traces</th></tr>\n";
    for (const OutsideWarning& w : outside_) {
      if (w.kind != kind) continue;
      const MeasureKey& k = c_.keys[w.key];
      // The last cell is left open on purpose: each later piece starts by closing the cell before
      // it, so an optional column can drop out without unbalancing the row.
      out_ += "<tr><td>" + escaped(statistic_title(k.statistic)) + "</td><td>" + escaped(where(k));
      if (recorded) out_ += "</td><td class=\"num\">" + shown(w.recorded, k.statistic);
      if (target) out_ += "</td><td class=\"num\">" + shown(w.target, k.statistic);
      out_ += "</td><td class=\"num\">" + shown(w.low, k.statistic) + " to " +
              shown(w.high, k.statistic) + "</td></tr>\n";
    }
    out_ += "</table>\n";
  }

  // Returns a plain count of the warnings of one kind. Callers compare it with 0 and do the
  // formatting themselves.
  int outside_with_thousands(Outside kind) const {
    int n = 0;
    for (const OutsideWarning& w : outside_) n += w.kind == kind ? 1 : 0;
    return n;
  }

  // Goes from the generated flows piling up at a bound, through the target, to the recorded
  // statistics that have no target. Everything after the first topic needs enough traces for a 95%
  // interval.
  void warnings() {
    out_ += heading("warnings", "Warnings");
    // Either list being non-empty gives the whole block the warning style, even where some of its
    // paragraphs report nothing wrong.
    const bool any = !outside_.empty() || !repeated_.empty();
    out_ += any ? "<div class=\"warnings\">\n" : "<div class=\"ok\">\n";
    if (repeated_.empty()) {
      out_ +=
          "<p>No month in which the generated flows pile up at their largest or smallest "
          "value.</p>\n";
    } else {
      out_ +=
          "<p>Months in which a bound or a floor holds many generated flows at one value "
          "(at least 5% of them, at the largest or the smallest generated flow of the "
          "month, more often than in the record):</p>\n<ul>\n";
      for (const RepeatedWarning& r : repeated_) out_ += "<li>" + repeated_text(r) + "</li>\n";
      out_ += "</ul>\n";
    }
    // With too few traces the function explains why and leaves. It has to close the div itself,
    // since the closing line at the end is skipped. The years it asks for are the threshold times
    // the length of one trace.
    if (traces() < kTracesForInterval) {
      out_ += "<p>The run gives " + std::to_string(traces()) + " trace" +
              (traces() == 1 ? "" : "s") + " of " + std::to_string(trace_years()) +
              " years: too few to tell the central 95% of the traces (that takes " +
              std::to_string(kTracesForInterval) + " traces, a run of at least " +
              with_thousands(static_cast<long>(kTracesForInterval) * trace_years()) +
              " years), so no statistic is tested against it. The charts show each "
              "trace&#39;s value as a dot.</p>\n";
      out_ += "</div>\n";
      return;
    }
    // The three kinds are counted separately because each has its own paragraph and table.
    const int not_kept = outside_with_thousands(Outside::TargetNotKept);
    const int not_record = outside_with_thousands(Outside::TargetNotRecord);
    const int recorded = outside_with_thousands(Outside::Recorded);
    // Without a known target there is nothing to say about keeping it, and only the comparison
    // with the record below remains.
    if (job_.target.known) {
      if (not_kept == 0) {
        out_ +=
            "<p>The generated flows keep their own target: every statistic the "
            "generation was built from lies within the central 95% of the " +
            with_thousands(traces()) + " traces.</p>\n";
      } else {
        // A central 95% leaves about 1 in 20 outside by chance. Adding 10 before dividing by 20
        // rounds to the nearest whole number: 192 statistics give 202 / 20 = 10, and 185 give 195
        // / 20 = 9.
        out_ += "<p><b>The generation does not keep its own target</b> in " +
                with_thousands(not_kept) + " of the " + with_thousands(targeted()) +
                " statistics it was built from: the target lies outside the central 95% of the " +
                with_thousands(traces()) +
                " traces. That is a property of the generation to look at: a bound or a floor "
                "cutting the distribution, a tandem group&#39;s limit raising the flows of a "
                "downstream station, the repair of inconsistent correlations, the limits of the "
                "lag-one model, the rounding of small flows to the whole units of the cards. By "
                "chance alone about " +
                std::to_string((targeted() + 10) / 20) + " would lie outside.</p>\n";
        outside_table(Outside::TargetNotKept);
      }
      // Independent of the result above: some statistics can miss their target while others keep
      // it and still differ from the record, so both paragraphs may appear.
      if (not_record > 0) {
        out_ += "<p><b>The target differs from the record</b> in " + with_thousands(not_record) +
                " statistics: the traces keep the target, and the recorded value lies outside "
                "their central 95%. That is a modelling choice of the deck (" +
                choice_words() + "), not a fault of the generation.</p>\n";
        outside_table(Outside::TargetNotRecord);
      }
    }
    // Outside the test for a known target, because these statistics have no target and can be
    // judged by the record alone.
    if (recorded > 0) {
      out_ += "<p>" + with_thousands(recorded) + " of the " +
              with_thousands(compared_untargeted()) +
              " recorded statistics that the model does not set lie outside the central 95% of "
              "the " +
              with_thousands(traces()) +
              " traces. A generator that keeps every statistic of the record would still leave "
              "about 1 in 20 outside by chance, here about " +
              std::to_string((compared_untargeted() + 10) / 20) + ".</p>\n";
      outside_table(Outside::Recorded);
      if (job_.target.known && job_.target.basis == Basis::Generalized)
        out_ +=
            "<p>The flows, volumes and annual totals of the traces follow the rebuilt "
            "statistics too: where those differ from the record&#39;s, these do by the same "
            "choice.</p>\n";
      // Stops at the first annual lag-one warning, so the explanation appears once however many
      // stations have one.
      for (const OutsideWarning& w : outside_)
        if (w.kind == Outside::Recorded && c_.keys[w.key].statistic == Statistic::AnnualLagOne) {
          out_ +=
              "<p>A monthly lag-one model carries little year-to-year persistence: the "
              "correlation of one year&#39;s total with the next comes only through the "
              "months that join them, so a record with persistent wet and dry years keeps "
              "more of it than the traces.</p>\n";
          break;
        }
    } else if (outside_.empty() && !job_.target.known && has_record()) {
      // Reached only when no warning of any kind about the interval exists and the target is
      // unknown; with a known target the sentence about keeping it has already been written.
      out_ += "<p>Every recorded statistic lies within the central 95% of the traces.</p>\n";
    }
    out_ += "</div>\n";
  }

  // The deck's choice that makes the target differ from the record, in words.
  std::string choice_words() const {
    // The record's case leaves the switch and takes the return after it, which also gives the
    // function a value for any other basis. The words are HTML and go unescaped into the middle of
    // a sentence, so they carry no full stop.
    switch (job_.target.basis) {
      case Basis::Generalized:
        return "generalized statistics, a smooth seasonal cycle in place of the record&#39;s "
               "month-by-month statistics";
      case Basis::Cards:
        return "statistics cards";
      case Basis::Record:
        break;
    }
    return "the reconstitution of missing months and the adjustments of the record, which the "
           "statistics the generation was built from include and the record&#39;s months here "
           "do not";
  }

  // The statistics with a target and a spread over the traces.
  int targeted() const {
    int n = 0;
    // Testing only the lowest quantile is enough to tell whether the key has a spread. The count
    // is the total that the missed targets are set against, and the base of the number expected by
    // chance.
    for (std::size_t i = 0; i < c_.keys.size(); ++i)
      n += defined(c_.target[i]) && defined(c_.spread[i][0]) ? 1 : 0;
    return n;
  }

  // The statistics without a target, with a recorded value and a spread over the traces.
  int compared_untargeted() const {
    int n = 0;
    // Requires the target to be undefined, the opposite of targeted(), so no key is counted in
    // both totals.
    for (std::size_t i = 0; i < c_.keys.size(); ++i)
      n += !defined(c_.target[i]) && defined(c_.recorded[i]) && defined(c_.spread[i][0]) ? 1 : 0;
    return n;
  }

  // Builds one plain sentence about one month of one station and escapes it as a whole at the end;
  // warnings() inserts the result as it is.
  std::string repeated_text(const RepeatedWarning& r) const {
    const std::string month = month_name(calendar(r.position));
    const std::string value = flow_text(r.value);
    char share[32];
    // Starting with 100.0 makes the arithmetic floating point; dividing the counts first could cut
    // the share to 0. For example 30 of 400 gives "7.5%". The number of generated flows must not
    // be 0.
    std::snprintf(share, sizeof share, "%.1f%%", 100.0 * r.count / r.generated);
    std::string t = "Station " + station(r.station) + ", " + month + ": " +
                    with_thousands(r.count) + " of " + with_thousands(r.generated) +
                    " generated flows (" + share + ") are " + value + ", the " +
                    (r.upper ? "largest" : "smallest") + " generated " + month +
                    " flow: " + (r.upper ? "an upper bound" : "a floor") + " at work.";
    // Compares with the record only if that month has recorded flows. The direction follows the
    // bound: flows above an upper bound, below a floor. Those exactly at the value are added in
    // brackets when there are any.
    if (r.recorded > 0) {
      t += " " + std::to_string(r.recorded_beyond) + " of the " + std::to_string(r.recorded) +
           " recorded " + month + " flows lie " + (r.upper ? "above " : "below ") + value;
      if (r.recorded_at > 0) t += " (" + std::to_string(r.recorded_at) + " at " + value + ")";
      t += ".";
    }
    return escaped(t);
  }

  // Describes only the marks the charts can show, using the same dots_ flag as the panels. The
  // pieces are joined by semicolons and the closing text supplies the full stop, so a new piece
  // should start with a semicolon and end without punctuation.
  void legend() {
    out_ += "<p>";
    if (dots_)
      out_ += "Each blue dot is one trace&#39;s value of the statistic";
    else
      out_ +=
          "Each box is the spread of a statistic over the traces: the box holds the middle "
          "half (25% to 75%), the dark line is the median, the whiskers reach the central "
          "95% (2.5% to 97.5%)";
    if (has_record())
      out_ +=
          "; the red diamond is the record&#39;s value, yellow and ringed when it lies outside "
          "the central 95% (while the traces keep the target, where the statistic has one)";
    if (job_.target.known)
      out_ += "; the green bar is the target, the statistic the generation was built from, "
              "orange and thicker when it lies outside the central 95%";
    out_ +=
        ". The pointer resting on a month shows its numbers. Months run in the order of the "
        "analysis year.</p>\n";
  }

  // The record and the first traces of each station month by month, on one scale.
  void series() {
    constexpr int kShown = 3;
    const int shown_traces = std::min(traces(), kShown);
    // With no trace at all the part stays empty, without even a heading.
    if (shown_traces < 1) return;
    const int years = trace_years();
    out_ +=
        heading("series", "The record and " + std::to_string(shown_traces) + " generated trace" +
                              (shown_traces == 1 ? "" : "s") + ", month by month");
    out_ +=
        "<p>The first " +
        (shown_traces == 1 ? std::string("trace") : std::to_string(shown_traces) + " traces") +
        " of " + std::to_string(years) + " years, each on the scale of its station&#39;s " +
        (has_record() ? "record; a gap in the record is a month missing in the deck" : "traces") +
        ".</p>\n";
    for (int s = 0; s < static_cast<int>(job_.stations.size()); ++s) {
      const StationSeries& st = job_.stations[static_cast<std::size_t>(s)];
      // One range for the record and the traces shown, so that the panels of a station can be
      // compared by eye. Both ends start undefined, and the first defined flow sets them; missing
      // months are skipped, as they must not enter the comparisons.
      double lo = kUndefined, hi = kUndefined;
      const auto take = [&](std::span<const double> v) {
        for (double q : v) {
          if (!defined(q)) continue;
          if (!defined(lo) || q < lo) lo = q;
          if (!defined(hi) || q > hi) hi = q;
        }
      };
      take(st.recorded);
      for (int k = 0; k < shown_traces; ++k) take(trace(st, years, k));
      // Still undefined means the station has no usable flow in the record or in these traces; it
      // gets no heading and no panels.
      if (!defined(lo)) continue;
      out_ += "<h4>Station " + station(s) + "</h4>\n<div class=\"panels\">\n";
      // The one panel is reused for the record and then for each trace. The range stays; title,
      // flows, first year and the recorded flag must all be set again each time, or a trace would
      // keep the record's values.
      SeriesPanel p;
      p.lo = lo;
      p.hi = hi;
      if (has_record()) {
        p.title = "Record";
        p.flows = st.recorded;
        p.first_year = job_.labels.first_year;
        p.recorded = true;
        out_ += series_panel_svg(p);
      }
      for (int k = 0; k < shown_traces; ++k) {
        const std::span<const double> t = trace(st, years, k);
        // Traces are numbered from 1 and cover consecutive blocks of years: for k = 1 and 50 years
        // the title reads "Trace 2 (generated years 51 to 100)".
        p.title = "Trace " + std::to_string(k + 1) + " (generated years " +
                  std::to_string(k * years + 1) + " to " + std::to_string((k + 1) * years) + ")";
        p.flows.assign(t.begin(), t.end());
        p.first_year = k * years + 1;
        p.recorded = false;
        out_ += series_panel_svg(p);
      }
      out_ += "</div>\n";
    }
  }

  // Draws seven panels of twelve months for each station. Without a record the heading names the
  // target as what the traces are compared with.
  void monthly() {
    out_ += heading("monthly", has_record() ? "Monthly statistics, recorded against generated"
                                            : "Monthly statistics, target against generated");
    const Statistic stats[] = {Statistic::FlowMean, Statistic::FlowStdDev, Statistic::FlowSkew,
                               Statistic::LogMean,  Statistic::LogStdDev,  Statistic::LogSkew,
                               Statistic::LagOne};
    for (int s = 0; s < static_cast<int>(job_.stations.size()); ++s) {
      out_ += "<h4>Station " + station(s) + "</h4>\n<div class=\"panels\">\n";
      // The -1 says there is no second station: the lag-one correlation is between a month and the
      // one before it at the same station.
      for (Statistic st : stats) out_ += months_panel(st, s, -1, statistic_title(st));
      out_ += "</div>\n";
    }
  }

  void pairs() {
    const int n = static_cast<int>(job_.stations.size());
    // A single station has no pairs, so the heading is left out as well.
    if (n < 2) return;
    out_ +=
        heading("pairs", "Same-month correlations between stations") + "<div class=\"panels\">\n";
    // Visits each pair once, with the lower position first, which is also how its key must be
    // stored. Three stations give the pairs 0-1, 0-2 and 1-2, each with a panel of twelve months.
    for (int s = 0; s < n; ++s)
      for (int j = s + 1; j < n; ++j)
        out_ += months_panel(Statistic::SameMonth, s, j,
                             "Stations " + station(s) + " and " + station(j));
    out_ += "</div>\n";
  }

  // These statistics have one value per station rather than one per month, so each panel holds a
  // single item without a label.
  void droughts() {
    out_ += heading("droughts", "Droughts and annual totals");
    const std::pair<Statistic, const char*> stats[] = {
        {Statistic::Lowest12, "Lowest 12 months"}, {Statistic::Lowest24, "Lowest 24 months"},
        {Statistic::Lowest54, "Lowest 54 months"}, {Statistic::AnnualLowest, "Lowest year"},
        {Statistic::AnnualMean, "Annual mean"},    {Statistic::AnnualStdDev, "Annual std dev"},
        {Statistic::AnnualSkew, "Annual skew"},    {Statistic::AnnualLagOne, "Annual lag one"}};
    for (int s = 0; s < static_cast<int>(job_.stations.size()); ++s) {
      out_ += "<h4>Station " + station(s) + "</h4>\n<div class=\"panels\">\n";
      for (const auto& [st, title] : stats) {
        BoxPanel p;
        p.title = title;
        p.dots = dots_;
        p.width = 145;
        // Neither a second station nor a month applies, hence -1 for both; the comparison must
        // store these keys the same way.
        p.items.push_back(item(key(st, s, -1, -1), ""));
        out_ += box_panel_svg(p);
      }
      out_ += "</div>\n";
    }
  }

  void durations() {
    out_ += heading("duration", "Flow-duration curves") +
            "<p>The flow exceeded in a given share of the months: the record in red, the "
            "median of the traces in blue within the band of their central 95%.</p>\n"
            "<div class=\"panels\">\n";
    for (int s = 0; s < static_cast<int>(job_.stations.size()); ++s) {
      DurationPanel p;
      p.title = "Station " + station(s);
      // The position d in kDurationPercent is what the key stores as at. All five lists grow by
      // one entry per step, so equal positions in them belong to the same percentage.
      for (int d = 0; d < static_cast<int>(kDurationPercent.size()); ++d) {
        const std::size_t i = key(Statistic::Duration, s, -1, d);
        p.percent.push_back(kDurationPercent[static_cast<std::size_t>(d)]);
        p.recorded.push_back(c_.recorded[i]);
        // Positions 0, 2 and 4 of the spread are the 2.5% quantile, the median and the 97.5%
        // quantile: the band and the line inside it. The quartiles are not drawn here.
        p.low.push_back(c_.spread[i][0]);
        p.mid.push_back(c_.spread[i][2]);
        p.high.push_back(c_.spread[i][4]);
      }
      out_ += duration_panel_svg(p);
    }
    out_ += "</div>\n";
  }

  const JobSeries& job_;
  const Comparison& c_;
  // The page's text for the Writer of a section; one element of the local array in section() for
  // the Writer of a part.
  std::string& out_;
  std::string prefix_;  // of the ids of the job's headings
  // From a key to its position in c_.keys.
  std::map<KeyId, std::size_t> index_;
  // The key of each warning is a position in c_.keys, not a key itself.
  std::vector<OutsideWarning> outside_;
  std::vector<RepeatedWarning> repeated_;
  std::vector<bool> flagged_;  // by key: the recorded value outside, the target (if any) kept
  std::vector<bool> missed_;   // by key: the target outside
  bool dots_ = false;
};

// What every statistic is, once for the page.
const char kDefinitions[] = R"(<h2 id="definitions">What the statistics are</h2>
<dl>
<dt>The record and the traces</dt>
<dd>The record is the months the deck holds; a month missing in the deck, which the run
reconstitutes, is left out. A trace is a run of generated years as long as the record, taken in
the order generated (the years generated when they are fewer; each projection of a job of
projections, its kept recorded months first; a generation period of a job of statistics
cards). Every statistic is measured the same way on the record and on each trace,
in double precision; the generated flows are those of the card file, in whole flow units.</dd>
<dt>Mean, standard deviation and skew of the flows and of the logarithms</dt>
<dd>For the n values x of a month: the mean, the standard deviation
&radic;(&Sigma;(x &minus; mean)&sup2; / (n &minus; 1)) and the skew
n &Sigma;(x &minus; mean)&sup3; / ((n &minus; 1)(n &minus; 2) sd&sup3;). The logarithms are
log<sub>10</sub>(flow + increment), the increment of each month taken from the record as the
program takes it (one hundredth of the mean recorded flow, at least 0.1, raised by the most
negative recorded flow); the traces take the increments the generation was built from, which
are these for the completed record&#39;s statistics and 0 for statistics rebuilt from
generalized statistics; a skew of logarithms whose standard
deviation is below 0.0005 is 0. The recorded means and standard deviations of the logarithms
are those of the program&#39;s FREQUENCY STATISTICS; its skews, summed in 4-byte reals from the
cubes of the logarithms, can differ from these in the second or third decimal.</dd>
<dt>Correlation with the month before, same-month correlation</dt>
<dd>The product-moment correlation of the normal standard deviates of the logarithms, as the
program correlates them: each logarithm standardised with its month&#39;s mean and standard
deviation and, when the month&#39;s skew g is not 0, transformed by Wilson-Hilferty,
6 (&#8731;(g u / 2 + 1) &minus; 1) / g + g / 6. The correlation with the month before pairs each
month with the month before it at the same station (the first month of the analysis year with
the last of the year before; the record&#39;s first month has none); the same-month correlation
pairs two stations in the same month. Only pairs of months both present count; a month whose
standard deviation of logarithms is below 0.0001 gives 0. The program&#39;s RAW CORRELATION
COEFFICIENTS take the statistics after its adjustments for short records and its consistency
tests: a station adjusted there can differ here in the last digits.</dd>
<dt>The target</dt>
<dd>The statistics the generation was built from, as the program&#39;s own analysis of the deck
hands them to the generation, after the regression set-up and any repair of the correlation
matrices: the means, standard deviations and skews of the logarithms, the correlation of each
station with its own month before and the same-month correlations, each rounded to 4-byte reals
as the program keeps them. For the completed record&#39;s statistics they are those the report
prints as ADJUSTED FREQUENCY STATISTICS (or FREQUENCY STATISTICS for a record without missing
months) and CONSISTENT CORRELATION MATRIX; for generalized statistics those rebuilt from them;
for a job of statistics cards those of its cards. A job of several passes takes each
station&#39;s from the pass that generates it. Traces that keep the target hold it within their
central 95%.</dd>
<dt>Lowest 12-, 24- and 54-month volumes</dt>
<dd>The smallest sum of that many consecutive months; in the record a sum never spans a missing
month.</dd>
<dt>Annual totals</dt>
<dd>The sum of the twelve months of each analysis year (in the record, of the years with no
month missing): their mean, standard deviation and skew as above, their product-moment
correlation with the total of the year before, and the lowest of them.</dd>
<dt>Flow duration</dt>
<dd>The flow exceeded in a given share p of the months: the quantile 1 &minus; p of the
months&#39; flows.</dd>
<dt>Quantiles</dt>
<dd>The quantile q of n sorted values interpolates linearly between the order statistics, at
position (n &minus; 1) q counted from 0. The central 95% of the traces runs from their 2.5%
quantile to their 97.5% quantile.</dd>
</dl>
)";

}  // namespace

// Returns the complete page as a string and leaves storing it to the caller. With no jobs it still
// gives a valid frame: an empty name in the title, no sections, and the definitions.
std::string validation_page(const std::vector<JobSeries>& jobs,
                            const std::vector<Comparison>& compared, const SourceNames& names) {
  std::string out = kHead;
  // The page's title comes from the first job only. The test for no jobs must come before the one
  // for no titles, because front() needs an element.
  const std::string first =
      jobs.empty() || jobs.front().labels.titles.empty() ? "" : jobs.front().labels.titles.front();
  out += "<title>Synthetic flows against the record: " + escaped(first) + "</title>\n";
  out += kStyle;
  out += "</head>\n<body>\n";
  out += "<h1>Do the synthetic flows keep the record&#39;s statistics?</h1>\n";
  // A lone job needs no list of links, so the page goes straight to its section.
  if (jobs.size() > 1) {
    out += "<p>The deck has " + std::to_string(jobs.size()) +
           " jobs that generated flows, each in a section of its own:</p>\n<ul>\n";
    for (const JobSeries& j : jobs)
      out += "<li><a href=\"#job" + std::to_string(j.labels.job) + "\">Job " +
             std::to_string(j.labels.job) + ": " +
             escaped(j.labels.titles.empty() ? "" : j.labels.titles.front()) + "</a></li>\n";
    out += "</ul>\n";
  }
  // Each Writer lives just for its own section, and the jobs are written one after another; only
  // the charts within a job may run in parallel. There must be a comparison for every job, in the
  // same order, as neither is checked here.
  for (std::size_t i = 0; i < jobs.size(); ++i) Writer(jobs[i], compared[i], out).section(names);
  out += kDefinitions;
  out += "</body>\n</html>\n";
  return out;
}

}  // namespace flowsynth::validate
