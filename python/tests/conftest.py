"""The package's tests run the programs of FLOWSYNTH_BIN (the test command gives the GCC build's
folder) or else those on PATH, on the project's example and small decks of their own."""

import re
import subprocess
from pathlib import Path

import pytest

import flowsynth
from flowsynth import programs

ROOT = Path(__file__).resolve().parents[2]
DECKS = Path(__file__).resolve().parent / "decks"
COLORADO = ROOT / "examples" / "colorado"
# The Colorado deck's gauges and its scale (examples/colorado/make-deck.sh).
COLORADO_STATIONS = {"09095500": 102, "09152500": 103, "09180000": 104, "09180500": 105}
COLORADO_SCALE = 0.001

# The time of the run on every page heading: " 5-MAR-2001 09:07:03.04".
_STAMP = re.compile(r"\d{1,2}-[A-Z]{3}-\d{4} \d\d:\d\d:\d\d\.\d\d")


def masked(report):
    """A report with the time of its run masked, for comparing two runs."""
    return _STAMP.sub("<stamp>", report)


def has_deck_writer():
    """Whether the installed flowsynth-cards has the deck writer (to-deck)."""
    try:
        path = programs.program_path(programs.CARDS)
    except flowsynth.FlowsynthError:
        return False
    return subprocess.run([path, "to-deck", "--help"], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0


needs_deck_writer = pytest.mark.skipif(not has_deck_writer(),
                                       reason="flowsynth-cards has no to-deck")


def describes():
    """Whether the installed flowsynth-cards describes decks."""
    try:
        path = programs.program_path(programs.CARDS)
    except flowsynth.FlowsynthError:
        return False
    return subprocess.run([path, "describe", str(ROOT / "examples" / "basin.dat")],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0


needs_describe = pytest.mark.skipif(not describes(), reason="flowsynth-cards has no describe")


@pytest.fixture(scope="session")
def colorado():
    """The bundled example's run, shared by the tests that only read it."""
    deck = flowsynth.Deck.from_file(COLORADO / "colorado.dat", COLORADO_STATIONS,
                                    COLORADO_SCALE)
    return deck.run()
