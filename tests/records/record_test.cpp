/*
 * Checks how Fortran-style layouts drive the writing and reading of fixed-column records. On the
 * way out a RecordWriter takes values one by one, lets the layout place literals, blanks and line
 * ends around them, and closes the record with end(); write() does the same for a whole list of
 * values. On the way in a RecordReader takes a card from the deck when it is constructed and
 * further cards as the layout starts over. Both share the rule that a layout with values still to
 * come is taken up again on a new record.
 */
#include "records/record.h"

#include <gtest/gtest.h>

#include "records/errors.h"
#include "records/fields.h"
#include "support.h"

namespace flowsynth {
namespace {

// The callback may supply fewer values than the layout has fields, or none. The text is taken
// after end(), once the record is closed.
std::string out_of(const Layout& l, const std::function<void(RecordWriter&)>& fill) {
  MemoryOut u(3, "report");
  RecordWriter w(u, l);
  fill(w);
  w.end();
  return u.text();
}

TEST(Writer, LayoutWalk) {
  Layout twenty("(20I6)");
  EXPECT_EQ(out_of(twenty, [](RecordWriter& w) { for (int i = 1; i <= 18; ++i) w.i(i); }),
            "     1     2     3     4     5     6     7     8     9    10    11    12    13"
            "    14    15    16    17    18\n");

  Layout year("(/,' UNACCEPTABLE YEAR',I5)");
  EXPECT_EQ(out_of(year, [](RecordWriter& w) { w.i(1949); }), "\n UNACCEPTABLE YEAR 1949\n");

  Layout none("(/,' FREQUENCY STATISTICS')");
  EXPECT_EQ(out_of(none, [](RecordWriter&) {}), "\n FREQUENCY STATISTICS\n");

  // Values exhausted: literals and positions up to the next data descriptor are still written.
  Layout total("(/,'  STA  YEAR',12I8,6X,'TOTAL')");
  EXPECT_EQ(out_of(total, [](RecordWriter& w) { for (int i = 1; i <= 12; ++i) w.i(i); }),
            "\n  STA  YEAR       1       2       3       4       5       6       7       8"
            "       9      10      11      12      TOTAL\n");

  // A write that stops at its very first descriptor gives one empty record.
  Layout heading("(A1,/,' X',A23)");
  EXPECT_EQ(out_of(heading, [](RecordWriter&) {}), "\n");

  // Positions never add characters at the end of a record; skipped columns are blanks.
  Layout pos("(I2,5X)");
  EXPECT_EQ(out_of(pos, [](RecordWriter& w) { w.i(7); }), " 7\n");
  Layout tab("(T25,'Unit 3')");
  EXPECT_EQ(out_of(tab, [](RecordWriter&) {}), std::string(24, ' ') + "Unit 3\n");
  // T3 moves back to column 3, so x replaces C while DEF stays in the record.
  Layout back("('ABCDEF',T3,'x')");
  EXPECT_EQ(out_of(back, [](RecordWriter&) {}), "ABxDEF\n");

  Layout apos("(' IT''S',I2)");
  EXPECT_EQ(out_of(apos, [](RecordWriter& w) { w.i(1); }), " IT'S 1\n");

  // The $ holds back the line end, so a prompt leaves the line open.
  Layout prompt("(' Enter: ',$)");
  EXPECT_EQ(out_of(prompt, [](RecordWriter&) {}), " Enter: ");
}

TEST(Writer, LayoutIsTakenUpAgainAtItsLastTopLevelGroup) {
  // With no inner group the whole layout starts over: ten values fill the first record, and 11
  // goes through 1X,I7 again.
  Layout jc("(1X,I7,9I8)");
  std::string s = out_of(jc, [](RecordWriter& w) { for (int i = 1; i <= 12; ++i) w.i(i); });
  EXPECT_EQ(s, "       1       2       3       4       5       6       7       8       9      10\n"
               "      11      12\n");

  // One record takes 1 + 22 + 1 = 24 values. The layout then resumes at 11(I2,A1), so the second
  // record has neither the 1X nor the I4 in front.
  Layout grp("(1X,I4,11(I2,A1),I3)");
  s = out_of(grp, [](RecordWriter& w) {
    w.i(1);
    for (int k = 0; k < 11; ++k) { w.i(k); w.a("E"); }
    w.i(999);
    w.i(5);  // the group again, on a new record
    w.a("+");
  });
  EXPECT_EQ(s, "    1 0E 1E 2E 3E 4E 5E 6E 7E 8E 9E10E999\n 5+\n");

  // The repeat passes through the slash too, so an empty record comes before the second line of
  // text.
  Layout lead("(/,' X',I2)");
  EXPECT_EQ(out_of(lead, [](RecordWriter& w) { w.i(1); w.i(2); }), "\n X 1\n\n X 2\n");

  // A3 keeps the leftmost three characters of a longer text. Three values fill a record, so the
  // fourth, MNOP, meets A3 again and becomes MNO.
  Layout titles("(1X,A3,2A4)");
  s = out_of(titles, [](RecordWriter& w) {
    for (const char* t : {"ABCD", "EFGH", "IJKL", "MNOP", "QRST", "UVWX"}) w.a(t);
  });
  EXPECT_EQ(s, " ABCEFGHIJKL\n MNOQRSTUVWX\n");
}

// A layout of integer fields and blanks only is written in one go, the record blanked first: the
// same record, and the same fields counted as asterisks, as the values written one at a time.
TEST(Writer, IntegerRecordInOneGoIsTheOneWrittenFieldByField) {
  // The values lie on both sides of the field widths: -999 just fits I4, while -1000 needs five
  // characters and turns into asterisks.
  const std::int64_t kValues[] = {0,      7,      -1,    -999,     -1000,        9999,
                                  12345,  -12345, 99999, 123456789, 1234567890123, kNoInteger,
                                  INT64_MIN + 1};
  const struct {
    const char* layout;
    int fields;
  } layouts[] = {{"(1X,I4,I6,12I8,I10)", 15}, {"(2I4,12I6)", 14}, {"(I3,2X,I2.2,I5.3,3X,I1)", 4}};
  for (const auto& l : layouts) {
    const Layout layout(l.layout);
    for (std::size_t first = 0; first < std::size(kValues); ++first) {
      std::int64_t v[15];
      // The start moves through the table and wraps, so every field meets every value: from value
      // 12, field 0 gets INT64_MIN + 1 and field 1 gets 0.
      for (int k = 0; k < l.fields; ++k) v[k] = kValues[(first + k) % std::size(kValues)];
      MemoryOut whole(3, "report"), by_field(3, "report");
      long long whole_stars = 0, field_stars = 0;
      {
        AsteriskWatch watch(&whole);
        write(whole, layout, each(0, l.fields - 1, [&](int k) { return v[k]; }));
        whole_stars = watch.fields();
      }
      {
        AsteriskWatch watch(&by_field);
        RecordWriter w(by_field, layout);
        for (int k = 0; k < l.fields; ++k) w.i(v[k]);
        w.end();
        field_stars = watch.fields();
      }
      EXPECT_EQ(whole.text(), by_field.text()) << l.layout << " from value " << first;
      EXPECT_EQ(whole_stars, field_stars) << l.layout << " from value " << first;
    }
  }
}

TEST(Writer, ValueHelpers) {
  MemoryOut u(3, "report");
  Layout row("(I6,3F7.3)");
  Real v[3] = {Real(0.5), Real(-4.0), Real(1.0)};
  // Both bounds of each() are included, so 0 to 2 gives the three values that 3F7.3 takes.
  write(u, row, 101, each(0, 2, [&](int k) { return v[k]; }));
  EXPECT_EQ(u.text(), "   101  0.500 -4.000  1.000\n");
}

TEST(Reader, TwoJobControlCardsInOneRead) {
  test::Io io(test::deck({" 1950 10 1 0 0", "xxxxxxxx       7"}));
  // Wider fields: columns 2-8 then 8 each.
  test::Io io2(test::deck({"   1950      10       1       0     200     100       1       1       1       3",
                           "       1       0       2       0       0       0       0    2049",
                           "next"}));
  Layout jc("(1X,I7,9I8)");
  RecordReader r(io2.deck, jc, "the job-control cards");
  int v[18];
  // Ten values come from the first card and eight from the second, so v[10] is the first field of
  // card two.
  for (int& x : v) x = r.i();
  EXPECT_EQ(v[0], 1950);
  EXPECT_EQ(v[1], 10);
  EXPECT_EQ(v[9], 3);
  EXPECT_EQ(v[10], 1);
  EXPECT_EQ(v[12], 2);
  EXPECT_EQ(v[17], 2049);
  std::string_view next;
  // The second card has room for ten values and gave eight; the card after it must still be
  // unread.
  ASSERT_TRUE(io2.deck.next(&next));
  EXPECT_EQ(next, "next");
}

TEST(Reader, BlankAndShortLinesReadAsZero) {
  test::Io io(test::deck({"", " 12"}));
  Layout flow("(1X,I3,I4,12F6.0)");
  {
    RecordReader r(io.deck, flow, "a flow card");
    EXPECT_EQ(r.i(), 0);
    EXPECT_EQ(r.i(), 0);
    for (int k = 0; k < 12; ++k) EXPECT_EQ(r.f(), 0.0f);
  }
  // A new reader starts on the next card. Its I3 field covers columns 2 to 4, of which column 4 is
  // missing, and the value is still 12, not 120.
  RecordReader r(io.deck, flow, "a flow card");
  EXPECT_EQ(r.i(), 12);
}

TEST(Reader, TextItems) {
  test::Io io(test::deck({"ABCDEFGH"}));
  Layout t("(A1,A3,A4)");
  RecordReader r(io.deck, t, "a title card");
  // The buffers have no room for a terminating null, hence the explicit lengths in the
  // comparisons.
  char w1[4], w2[4], w3[2];
  r.a(w1, 4);
  r.a(w2, 4);
  r.a(w3, 2);
  EXPECT_EQ(std::string(w1, 4), "A   ");
  EXPECT_EQ(std::string(w2, 4), "BCD ");
  EXPECT_EQ(std::string(w3, 2), "GH");  // rightmost n characters of a wider field
}

TEST(Reader, UnreadableFieldAndEndOfFileAreFatal) {
  test::Io io(test::deck({" 101195012,5"}));
  Layout flow("(1X,I3,I4,12F6.0)");
  try {
    RecordReader r(io.deck, flow, "a flow card");
    r.i(Field{"station number"});
    r.i();
    r.f(Field{"flow of month", 1});
    FAIL() << "no error";
  } catch (const FatalError& e) {
    // 1X, I3 and I4 use up columns 1 to 8, so F6.0 covers 9 to 14. The card ends at column 12, yet
    // the carets mark the full field.
    EXPECT_EQ(e.text,
              "unit 1 (deck), card 1, columns 9-14 (flow of month 1): \"12,5\" is not a number\n"
              " 101195012,5\n"
              "        ^^^^^^");
    EXPECT_EQ(e.status, kExitInput);
  }
  try {
    // The deck's one card is used up, so the constructor itself throws, before a value is asked
    // for.
    RecordReader r(io.deck, flow, "a flow card");
    FAIL() << "no error";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.text, "unit 1 (deck): end of file while reading a flow card");
  }
}

}  // namespace
}  // namespace flowsynth
