"""qor fmt in place: what it replaces and what it keeps when links, special
files, other writers, other owners and signals are about."""

import errno
import os
import resource
import shutil
import signal
import subprocess
import tempfile
import time
from pathlib import Path

import pytest
from qor_run import QOR, run_qor

MESSY = "$a=[ CLASS(CSCI 1400),CLASS( CSCI 1410L ) ];\n"
CANONICAL = "$a = [CLASS(CSCI 1400), CLASS(CSCI 1410L)];\n"
AS_ROOT = pytest.mark.skipif(os.geteuid() != 0, reason="needs root")


def become_nobody():
    """Run in a child before it starts qor (subprocess's user= needs Python 3.9)."""
    os.setgroups([])
    os.setgid(65534)
    os.setuid(65534)


def reachable_by_all(directory):
    """Whether every user may pass through each folder down to `directory`."""
    return all(os.stat(folder).st_mode & 0o001 for folder in [directory, *directory.parents])


@pytest.fixture(scope="module")
def nobody_area():
    """A folder that the user nobody can reach, holding a copy of qor, for the
    runs made as nobody: the installed qor may lie in a private folder (a
    clone in a home directory), and so may the temporary folder."""
    for parent in dict.fromkeys([tempfile.gettempdir(), "/tmp", "/var/tmp", "/dev/shm"]):
        if os.path.isdir(parent) and reachable_by_all(Path(parent).resolve()):
            break
    else:
        pytest.skip("no temporary folder that every user may reach")
    area = Path(tempfile.mkdtemp(dir=parent))
    try:
        area.chmod(0o755)
        qor = area / "qor"
        shutil.copy(QOR, qor)
        qor.chmod(0o755)
        try:
            subprocess.run([str(qor), "--version"], preexec_fn=become_nobody, check=True,
                           capture_output=True, cwd=area, timeout=60)
        except (OSError, subprocess.CalledProcessError) as error:
            pytest.skip(f"nobody cannot run a copy of qor in {area}: {error}")
        yield area, qor
    finally:
        shutil.rmtree(area)


def large_messy(lines=50_000):
    """A few MB of unformatted text: formatting it takes a good part of a second."""
    return "".join(f"$v{n}=[ CLASS(CSCI 1400),CLASS( CSCI 1410L ) ];\n" for n in range(lines))


LARGE = large_messy()
LARGE_FORMATTED = run_qor("fmt", "-", stdin=LARGE.encode())[1]
EDIT = large_messy(1000).replace("1400", "2400")


def start_fmt(*arguments):
    return subprocess.Popen(
        [str(QOR), "fmt", *map(str, arguments)], stdout=subprocess.PIPE, stderr=subprocess.PIPE
    )


def finish(process):
    out, err = process.communicate(timeout=60)
    return process.returncode, out.decode(), err.decode()


def save_by_rename(path):
    saved = path.with_name("editor-save")
    saved.write_text(EDIT)
    os.rename(saved, path)


def save_in_place(path):
    with open(path, "r+") as file:
        file.truncate()
        file.write(EDIT)


@pytest.mark.parametrize("save", [save_by_rename, save_in_place])
def test_an_edit_saved_while_formatting_is_kept(tmp_path, save):
    path = tmp_path / "x.qor"
    for delay in (0.05, 0.2):
        path.write_text(LARGE)
        process = start_fmt(path)
        time.sleep(delay)
        save(path)
        status, _, err = finish(process)
        assert path.read_text() == EDIT, (delay, status, err)
        if status != 0:
            assert (status, err) == (
                2,
                f"qor: {path}: changed while being formatted, left unchanged\n"
                "1 file failed to reformat\n",
            )
        assert [entry.name for entry in tmp_path.iterdir()] == ["x.qor"]


def test_a_link_swapped_in_while_formatting_is_not_followed(tmp_path):
    victim = tmp_path / "victim"
    path = tmp_path / "x.qor"
    for delay in (0.05, 0.2):
        victim.write_text("only root may write this\n")
        victim.chmod(0o600)
        path.unlink(missing_ok=True)
        path.write_text(LARGE)
        process = start_fmt(path)
        time.sleep(delay)
        link = tmp_path / "link"
        link.symlink_to(victim)
        os.rename(link, path)
        status, _, err = finish(process)
        assert victim.read_text() == "only root may write this\n", (delay, status, err)
        assert path.is_symlink()
        assert status in (0, 2)


