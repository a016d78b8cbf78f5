"""A deck: the card images of one run, read from a deck file or written by the deck writer
(flowsynth-cards to-deck) from a DataFrame of monthly flows and the named choices of a job."""

import re
import tempfile
from pathlib import Path

import pandas as pd

from . import programs
from .programs import FlowsynthError
from .result import run_deck

FRAME_COLUMNS = ["station_id", "year", "month", "flow"]

# The deck writer's note of each station's card number, as to-cards writes it:
# "flowsynth-cards: station 09152500 is card station 1 (numbered in order of first appearance)".
_NUMBERED = re.compile(r"^flowsynth-cards: station (?P<id>.+) is card station (?P<number>\d+)\b")


class Deck:
    """The card images of a deck (`text`), with what reading its run's cards back needs:
    `stations`, the card station number of each station identifier (to-cards' --station
    ID=N), and `scale`, the card units per CSV unit; `path` is the deck's file (None for a deck
    written from a DataFrame), `notes` the deck writer's lines on standard error."""

    def __init__(self, text, path=None, stations=None, scale=None, notes=()):
        self.text = text
        self.path = None if path is None else Path(path)
        self.stations = dict(stations or {})
        self.scale = scale
        self.notes = list(notes)

    def __repr__(self):
        where = self.path if self.path is not None else "from a DataFrame"
        return f"<flowsynth.Deck {where}, {self.text.count(chr(10))} cards>"

    @classmethod
    def from_file(cls, path, stations=None, scale=None):
        """The deck of the file PATH. STATIONS (identifier -> card station number) and SCALE
        (card units per CSV unit) are those the deck's flow cards were made with, so that the
        run's flows come back in the CSV's identifiers and units; without them the flows carry
        the card station numbers and card units."""
        path = Path(path)
        # The cards as they are in the file, line ends and all.
        return cls(path.read_bytes().decode("latin-1"), path, stations, scale)

    @classmethod
    def from_frame(cls, frame, *, opening_month, stations=None, scale=None, first_year=None,
                   last_year=None, negative_as_missing=False, columns=None, title=None,
                   generate_years=None, period_years=None, record_periods=None,
                   punch_flows=False, punch_statistics=False, generalized=False,
                   combinations=(), tandems=(), consistency=(), passes=(), projections=None,
                   projection_start=None, projection_end=None):
        """The deck that flowsynth-cards to-deck writes from FRAME, a DataFrame of monthly
        flows with the columns station_id, year, month (calendar) and flow (missing: NaN),
        one row per station and month (COLUMNS maps these names to the frame's own, as
        {"station_id": "site_no", "flow": "value"}).

        The keyword arguments are the deck writer's options (flowsynth-cards --help):
          opening_month (--opening-month, required), stations ({id: card number},
          --station), scale, first_year, last_year, negative_as_missing: as for to-cards;
          title: a title line or up to three (--title);
          generate_years (NYRG), period_years (NYMXG), record_periods (MXRCS): numbers;
          punch_flows (IPCHQ), punch_statistics (IPCHS), generalized (IGNRL 2): True/False;
          combinations: up to two, each {id: factor} or [(id, factor), ...] (NCOMB);
          tandems: up to five, {downstream: [upstream, ...]} or [(downstream, [upstream, ...])]
            (NTNDM);
          consistency: up to five (independent, dependent) pairs (NCSTY);
          passes: the stations of each pass, in slot order (NPASS);
          projections (NPROJ), projection_start ("YYYY-MM" or (year, month): IYRPJ, MTHPJ),
          projection_end (LYRPJ).
        A choice the writer refuses raises FlowsynthError with its message; an error in a row
        of the table names the row (`row`, the frame's index label) as well.
        """
        options = _writer_options(
            opening_month=opening_month, stations=stations, scale=scale,
            first_year=first_year, last_year=last_year,
            negative_as_missing=negative_as_missing, title=title,
            generate_years=generate_years, period_years=period_years,
            record_periods=record_periods, punch_flows=punch_flows,
            punch_statistics=punch_statistics, generalized=generalized,
            combinations=combinations, tandems=tandems, consistency=consistency, passes=passes,
            projections=projections, projection_start=projection_start,
            projection_end=projection_end)
        table = _flow_table(frame, columns)
        with tempfile.TemporaryDirectory(prefix="flowsynth-") as scratch:
            csv = Path(scratch) / "flows.csv"
            table.to_csv(csv, index=False, na_rep="")
            try:
                _, out, notes = programs.call(programs.CARDS, ["to-deck", *options, csv])
            except FlowsynthError as error:
                # A line of the table is the frame's row two lines down (after the header).
                if error.file is not None and Path(error.file).name == csv.name and error.line:
                    if 2 <= error.line < len(frame) + 2:
                        error.row = frame.index[error.line - 2]
                raise
        numbered = {}
        for note in notes:
            match = _NUMBERED.match(note)
            if match:
                numbered[match.group("id")] = int(match.group("number"))
        return cls(out.decode("latin-1"), None, numbered, scale, notes)

    def save(self, path):
        """Writes the deck to the file PATH."""
        Path(path).write_bytes(self.text.encode("latin-1"))

    def describe(self):
        """The description of the deck in words (flowsynth-cards describe): what it asks for,
        job by job, and what its run will do, refuse or drop, ending with the exit status the
        run will give; the deck is named as run() names it (its file's name, or deck.dat)."""
        name = (self.path.stem if self.path is not None else "deck") + ".dat"
        with tempfile.TemporaryDirectory(prefix="flowsynth-") as scratch:
            (Path(scratch) / name).write_bytes(self.text.encode("latin-1"))
            _, out, _ = programs.call(programs.CARDS, ["describe", programs.file_argument(name)],
                                      accept=(0, 1, 2), cwd=scratch)
        return out.decode("latin-1")

    def run(self, folder=None, name=None):
        """Runs flowsynth on the deck in FOLDER (a temporary folder when None) and returns its
        Result. The files are NAME.dat (the deck; not written again when it is the deck's own
        file), NAME.rpt and NAME.crd, NAME being the deck file's name without its suffix, or
        "deck". A deck flowsynth cannot read (exit status 2, 3) raises FlowsynthError; a job
        abandoned for a data error (status 1) gives a FlowsynthWarning."""
        if name is None:
            name = self.path.stem if self.path is not None else "deck"
        return run_deck(self.text, folder, name, self.path, self.stations, self.scale)


