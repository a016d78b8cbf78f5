// The decimal numbers, whole numbers and CSV fields of the conversions.
#include <gtest/gtest.h>

#include "csvcards/calendar.h"
#include "csvcards/csv.h"
#include "csvcards/decimal.h"
#include "csvcards/numbers.h"

namespace flowsynth::csvcards {
namespace {

// A value that fails to parse is recorded as a test failure but does not stop the helper, since
// ASSERT cannot be used in a function that returns a value. An empty result comes from
// scaled_whole and means that the product has no whole number to give.
std::optional<std::int64_t> scaled(const char* value, const char* scale) {
  Decimal v, s;
  const char* why = nullptr;
  EXPECT_TRUE(parse_decimal(value, &v, &why)) << value;
  EXPECT_TRUE(parse_decimal(scale, &s, &why)) << scale;
  return scaled_whole(v, s);
}

// The rounding is symmetrical about zero: -1500 x 0.001 is -1.5 and gives -2, where adding a half
// and taking the floor would give -1.
TEST(CsvDecimal, RoundsTheExactProductToWholeUnitsAHalfAwayFromZero) {
  struct Case {
    const char* value;
    const char* scale;
    std::int64_t whole;
  } cases[] = {
      {"1500", "0.001", 2},  // exactly 1.5: binary 0.001 would not decide it
      {"2500", "0.001", 3},  // a half rounds away from zero, never to even
      {"1499", "0.001", 1},
      {"-1500", "0.001", -2},
      {"-19607", "0.001", -20},  // the negative natural flow of the Colorado data
      {"-400", "0.001", 0},
      {"12.5", "1", 13},
      {"12.49", "1", 12},
      {"0.5e1", "1", 5},
      {"1.25E+2", "0.1", 13},  // 12.5
      {"76000", "1e-3", 76},
      {"+.5", "1", 1},
      {"7.", "2", 14},
      {"0", "0.001", 0},
      {"0.0000000000000000001", "1", 0},
      {"999999.4999", "1", 999999},
  };
  for (const Case& c : cases) {
    auto n = scaled(c.value, c.scale);
    // An empty optional must stop the test here, because the next line dereferences it.
    ASSERT_TRUE(n.has_value()) << c.value << " x " << c.scale;
    EXPECT_EQ(*n, c.whole) << c.value << " x " << c.scale;
  }
  EXPECT_FALSE(scaled("1e20", "1").has_value());  // beyond any card field
  // These 18 digits still parse, so the refusal has to come from the multiplication: the product,
  // about 1.2e20, is beyond a 64-bit integer, whose limit is about 9.2e18.
  EXPECT_FALSE(scaled("123456789012345678", "1000").has_value());
}

Decimal decimal(const char* text) {
  Decimal d;
  const char* why = nullptr;
  EXPECT_TRUE(parse_decimal(text, &d, &why)) << text;
  return d;
}

// Seven digits are counted from the first nonzero one, so 1 / 3 keeps seven decimals, while 123456
// / 1.9835 has five whole digits and keeps two. The whole part is never cut to seven: 999998 /
// 0.0003 keeps all ten digits. Zeros that end the decimals are dropped, as in 999999 / 1.000001,
// which is 999998.0 to seven digits and is written 999998.
TEST(CsvDecimal, AFlowDividedByItsScaleIsExactOrSevenSignificantDigits) {
  struct Case {
    std::int64_t whole;
    const char* scale;
    const char* text;
  } cases[] = {
      {76, "0.001", "76000"},
      {-19, "0.001", "-19000"},
      {76, "1000", "0.076"},
      {76, "1", "76"},
      {0, "0.3", "0"},
      {-5, "8", "-0.625"},
      {1, "3", "0.3333333"},
      {2, "3", "0.6666667"},         // rounded up
      {123456, "1.9835", "62241.49"},
      {999998, "0.0003", "3333326667"},  // every digit of the whole part, rounded
      {999999, "0.0003", "3333330000"},  // exact
      {7, "2.5e-2", "280"},
      {1, "1e20", "0.00000000000000000001"},  // 20 decimals: rounded, to 1 digit exact
      {3, "7e19", "0.00000000000000000004285714"},
      {999999, "1.000001", "999998"},
      {5, "0.5e1", "1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(unscaled(c.whole, decimal(c.scale)), c.text) << c.whole << " / " << c.scale;
}

// Whatever the scale, to-cards at the same scale gives back the flow of the card.
TEST(CsvDecimal, AFlowDividedAndMultipliedByItsScaleComesBack) {
  for (const char* scale : {"0.001", "1.9835", "0.0283168", "3", "7.777777777", "1e-9", "1e9",
                            "0.000810713", "123456.789"}) {
    const Decimal s = decimal(scale);
    // Seven significant digits are enough for these flows: rounding moves the quotient by at most
    // 5 parts in 10^7, which for 999999 comes to 0.4999995 after multiplying back, just under the
    // half that would change the whole number. Six digits would not hold this.
    for (std::int64_t whole : {0, 1, -1, 7, 99, 1000, 12345, 99999, 123457, 999999, -99999}) {
      const std::string text = unscaled(whole, s);
      const char* why = nullptr;
      Decimal back;
      ASSERT_TRUE(parse_decimal(text, &back, &why)) << text;
      EXPECT_EQ(scaled_whole(back, s), whole) << whole << " / " << scale << " = " << text;
    }
  }
}

// The last two cases are well-formed numbers, so they need reasons of their own. The 19-digit one
// would fit a 64-bit integer and is refused all the same, by its count of digits.
TEST(CsvDecimal, RefusesWhatIsNotAPlainDecimalNumber) {
  struct Case {
    const char* text;
    const char* why;
  } cases[] = {
      {"", "is not a number"},
      {"abc", "is not a number"},
      {"12a", "is not a number"},
      {"1,234", "is not a number"},
      {"1 234", "is not a number"},
      {"nan", "is not a number"},
      {"inf", "is not a number"},
      {"-", "is not a number"},
      {".", "is not a number"},
      {"1e", "is not a number"},
      {"1.2.3", "is not a number"},
      {"1e99999", "has an exponent too large"},
      {"1234567890123456789", "has more than 18 significant digits"},
  };
  for (const Case& c : cases) {
    Decimal d;
    // Reset for each case, so that a reason left by the case before cannot satisfy the comparison.
    const char* why = nullptr;
    EXPECT_FALSE(parse_decimal(c.text, &d, &why)) << c.text;
    EXPECT_STREQ(why, c.why) << c.text;
  }
  // Zeros at either end are not significant digits.
  Decimal d;
  const char* why = nullptr;
  EXPECT_TRUE(parse_decimal("000123456789012345678000.000", &d, &why));
  EXPECT_EQ(d.mant, 123456789012345678);
  // The three zeros before the point go into the exponent and the three after it vanish:
  // 123456789012345678 x 10^3.
  EXPECT_EQ(d.exp, 3);
}

TEST(CsvWhole, ReadsSignedDigitsOnly) {
  int v = 0;
  EXPECT_TRUE(parse_whole("1950", &v));
  EXPECT_EQ(v, 1950);
  EXPECT_TRUE(parse_whole("-3", &v));
  EXPECT_EQ(v, -3);
  // The last of these has ten digits and is refused although it would fit a 32-bit int.
  for (const char* bad : {"", "+", "1.0", "12x", "1e3", "1234567890"})
    EXPECT_FALSE(parse_whole(bad, &v)) << bad;
}

// Blanks around a field are dropped but those inside quotes are kept, and a doubled quote stands
// for one. A comma at the end of the line opens one more, empty field.
TEST(CsvSplit, QuotedFieldsAndBlanks) {
  struct Case {
    const char* line;
    std::vector<std::string> fields;
  } cases[] = {
      {"09072500,1921,1,49619", {"09072500", "1921", "1", "49619"}},
      {" a , b ,c ", {"a", "b", "c"}},
      {"\"Colorado, at Cisco\",1921,1,", {"Colorado, at Cisco", "1921", "1", ""}},
      {"\"say \"\"x\"\"\" , 2", {"say \"x\"", "2"}},
      {"\" padded \",1", {" padded ", "1"}},
      {",", {"", ""}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> f;
    const char* why = nullptr;
    ASSERT_TRUE(split_csv_line(c.line, &f, &why)) << c.line;
    EXPECT_EQ(f, c.fields) << c.line;
  }
  std::vector<std::string> f;
  const char* why = nullptr;
  EXPECT_FALSE(split_csv_line("\"open,1", &f, &why));
  EXPECT_STREQ(why, "has a quoted field that is not closed");
  EXPECT_FALSE(split_csv_line("\"a\"b,1", &f, &why));
  EXPECT_STREQ(why, "has text after a closing quote");
}

// The id with a leading blank needs quotes as much as the one with a comma, since the splitter
// would otherwise trim it.
TEST(CsvSplit, FieldsThatNeedQuotesGetThemAndSplitBack) {
  for (std::string id : {"09072500", "Colorado, at Cisco", "say \"x\"", " padded"}) {
    std::vector<std::string> f;
    const char* why = nullptr;
    ASSERT_TRUE(split_csv_line(csv_field(id) + ",1", &f, &why)) << id;
    EXPECT_EQ(f[0], id);
  }
  EXPECT_EQ(csv_field("09072500"), "09072500");
  EXPECT_EQ(csv_field("a,b"), "\"a,b\"");
}

// An analysis year carries the calendar year in which it opens. With October opening, January 1951
// is position 4 of card year 1950; with January opening, the two years are the same.
TEST(CsvCalendar, MonthsOfAnAnalysisYear) {
  struct Case {
    int opening, year, month;
    int card, position;
  } cases[] = {
      {10, 1950, 10, 1950, 1}, {10, 1950, 12, 1950, 3}, {10, 1951, 1, 1950, 4},
      {10, 1951, 9, 1950, 12}, {1, 1950, 1, 1950, 1},   {1, 1950, 12, 1950, 12},
      {4, 1950, 3, 1949, 12},  {4, 1950, 4, 1950, 1},   {12, 1951, 11, 1950, 12},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(card_year(c.year, c.month, c.opening), c.card) << c.opening << " " << c.month;
    EXPECT_EQ(month_position(c.month, c.opening), c.position) << c.opening << " " << c.month;
    // The way back starts from the expected card year and position, so each direction is checked
    // on its own.
    EXPECT_EQ(calendar_month(c.position, c.opening), c.month) << c.opening << " " << c.position;
    EXPECT_EQ(calendar_year(c.card, c.position, c.opening), c.year)
        << c.opening << " " << c.position;
  }
}

}  // namespace
}  // namespace flowsynth::csvcards
