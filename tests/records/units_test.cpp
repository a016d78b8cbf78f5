// Output units: records pasted as text, written out in blocks at the very places the records
// written one by one would be, so that a disk that fills up leaves the same whole lines.
#include "records/units.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/record.h"

namespace flowsynth {
namespace {

// Keeps the size of every block the unit writes out.
class BlockSizes : public OutUnit {
 public:
  BlockSizes() : OutUnit(3, "report") {}
  std::vector<std::size_t> sizes;
  std::string text;

 protected:
  void emit(const char* p, std::size_t n) override {
    sizes.push_back(n);
    text.append(p, n);
  }
};

// Rows of 117 and 80 characters and empty ones, over several blocks: once through the record
// writer, once written to text beforehand and pasted in pieces, as the rows of each station of
// a period come.
void write_rows(OutUnit& u) {
  const Layout row("(1X,I4,I6,12I8,I10)"), card("(2I4,12I6)"), empty("()");
  for (int i = 0; i < 60000; ++i) {
    if (i % 3 == 0)
      write(u, row, 101, 1950 + i, each(1, 13, [&](int k) { return k * i; }));
    else if (i % 3 == 1)
      write(u, card, 101, 1950 + i, each(1, 12, [&](int k) { return k; }));
    else
      write(u, empty);
  }
}

TEST(OutUnitRecords, PastedRecordsFillBlocksAsTheRecordWriter) {
  BlockSizes one_by_one, beforehand, pasted;
  write_rows(one_by_one);
  one_by_one.flush();
  write_rows(beforehand);
  beforehand.flush();
  const std::string& rows = beforehand.text;
  for (std::size_t at = 0; at < rows.size();) {
    std::size_t end = rows.find('\n', at + 20000);
    end = end == std::string::npos ? rows.size() : end + 1;
    pasted.records(std::string_view(rows).substr(at, end - at));
    at = end;
  }
  pasted.flush();
  EXPECT_GT(one_by_one.sizes.size(), 3u);
  EXPECT_EQ(pasted.sizes, one_by_one.sizes);
  EXPECT_TRUE(pasted.text == one_by_one.text);
}

}  // namespace
}  // namespace flowsynth
