"""The three installed programs, how they are found, and how one is called.

A program is looked for in the folder given to `use_programs()`, else in the folder named by the
environment variable FLOWSYNTH_BIN, else on PATH. Every call goes through `call()`, which turns an
exit status the caller does not accept into a `FlowsynthError`.
"""

import os
import re
import shutil
import subprocess
from pathlib import Path

FLOWSYNTH = "flowsynth"
CARDS = "flowsynth-cards"
VALIDATE = "flowsynth-validate"

_folder = None


def use_programs(folder=None):
    """Takes the programs from FOLDER (None: from FLOWSYNTH_BIN or PATH again)."""
    global _folder
    if folder is not None and not Path(folder).is_dir():
        raise FileNotFoundError(f"{folder}: not a folder")
    _folder = None if folder is None else Path(folder).resolve()


def program_path(name):
    """The path of the program NAME; FlowsynthError when it is not found."""
    folder = _folder
    if folder is None and os.environ.get("FLOWSYNTH_BIN"):
        folder = Path(os.environ["FLOWSYNTH_BIN"]).resolve()
    if folder is not None:
        path = folder / name
        if os.access(path, os.X_OK) and path.is_file():
            return str(path)
        raise FlowsynthError(name, None, [f"{name}: not found in {folder}"])
    found = shutil.which(name)
    if found is not None:
        # A relative entry of PATH names a program of the folder the call starts in, which the
        # call's own folder (cwd) would change.
        found = os.path.abspath(found)
    if found is None:
        raise FlowsynthError(name, None, [
            f"{name}: not found on PATH; install flowsynth, or name the folder of its programs "
            "with flowsynth.use_programs(FOLDER) or FLOWSYNTH_BIN"])
    return found


class FlowsynthError(Exception):
    """A program of flowsynth refused its input or failed.

    program: the program ("flowsynth", "flowsynth-cards" or "flowsynth-validate");
    status: its exit status (2 an input it could not read or that does not match, 3 a file it
        could not open, read or write, 64 a bad command line; minus the signal's number when a
        signal ended it), None when it was not found;
    message: the program's diagnostics of the failure, as it wrote them on standard error (a
        card shown under its line included): flowsynth's last, which ended the run; every
        error that a companion program lists;
    file, line: the file and the line in it (the card of a deck or card file, the line of a
        CSV row) that the first diagnostic names, None when it names none;
    row: for a deck written from a DataFrame, the index label of the frame's row that the
        diagnostic names, else None;
    notes: every line the program wrote on standard error.
    """

    def __init__(self, program, status, notes):
        self.program = program
        self.status = status
        self.notes = list(notes)
        self.message, self.file, self.line = _failure(program, self.notes)
        if not self.message and status is not None and status < 0:
            # Ended by a signal (a negative status, as subprocess gives it), saying nothing.
            self.message = f"{program}: ended by signal {-status} before it said why"
        self.row = None
        super().__init__(self.message)

    def __str__(self):
        text = self.message
        if self.row is not None:
            text += f"\n(the DataFrame's row {self.row!r})"
        if self.status is not None and self.status < 0:
            text += f"\n({self.program} was ended by signal {-self.status})"
        elif self.status is not None:
            text += f"\n({self.program} exit status {self.status})"
        return text


# "flowsynth: unit 1 (basin.dat), card 37, columns ..." and
# "flowsynth-cards: data.csv, line 2: flow ..." name the file and the card or line.
_DECK_PLACE = re.compile(r"^flowsynth: unit \d+ \((?P<file>.*?)\), card (?P<line>\d+)\b")
_FILE_PLACE = re.compile(r"^[a-z-]+: (?P<file>.+?), line (?P<line>\d+): ")


def _place(line):
    match = _DECK_PLACE.match(line) or _FILE_PLACE.match(line)
    return (match.group("file"), int(match.group("line"))) if match else None


def _failure(program, notes):
    """The diagnostics of a failure among NOTES, with the lines under each that do not open
    with the program's name (a card and the caret under its field): for flowsynth the last
    one, which ended the run (the notes before it are about the deck, not the failure); for
    the companion programs every one that names a file's line and is not a warning (they list
    every error of a file), or else all of them (a refused choice, then "nothing was written").
    And the file and line the first names."""
    prefix = program + ":"
    groups = []
    for note in notes:
        if note.startswith(prefix) or not groups:
            groups.append([note])
        else:
            groups[-1].append(note)
    chosen = groups[-1:]
    if program != FLOWSYNTH:
        placed = [g for g in groups if _place(g[0]) and ": warning:" not in g[0]]
        chosen = placed or groups
    message = "\n".join(line for group in chosen for line in group)
    place = _place(chosen[0][0]) if chosen else None
    file, line = place if place else (None, None)
    return message, file, line


def file_argument(name):
    """A file name as a program's argument: one that begins with "-" is given as "./-...", so
    that it is not read as an option."""
    name = str(name)
    return "./" + name if name.startswith("-") else name


def call(name, args, accept=(0,), cwd=None, stdout=None, input=None):
    """Runs the program NAME with ARGS; returns (status, stdout bytes or None, stderr lines).
    An exit status not in ACCEPT raises FlowsynthError with the program's diagnostics. STDOUT is
    an open file for the program's standard output, or None to capture it."""
    path = program_path(name)
    done = subprocess.run([path, *map(str, args)], cwd=cwd, input=input,
                          stdout=stdout if stdout is not None else subprocess.PIPE,
                          stderr=subprocess.PIPE)
    notes = done.stderr.decode("utf-8", "replace").splitlines()
    if done.returncode not in accept:
        raise FlowsynthError(name, done.returncode, notes)
    return done.returncode, done.stdout, notes