def run(deck, folder=None, name=None, stations=None, scale=None):
    """Runs flowsynth on DECK (a Deck, or the path of a deck file with the STATIONS and SCALE
    of Deck.from_file) in FOLDER; see Deck.run."""
    if not isinstance(deck, Deck):
        deck = Deck.from_file(deck, stations, scale)
    return deck.run(folder, name)


def _flow_table(frame, columns):
    """The four columns of FRAME that the deck writer reads, under its names."""
    names = dict(zip(FRAME_COLUMNS, FRAME_COLUMNS))
    names.update(columns or {})
    missing = [names[k] for k in FRAME_COLUMNS if names[k] not in frame.columns]
    if missing:
        raise KeyError(f"the frame has no column {', '.join(missing)}")
    table = frame[[names[k] for k in FRAME_COLUMNS]].copy()
    table.columns = FRAME_COLUMNS
    unnamed = table["station_id"].isna()
    if unnamed.any():
        rows = list(table.index[unnamed][:5])
        raise ValueError(f"the frame's rows {rows!r} name no station (station_id is missing)")
    table["station_id"] = table["station_id"].astype(str)
    # Years and months held as floats (as a merge or a reindex leaves them) are written as the
    # whole numbers they are; any other value reaches the deck writer, which names its row.
    for column in ("year", "month"):
        values = table[column]
        if (pd.api.types.is_float_dtype(values) and values.notna().all()
                and (values == values.round()).all()):
            table[column] = values.astype("int64")
    return table


def _writer_options(*, opening_month, stations, scale, first_year, last_year,
                    negative_as_missing, title, generate_years, period_years, record_periods,
                    punch_flows, punch_statistics, generalized, combinations, tandems,
                    consistency, passes, projections, projection_start, projection_end):
    """The command line of flowsynth-cards to-deck for the named choices."""
    options = ["--opening-month", int(opening_month)]
    for ident, number in (stations or {}).items():
        options += ["--station", f"{ident}={number}"]
    numbers = [("--scale", scale), ("--first-year", first_year), ("--last-year", last_year),
               ("--generate-years", generate_years), ("--period-years", period_years),
               ("--record-periods", record_periods), ("--projections", projections),
               ("--projection-end", projection_end)]
    for option, value in numbers:
        if value is not None:
            options += [option, repr(float(value)) if option == "--scale" else int(value)]
    for option, wanted in [("--negative-as-missing", negative_as_missing),
                           ("--punch-flows", punch_flows),
                           ("--punch-statistics", punch_statistics),
                           ("--generalized", generalized)]:
        if wanted:
            options.append(option)
    if title is not None:
        for line in [title] if isinstance(title, str) else title:
            options += ["--title", line]
    for combination in combinations:
        pairs = combination.items() if hasattr(combination, "items") else combination
        options += ["--combination", ",".join(f"{i}*{f}" for i, f in pairs)]
    for down, ups in tandems.items() if hasattr(tandems, "items") else tandems:
        options += ["--tandem", f"{down}={','.join(map(str, ups))}"]
    for independent, dependent in consistency:
        options += ["--consistency", f"{independent}={dependent}"]
    for stations_of_pass in passes:
        options += ["--pass", ",".join(map(str, stations_of_pass))]
    if projection_start is not None:
        if not isinstance(projection_start, str):
            year, month = projection_start
            projection_start = f"{int(year):04d}-{int(month):02d}"
        options += ["--projection-start", projection_start]
    return options
