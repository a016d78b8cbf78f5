"""A run of flowsynth on a deck, and what it left: the report, the card file, the exit status
and the notes on standard error; the flows and statistics of the card file and the validation
page's numbers are read from the companion programs' CSV tables when first asked for."""

import os
import sys
import tempfile
import warnings
import weakref
from pathlib import Path

from . import programs, tables


class FlowsynthWarning(UserWarning):
    """A run that ended with exit status 1: a job was abandoned for a data error or cut short
    (the warning's text is the program's notes; the report says more)."""


class Result:
    """The files and figures of one run.

    folder: the folder of the run's files (a temporary one unless run() was given one; it is
        removed when the Result is no longer used);
    deck, report_path, cards: the paths of the deck, the report and the card file;
    status: the exit status of flowsynth, 0 (every job ran through) or 1 (a job was abandoned
        or cut short: the notes and the report say which);
    notes: the lines flowsynth wrote on standard error;
    stations, scale: what to-csv is given to write the flows in the CSV's identifiers and units.
    """

    def __init__(self, folder, deck, report_path, cards, status, notes, stations, scale,
                 keep=None):
        self.folder = Path(folder)
        self.deck = Path(deck)
        self.report_path = Path(report_path)
        self.cards = Path(cards)
        self.status = status
        self.notes = notes
        self.stations = dict(stations or {})
        self.scale = scale
        self._keep = keep  # the temporary folder, removed with the Result
        if keep is not None:
            # Removed when the Result goes, quietly: the folder's own finalizer would warn of
            # an implicit clean-up.
            weakref.finalize(self, keep.cleanup)
        self._report = None
        self._flows = None
        self._statistics = None

    def __repr__(self):
        return f"<flowsynth.Result status {self.status}, cards {self.cards}>"

    @property
    def report(self):
        """The text of the printed report (each page opens with a form feed)."""
        if self._report is None:
            # As written, byte for byte: no translation of line ends.
            self._report = self.report_path.read_bytes().decode("latin-1")
        return self._report

    def _conversion(self):
        options = []
        for ident, number in self.stations.items():
            options += ["--station", f"{ident}={number}"]
        if self.scale is not None:
            options += ["--scale", repr(float(self.scale))]
        return options

    def _read_cards(self):
        # The flows go to a file, not a pipe: the 19 MB of a 10,000-year run's flows passed
        # through a pipe 64 kB at a time took as long again as the conversion itself.
        with tempfile.TemporaryDirectory(prefix="flowsynth-") as scratch:
            flows, statistics = Path(scratch) / "flows.csv", Path(scratch) / "statistics.csv"
            with open(flows, "wb") as out:
                programs.call(programs.CARDS, ["to-csv", "--deck", self.deck,
                                               *self._conversion(), "--statistics", statistics,
                                               self.cards], stdout=out)
            self._flows = tables.read_flows(flows)
            self._statistics = tables.read_statistics(statistics)

    @property
    def flows(self):
        """Every flow of the card file, one row each: job, pass, station_id, kind (recorded,
        reconstituted or generated), period (the generation period; <NA> for the completed
        record), year (the calendar year of the record, or the synthetic year number), month
        (the calendar month), flow (in the units of the CSV the deck was made from)."""
        if self._flows is None:
            self._read_cards()
        return self._flows

    @property
    def statistics(self):
        """The punched statistics of the completed record: job, pass, station_id, statistic
        (same_month_correlation, lag_one_correlation, mean, std_dev, skew, increment),
        other_station_id, month, value (in card units)."""
        if self._statistics is None:
            self._read_cards()
        return self._statistics

    def validate(self, page, csv=None, job=None):
        """Writes the validation page PAGE (one HTML file) of the run and returns the numbers it
        draws as a DataFrame: job, statistic, station, with_station (the stations as in
        `flows`, where the page names the card stations), month, exceedance_percent, source
        (recorded, target: the statistic the generation was built from, trace or traces),
        trace, quantile, value (in card units). CSV names a file to keep the page's own table
        in too; JOB the job to compare (by default every job that generated flows)."""
        return validate(self, page, csv=csv, job=job)


def validate(result, page, csv=None, job=None):
    """The validation page of RESULT (a Result) in PAGE, and its numbers as a DataFrame; see
    Result.validate."""
    options = ["--deck", result.deck, "-o", page]
    if job is not None:
        options += ["--job", int(job)]
    with tempfile.TemporaryDirectory(prefix="flowsynth-") as scratch:
        numbers = Path(scratch) / "validation.csv" if csv is None else csv
        programs.call(programs.VALIDATE, [*options, "--csv", numbers, result.cards])
        frame = tables.read_validation(numbers)
    # The page names the card stations; the table names them as the flows do.
    identifiers = {str(number): ident for ident, number in result.stations.items()}
    if identifiers:
        for column in ("station", "with_station"):
            frame[column] = frame[column].map(lambda s: identifiers.get(s, s))
    return frame


def _caller_level():
    """The stack level, for warnings.warn called by the function that calls this, of the first
    caller outside the package: the user's line, however the package was entered."""
    package = os.path.dirname(os.path.abspath(__file__))
    def inside(frame):
        return os.path.dirname(os.path.abspath(frame.f_code.co_filename)) == package

    frame, level = sys._getframe(2), 2
    while frame is not None and inside(frame):
        frame, level = frame.f_back, level + 1
    return level


def run_deck(text, folder=None, name="deck", own_file=None, stations=None, scale=None):
    """Runs flowsynth on the deck TEXT in FOLDER (a temporary folder when None), its files
    NAME.dat, NAME.rpt and NAME.crd; OWN_FILE is the deck's own file, not written again when it
    is FOLDER/NAME.dat. Status 2, 3 or 64 raise FlowsynthError; status 1 warns."""
    keep = None
    if folder is None:
        keep = tempfile.TemporaryDirectory(prefix="flowsynth-")
        folder = keep.name
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    deck, report, cards = (folder / f"{name}{suffix}" for suffix in (".dat", ".rpt", ".crd"))
    if own_file is None or not (deck.exists() and deck.samefile(own_file)):
        deck.write_bytes(text.encode("latin-1"))
    # The program runs in the folder and is given the files' own names, which its messages
    # then show.
    status, _, notes = programs.call(
        programs.FLOWSYNTH, [programs.file_argument(p.name) for p in (deck, report, cards)],
        accept=(0, 1), cwd=folder, stdout=None)
    if status == 1:
        warnings.warn("\n".join(notes) or "a job was abandoned", FlowsynthWarning,
                      stacklevel=_caller_level())
    return Result(folder, deck, report, cards, status, notes, stations, scale, keep)


__all__ = ["Result", "FlowsynthWarning", "validate", "run_deck"]
