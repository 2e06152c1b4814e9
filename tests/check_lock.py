#!/usr/bin/python3
"""The lock's check as a test: `make_release.py check-lock`, which fails where Debian no longer
serves a locked version or offers a newer one. It asks Debian, so it is skipped, with a line
saying why (status 77, CTest's SKIP_RETURN_CODE), where this machine cannot: apt holds no index
of the machine's own release, or Debian's archive does not answer for a release the tree
configures. With CI set in the environment it fails instead, as CI must run it.

    /usr/bin/python3 tests/check_lock.py
"""

import os
import subprocess
import sys
from pathlib import Path

import apt_pkg

PACKAGING_DIR = Path(__file__).resolve().parents[1] / "packaging"
sys.path.insert(0, str(PACKAGING_DIR))
from release import ReleaseError, debian_tools, lock  # the release program's own modules, found above

SKIPPED = 77


def machine_index_read() -> bool:
    """Whether apt has read the index of one of the machine's sources (apt-get update)."""
    apt_pkg.init()
    sources = apt_pkg.SourceList()
    sources.read_main_list()
    return any(index.exists for meta_index in sources.list for index in meta_index.index_files)


def skipped(reason: str) -> int:
    if os.environ.get("CI"):
        print(f"Not run in CI, for a reason CI does not expect: {reason}", file=sys.stderr)
        return 1
    print(f"Skipped: {reason}")
    return SKIPPED


def main() -> int:
    if not machine_index_read():
        return skipped("needs apt's index of Debian's packages: sudo apt-get update")
    try:
        for release in sorted({entry.debian for entry in lock.read_lock().values()}):
            debian_tools.update_index(release)
    except ReleaseError as error:
        return skipped(f"needs Debian's archive, which did not answer: {error}")
    return subprocess.run([sys.executable, str(PACKAGING_DIR / "make_release.py"), "check-lock"]).returncode


if __name__ == "__main__":
    sys.exit(main())
