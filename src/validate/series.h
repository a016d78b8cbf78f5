// The flows of one job as the validation report compares them: for each station its record
// (the months the deck holds, a missing month left out) and the flows the run generated for it,
// both in the deck's flow units, month after month in analysis-year order. The reader of the
// run's cards fills it, one flow at a time, through SeriesBuilder.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

namespace flowsynth::validate {

struct StationSeries {
  int station = 0;                // the station number of the cards, 1-999
  std::vector<double> recorded;   // 12 x record years; NaN for a month missing in the deck
  std::vector<double> generated;  // 12 x generated years, in the order generated
};

// What the report says of the job besides its flows.
struct JobLabels {
  int job = 0;                      // its place in the deck, from 1
  std::vector<std::string> titles;  // the three title cards, columns 2-80, trailing blanks cut
  int first_year = 0;               // the calendar year in which the record's first year opens
  int opening_month = 1;            // the calendar month that opens the analysis year, 1-12
  int record_years = 0;             // analysis years of the record
  int generated_years = 0;          // years the job generated
  // Years of a trace when it is not the record's (a projection's years, a generation period
  // of a job without a record); 0 otherwise (see trace_length).
  int trace_years = 0;
  // What the job generated, in words ("10,000 years in periods of 100 years").
  std::string generated;
};

// Which statistics the generation was built from.
enum class Basis {
  Record,       // the completed record's, after reconstitution and the deck's adjustments
  Generalized,  // rebuilt from generalized statistics: a smooth seasonal cycle
  Cards,        // the statistics cards of the deck
};

// The statistics the generation was built from, as the program's own analysis of the deck
// left them for the generation: by station index and month position (the month opening the
// analysis year first), NaN where the model has none (a station of no pass).
struct Target {
  bool known = false;
  Basis basis = Basis::Record;
  int IGNRL = 0, NCSTY = 0;
  bool repaired = false;  // the correlation matrices were repaired to be consistent
  std::vector<std::array<double, 12>> mean, std_dev, skew, increment, lag_one;  // by station
  // By pair s * stations + j (s < j) of station indices.
  std::vector<std::array<double, 12>> same_month;
};

struct JobSeries {
  JobLabels labels;
  std::vector<StationSeries> stations;  // in the order of the deck's slots
  Target target;
};

// The years of a trace of the job: trace_years when set, else the record's years, or the
// years generated when they are fewer.
int trace_length(const JobLabels& labels);

// A trace: a stretch of the generated years, trace_length(labels) = L long, the k-th (from 0)
// taking generated years k L + 1 .. (k + 1) L. The years after the last whole trace are not
// used.
int trace_count(const JobLabels& labels);
std::span<const double> trace(const StationSeries& s, int record_years, int k);

// What a flow of the run's cards is.
enum class FlowKind { Recorded, Reconstituted, Generated };

// Builds a JobSeries from the flows of one job, given in the order of the card file. A
// recorded flow lands in its month of the record; a reconstituted month stays missing (it is
// not in the deck); generated flows are appended to their station in the order they come,
// taken from the pass in which the station's generated flows first appear (a later pass that
// lists a station again repeats the same flows).
class SeriesBuilder {
 public:
  explicit SeriesBuilder(const JobLabels& labels);

  // Adds a station to the job, in slot order; stations added by flows come after these.
  void station(int station);
  // `year` is the calendar year of month `month` (1-12) for the record, unused for generated
  // flows. Returns false, with `why` set, for a recorded month outside the record's years.
  bool flow(int pass, int station, FlowKind kind, int year, int month, double flow,
            std::string* why);
  // The generated flows one at a time, for a reader that keeps the place of a card's station:
  // the index of `station` whose generated flows pass `pass` gives, or -1 when an earlier pass
  // gave them (a station it does not know is added).
  int generated_index(int pass, int station);
  void generated(int index, double flow) {
    job_.stations[static_cast<std::size_t>(index)].generated.push_back(flow);
  }

  JobSeries take();

 private:
  StationSeries& series_of(int station);

  JobSeries job_;
  std::vector<int> generated_pass_;  // by station index; 0 until generated flows come
  std::size_t last_ = 0;             // the index of the station series_of() found last
};

}  // namespace flowsynth::validate
