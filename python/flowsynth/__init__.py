"""flowsynth for notebooks: decks from DataFrames or deck files, runs of flowsynth, and the
report, flows, statistics and validation numbers of a run as text and DataFrames.

    import pandas as pd, flowsynth
    deck = flowsynth.Deck.from_frame(pd.read_csv("flows.csv", dtype={"station_id": str}),
                                     opening_month=10, scale=0.001, generate_years=200,
                                     punch_flows=True)
    result = deck.run()
    result.flows.groupby("kind").flow.describe()
    result.validate("validation.html")

The package drives the installed programs flowsynth, flowsynth-cards and flowsynth-validate,
found on PATH, in the folder of FLOWSYNTH_BIN, or in the folder given to use_programs().
"""

from .deck import Deck, run
from .programs import FlowsynthError, use_programs
from .result import FlowsynthWarning, Result, validate
from .tables import read_flows, read_statistics, read_validation

__version__ = "1.0.0"
__all__ = ["Deck", "Result", "FlowsynthError", "FlowsynthWarning", "run", "validate",
           "use_programs", "read_flows", "read_statistics", "read_validation"]
