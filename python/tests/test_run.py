"""Runs of decks given as files: the Colorado example end to end, the flows and statistics
against to-csv's own rows, a card file with nothing punched."""

import csv
import io
import subprocess

import numpy as np
import pandas as pd
import pytest

import flowsynth
from flowsynth import programs
from flowsynth import parallel, programs, tables
from conftest import COLORADO, COLORADO_SCALE, COLORADO_STATIONS, DECKS, ROOT, masked


def test_colorado_runs_end_to_end(colorado, tmp_path):
    # The run gives the report and cards of the golden run.
    assert colorado.status == 0
    golden = ROOT / "tests" / "golden"
    assert colorado.cards.read_bytes() == (golden / "colorado.crd").read_bytes()
    assert masked(colorado.report) == masked((golden / "colorado.rpt").read_text("latin-1"))

    # The recorded flows are those of the table the deck was made from, rounded to the cards'
    # thousands of acre-feet (make-deck.sh: four gauges, October 1921 - September 2020, the
    # Dolores from October 1926 on).
    source = pd.read_csv(COLORADO / "colorado_us_monthly.csv", dtype={"station_id": str})
    source = source[source.station_id.isin(list(COLORADO_STATIONS))]
    month = source.year * 12 + source.month
    source = source[(month >= 1921 * 12 + 10) & (month <= 2020 * 12 + 9)]
    month = source.year * 12 + source.month
    dolores_missing = (source.station_id == "09180000") & (month < 1926 * 12 + 10)
    expected = source[~dolores_missing].copy()
    # Half a unit rounds away from zero, as to-cards rounds.
    expected["flow"] = np.floor(expected.flow / 1000 + 0.5) * 1000
    flows = colorado.flows
    recorded = flows[flows.kind == "recorded"][["station_id", "year", "month", "flow"]]
    key = ["station_id", "year", "month"]
    pd.testing.assert_frame_equal(
        recorded.sort_values(key).reset_index(drop=True),
        expected[key + ["flow"]].sort_values(key).reset_index(drop=True), check_dtype=False)
    # The five missing Dolores years are reconstituted; 200 years are generated at each of the
    # four gauges, in two periods of 100.
    reconstituted = flows[flows.kind == "reconstituted"]
    assert set(reconstituted.station_id) == {"09180000"}
    assert len(reconstituted) == 60
    generated = flows[flows.kind == "generated"]
    assert generated.groupby("station_id").size().to_dict() == dict.fromkeys(
        COLORADO_STATIONS, 2400)
    assert generated.groupby("period").year.agg(["min", "max"]).values.tolist() == [
        [1, 100], [101, 200]]
    assert flows.period.isna().tolist() == (flows.kind != "generated").tolist()

    # The validation page, and its numbers: the record's October mean at Cameo is the mean of
    # the recorded Octobers, in the card units of the page.
    page = tmp_path / "colorado.html"
    numbers = colorado.validate(page, csv=tmp_path / "colorado.csv")
    # The page's own table, kept, is the bundled one; the frame names the gauges.
    assert (tmp_path / "colorado.csv").read_bytes() == (COLORADO / "validation.csv").read_bytes()
    assert sorted(numbers.station.unique()) == sorted(COLORADO_STATIONS)
    assert page.read_text().lstrip().lower().startswith("<!doctype html")
    october = numbers[(numbers.statistic == "flow_mean") & (numbers.station == "09095500")
                      & (numbers.month == 10) & (numbers.source == "recorded")]
    cameo = recorded[(recorded.station_id == "09095500") & (recorded.month == 10)]
    assert october.value.item() == pytest.approx(cameo.flow.mean() / 1000, abs=5e-4)
    assert numbers.trace.max() == 2


def _to_csv_rows(result):
    """to-csv's own rows of a run's card file, as the package calls it."""
    out = subprocess.run([programs.program_path(programs.CARDS), "to-csv", "--deck",
                          str(result.deck), *result._conversion(), str(result.cards)],
                         check=True, capture_output=True).stdout.decode()
    return list(csv.reader(io.StringIO(out)))


def _typed(row):
    """A row of to-csv with the values of its columns: whole numbers, text, an empty period
    as None, the flow as a float."""
    job, pass_, station, kind, period, year, month, flow = row
    return (int(job), int(pass_), station, kind, int(period) if period else None, int(year),
            int(month), float(flow))


def _row(values):
    return tuple(None if pd.isna(v) else v for v in values)


@pytest.mark.parametrize("deck, stations, scale", [
    (COLORADO / "colorado.dat", COLORADO_STATIONS, COLORADO_SCALE),
    # Two passes, the second keeping two stations and adding two; one station has no id.
    (ROOT / "tests" / "decks" / "pass_two_passes.dat", {"A-1": 101, "B-2": 201}, None),
])
def test_flows_of_each_kind_are_to_csv_rows(deck, stations, scale):
    result = flowsynth.run(deck, stations=stations, scale=scale)
    header, *rows = _to_csv_rows(result)
    assert header == list(result.flows.columns)
    flows = result.flows
    kinds = sorted({row[3] for row in rows})
    assert kinds == sorted(flows.kind.unique())
    for kind in kinds:
        ours = [_row(row) for row in flows[flows.kind == kind].itertuples(index=False)]
        assert ours == [_typed(row) for row in rows if row[3] == kind], kind
    assert flows.station_id.map(type).eq(str).all()


