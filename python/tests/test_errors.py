"""An error of each program surfaces as FlowsynthError with the program's message, its exit
status and the card or line it names; a job abandoned for a data error warns."""

import warnings

import numpy as np
import pandas as pd
import pytest

import flowsynth
from conftest import DECKS, needs_deck_writer


def _run_bad_field(tmp_path):
    flowsynth.run(DECKS / "bad_field.dat")


def _read_cards_not_of_the_deck(tmp_path):
    result = flowsynth.run(DECKS / "analysis_only.dat")
    cards = result.cards.read_text().splitlines(keepends=True)
    cards[2] = cards[2].replace(" 1011952", " 1031952")
    result.cards.write_text("".join(cards))
    result.flows


def _validate_without_generated_flows(tmp_path):
    flowsynth.run(DECKS / "analysis_only.dat").validate(tmp_path / "page.html")


def _deck_from_a_frame_with_a_bad_flow(tmp_path):
    frame = pd.DataFrame({"station_id": "09095500", "year": 1950, "month": range(1, 13),
                          "flow": np.arange(12.0)}, index=range(100, 112))
    frame.loc[105, "flow"] = 1.5e7
    flowsynth.Deck.from_frame(frame, opening_month=1)


def _deck_from_a_frame_with_a_refused_choice(tmp_path):
    frame = pd.DataFrame({"station_id": "09095500", "year": 1950, "month": range(1, 13),
                          "flow": np.arange(12.0)})
    flowsynth.Deck.from_frame(frame, opening_month=1, tandems={"09095500": ["99"]})


def _program_not_in_the_folder(tmp_path):
    flowsynth.use_programs(tmp_path)
    try:
        flowsynth.run(DECKS / "analysis_only.dat")
    finally:
        flowsynth.use_programs(None)


# What each program says, its status, the file and line it names, and the frame's row.
CASES = [
    pytest.param(_run_bad_field, "flowsynth", 2,
                 ['bad_field.dat), card 7, columns 15-20', '"  13,2" is not a number',
                  "\n 1011951   144  13,2", "\n              ^^^^^^"],
                 "bad_field.dat", 7, None, id="flowsynth"),
    pytest.param(_read_cards_not_of_the_deck, "flowsynth-cards", 2,
                 ["analysis_only.crd, line 3: ", "station 103"], "analysis_only.crd", 3, None,
                 id="flowsynth-cards to-csv"),
    pytest.param(_validate_without_generated_flows, "flowsynth-validate", 2,
                 ["no job generated flows"], None, None, None,
                 id="flowsynth-validate"),
    pytest.param(_deck_from_a_frame_with_a_bad_flow, "flowsynth-cards", 2,
                 ["line 7: ", "15000000"], "flows.csv", 7, 105, id="flowsynth-cards to-deck",
                 marks=needs_deck_writer),
    # A choice refused before the table is written: the reason, then that nothing was written.
    pytest.param(_deck_from_a_frame_with_a_refused_choice, "flowsynth-cards", 64,
                 ["--tandem 09095500=99: no station 99 in the table", "nothing was written"],
                 None, None, None, id="flowsynth-cards to-deck choice", marks=needs_deck_writer),
    pytest.param(_program_not_in_the_folder, "flowsynth", None, ["flowsynth: not found in"],
                 None, None, None, id="no program"),
]


@pytest.mark.parametrize("provoke, program, status, says, file, line, row", CASES)
def test_an_error_names_program_status_and_place(tmp_path, provoke, program, status, says,
                                                 file, line, row):
    with pytest.raises(flowsynth.FlowsynthError) as caught:
        provoke(tmp_path)
    error = caught.value
    assert (error.program, error.status, error.line, error.row) == (program, status, line, row)
    assert (error.file is None, (error.file or "").endswith(file or "")) == (file is None, True)
    for text in says:
        assert text in error.message
    assert error.message.startswith(program + ":")
    assert error.message in str(error)
    assert (f"the DataFrame's row {row}" in str(error)) == (row is not None)


def test_a_flowsynth_error_holds_the_failure_not_the_notes_before_it():
    # A station of two Januaries is deleted in the first job, and the ending job's year is
    # not a number.
    text = DECKS.joinpath("analysis_only.dat").read_text()
    text = text.replace(" 1021952    62    65    53    55", " 1021952    62    65    53    -1")
    text = text[:text.rindex("    1950      10")] + "    19X0" + text[text.rindex("      10"):]
    with pytest.raises(flowsynth.FlowsynthError) as caught:
        flowsynth.Deck(text).run()
    error = caught.value
    assert len(error.notes) == 4 and "deleted for insufficient data" in error.notes[0]
    assert error.message == "\n".join(error.notes[1:])
    assert (error.file, error.line) == ("deck.dat", 18)


def test_an_abandoned_job_warns_and_the_run_goes_on():
    with pytest.warns(flowsynth.FlowsynthWarning, match="card 7: year 1949 is before"):
        result = flowsynth.run(DECKS / "abandoned.dat")
    assert result.status == 1
    assert result.notes == [n for n in result.notes if "job 1 abandoned" in n]
    assert "UNACCEPTABLE YEAR" in result.report


def test_the_warning_of_an_abandoned_job_points_at_the_callers_line():
    for call in (lambda: flowsynth.run(DECKS / "abandoned.dat"),
                 lambda: flowsynth.Deck.from_file(DECKS / "abandoned.dat").run()):
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            call()
        assert [w.filename for w in caught] == [__file__]  # and no other warning


def test_a_program_ended_by_a_signal_says_so():
    error = flowsynth.FlowsynthError("flowsynth", -11, [])
    assert error.message == "flowsynth: ended by signal 11 before it said why"
    assert "flowsynth was ended by signal 11" in str(error)
