"""Decks written from DataFrames by the deck writer: the Colorado example from its table gives
the bundled deck and the same run as the deck file; a frame with its own column names; a
refused choice; describe()."""

import subprocess

import numpy as np
import pandas as pd
import pytest

import flowsynth
from flowsynth import programs
from conftest import (COLORADO, COLORADO_SCALE, COLORADO_STATIONS, DECKS, masked,
                      needs_deck_writer, needs_describe)

pytestmark = needs_deck_writer

CAMEO, GUNNISON, DOLORES, CISCO = COLORADO_STATIONS


def colorado_frame():
    """The table of examples/colorado with the Dolores record taken from October 1926."""
    flows = pd.read_csv(COLORADO / "colorado_us_monthly.csv", dtype={"station_id": str})
    before = (flows.station_id == DOLORES) & (flows.year * 12 + flows.month < 1926 * 12 + 10)
    flows.loc[before, "flow"] = np.nan
    return flows


# The choices of examples/colorado/make-deck.sh.
COLORADO_CHOICES = dict(
    opening_month=10, scale=COLORADO_SCALE, first_year=1921, last_year=2019,
    stations=COLORADO_STATIONS,
    title=[" UPPER COLORADO RIVER NATURAL FLOWS, OCTOBER 1921 - SEPTEMBER 2020",
           "THOUSANDS OF ACRE-FEET AT 102 CAMEO, 103 GUNNISON, 104 DOLORES, 105 CISCO",
           "DOLORES RECORD TAKEN FROM OCTOBER 1926; 200 YEARS OF SYNTHETIC FLOWS"],
    generate_years=200, period_years=100, record_periods=20, punch_flows=True,
    punch_statistics=True, combinations=[{CAMEO: "1.00", GUNNISON: "1.00"}],
    tandems={CISCO: [CAMEO, GUNNISON, DOLORES]}, consistency=[(CAMEO, GUNNISON)],
    passes=[[CAMEO, GUNNISON, DOLORES, CISCO]])


def test_a_deck_from_a_frame_and_from_its_file_give_the_same_run(colorado):
    deck = flowsynth.Deck.from_frame(colorado_frame(), **COLORADO_CHOICES)
    assert deck.text == (COLORADO / "colorado.dat").read_text()
    assert deck.stations == COLORADO_STATIONS and deck.path is None
    result = deck.run()
    assert result.status == colorado.status == 0
    assert result.cards.read_bytes() == colorado.cards.read_bytes()
    assert masked(result.report) == masked(colorado.report)
    pd.testing.assert_frame_equal(result.flows, colorado.flows)
    pd.testing.assert_frame_equal(result.statistics, colorado.statistics)


def test_a_frame_with_its_own_names_numbers_and_units():
    # Two gauges under other column names, station numbers as integers, flows in acre-feet
    # with one month missing; card station numbers from the writer's own numbering.
    months = pd.period_range("1950-10", "1954-09", freq="M")
    frame = pd.concat([pd.DataFrame({"site_no": site, "yr": months.year, "mo": months.month,
                                     "acre_feet": (np.arange(48) + 1) * factor * 1000.0})
                       for site, factor in [(9095500, 1), (9152500, 2)]], ignore_index=True)
    frame.loc[3, "acre_feet"] = np.nan
    deck = flowsynth.Deck.from_frame(
        frame, opening_month=10, scale=0.001, punch_flows=True,
        columns={"station_id": "site_no", "year": "yr", "month": "mo", "flow": "acre_feet"})
    assert sorted(deck.stations) == ["9095500", "9152500"]
    flows = deck.run().flows
    assert flows.groupby("kind").size().to_dict() == {"recorded": 95, "reconstituted": 1}
    recorded = flows[flows.kind == "recorded"].merge(
        frame.assign(site_no=frame.site_no.astype(str)),
        left_on=["station_id", "year", "month"], right_on=["site_no", "yr", "mo"])
    assert len(recorded) == 95 and (recorded.flow == recorded.acre_feet).all()
    filled = flows[flows.kind == "reconstituted"]
    assert filled[["station_id", "year", "month"]].values.tolist() == [["9095500", 1951, 1]]


def test_years_held_as_floats_are_years_and_a_row_without_a_station_is_refused():
    # A merge or a reindex leaves whole years as floats: the deck is that of the integers.
    frame = pd.DataFrame({"station_id": "09095500", "year": 1950, "month": range(1, 13),
                          "flow": np.arange(12.0) + 10})
    as_floats = frame.astype({"year": float, "month": float})
    assert (flowsynth.Deck.from_frame(as_floats, opening_month=1).text
            == flowsynth.Deck.from_frame(frame, opening_month=1).text)
    # A station identifier that is missing would become a station named "nan".
    frame.loc[4, "station_id"] = np.nan
    with pytest.raises(ValueError, match=r"rows \[4\] name no station"):
        flowsynth.Deck.from_frame(frame, opening_month=1)


@pytest.mark.parametrize("choice, says", [
    (dict(combinations=[{CAMEO: 1}, {GUNNISON: 1}, {CISCO: 1}]), "--combination"),
    (dict(projections=1, projection_start=(1950, 13)), "--projection-start 1950-13"),
])
def test_a_refused_choice_names_its_option(choice, says):
    frame = colorado_frame()
    with pytest.raises(flowsynth.FlowsynthError) as caught:
        flowsynth.Deck.from_frame(frame, **{**COLORADO_CHOICES, **choice})
    error = caught.value
    assert (error.program, error.status, error.file, error.line) == (
        "flowsynth-cards", 64, None, None)
    assert error.message.startswith("flowsynth-cards: ") and says in error.message


@needs_describe
def test_describe_tells_the_same_for_the_frame_and_the_file():
    from_file = flowsynth.Deck.from_file(COLORADO / "colorado.dat").describe().splitlines()
    from_frame = flowsynth.Deck.from_frame(colorado_frame(), **COLORADO_CHOICES).describe()
    assert from_file[0].startswith("The deck colorado.dat: 1 job")
    assert from_frame.splitlines()[1:] == from_file[1:]
    assert from_frame.startswith("The deck deck.dat: 1 job")
    assert from_file[-1].startswith("Exit status 0")


@needs_describe
@pytest.mark.parametrize("deck, says", [
    ("abandoned.dat", ["card 7: year 1949 is before the analysis period", "Exit status 1"]),
    ("bad_field.dat", ['"  13,2" is not a number', "Exit status 2"]),
])
def test_describe_tells_what_the_run_will_refuse(deck, says):
    # The run's exit status is told, not raised.
    text = flowsynth.Deck.from_file(DECKS / deck).describe()
    for words in says:
        assert words in text
