"""The package as the project installs it: `cmake --install` of the build that FLOWSYNTH_BUILD
names puts it in the interpreter's site folder under the prefix, beside the programs, and the
Debian package holds it with the programs."""

import os
import re
import subprocess
import sys
from pathlib import Path

import pytest

from conftest import COLORADO_STATIONS

BUILD = os.environ.get("FLOWSYNTH_BUILD")
pytestmark = pytest.mark.skipif(not BUILD, reason="FLOWSYNTH_BUILD names no build folder")


def _site_folder():
    cache = Path(BUILD, "CMakeCache.txt").read_text()
    found = re.search(r"^FLOWSYNTH_PYTHON_DIR:PATH=(.+)$", cache, re.M)
    if not found:
        pytest.fail(f"{BUILD} was configured without the Python package (no python3 with pandas)")
    return found.group(1)


def test_the_installed_package_runs_the_installed_example(tmp_path):
    prefix = tmp_path / "prefix"
    subprocess.run(["cmake", "--install", BUILD, "--prefix", str(prefix)], check=True,
                   stdout=subprocess.DEVNULL)
    site = prefix / _site_folder()
    assert (site / "flowsynth" / "__init__.py").is_file()
    # The installed programs alone on PATH, the installed package alone on the path of an
    # interpreter started in another folder.
    script = (
        "import sys, flowsynth\n"
        "assert flowsynth.__file__.startswith(sys.argv[1]), flowsynth.__file__\n"
        "deck = flowsynth.Deck.from_file(sys.argv[2], stations={'09095500': 102}, scale=0.001)\n"
        "flows = deck.run().flows\n"
        "print(flows[flows.station_id == '09095500'].kind.value_counts().sort_index().to_dict())\n")
    env = {"PATH": f"{prefix / 'bin'}:/usr/bin:/bin", "PYTHONPATH": str(site)}
    deck = prefix / "share/doc/flowsynth/examples/colorado/colorado.dat"
    done = subprocess.run([sys.executable, "-c", script, str(site), str(deck)], env=env,
                          cwd=tmp_path, capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    assert done.stdout.strip() == str({"generated": 2400, "recorded": 1188})


def test_the_debian_package_holds_the_package(tmp_path):
    subprocess.run(["cpack", "-G", "DEB", "-B", str(tmp_path)], cwd=BUILD, check=True,
                   stdout=subprocess.DEVNULL)
    deb, = tmp_path.glob("flowsynth_*.deb")
    listing = subprocess.run(["dpkg-deb", "-c", str(deb)], check=True, capture_output=True,
                             text=True).stdout
    site = f"./usr/{_site_folder()}/flowsynth/"
    names = {line.split()[-1] for line in listing.splitlines()}
    for module in ["__init__.py", "deck.py", "programs.py", "result.py", "tables.py"]:
        assert site + module in names
    assert "./usr/bin/flowsynth-cards" in names
    assert not [n for n in names if "__pycache__" in n]
    recommends = subprocess.run(["dpkg-deb", "-f", str(deb), "Recommends"], check=True,
                                capture_output=True, text=True).stdout
    assert "python3-pandas" in recommends
