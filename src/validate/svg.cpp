/*
 * Builds an SVG element as one growing string and does the axis arithmetic for the charts. The Svg
 * constructor writes the opening tag, each shape call appends one element in drawing order, and
 * finish() closes what is still open and hands the string over. Coordinates are formatted through
 * append_coord(), while caller text and class names go through escaped(). Scale and the tick
 * functions keep no state and work apart from the writer.
 */
#include "validate/svg.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace flowsynth::validate {

std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // One pass over the input, so the ampersand of a reference just written is not itself escaped
  // again.
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

namespace {

// coord() appended to `out` without a string of its own: a month-by-month line has thousands.
void append_coord(std::string& out, double v) {
  // Working in whole tenths settles rounding and sign together: 12.25 becomes 123 and is written
  // 12.3, while -0.04 becomes 0 and so gets no minus sign.
  const long long tenths = std::llround(v * 10.0);  // llround rounds half away from zero
  const long long whole = (tenths < 0 ? -tenths : tenths) / 10;
  const long long digit = (tenths < 0 ? -tenths : tenths) % 10;
  char buf[32];
  char* at = buf;
  if (tenths < 0) *at++ = '-';
  // The last two bytes of the buffer are held back for the decimal point and its digit.
  at = std::to_chars(at, buf + sizeof buf - 2, whole).ptr;
  if (digit != 0) {
    *at++ = '.';
    *at++ = static_cast<char>('0' + digit);
  }
  out.append(buf, static_cast<std::size_t>(at - buf));
}

}  // namespace

std::string coord(double v) {
  std::string s;
  append_coord(s, v);
  return s;
}

// The viewBox has the same size as the image, so one unit of a shape's coordinates is one pixel.
Svg::Svg(double width, double height, std::string_view label) {
  out_ = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + coord(width) + "\" height=\"" +
         coord(height) + "\" viewBox=\"0 0 " + coord(width) + " " + coord(height) +
         "\" role=\"img\" aria-label=\"" + escaped(label) + "\">\n";
}

void Svg::rect(double x, double y, double w, double h, std::string_view cls) {
  out_ += "<rect x=\"" + coord(x) + "\" y=\"" + coord(y) + "\" width=\"" + coord(w) +
          "\" height=\"" + coord(h) + "\" class=\"" + escaped(cls) + "\"/>\n";
}

void Svg::line(double x1, double y1, double x2, double y2, std::string_view cls) {
  out_ += "<line x1=\"" + coord(x1) + "\" y1=\"" + coord(y1) + "\" x2=\"" + coord(x2) + "\" y2=\"" +
          coord(y2) + "\" class=\"" + escaped(cls) + "\"/>\n";
}

// The element name is written as given, without escaping; polyline() and polygon() pass fixed
// names.
void Svg::points(std::string_view element, std::span<const Point> pts, std::string_view cls) {
  out_ += "<";
  out_ += element;
  out_ += " points=\"";
  for (std::size_t i = 0; i < pts.size(); ++i) {
    if (i > 0) out_ += ' ';
    append_coord(out_, pts[i].first);
    out_ += ',';
    append_coord(out_, pts[i].second);
  }
  out_ += "\" class=\"" + escaped(cls) + "\"/>\n";
}

void Svg::polyline(std::span<const Point> pts, std::string_view cls) {
  points("polyline", pts, cls);
}

void Svg::polygon(std::span<const Point> pts, std::string_view cls) { points("polygon", pts, cls); }

void Svg::circle(double cx, double cy, double r, std::string_view cls) {
  out_ += "<circle cx=\"" + coord(cx) + "\" cy=\"" + coord(cy) + "\" r=\"" + coord(r) +
          "\" class=\"" + escaped(cls) + "\"/>\n";
}

void Svg::text(double x, double y, std::string_view anchor, std::string_view cls,
               std::string_view content) {
  out_ += "<text x=\"" + coord(x) + "\" y=\"" + coord(y) + "\" text-anchor=\"" + escaped(anchor) +
          "\" class=\"" + escaped(cls) + "\">" + escaped(content) + "</text>\n";
}