def test_owner_group_mode_and_extended_attributes_are_kept(tmp_path):
    path = tmp_path / "x.qor"
    path.write_text(MESSY)
    try:
        os.setxattr(path, "user.origin", b"registrar")
        attributes = {"user.origin": b"registrar"}
    except OSError as error:  # a file system without user attributes (tmpfs before Linux 6.6)
        if error.errno not in (errno.ENOTSUP, errno.EOPNOTSUPP):
            raise
        attributes = {}
    path.chmod(0o640)
    if os.geteuid() == 0:
        os.chown(path, 12345, 23456)
        path.chmod(0o2640)  # chown cleared it
    before = path.stat()
    assert run_qor("fmt", path) == (0, "", "1 file reformatted\n")
    after = path.stat()
    assert path.read_text() == CANONICAL
    assert (after.st_uid, after.st_gid, after.st_mode) == (
        before.st_uid,
        before.st_gid,
        before.st_mode,
    )
    assert {name: os.getxattr(path, name) for name in attributes} == attributes


@AS_ROOT
def test_an_owner_that_cannot_be_kept_is_not_changed(nobody_area):
    # A user may not give a file away: formatting a file of its group that it
    # is not a member of is refused rather than regrouped.
    area, qor = nobody_area
    directory = Path(tempfile.mkdtemp(dir=area))
    try:
        directory.chmod(0o777)
        path = directory / "x.qor"
        path.write_text(MESSY)
        os.chown(path, 65534, 23456)
        path.chmod(0o666)
        completed = subprocess.run(
            [str(qor), "fmt", str(path)], capture_output=True,
            preexec_fn=become_nobody,
            cwd=directory,
            timeout=60,
        )
        assert completed.returncode == 2
        assert completed.stderr.decode().startswith(f"qor: {path}: cannot keep its owner and group")
        assert path.read_text() == MESSY and path.stat().st_gid == 23456
    finally:
        shutil.rmtree(directory)


def make_fifo(path):
    os.mkfifo(path)


def make_hard_link(path):
    path.write_text(MESSY)
    os.link(path, path.with_name("other-name.qor"))


def make_read_only(path):
    path.write_text(MESSY)
    path.chmod(0o444)


@pytest.mark.parametrize(
    ("make", "message"),
    [
        (make_fifo, "not a regular file, left unchanged"),
        (make_hard_link, "has 2 hard links, which replacing it would break; left unchanged"),
        (make_read_only, "is read-only, left unchanged"),
    ],
)
def test_files_that_cannot_be_replaced_safely_are_refused(tmp_path, make, message):
    path = tmp_path / "x.qor"
    make(path)
    before = path.stat()
    other = tmp_path / "other.qor"
    other.write_text(MESSY)
    completed = subprocess.run(
        [str(QOR), "fmt", str(path), str(other)], capture_output=True, timeout=10
    )
    assert (completed.returncode, completed.stderr.decode()) == (
        2,
        f"qor: {path}: {message}\n1 file reformatted, 1 file failed to reformat\n",
    )
    after = path.stat()
    assert (after.st_ino, after.st_mode, after.st_nlink) == (
        before.st_ino,
        before.st_mode,
        before.st_nlink,
    )
    assert other.read_text() == CANONICAL
    if path.is_file():
        assert path.read_text() == MESSY


def limited_memory():
    resource.setrlimit(resource.RLIMIT_AS, (1 << 30, 1 << 30))


@pytest.mark.parametrize(
    ("arguments", "standard_input", "message"),
    [
        (
            ["fmt", "/dev/zero"],
            False,
            "qor: /dev/zero: not a regular file, left unchanged\n1 file failed to reformat\n",
        ),
        (
            ["fmt", "BIG"],
            False,
            "qor: BIG: input is too large: 4 GiB or more\n1 file failed to reformat\n",
        ),
        (["check", "BIG"], False, "qor: BIG: input is too large: 4 GiB or more\n"),
        (["json", "-"], True, "qor: <stdin>: input is too large: 4 GiB or more\n"),
    ],
)
def test_special_files_and_inputs_of_4_gib_are_refused_before_reading(
    tmp_path, arguments, standard_input, message
):
    big = tmp_path / "big.qor"
    with open(big, "wb") as file:
        file.truncate(4 << 30)  # sparse: no disk, and no memory unless read
    arguments = [str(big) if argument == "BIG" else argument for argument in arguments]
    with open(big, "rb") as stdin:
        completed = subprocess.run(
            [str(QOR), *arguments],
            stdin=stdin if standard_input else subprocess.DEVNULL,
            capture_output=True,
            timeout=10,
            preexec_fn=limited_memory,
        )
    assert (completed.returncode, completed.stderr.decode()) == (2, message.replace("BIG", str(big)))


