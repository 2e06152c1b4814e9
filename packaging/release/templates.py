"""Fills the release's templates in packaging/: each @name@ by its value, as CMake's
configure_file(@ONLY) does; a template naming a value it is not given is an error."""

import re
from collections.abc import Mapping
from pathlib import Path

from . import ReleaseError, StrPath


def fill(template: StrPath, values: Mapping[str, object]) -> str:
    return fill_text(Path(template).read_text(encoding="utf-8"), values, str(template))


def fill_text(text: str, values: Mapping[str, object], where: str) -> str:
    """The text of a template, named where, filled in."""
    unknown = sorted(set(re.findall(r"@([A-Za-z_][A-Za-z0-9_]*)@", text)) - set(values))
    if unknown:
        raise ReleaseError(f"{where} names {', '.join(unknown)}, which the release does not give it")
    return re.sub(r"@([A-Za-z_][A-Za-z0-9_]*)@", lambda match: str(values[match.group(1)]), text)
