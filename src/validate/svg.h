// A small writer of inline SVG for the validation report: shapes and text with classes that
// the page's style sheet colours, numbers written the same way on every machine, and the axis
// arithmetic the charts share (scales and round tick values).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace flowsynth::validate {

// Text with &, <, >, " and ' written as character references, for element content and
// attribute values alike. Example: "a<b & \"c\"" gives "a&lt;b &amp; &quot;c&quot;".
std::string escaped(std::string_view text);

// A coordinate with one decimal, rounded half away from zero, without a trailing ".0" and
// without a negative zero. Examples: 12.25 gives "12.3", 3.0 gives "3", -0.04 gives "0".
std::string coord(double v);

using Point = std::pair<double, double>;

// One <svg> element, written shape by shape. Class names and anchors are the caller's
// literals; every text goes through escaped().
class Svg {
 public:
  // An image of `width` x `height` pixels; `label` is what a screen reader says of it.
  Svg(double width, double height, std::string_view label);

  void rect(double x, double y, double w, double h, std::string_view cls);
  void line(double x1, double y1, double x2, double y2, std::string_view cls);
  void polyline(std::span<const Point> points, std::string_view cls);
  void polygon(std::span<const Point> points, std::string_view cls);
  void circle(double cx, double cy, double r, std::string_view cls);
  // `anchor` is "start", "middle" or "end".
  void text(double x, double y, std::string_view anchor, std::string_view cls,
            std::string_view content);
  // A group whose <title> the browser shows when the pointer rests on its shapes.
  void begin_group(std::string_view tooltip);
  void end_group();

  // The finished element; the writer is empty afterwards.
  std::string finish();

 private:
  void points(std::string_view element, std::span<const Point> pts, std::string_view cls);

  std::string out_;
  int open_groups_ = 0;
};

// A linear map from values lo..hi onto pixels from..to (to may be below from: the y axis).
struct Scale {
  double lo, hi, from, to;
  bool log = false;  // map log10 of the values (lo and hi above 0)
  double operator()(double v) const;
};

// Round tick values covering lo..hi: the step is 1, 2 or 5 times a power of ten, chosen so that
// there are about `target` steps, and the ticks are the multiples of the step from the first at
// or below lo to the first at or above hi. Example: 0.13..0.92 with target 4 gives step 0.2 and
// ticks 0, 0.2, 0.4, 0.6, 0.8, 1. A range of one value is widened by a tenth of the value
// either side (by 0.5 about 0).
std::vector<double> round_ticks(double lo, double hi, int target);

// The ticks of a logarithmic axis covering lo..hi (both above 0): the powers of ten, with 2 and
// 5 times each between them when hi / lo is below 1000. Example: 3..400
// gives 2, 5, 10, 20, 50, 100, 200, 500.
std::vector<double> log_ticks(double lo, double hi);

// A tick value written with as many decimals as the step between ticks needs. Examples: 0.4
// with step 0.2 gives "0.4", 1500 with step 500 gives "1500", 0 with step 0.05 gives "0.00",
// -0 gives "0".
std::string tick_label(double v, double step);

}  // namespace flowsynth::validate
