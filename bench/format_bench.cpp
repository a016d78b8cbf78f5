// The record formatter on the program's two commonest record shapes: a row of a generated-flows
// listing (1X,I4,I6,12I8,I10) and a flow card (2I4,12I6), both of integers, and a row of real
// values (I6,18F7.3). Records go to an output unit that keeps only their count of bytes.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "records/fields.h"
#include "records/layout.h"
#include "records/record.h"
#include "records/units.h"

namespace flowsynth {
namespace {

class CountingOut : public OutUnit {
 public:
  CountingOut() : OutUnit(3, "bench") {}
  std::uint64_t bytes = 0;

 protected:
  void emit(const char*, std::size_t n) override { bytes += n; }
};

// Flows of one to four digits, like the monthly flows of a generated year.
std::int64_t flow(std::uint32_t& x) {
  x = x * 1103515245u + 12345u;
  return static_cast<std::int64_t>((x >> 8) % 4000);
}

// Writes one record a round, `record(out, x, n)` for rounds n = 1, 2, ..., and reports the
// bytes written.
template <class Record>
void bytes_of_records(benchmark::State& state, Record record) {
  CountingOut out;
  std::uint32_t x = 1;
  int n = 0;
  for (auto _ : state) record(out, x, ++n);
  out.flush();
  state.SetBytesProcessed(static_cast<std::int64_t>(out.bytes));
}

void GeneratedRow(benchmark::State& state) {
  const Layout row("(1X,I4,I6,12I8,I10)");
  bytes_of_records(state, [&](OutUnit& out, std::uint32_t& x, int year) {
    std::int64_t v[12], total = 0;
    for (auto& f : v) total += f = flow(x);
    write(out, row, 101, year, each(0, 11, [&](int m) { return v[m]; }), total);
  });
}
BENCHMARK(GeneratedRow);

void FlowCard(benchmark::State& state) {
  const Layout card("(2I4,12I6)");
  bytes_of_records(state, [&](OutUnit& out, std::uint32_t& x, int year) {
    std::int64_t v[12];
    for (auto& f : v) f = flow(x);
    write(out, card, 101, year, each(0, 11, [&](int m) { return v[m]; }));
  });
}
BENCHMARK(FlowCard);

void RealRow(benchmark::State& state) {
  const Layout row("(I6,18F7.3)");
  bytes_of_records(state, [&](OutUnit& out, std::uint32_t& x, int seq) {
    float r[18];
    for (auto& v : r) v = static_cast<float>(static_cast<double>(flow(x)) / 1024.0 - 9.0);
    write(out, row, seq, each(0, 17, [&](int k) { return r[k]; }));
  });
}
BENCHMARK(RealRow);

// One integer field on its own, the conversion without the layout walk.
void IntegerField(benchmark::State& state) {
  char field[8];
  std::uint32_t x = 1;
  for (auto _ : state) {
    put_int(field, 8, -1, flow(x));
    benchmark::DoNotOptimize(field);
  }
}
BENCHMARK(IntegerField);

}  // namespace
}  // namespace flowsynth

BENCHMARK_MAIN();