def test_statistics_are_to_csv_statistics(colorado, tmp_path):
    subprocess.run([programs.program_path(programs.CARDS), "to-csv", "--deck",
                    str(colorado.deck), *colorado._conversion(), "--statistics",
                    str(tmp_path / "s.csv"), str(colorado.cards)], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    header, *rows = list(csv.reader(open(tmp_path / "s.csv")))
    statistics = colorado.statistics
    assert header == list(statistics.columns)
    assert [_row(row) for row in statistics.itertuples(index=False)] == [
        (int(job), int(pass_), station, statistic, other or None, int(month) if month else None,
         float(value)) for job, pass_, station, statistic, other, month, value in rows]
    increments = statistics[statistics.statistic == "increment"]
    assert increments.other_station_id.isna().all()


def test_a_run_that_punches_nothing_has_empty_tables_of_the_same_types(colorado):
    result = flowsynth.run(DECKS / "nothing_punched.dat")
    assert result.status == 0 and result.cards.stat().st_size == 0
    assert "FREQUENCY STATISTICS" in result.report
    for empty, full in [(result.flows, colorado.flows),
                        (result.statistics, colorado.statistics)]:
        assert empty.empty
        assert empty.dtypes.to_dict() == full.dtypes.to_dict()


def test_a_named_folder_keeps_the_files_and_the_deck_file_itself(tmp_path):
    deck = tmp_path / "analysis_only.dat"
    deck.write_bytes((DECKS / "analysis_only.dat").read_bytes())
    deck.chmod(0o444)
    result = flowsynth.run(deck, folder=tmp_path)
    assert result.deck == deck
    assert sorted(p.name for p in tmp_path.iterdir()) == [
        "analysis_only.crd", "analysis_only.dat", "analysis_only.rpt"]
    # One station's January of 1951 is missing in the deck.
    flows = result.flows
    filled = flows[flows.kind == "reconstituted"]
    assert filled[["station_id", "year", "month"]].values.tolist() == [["102", 1951, 1]]


def test_a_relative_folder_of_programs_and_a_name_like_an_option(tmp_path, monkeypatch):
    # The programs named relative to the folder the notebook runs in, the run in another one.
    monkeypatch.chdir(programs.program_path(programs.FLOWSYNTH).rsplit("/", 2)[0])
    folder = programs.program_path(programs.FLOWSYNTH).rsplit("/", 2)[1]
    flowsynth.use_programs(folder)
    try:
        result = flowsynth.run(DECKS / "analysis_only.dat", folder=tmp_path, name="-run")
    finally:
        flowsynth.use_programs(None)
    assert result.status == 0
    assert sorted(p.name for p in tmp_path.iterdir()) == ["-run.crd", "-run.dat", "-run.rpt"]
    assert len(result.flows) > 0


def test_tables_keep_their_types_whatever_the_rows():
    flows = flowsynth.read_flows(
        b"job,pass,station_id,kind,period,year,month,flow\n"
        b"1,1,09095500,recorded,,1950,10,12\n"
        b"1,1,NA,generated,3,1,10,0.5\n")
    assert flows.station_id.tolist() == ["09095500", "NA"]
    assert flows.period.tolist()[1] == 3 and pd.isna(flows.period[0])
    assert flows.dtypes.astype(str).to_dict() == {
        "job": "int64", "pass": "int64", "station_id": "object", "kind": "object",
        "period": "Int64", "year": "int64", "month": "int64", "flow": "float64"}
    # In parts on several threads, the rows are those of the whole in their order.
    table = ("job,pass,station_id,kind,period,year,month,flow\n" + "".join(
        f"1,{p},{s},{k},{'' if k != 'generated' else y // 3 + 1},{y},{m},{y * m / 8}\n"
        for p in (1, 2) for s in ("09095500", "NA") for k in ("recorded", "generated")
        for y in range(1, 9) for m in range(1, 13))).encode()
    types = tables._FLOWS[0]
    whole = pd.DataFrame(parallel.read_csv(table, types, part_bytes=len(table)))
    if parallel.processors() > 1:
        for part_bytes in (1, 700, len(table) // 3):
            pd.testing.assert_frame_equal(
                pd.DataFrame(parallel.read_csv(table, types, part_bytes=part_bytes)), whole)
    assert len(whole) == 768 and whole.period.isna().sum() == 384
    with pytest.raises(ValueError, match="unexpected columns"):
        flowsynth.read_flows(b"station_id,year,month,flow\n1,1950,1,2\n")
