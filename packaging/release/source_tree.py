"""The tree a release is made of: the git commit checked out, which the release's sources hold
and its .buildinfo names, and which the tree must not differ from, since the programs are built
of the tree and the sources are made of the commit."""

import tempfile
from pathlib import Path

from . import ReleaseError, StrPath, facts
from .commands import call, run, run_bytes
from .reproducible import pack_folder


def uncommitted_files(source_dir: StrPath | None = None) -> list[str]:
    """The files of the tree (this one's by default) that differ from the commit, staged or not,
    and those git neither tracks nor ignores, by their paths in the tree."""
    status = run("git", "-C", source_dir or facts.SOURCE_DIR, "status", "--porcelain=v1", "-z", "--untracked-files=all")
    entries = iter(status.split("\0"))
    files = []
    for entry in entries:
        if entry:
            files.append(entry[3:])
            if entry[0] in "RC":
                # A renamed or copied file's entry is followed by its old path.
                next(entries, None)
    return files


def committed_tree(source_dir: StrPath | None = None) -> str:
    """The commit checked out in source_dir (this tree by default), whose files the tree holds
    exactly; where it holds others, an error that names them."""
    source_dir = source_dir or facts.SOURCE_DIR
    commit = call("git", "-C", source_dir, "rev-parse", "--verify", "--quiet", "HEAD^{commit}")
    if commit.status != 0:
        raise ReleaseError(f"A release is made of a git commit, and {source_dir} is no git checkout of one: make "
                           "it in a clone")
    changed = uncommitted_files(source_dir)
    if changed:
        raise ReleaseError(f"The tree has changes not committed, which the programs would hold and the release's "
                           f"sources not: {', '.join(changed)}; commit them, or stash them, and make the release again")
    return commit.out.strip()


def source_archive(output: Path, epoch: int) -> None:
    """NAME.tar.gz of the commit checked out: every file of it as a checkout with no settings of
    its own has it, below one folder NAME/."""
    name = Path(output).name.removesuffix(".tar.gz")
    with tempfile.TemporaryDirectory() as stage:
        archive = run_bytes("git", "-C", facts.SOURCE_DIR, "-c", "core.autocrlf=false", "-c", "core.eol=lf",
                            "archive", "--format=tar", f"--prefix={name}/", "HEAD")
        run("tar", "-x", "-C", stage, input=archive)
        pack_folder(stage, name, output, epoch)
