#!/usr/bin/env python3
"""Builds the Debian source package of debian/ as a packager would, in a clone of the tree (its
committed state), and checks it against the package that cpack makes of the same clone:

    python3 tests/deb_source_check.py        (JOBS=N sets the jobs of both builds)

- debian/changelog and debian/copyright are what packaging/debian_docs.cmake makes of
  CHANGELOG.md and LICENSE for the release that CMakeLists.txt names, with debian/control's
  maintainer: the source package says what the changelog and the licence say;
- `dpkg-buildpackage -us -uc` builds it, tests and all, and lintian finds no error and no
  warning in the .dsc or the .deb;
- the .deb holds the files of cpack's (as dpkg -c lists them: names, kinds, modes, owners),
  each with the same contents (dpkg -x), but for the programs, which Debian's flags build to
  other bytes: each of those prints its sample's exact output in both; the control fields are
  cpack's, but for the version where the tree is no release (cpack's names the commit then,
  and its changelog has that build's entry first).
"""
import gzip
import io
import os
import re
import subprocess
import sys
import tarfile
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "e2e"))
import references  # noqa: E402  (the programs' samples, with their exact output)

SOURCE = os.path.dirname(HERE)
JOBS = os.environ.get("JOBS") or str(os.cpu_count())
FIELDS = ["Package", "Architecture", "Maintainer", "Section", "Priority", "Homepage", "Depends", "Description"]

failures = []


def check(ok, what):
    print(("ok    " if ok else "FAIL  ") + what)
    if not ok:
        failures.append(what)


def run(command, cwd, log, env=None):
    """Runs a build step with its output in log; stops with the end of it where it fails."""
    with open(log, "ab") as out:
        done = subprocess.run(command, cwd=cwd, stdout=out, stderr=subprocess.STDOUT, env=env)
    if done.returncode != 0:
        sys.exit(f"{' '.join(command)} failed (status {done.returncode}); the end of {log}:\n"
                 + open(log, errors="replace").read()[-4000:])


def listing(deb):
    """What dpkg -c lists of a package: each path with its kind, mode, owner and link target."""
    tar = subprocess.run(["dpkg-deb", "--fsys-tarfile", deb], capture_output=True, check=True).stdout
    with tarfile.open(fileobj=io.BytesIO(tar)) as t:
        return {m.name.removeprefix("./").rstrip("/"): (m.type, m.mode, m.uname, m.gname, m.linkname)
                for m in t.getmembers() if m.name not in (".", "./")}


def field(deb, name):
    return subprocess.run(["dpkg-deb", "-f", deb, name], capture_output=True, text=True, check=True).stdout.strip()