def test_a_file_with_the_longest_name_is_formatted(tmp_path):
    path = tmp_path / ("n" * 251 + ".qor")
    path.write_text(MESSY)
    assert run_qor("fmt", path) == (0, "", "1 file reformatted\n")
    assert path.read_text() == CANONICAL


def test_links_below_a_directory_stay_inside_it(tmp_path):
    tree, outside = tmp_path / "tree", tmp_path / "outside.qor"
    (tree / "sub").mkdir(parents=True)
    outside.write_text(MESSY)
    (tree / "real.qor").write_text(MESSY)
    (tree / "sub" / "inside.qor").symlink_to("../real.qor")
    (tree / "out.qor").symlink_to(outside)
    assert run_qor("fmt", "--check", tree) == (
        1,
        "",
        f"would reformat {tree}/real.qor\n1 file would be reformatted\n",
    )
    status, out, err = run_qor("fmt", "--verbose", tree)
    assert (status, out) == (0, "")
    assert err == (
        f"qor: {tree}/out.qor: links to {outside}, outside {tree}, skipped\n"
        f"reformatted {tree}/real.qor\n1 file reformatted\n"
    )
    assert (tree / "real.qor").read_text() == CANONICAL
    assert outside.read_text() == MESSY
    assert run_qor("fmt", tree) == (0, "", "1 file left unchanged\n")


def test_an_unreadable_subdirectory_is_named_and_the_rest_formatted(request):
    # As root every directory is readable: the run is then made as nobody.
    qor, parent, as_user = QOR, None, {}
    if os.geteuid() == 0:
        parent, qor = request.getfixturevalue("nobody_area")
        as_user = {"preexec_fn": become_nobody}
    tree = Path(tempfile.mkdtemp(dir=parent))
    if as_user:
        as_user["cwd"] = tree
    try:
        for name in ("a.qor", "b/c.qor", "d/e.qor"):
            (tree / name).parent.mkdir(exist_ok=True)
            (tree / name).write_text(MESSY)
        if as_user:
            for path in [tree, *tree.rglob("*")]:
                os.chown(path, 65534, 65534)
        (tree / "b").chmod(0)
        completed = subprocess.run(
            [str(qor), "fmt", str(tree)], capture_output=True, timeout=60, **as_user
        )
        assert completed.returncode == 2
        assert completed.stderr.decode() == (
            f"qor: {tree}/b: Permission denied\n2 files reformatted\n"
        )
        (tree / "b").chmod(0o755)
        assert (tree / "a.qor").read_text() == CANONICAL
        assert (tree / "d/e.qor").read_text() == CANONICAL
        assert (tree / "b/c.qor").read_text() == MESSY
    finally:
        (tree / "b").chmod(0o755)
        shutil.rmtree(tree)


def wait_for_temporary(directory, process):
    """Waits until qor has a temporary file beside the document, or has ended."""
    while process.poll() is None:
        if any(entry.name.startswith(".") for entry in directory.iterdir()):
            return
    return


@pytest.mark.parametrize("signal_number", [signal.SIGINT, signal.SIGTERM, signal.SIGHUP])
def test_an_interrupt_leaves_the_old_or_new_text_and_no_temporary(tmp_path, signal_number):
    path = tmp_path / "x.qor"
    for moment in ("writing", 0.1):
        path.write_text(LARGE)
        process = start_fmt(path)
        if moment == "writing":
            wait_for_temporary(tmp_path, process)
        else:
            time.sleep(moment)
        process.send_signal(signal_number)
        status, _, _ = finish(process)
        assert status in (0, -signal_number)
        assert [entry.name for entry in tmp_path.iterdir()] == ["x.qor"]
        assert path.read_text() in (LARGE, LARGE_FORMATTED)
