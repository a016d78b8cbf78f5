"""The CSV tables of the companion programs read into DataFrames with fixed column types.

The types are fixed, not guessed from the values, so that a table has the same types whatever
rows it has (none at all, flows that are all whole, a job without generated flows): station
identifiers stay text ("09095500" keeps its zero), a column that is empty in some rows (the
period of the completed record, a statistic without a second station) is a nullable integer
or text column, and flows and values are float64.
"""

import gc
from pathlib import Path

import numpy as np
import pandas as pd

from . import parallel

# The columns in their order as read_csv parses them. Those of the third member of each pair
# are read as float64 (an empty field is NaN) and then made nullable integers, which is ten
# times faster than parsing them as Int64.
_FLOWS = ({"job": np.int64, "pass": np.int64, "station_id": object, "kind": object,
           "period": np.float64, "year": np.int64, "month": np.int64, "flow": np.float64},
          {"period"})
_STATISTICS = ({"job": np.int64, "pass": np.int64, "station_id": object, "statistic": object,
                "other_station_id": object, "month": np.float64, "value": np.float64},
               {"month"})
_VALIDATION = ({"job": np.int64, "statistic": object, "station": object, "with_station": object,
                "month": np.float64, "exceedance_percent": np.float64, "source": object,
                "trace": np.float64, "quantile": np.float64, "value": np.float64},
               {"month", "trace"})


def _read(data, table):
    """DATA (bytes, or a path) as a DataFrame of the columns and types of TABLE; an empty field
    is missing (NaN or <NA>), and no other text is (a station named "NA" stays "NA")."""
    types, nullable = table
    if not isinstance(data, (bytes, bytearray)):
        data = Path(data).read_bytes()
    header = data[:data.find(b"\n")].decode("latin-1").strip().split(",")
    if header != list(types):
        raise ValueError(f"unexpected columns {header}, expected {list(types)}")
    # The cyclic garbage collector is paused while the table is parsed: the collections that
    # the parser's many new objects set off, which find nothing to free, took as long as the
    # parsing of a 10,000-year run's flows.
    collecting = gc.isenabled()
    gc.disable()
    try:
        columns = parallel.read_csv(data, types)
    finally:
        if collecting:
            gc.enable()
    for name in nullable:
        columns[name] = _nullable_integers(columns[name])
    return pd.DataFrame(columns, copy=False)


def _nullable_integers(values):
    """Whole numbers read as float64, NaN where the field was empty, as an Int64 array (built
    from its values and mask: astype("Int64") checks every value, and takes longer than the
    parsing of the column)."""
    missing = np.isnan(values)
    return pd.arrays.IntegerArray(np.where(missing, 0, values).astype(np.int64), missing)


def read_flows(data):
    """The table of flow-cards-to-CSV with the deck: job, pass, station_id, kind, period,
    year, month, flow."""
    return _read(data, _FLOWS)


def read_statistics(data):
    """The table of the punched statistics: job, pass, station_id, statistic,
    other_station_id, month, value."""
    return _read(data, _STATISTICS)


def read_validation(data):
    """The CSV of a validation page: job, statistic, station, with_station, month,
    exceedance_percent, source (recorded, target, trace or traces), trace, quantile, value."""
    return _read(data, _VALIDATION)
