/*
 * Draws three kinds of panel as SVG text: boxes or dots per item, a flow-duration band with
 * curves, and a month-by-month line. Each drawing function writes the title, gets round ticks for
 * the span of its values, and has vertical_axis draw the grid and return the scale that places the
 * marks. Undefined values are tested for and left out before they reach a scale. A box or duration
 * panel with nothing defined shows "no value" in place of axes.
 */
#include "validate/charts.h"

#include <algorithm>
#include <cmath>

#include "validate/sample_stats.h"
#include "validate/svg.h"

namespace flowsynth::validate {
namespace {

// Margins around the plotting area: the tick labels on the left, the title above, the item
// labels below.
constexpr double kLeft = 44, kRight = 8, kTop = 22, kBottom = 20;

// Both ends stay undefined until the first defined value, which sets them together, so an
// undefined lo means that nothing was taken. Taking 5, NaN and 2 gives lo 2 and hi 5.
struct Range {
  double lo = kUndefined, hi = kUndefined;
  void take(double v) {
    if (!defined(v)) return;
    if (!defined(lo) || v < lo) lo = v;
    if (!defined(hi) || v > hi) hi = v;
  }
};

// The frame, the grid and the tick labels of a vertical axis, the frame `right` pixels from
// the right edge; returns the scale.
Scale vertical_axis(Svg& svg, const std::vector<double>& ticks, bool log, double width,
                    double height, double step, double right = kRight) {
  // Pixels count downward, so the lowest tick sits at the bottom edge and the highest at the top:
  // 150 and 22 for a height of 170. The ticks must not be empty, since the first and last are the
  // ends of the scale.
  Scale y{ticks.front(), ticks.back(), height - kBottom, kTop, log};
  for (double t : ticks) {
    svg.line(kLeft, y(t), width - right, y(t), "grid");
    // A logarithmic axis has no constant step, so each tick serves as its own step for its label.
    svg.text(kLeft - 4, y(t) + 3.5, "end", "tick", tick_label(t, log ? t : step));
  }
  svg.rect(kLeft, kTop, width - kLeft - right, height - kTop - kBottom, "frame");
  return y;
}

// The title starts at the left edge, over the tick labels: a narrow panel keeps it whole.
void panel_title(Svg& svg, const std::string& title) {
  svg.text(4, 14, "start", "panel-title", title);
}

}  // namespace

std::string box_panel_svg(const BoxPanel& p) {
  Svg svg(p.width, p.height, p.title);
  panel_title(svg, p.title);
  Range r;
  for (const BoxItem& it : p.items) {
    r.take(it.recorded);
    r.take(it.target);
    // The axis has to cover just what will be drawn: every trace for dots, otherwise the two outer
    // quantiles, between which the other three lie.
    if (p.dots) {
      for (double v : it.traces) r.take(v);
    } else {
      r.take(it.spread.front());
      r.take(it.spread.back());
    }
  }
  // Returning here keeps undefined ends out of the ticks, and a panel without items away from the
  // division by their number below.
  if (!defined(r.lo)) {
    svg.text(p.width / 2, p.height / 2, "middle", "none", "no value");
    return svg.finish();
  }
  const std::vector<double> ticks = round_ticks(r.lo, r.hi, 4);
  const double step = ticks.size() > 1 ? ticks[1] - ticks[0] : 1.0;
  const Scale y = vertical_axis(svg, ticks, false, p.width, p.height, step);

  // Twelve items in a width of 300 get 248 / 12, about 20.7 pixels each, and a box half-width of
  // 6.2; from a slot of 40 pixels the half-width stays at 12.
  const double slot = (p.width - kLeft - kRight) / static_cast<double>(p.items.size());
  const double half = std::min(slot * 0.3, 12.0);
  for (std::size_t i = 0; i < p.items.size(); ++i) {
    const BoxItem& it = p.items[i];
    const double cx = kLeft + slot * (static_cast<double>(i) + 0.5);
    svg.text(cx, p.height - kBottom + 13, "middle", "tick", it.label);
    svg.begin_group(it.tooltip);
    if (p.dots) {
      for (double v : it.traces)
        if (defined(v)) svg.circle(cx, y(v), 2.0, "trace");
    } else if (defined(it.spread[0])) {
      // The whiskers run from the outer quantiles q[0] and q[4] to the quartiles q[1] and q[3],
      // which bound the box.
      const auto& q = it.spread;
      svg.line(cx, y(q[0]), cx, y(q[1]), "whisker");
      svg.line(cx, y(q[3]), cx, y(q[4]), "whisker");
      svg.line(cx - half / 2, y(q[0]), cx + half / 2, y(q[0]), "whisker");
      svg.line(cx - half / 2, y(q[4]), cx + half / 2, y(q[4]), "whisker");
      // The upper quartile has the smaller y, so it gives the top edge and the difference comes
      // out as a positive height.
      svg.rect(cx - half, y(q[3]), 2 * half, y(q[1]) - y(q[3]), "box");
      svg.line(cx - half, y(q[2]), cx + half, y(q[2]), "median");
    }
    if (defined(it.target)) {
      const double ty = y(it.target);
      svg.line(cx - half - 2, ty, cx + half + 2, ty, it.target_missed ? "target missed" : "target");
    }
    if (defined(it.recorded)) {
      const double ry = y(it.recorded);
      const Point diamond[] = {{cx, ry - 4.5}, {cx + 4.5, ry}, {cx, ry + 4.5}, {cx - 4.5, ry}};
      svg.polygon(diamond, it.outside ? "recorded outside" : "recorded");
    }
    svg.end_group();
  }
  return svg.finish();
}

std::string duration_panel_svg(const DurationPanel& p) {
  Svg svg(p.width, p.height, p.title);
  panel_title(svg, p.title);
  Range r;
  // The median curve is not taken, as it lies between the low and high quantiles.
  for (const std::vector<double>* v : {&p.recorded, &p.low, &p.high})
    for (double f : *v) r.take(f);
  if (!defined(r.lo)) {
    svg.text(p.width / 2, p.height / 2, "middle", "none", "no value");
    return svg.finish();
  }
  // One flow at or below 0 turns the whole axis linear, because it has no logarithm.
  const bool log = r.lo > 0.0;
  const std::vector<double> ticks = log ? log_ticks(r.lo, r.hi) : round_ticks(r.lo, r.hi, 4);
  const double step = ticks.size() > 1 ? ticks[1] - ticks[0] : 1.0;
  // Room on the right for half of the label "100%" centred on the frame's edge.
  const double right = 16;
  const Scale y = vertical_axis(svg, ticks, log, p.width, p.height, step, right);
  const Scale x{0.0, 100.0, kLeft, p.width - right};
  for (double t : {0.0, 25.0, 50.0, 75.0, 100.0})
    svg.text(x(t), p.height - kBottom + 13, "middle", "tick", tick_label(t, 25.0) + "%");

  // The band of the traces: along the 97.5% line and back along the 2.5% line.
  std::vector<Point> band, mid, rec;
  for (std::size_t i = 0; i < p.percent.size(); ++i)
    if (defined(p.high[i])) band.push_back({x(p.percent[i]), y(p.high[i])});
  // The low curve is walked backward so that the outline closes without crossing itself: up to 90%
  // on the high curve, then from 90% down. The unsigned index is tested before it is decremented,
  // which ends the loop after 0.
  for (std::size_t i = p.percent.size(); i-- > 0;)
    if (defined(p.low[i])) band.push_back({x(p.percent[i]), y(p.low[i])});
  for (std::size_t i = 0; i < p.percent.size(); ++i) {
    if (defined(p.mid[i])) mid.push_back({x(p.percent[i]), y(p.mid[i])});
    if (defined(p.recorded[i])) rec.push_back({x(p.percent[i]), y(p.recorded[i])});
  }
  if (!band.empty()) svg.polygon(band, "band");
  if (!mid.empty()) svg.polyline(mid, "median-line");
  if (!rec.empty()) svg.polyline(rec, "recorded-line");
  return svg.finish();
}

std::string series_panel_svg(const SeriesPanel& p) {
  Svg svg(p.width, p.height, p.title);
  panel_title(svg, p.title);
  // The span comes from the caller and not from the flows, so that several panels can share one
  // axis.
  const std::vector<double> ticks = round_ticks(p.lo, p.hi, 3);
  const double step = ticks.size() > 1 ? ticks[1] - ticks[0] : 1.0;
  const double right = 16;
  const Scale y = vertical_axis(svg, ticks, false, p.width, p.height, step, right);
  const double years = static_cast<double>(p.flows.size()) / 12.0;
  if (years <= 0) return svg.finish();
  const Scale x{0.0, years, kLeft, p.width - right};
  // A year label at each round step of the years, at the start of its year.
  const std::vector<double> marks = round_ticks(p.first_year, p.first_year + years, 8);
  // A step below one year would put labels inside a year, so it is held at 1 or more.
  const double year_step = std::max(1.0, marks.size() > 1 ? marks[1] - marks[0] : 1.0);
  // Labels start at the first multiple of the step not before the first year: from year 1 with a
  // step of 5, the first is 5, placed 4 years along.
  for (double v = std::ceil(p.first_year / year_step) * year_step; v <= p.first_year + years;
       v += year_step)
    svg.text(x(v - p.first_year), p.height - kBottom + 13, "middle", "tick", tick_label(v, 1.0));
  std::vector<Point> run;
  const char* cls = p.recorded ? "recorded-line thin" : "median-line thin";
  for (std::size_t t = 0; t < p.flows.size(); ++t) {
    if (defined(p.flows[t])) {
      // Each flow is placed at the middle of its month, the first at 0.5 / 12 of a year.
      run.push_back({x((static_cast<double>(t) + 0.5) / 12.0), y(p.flows[t])});
      continue;
    }
    // A gap ends the run, so no line is drawn across the missing months.
    if (!run.empty()) svg.polyline(run, cls);
    run.clear();
  }
  // The last run has no gap after it to draw it.
  if (!run.empty()) svg.polyline(run, cls);
  return svg.finish();
}

}  // namespace flowsynth::validate
