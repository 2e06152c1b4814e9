#!/usr/bin/python3
"""Makes the release of kantweg-senkweg from the trees the build leaves: one platform's
packages (pack), the files beside all platforms' packages (finish), signed with their
repositories where the settings name a key, the signed repositories of a folder's packages
(repository), the check of a release's signatures (verify), and the reproducibility proof's
comparisons (compare, differences). Run by Debian's python3, with python3-debian.

    packaging/make_release.py COMMAND --help
"""

import sys

try:
    from release.cli import main
except ModuleNotFoundError as missing:
    sys.exit(f"make_release.py needs Debian's python3 with {missing.name}: apt-get install python3-debian, "
             "and run it with /usr/bin/python3")

sys.exit(main(sys.argv[1:]))
