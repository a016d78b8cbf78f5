// The SVG writer and the axis arithmetic of the validation charts: escaping, coordinates, tick
// values and labels (tables of worked examples), and the panels drawn from them.
#include "validate/svg.h"

#include <gtest/gtest.h>

#include "validate/charts.h"
#include "validate/sample_stats.h"

namespace flowsynth::validate {
namespace {

// Counts plain substrings, so callers put the closing quote or tag in the pattern:
// class="recorded" then matches neither "recorded outside" nor "recorded-line". The search resumes
// one character after each match, so overlapping matches would count too.
int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(SvgText, EscapesAndCoordinates) {
  EXPECT_EQ(escaped("a<b & \"c\" 'd'>"), "a&lt;b &amp; &quot;c&quot; &#39;d&#39;&gt;");
  // Coordinates keep one decimal at most, halves going away from zero: 12.25 gives 12.3 and -0.05
  // gives -0.1. A trailing .0 is dropped, and -0.04 must come out as 0, without a minus sign.
  struct Case {
    double v;
    const char* want;
  } cases[] = {{12.25, "12.3"}, {3.0, "3"},        {-0.04, "0"},       {-0.05, "-0.1"},
               {0.05, "0.1"},   {-12.34, "-12.3"}, {1234.5, "1234.5"}, {0.0, "0"}};
  for (const Case& c : cases) EXPECT_EQ(coord(c.v), c.want) << c.v;
}

// The target is only approximate: the step is a round number near the range over the target, and
// the ticks run outward to cover both bounds. For 53 to 1187, 1134 / 4 = 283.5 leads to a step of
// 200 and seven ticks, 0 to 1200.
TEST(SvgAxis, RoundTicks) {
  struct Case {
    double lo, hi;
    int target;
    std::vector<double> want;
  } cases[] = {
      {0.13, 0.92, 4, {0, 0.2, 0.4, 0.6, 0.8, 1.0}},
      {-4.577, 0.744, 4, {-5, -4, -3, -2, -1, 0, 1}},
      {53, 1187, 4, {0, 200, 400, 600, 800, 1000, 1200}},
      {0, 1, 4, {0, 0.2, 0.4, 0.6, 0.8, 1.0}},        // bounds on a tick add no tick beyond them
      {112, 112, 4, {100, 105, 110, 115, 120, 125}},  // one value: widened by a tenth
      {0, 0, 4, {-0.6, -0.4, -0.2, 0, 0.2, 0.4, 0.6}},
  };
  for (const Case& c : cases) {
    const std::vector<double> got = round_ticks(c.lo, c.hi, c.target);
    ASSERT_EQ(got.size(), c.want.size()) << c.lo << ".." << c.hi;
    // Multiples of a step such as 0.2 are not exact in binary, hence the tolerance.
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.want[i], 1e-12);
  }
}

TEST(SvgAxis, LogTicksAndLabels) {
  // Over a shorter range the ticks are 1, 2 and 5 times the powers of ten, taken outward: 3 goes
  // down to 2 and 400 up to 500.
  const std::vector<double> fine = log_ticks(3, 400);
  EXPECT_EQ(fine, (std::vector<double>{2, 5, 10, 20, 50, 100, 200, 500}));
  // A thousandfold range and more: the powers of ten only.
  EXPECT_EQ(log_ticks(3, 4000), (std::vector<double>{1, 10, 100, 1000, 10000}));
  EXPECT_EQ(log_ticks(10, 100), (std::vector<double>{10, 20, 50, 100}));

  // The step, not the value, sets the number of decimals, so that labels along one axis agree: 0
  // reads "0.00" at step 0.05. Negative zero loses its sign.
  struct Case {
    double v, step;
    const char* want;
  } cases[] = {{0.4, 0.2, "0.4"}, {1500, 500, "1500"}, {0, 0.05, "0.00"},
               {-0.0, 1, "0"},    {-2, 2, "-2"},       {0.25, 0.05, "0.25"}};
  for (const Case& c : cases) EXPECT_EQ(tick_label(c.v, c.step), c.want) << c.v;
}

TEST(SvgAxis, ScalesMapValuesOntoPixels) {
  const Scale y{0, 10, 100, 0};  // upward: 0 at the bottom (pixel 100)
  EXPECT_DOUBLE_EQ(y(0), 100);
  EXPECT_DOUBLE_EQ(y(2.5), 75);
  // The last member makes the scale logarithmic: 10 lies one of the three decades above 1, a third
  // of 300 pixels.
  const Scale l{1, 1000, 0, 300, true};
  EXPECT_DOUBLE_EQ(l(10), 100);
  EXPECT_DOUBLE_EQ(l(1000), 300);
}

TEST(SvgWriter, ShapesGroupsAndClosing) {
  Svg svg(100, 50, "a \"chart\"");
  svg.begin_group("March & April");
  svg.rect(1, 2, 3, 4, "box");
  const Point tri[] = {{0, 0}, {1.25, 2}, {3, -0.04}};
  svg.polygon(tri, "recorded");
  svg.text(5, 6, "middle", "tick", "<1>");
  const std::string s = svg.finish();  // closes the open group
  // The whole text is compared, so attribute order, line breaks, escaping and coordinate rounding
  // are all pinned here.
  EXPECT_EQ(s,
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"50\" "
            "viewBox=\"0 0 100 50\" role=\"img\" aria-label=\"a &quot;chart&quot;\">\n"
            "<g><title>March &amp; April</title>\n"
            "<rect x=\"1\" y=\"2\" width=\"3\" height=\"4\" class=\"box\"/>\n"
            "<polygon points=\"0,0 1.3,2 3,0\" class=\"recorded\"/>\n"
            "<text x=\"5\" y=\"6\" text-anchor=\"middle\" class=\"tick\">&lt;1&gt;</text>\n"
            "</g>\n</svg>\n");
}

// The spread is always 1 to 5 and there are always two traces; a test that needs an item without a
// spread must overwrite it afterwards.
BoxItem box(double recorded, bool outside) {
  BoxItem it;
  it.label = "J";
  it.spread = {1, 2, 3, 4, 5};
  it.traces = {1.5, 4.5};
  it.recorded = recorded;
  it.outside = outside;
  it.tooltip = "tip";
  return it;
}

TEST(Charts, BoxPanelDrawsABoxAndAMarkPerItem) {
  BoxPanel p;
  p.title = "Mean flow";
  p.items = {box(3, false), box(9, true), box(kUndefined, false)};
  p.items[2].spread.fill(kUndefined);
  const std::string s = box_panel_svg(p);
  EXPECT_EQ(count(s, "class=\"box\""), 2);  // the third item has no spread
  EXPECT_EQ(count(s, "class=\"median\""), 2);
  EXPECT_EQ(count(s, "class=\"whisker\""), 8);  // two stems and two caps a box
  EXPECT_EQ(count(s, "class=\"recorded\""), 1);
  EXPECT_EQ(count(s, "class=\"recorded outside\""), 1);
  // The tooltip is written even for the item with neither box nor mark.
  EXPECT_EQ(count(s, "<title>tip</title>"), 3);
  // The axis reaches the recorded 9, beyond the boxes.
  EXPECT_NE(s.find(">10</text>"), std::string::npos);

  p.dots = true;
  const std::string d = box_panel_svg(p);
  EXPECT_EQ(count(d, "class=\"box\""), 0);
  // Dots are drawn from the traces, not the spread: three items of two traces each, including the
  // item whose spread is undefined.
  EXPECT_EQ(count(d, "class=\"trace\""), 6);

  BoxPanel empty;
  empty.title = "Lowest 54 months";
  empty.items = {box(kUndefined, false)};
  empty.items[0].spread.fill(kUndefined);
  EXPECT_NE(box_panel_svg(empty).find(">no value</text>"), std::string::npos);
}

TEST(Charts, DurationPanelLogarithmicUnlessAFlowIsZero) {
  DurationPanel p;
  p.title = "Station 102";
  p.percent = {1, 50, 99};
  p.recorded = {900, 100, 20};
  p.low = {800, 90, 15};
  p.mid = {850, 95, 18};
  p.high = {950, 110, 25};
  std::string s = duration_panel_svg(p);
  EXPECT_EQ(count(s, "class=\"band\""), 1);
  EXPECT_EQ(count(s, "class=\"recorded-line\""), 1);
  EXPECT_NE(s.find(">1000</text>"), std::string::npos);  // decades: 10, 100, 1000
  EXPECT_NE(s.find(">10</text>"), std::string::npos);
  // A single zero in any of the curves is enough to rule out the logarithmic axis, since zero has
  // no logarithm.
  p.low[2] = 0;
  s = duration_panel_svg(p);
  EXPECT_NE(s.find(">0</text>"), std::string::npos);  // linear from 0
  EXPECT_EQ(s.find(">10</text>"), std::string::npos);
}

}  // namespace
}  // namespace flowsynth::validate
