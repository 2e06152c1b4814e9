"""The release of kantweg-senkweg: every package of every platform, their sources, the record
of their build environment, their bill of materials and their checksums, made reproducibly
from the release trees that the build leaves. make_release.py beside this package runs it."""

import os

# A file or folder as the program's callers name it: a path, or its text.
StrPath = str | os.PathLike[str]


class ReleaseError(Exception):
    """What went wrong, said so that whoever reads it knows what to do; the program prints it
    and exits with status 1."""
