"""A large CSV table parsed in parts side by side: the parser of pandas releases the
interpreter's lock while it splits fields and converts numbers (not while it makes the text
fields' objects), so that the parts of a 10,000-year run's flows (600,000 rows) on four
threads took from half to four fifths of the time of the whole on one, as busy as the
machine was.

The only code of the package with threads: it reads the bytes and the column types handed to
it, and the caller waits for every part.
"""

import io
import os
from concurrent.futures import ThreadPoolExecutor

import numpy as np
import pandas as pd

# Below this many bytes a table is parsed whole: the threads would cost more than they save.
_PART_BYTES = 1 << 20
_MOST_PARTS = 4


def processors():
    """The processors this process may run on."""
    try:
        return len(os.sched_getaffinity(0))
    except AttributeError:
        return os.cpu_count() or 1


def read_csv(data, types, part_bytes=_PART_BYTES):
    """The columns of the CSV table DATA (bytes, a header line first) as read_csv reads them
    with the column TYPES (dtype, in the header's order), an empty field as missing and no
    other text: a dict of one array per column. The rows are parsed in parts of at least
    PART_BYTES cut at line ends, on up to four threads, and joined in order, when there are
    several such parts and several processors to take them; else whole."""
    parts = min(_MOST_PARTS, processors(), max(1, len(data) // part_bytes))
    names = list(types)
    header_end = data.find(b"\n") + 1 or len(data)
    cuts = [header_end]
    for k in range(1, parts):
        at = header_end + (len(data) - header_end) * k // parts
        cut = data.find(b"\n", max(at, cuts[-1])) + 1
        if cut > 0:
            cuts.append(cut)
    cuts.append(len(data))
    view = memoryview(data)
    pieces = [view[a:b] for a, b in zip(cuts, cuts[1:]) if b > a]
    if not pieces:
        return {name: np.empty(0, dtype=types[name]) for name in names}

    def parse(piece):
        return pd.read_csv(io.BytesIO(piece), header=None, names=names, dtype=types,
                           na_values=[""], keep_default_na=False)

    if len(pieces) == 1:
        frames = [parse(pieces[0])]
    else:
        with ThreadPoolExecutor(len(pieces)) as pool:
            frames = list(pool.map(parse, pieces))
    # Joined column by column: pd.concat would copy each part's blocks twice over.
    return {name: np.concatenate([frame[name].to_numpy() for frame in frames])
            for name in names}