def main():
    scratch = tempfile.mkdtemp(prefix="konzole-deb-")
    log = os.path.join(scratch, "build.log")
    tree = os.path.join(scratch, "source", "konzole")
    subprocess.run(["git", "clone", "-q", SOURCE, tree], check=True)
    control = open(os.path.join(tree, "debian", "control")).read()
    maintainer = re.search(r"^Maintainer: (.+)$", control, re.M)[1]
    homepage = (re.search(r"^Homepage: (.+)$", control, re.M) or [None, ""])[1]
    release = re.search(r"project\(konzole VERSION ([0-9.]+)", open(os.path.join(tree, "CMakeLists.txt")).read())[1]
    date = re.search(rf"^## {re.escape(release)} \(([0-9-]+)\)$", open(os.path.join(tree, "CHANGELOG.md")).read(), re.M)[1]

    # The release's changelog and copyright, made afresh, as debian/ must hold them.
    made = os.path.join(scratch, "docs")
    os.mkdir(made)
    subprocess.run(["cmake", f"-DSOURCE_DIR={tree}", f"-DMAINTAINER={maintainer}", f"-DHOMEPAGE={homepage}",
                    f"-DVERSION={release}", f"-DDATE={date}", f"-DOUTPUT_DIR={made}",
                    "-P", os.path.join(tree, "packaging", "debian_docs.cmake")], check=True, capture_output=True)
    for name in ["changelog", "copyright"]:
        same = open(os.path.join(made, name), "rb").read() == open(os.path.join(tree, "debian", name), "rb").read()
        check(same, f"debian/{name}: what packaging/debian_docs.cmake makes for {release} ({date})"
              + ("" if same else "; make it again as CONTRIBUTING.md says (\"The Debian source package\")"))

    # cpack's package of the same clone, built as make-dist builds it, with the same maintainer.
    cpack_build = os.path.join(scratch, "cpack")
    env = dict(os.environ, CMAKE_GENERATOR=os.environ.get("CMAKE_GENERATOR", "Ninja"))
    run(["cmake", "--preset", "release", "-B", cpack_build, "-DBUILD_TESTING=OFF",
         f"-DCPACK_PACKAGE_CONTACT={maintainer}", f"-DKONZOLE_HOMEPAGE={homepage}"], tree, log, env)
    run(["cmake", "--build", cpack_build, "-j", JOBS], tree, log, env)
    run(["cpack", "-G", "DEB"], cpack_build, log, env)
    cpack_deb = os.path.join(cpack_build, next(n for n in os.listdir(cpack_build) if re.match(r"konzole_.*\.deb$", n)))

    # The source package, as a packager builds it (its tests run as it builds).
    run(["dpkg-buildpackage", "-us", "-uc"], tree, log, dict(os.environ, DEB_BUILD_OPTIONS=f"parallel={JOBS}"))
    arch = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True, check=True).stdout.strip()
    dsc = os.path.join(scratch, "source", f"konzole_{release}.dsc")
    deb = os.path.join(scratch, "source", f"konzole_{release}_{arch}.deb")
    check(os.path.exists(dsc) and os.path.exists(deb), f"dpkg-buildpackage -us -uc: {os.path.basename(dsc)}, {os.path.basename(deb)}")
    for made_file in [dsc, deb]:
        lint = subprocess.run(["lintian", "--fail-on", "error,warning", made_file], capture_output=True, text=True)
        check(lint.returncode == 0, f"lintian {os.path.basename(made_file)}" + (": " + lint.stdout if lint.stdout else ""))

    ours, theirs = listing(deb), listing(cpack_deb)
    check(ours == theirs, "the same files as cpack's package, of the same kinds, modes and owners"
          + "".join(f"\n      only in ours: {n}" for n in sorted(set(ours) - set(theirs)))
          + "".join(f"\n      only in cpack's: {n}" for n in sorted(set(theirs) - set(ours)))
          + "".join(f"\n      {n}: {ours[n]} against {theirs[n]}" for n in sorted(set(ours) & set(theirs)) if ours[n] != theirs[n]))
    cpack_version = field(cpack_deb, "Version")
    check(field(deb, "Version") == release and (cpack_version == release or cpack_version.startswith(release + "+g")),
          f"version {field(deb, 'Version')}, the release's (cpack's {cpack_version})")
    for name in FIELDS:
        check(field(deb, name) == field(cpack_deb, name), f"{name}: {field(deb, name)!r}, as cpack's")

    unpacked = {}
    for which, package in [("ours", deb), ("cpack", cpack_deb)]:
        unpacked[which] = os.path.join(scratch, "unpacked-" + which)
        subprocess.run(["dpkg", "-x", package, unpacked[which]], check=True)
    changelog = "usr/share/doc/konzole/changelog.gz"
    for name in sorted(n for n in set(ours) & set(theirs) if ours[n][0] == tarfile.REGTYPE):
        if name.startswith("usr/bin/"):
            sample = references.sample(os.path.basename(name))
            for which in unpacked:
                got = subprocess.run([os.path.join(unpacked[which], name)], input=sample.stdin, capture_output=True, timeout=120)
                check((got.returncode, got.stdout, got.stderr) == (0, sample.stdout, b""),
                      f"{name} ({which}): its sample's exact output")
            continue
        a, b = (open(os.path.join(unpacked[w], name), "rb").read() for w in ("ours", "cpack"))
        if name == changelog:
            a, b = gzip.decompress(a), gzip.decompress(b)
            check(a == open(os.path.join(tree, "debian", "changelog"), "rb").read(), f"{name}: debian/changelog")
            if cpack_version != release:
                # A build after the release: cpack's first entry is that build's own.
                first = f"konzole ({cpack_version}) UNRELEASED;".encode()
                check(b.startswith(first) and b.endswith(b"\n\n" + a), f"{name}: cpack's, but for its first entry, {cpack_version}'s")
                continue
        check(a == b, f"{name}: the same contents as cpack's")
    if failures:
        sys.exit(f"{len(failures)} check(s) failed; the builds are in {scratch}")
    subprocess.run(["rm", "-rf", scratch], check=True)


if __name__ == "__main__":
    main()