void Svg::begin_group(std::string_view tooltip) {
  out_ += "<g><title>" + escaped(tooltip) + "</title>\n";
  ++open_groups_;
}

void Svg::end_group() {
  // An end without a matching begin is ignored, which keeps the tags balanced.
  if (open_groups_ == 0) return;
  out_ += "</g>\n";
  --open_groups_;
}

std::string Svg::finish() {
  while (open_groups_ > 0) end_group();
  out_ += "</svg>\n";
  return std::move(out_);
}

// Values outside lo..hi are extrapolated, not clamped. On a log scale v must be above 0 as well,
// since its logarithm is taken.
double Scale::operator()(double v) const {
  const double a = log ? std::log10(lo) : lo, b = log ? std::log10(hi) : hi;
  const double x = log ? std::log10(v) : v;
  // A range of one value would divide by zero, so everything lands in the middle of the pixel
  // span.
  if (b == a) return (from + to) / 2.0;
  return from + (x - a) / (b - a) * (to - from);
}

std::vector<double> round_ticks(double lo, double hi, int target) {
  if (!(hi > lo)) {
    const double half = lo != 0.0 ? std::fabs(lo) * 0.1 : 0.5;
    lo -= half;
    hi += half;
  }
  const double raw = (hi - lo) / (target > 0 ? target : 1);
  // The power of ten at or below the raw step, leaving f from 1 up to 10. For 0.13..0.92 with
  // target 4, raw is 0.1975, mag 0.1 and f 1.975, so the step is 0.2 and the multiples run from 0
  // to 5.
  const double mag = std::pow(10.0, std::floor(std::log10(raw)));
  const double f = raw / mag;
  const double step = (f < 1.5 ? 1.0 : f < 3.5 ? 2.0 : f < 7.5 ? 5.0 : 10.0) * mag;
  // Ticks are whole multiples of the step, so that they are exact however far from 0 they lie;
  // the small slack keeps a bound that is itself a multiple from adding a tick beyond it.
  const long long first = static_cast<long long>(std::floor(lo / step + 1e-9));
  const long long last = static_cast<long long>(std::ceil(hi / step - 1e-9));
  std::vector<double> ticks;
  for (long long i = first; i <= last; ++i) ticks.push_back(static_cast<double>(i) * step);
  return ticks;
}

std::vector<double> log_ticks(double lo, double hi) {
  const int a = static_cast<int>(std::floor(std::log10(lo) + 1e-9));
  const int b = static_cast<int>(std::ceil(std::log10(hi) - 1e-9));
  std::vector<double> all;
  const bool fine = std::log10(hi / lo) < 3.0;
  for (int e = a; e <= b; ++e) {
    const double p = std::pow(10.0, e);
    all.push_back(p);
    // Nothing is added above the top power, which already reaches hi.
    if (fine && e < b) {
      all.push_back(2.0 * p);
      all.push_back(5.0 * p);
    }
  }
  // Keep the ticks from the last one at or below lo to the first one at or above hi.
  std::size_t from = 0, to = all.size() - 1;
  // The candidates ascend, so the last match going up is the largest tick not above lo, and the
  // last match going down is the smallest not below hi. For 3..400 the candidates 1 to 1000 are
  // cut to 2 to 500.
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i] <= lo * (1 + 1e-9)) from = i;
  for (std::size_t i = all.size(); i-- > 0;)
    if (all[i] >= hi * (1 - 1e-9)) to = i;
  return std::vector<double>(all.begin() + static_cast<long>(from),
                             all.begin() + static_cast<long>(to) + 1);
}

std::string tick_label(double v, double step) {
  // A step of 0.2 has a floored logarithm of -1 and gives one decimal; 500 gives -2, raised to 0.
  // The slack keeps a power of ten from gaining a decimal through rounding error.
  int decimals = static_cast<int>(-std::floor(std::log10(step) + 1e-9));
  if (decimals < 0) decimals = 0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string s = buf;
  // The sign is dropped only when every digit printed is zero, so -0.04 with step 1 reads 0.
  if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  return s;
}

}  // namespace flowsynth::validate
