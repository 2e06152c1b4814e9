"""Fills the release's templates in packaging/: each @name@ by its value, as CMake's
configure_file(@ONLY) does; a template naming a value it is not given is an error."""

import re
from collections.abc import Mapping
from pathlib import Path

from . import ReleaseError, StrPath


def fill(template: StrPath, values: Mapping[str, object]) -> str:
    text = Path(template).read_text(encoding="utf-8")
    unknown = sorted(set(re.findall(r"@([A-Za-z_][A-Za-z0-9_]*)@", text)) - set(values))
    if unknown:
        raise ReleaseError(f"{template} names {', '.join(unknown)}, which the release does not give it")
    return re.sub(r"@([A-Za-z_][A-Za-z0-9_]*)@", lambda match: str(values[match.group(1)]), text)
