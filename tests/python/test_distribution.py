"""The installed distribution's facts agree with the project's own."""

import importlib.metadata
import pathlib

from project_version import VERSION

ROOT = pathlib.Path(__file__).resolve().parents[2]


def test_distribution_version_is_the_project_version():
    assert importlib.metadata.version("vazazade") == VERSION


def test_license_travels_with_the_package():
    distribution = importlib.metadata.distribution("vazazade")
    assert distribution.metadata["License-Expression"] == "MIT"
    licenses = [f for f in distribution.files if f.name == "LICENSE"]
    assert len(licenses) == 1
    assert licenses[0].read_text(encoding="utf-8") == (ROOT / "LICENSE").read_text(encoding="utf-8")
