// The two kinds of chart of the validation report, drawn as inline SVG: a panel of boxes (the
// distribution of one statistic over the traces, one box per month or per statistic, with the
// record's value on it) and a flow-duration panel (the record's curve in the traces' band).
#pragma once

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace flowsynth::validate {

// One box: the distribution of a statistic over the traces and the recorded value.
struct BoxItem {
  std::string label;             // under the box ("Oct")
  std::array<double, 5> spread;  // the 2.5, 25, 50, 75 and 97.5% quantiles; NaN: no box
  std::vector<double> traces;    // every trace's value, drawn as dots in a panel of few traces
  double recorded;               // NaN: no mark
  double target = std::nan("");  // the statistic the generation was built from; NaN: none
  bool target_missed = false;    // the target lies outside the central 95%
  bool outside = false;          // the recorded value lies outside the central 95%
  std::string tooltip;           // the numbers, shown when the pointer rests on the box
};

struct BoxPanel {
  std::string title;
  std::vector<BoxItem> items;
  bool dots = false;  // draw each trace's value instead of the box
  double width = 300, height = 170;
};

// The panel as an <svg> element. The vertical axis covers every value drawn, with round ticks
// and grid lines; an item with nothing to draw leaves its place empty.
std::string box_panel_svg(const BoxPanel& panel);

struct DurationPanel {
  std::string title;
  std::vector<double> percent;         // exceedance percentages, ascending
  std::vector<double> recorded;        // the record's flow at each (NaN: none)
  std::vector<double> low, mid, high;  // the traces' 2.5, 50 and 97.5% quantiles at each
  double width = 300, height = 200;
};

// The panel as an <svg> element: exceedance percentage across (0-100), flow up, on a
// logarithmic axis when every flow drawn is above 0, else a linear one.
std::string duration_panel_svg(const DurationPanel& panel);

// A run of monthly flows drawn month after month: the record or one trace.
struct SeriesPanel {
  std::string title;
  std::vector<double> flows;  // 12 per year; NaN: a gap in the line
  int first_year = 1;         // the label of the first year on the axis
  double lo = 0, hi = 1;      // the flows the vertical axis covers (the same for a station's)
  bool recorded = false;      // drawn in the record's colour
  double width = 1200, height = 120;
};

// The panel as an <svg> element: the years across, labelled at round steps, the flow up.
std::string series_panel_svg(const SeriesPanel& panel);

}  // namespace flowsynth::validate
