"""The benchmark of the Python package: the flows of a 10,000-year run (bench.dat) read into a
DataFrame (Result.flows: flowsynth-cards to-csv --deck and the reading of its table) against
the time of the run itself (flowsynth, in Deck.run), both measured in this process, in rounds,
each run in a new folder. Prints the medians and the ratio.
Usage: python3 bench/python_flows.py DECK ROUNDS   (the programs from FLOWSYNTH_BIN or PATH)"""

import statistics
import sys
import tempfile
import time

import flowsynth


def main(deck_file, rounds):
    deck = flowsynth.Deck.from_file(deck_file)
    runs, reads, rows = [], [], 0
    with tempfile.TemporaryDirectory(prefix="flowsynth-bench-") as scratch:
        for i in range(rounds):
            # The last round's result is freed before the clock starts.
            result = None
            start = time.perf_counter()
            result = deck.run(f"{scratch}/{i}")
            ran = time.perf_counter()
            rows = len(result.flows)
            read = time.perf_counter()
            runs.append(ran - start)
            reads.append(read - ran)
    run, flows = statistics.median(runs), statistics.median(reads)
    print(f"flows of {deck_file} into a DataFrame ({rows:,} rows): run {run * 1000:.1f} ms, "
          f"flows {flows * 1000:.1f} ms = {flows / run:.2f} x the run (at most 10)")


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 9)
