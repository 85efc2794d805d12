#!/usr/bin/env python3
"""Checks the hand-out files that packaging/make-dist made, as the people who get them would
meet them:

    python3 tests/dist_check.py DIST [SECOND_DIST]

- every file is there, and nothing else; SHA256SUMS lists them all and holds;
- each Debian package passes lintian without an error or a warning;
- each Linux tarball's programs are static (no program interpreter, no dynamic section in
  their ELF headers), and lobtab prints the exact model's table for 45 10 on this processor
  or under qemu-user, with no library beside it;
- each Windows zip (x86-64 and i686) holds the three programs, built for its processor, and
  JAK-SPUSTIT.txt as UTF-8 with a byte order mark and CR LF line ends; its lobtab, unpacked
  and run under wine, prints the exact model's table for 45 10 (with the CR LF line ends of a
  Windows text stream), where this wine runs such programs (32-bit ones need wine32), and says
  why not where it does not;
- the web zip holds the page's folder, and konzole.html as in DIST, which the page names as
  the file to open where the folder cannot run (from a disk in Chromium); its serve.mjs,
  started in the unpacked folder with no argument, serves that folder, and so does Python's
  http.server, which JAK-SPUSTIT.txt names beside it, with the types the page needs;
- every file names the build, worked out here from CHANGELOG.md and git as a second reckoning
  beside CMake's (the release where the Unreleased section is empty and no tracked file is
  changed, else VERSION+gCOMMIT): the files' names, the packages' Version and changelog, the
  manual pages' foot as man shows it, JAK-SPUSTIT.txt, and the page's foot with the commit;
- no README or how-to in a hand-out file (the tarballs', the packages', JAK-SPUSTIT.txt in
  the zips) points at a file that the hand-out lacks, nor names an address but the project's
  (KONZOLE_HOMEPAGE, which the packages' Homepage and copyright's Source name too);
- where SECOND_DIST is given (the same commit built in other folders), each file it has is
  the same byte for byte as in DIST.
"""
import gzip
import hashlib
import os
import re
import shutil
import struct
import subprocess
import sys
import tarfile
import tempfile
import urllib.request
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "e2e"))
from lobtab_model import table  # noqa: E402  (the exact model of the table)

SOURCE = os.path.dirname(HERE)
ARCHES = ["amd64", "i386", "arm64", "armhf"]
# How this machine runs each processor's static programs: itself, or qemu-user.
RUNNER = {"amd64": [], "i386": [], "arm64": ["qemu-aarch64"], "armhf": ["qemu-arm"]}
ELF_MACHINE = {"amd64": 62, "i386": 3, "arm64": 183, "armhf": 40}
# The Windows zips' processors, with the machine field of their programs' PE headers.
WINDOWS = {"x86_64": 0x8664, "i686": 0x14C}
PROGRAMS = open(os.path.join(SOURCE, "CMakeLists.txt")).read().split("set(KONZOLE_PROGRAMS ", 1)[1].split(")")[0].split()

failures = []


def git(*args):
    return subprocess.run(["git", "-C", SOURCE, *args], capture_output=True, text=True, check=True).stdout.strip()


def expected_build():
    """(version, date, short commit) of the tree's build."""
    release = re.search(r"project\(konzole VERSION ([0-9.]+)", open(os.path.join(SOURCE, "CMakeLists.txt")).read())[1]
    changelog = open(os.path.join(SOURCE, "CHANGELOG.md"), encoding="utf-8").read()
    unreleased = changelog.split("\n## Unreleased\n", 1)[1].split("\n## ", 1)[0].strip()
    commit = git("rev-parse", "HEAD")[:7]
    dirty = git("status", "--porcelain", "--untracked-files=no") != ""
    if not unreleased and not dirty:
        return release, re.search(rf"^## {re.escape(release)} \(([0-9-]+)\)$", changelog, re.M)[1], commit
    day = subprocess.run(["git", "-C", SOURCE, "log", "-1", "--format=%cd", "--date=format-local:%Y-%m-%d"],
                         capture_output=True, text=True, check=True, env={**os.environ, "TZ": "UTC"}).stdout.strip()
    return f"{release}+g{commit}" + (".dirty" if dirty else ""), day, commit


def man_foot(page):
    """The last line of a manual page as man shows it, its spaces squeezed."""
    shown = subprocess.run(["man", "-l", page], capture_output=True, text=True, check=True,
                           env={**os.environ, "MANPAGER": "cat", "MANWIDTH": "80", "LC_ALL": "C.UTF-8"}).stdout
    return " ".join(shown.rstrip().splitlines()[-1].split())


def check(ok, what):
    print(("ok    " if ok else "FAIL  ") + what)
    if not ok:
        failures.append(what)


def expected_names(version):
    return sorted([f"konzole_{version}_{a}.deb" for a in ARCHES]
                  + [f"konzole-{version}-linux-{a}.tar.gz" for a in ARCHES]
                  + [f"konzole-{version}-windows-{p}.zip" for p in WINDOWS]
                  + [f"konzole-{version}-web.zip",
                     "konzole.html", "SHA256SUMS"])


def elf_facts(data):
    """(machine, whether any program header asks for an interpreter or dynamic linking)."""
    assert data[:4] == b"\x7fELF", "not an ELF file"
    wide, little = data[4] == 2, data[5] == 1
    e = "<" if little else ">"
    machine = struct.unpack_from(e + "H", data, 18)[0]
    if wide:
        phoff, = struct.unpack_from(e + "Q", data, 32)
        phentsize, phnum = struct.unpack_from(e + "HH", data, 54)
    else:
        phoff, = struct.unpack_from(e + "I", data, 28)
        phentsize, phnum = struct.unpack_from(e + "HH", data, 42)
    kinds = {struct.unpack_from(e + "I", data, phoff + i * phentsize)[0] for i in range(phnum)}
    PT_DYNAMIC, PT_INTERP = 2, 3
    return machine, bool(kinds & {PT_DYNAMIC, PT_INTERP})


def check_deb(deb, build, scratch):
    """The package's Version and its changelog's first entry name the build; its manual pages'
    foot too, as man shows them where dpkg -x put them."""
    version, date, _ = build
    name = os.path.basename(deb)
    field = subprocess.run(["dpkg-deb", "-f", deb, "Version"], capture_output=True, text=True, check=True).stdout.strip()
    root = os.path.join(scratch, "deb")
    subprocess.run(["dpkg-deb", "-x", deb, root], check=True)
    with gzip.open(os.path.join(root, "usr/share/doc/konzole/changelog.gz"), "rt", encoding="utf-8") as changelog:
        first = changelog.readline().strip()
    wanted = "UNRELEASED" if "+" in version else "unstable"
    check(field == version and first == f"konzole ({version}) {wanted}; urgency=medium",
          f"{name}: Version {field}, its changelog's first entry {first!r}")
    check(os.path.exists(os.path.join(root, "usr/share/doc/konzole/README.md")) and check_texts(root, name), f"{name}: a README")
    homepage = subprocess.run(["dpkg-deb", "-f", deb, "Homepage"], capture_output=True, text=True, check=True).stdout.strip()
    sources = re.findall(r"^Source: (.*)$", open(os.path.join(root, "usr/share/doc/konzole/copyright")).read(), re.M)
    check(homepage == HOMEPAGE and sources == ([HOMEPAGE] if HOMEPAGE else []),
          f"{name}: Homepage {homepage!r} and copyright's Source {sources}, as KONZOLE_HOMEPAGE is {HOMEPAGE!r}")
    feet = {man_foot(os.path.join(root, "usr/share/man", page, f"{p}.1.gz")) for p in PROGRAMS for page in ["man1", "cs/man1"]}
    check(feet == {f"konzole {version} {date} {p.upper()}(1)" for p in PROGRAMS},
          f"{name}: the manual pages' foot names konzole {version} and {date}")


def check_tarball(path, arch, scratch, build):
    top = os.path.basename(path)[:-len(".tar.gz")]
    with tarfile.open(path) as tar:
        names = tar.getnames()
        tar.extractall(scratch, filter="data") if hasattr(tarfile, "data_filter") else tar.extractall(scratch)
    folder = os.path.join(scratch, top)
    wanted = ([f"{top}/{p}" for p in PROGRAMS] + [f"{top}/man/man1/{p}.1" for p in PROGRAMS]
              + [f"{top}/man/cs/man1/{p}.1" for p in PROGRAMS] + [f"{top}/LICENSE"])
    check(all(n in names for n in wanted), f"{top}: the programs, their manual pages and the licence")
    check(f"{top}/README.md" in names and check_texts(folder, top), f"{top}: a README")
    version, date, _ = build
    feet = {man_foot(os.path.join(folder, page, f"{p}.1")) for p in PROGRAMS for page in ["man/man1", "man/cs/man1"]}
    check(feet == {f"konzole {version} {date} {p.upper()}(1)" for p in PROGRAMS},
          f"{top}: the manual pages' foot names konzole {version} and {date}: " + " | ".join(sorted(feet)))
    for program in PROGRAMS:
        machine, dynamic = elf_facts(open(os.path.join(folder, program), "rb").read())
        check(machine == ELF_MACHINE[arch] and not dynamic, f"{top}/{program}: static, for {arch}")
    # Started with no library path at all: a static program needs none.
    run = subprocess.run(RUNNER[arch] + [os.path.join(folder, "lobtab")], input=b"45 10\n",
                         capture_output=True, env={"PATH": os.environ["PATH"]}, timeout=60)
    check((run.returncode, run.stdout, run.stderr) == (0, table(45, 10).encode(), b""),
          f"{top}/lobtab: the table of 45 10" + ("" if not RUNNER[arch] else " under " + RUNNER[arch][0]))


def pe_machine(data):
    """The machine field of a Windows program's PE header."""
    assert data[:2] == b"MZ", "not a Windows program"
    header, = struct.unpack_from("<I", data, 0x3C)
    assert data[header:header + 4] == b"PE\0\0", "no PE header"
    return struct.unpack_from("<H", data, header + 4)[0]


def wine_cannot_run(processor):
    """Why this machine's wine cannot run the zip's programs, or None where it can."""
    if shutil.which("wine") is None:
        return "no wine (Debian: wine)"
    # Debian's wine runs 32-bit programs with the loader of wine32:i386 alone.
    if processor == "i686" and subprocess.run(["dpkg", "-s", "wine32:i386"], capture_output=True).returncode != 0:
        return "this wine runs no 32-bit programs (Debian: wine32:i386)"
    return None


def check_windows_zip(path, processor, scratch, build):
    with zipfile.ZipFile(path) as z:
        top = os.path.basename(path)[:-len(".zip")]
        names = z.namelist()
        check(all(f"{top}/{p}.exe" in names and pe_machine(z.read(f"{top}/{p}.exe")) == WINDOWS[processor]
                  for p in PROGRAMS), f"{top}: the three programs, for {processor}")
        text = z.read(f"{top}/JAK-SPUSTIT.txt")
        lines = text[3:].split(b"\r\n")
        check(text.startswith(b"\xef\xbb\xbf") and b"\n" not in b"".join(lines) and lines[-1] == b""
              and "poklepejte" in text.decode("utf-8-sig"),
              f"{top}/JAK-SPUSTIT.txt: UTF-8 with a byte order mark, CR LF line ends")
        check(names_build(text.decode("utf-8-sig"), build), f"{top}/JAK-SPUSTIT.txt: names the build")
        z.extractall(scratch)
    check_texts(scratch, top)
    why_not = wine_cannot_run(processor)
    if why_not:
        print(f"skip  {top}/lobtab.exe under wine: {why_not}")
        return
    env = dict(os.environ, WINEDEBUG="-all")
    # A first run of wine makes its prefix and says so on standard error: made before, so that
    # the program's own standard error is all there is.
    subprocess.run(["wineboot", "-i"], stdin=subprocess.DEVNULL, capture_output=True, env=env, timeout=300)
    run = subprocess.run(["wine", os.path.join(scratch, top, "lobtab.exe")], input=b"45 10\n", capture_output=True,
                         env=env, timeout=300)
    check((run.returncode, run.stdout, run.stderr) == (0, table(45, 10).replace("\n", "\r\n").encode(), b""),
          f"{top}/lobtab.exe: the table of 45 10 under wine")


def served(command, cwd, address_in):
    """Starts a server in cwd; returns (the process, the address found in its first line by
    the pattern address_in)."""
    server = subprocess.Popen(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    first = server.stdout.readline()
    found = re.search(address_in, first)
    if found is None:
        server.kill()
        server.wait()
        raise AssertionError(f"{command[0]}: no address in its first line {first!r}")
    return server, found[1]


def fetch(address):
    with urllib.request.urlopen(address, timeout=60) as response:
        return response.headers.get_content_type(), response.read()


# A file's name as a hand-out text gives it (README.md, lobtab.exe, lobtab.1), not a word with
# a full stop in it (Node.js, 4.5).
FILE_NAME = re.compile(r"^[A-Za-z_][\w.+-]*\.(md|txt|gz|1|html|mjs|zip|exe|deb|wasm|css)$")
HOMEPAGE = os.environ.get("KONZOLE_HOMEPAGE", "")


def pointers(text, markdown):
    """The files that a hand-out text points at: in Markdown the targets of its links, and the
    paths and file names in its code; in plain text its file names and ./ or / paths."""
    found = set()
    if markdown:
        found |= {t for t in re.findall(r"\]\(([^)\s]+)\)", text) if not re.match(r"[a-z]+:|#", t)}
        pieces = re.findall(r"```.*?```|`[^`\n]+`", text, re.S)
    else:
        pieces = [text]
    for piece in pieces:
        for word in piece.split():
            word = word.strip("`\"'„“()").rstrip(".,;:")
            if word.startswith(".\\"):
                word = "./" + word[2:]  # PowerShell's way to start a program in the folder
            if "://" in word or word.startswith(("~", "$")):
                continue
            if FILE_NAME.match(word) or (word.startswith(("./", "../", "/")) if not markdown else "/" in word):
                found.add(word)
    return found


def check_texts(root, what):
    """No README or how-to in the hand-out unpacked at root points at a file the hand-out
    lacks; none names an address but KONZOLE_HOMEPAGE, and a README names that one."""
    texts = [os.path.join(here, n) for here, _, names in os.walk(root) for n in names
             if n.upper().startswith(("README", "JAK-SPUSTIT"))]
    for path in sorted(texts):
        text = open(path, encoding="utf-8-sig").read()
        lacking = sorted(p for p in pointers(text, path.endswith(".md"))
                         if not os.path.lexists(root + p if p.startswith("/") else os.path.join(os.path.dirname(path), p)))
        name = os.path.relpath(path, root)
        check(not lacking, f"{what}: {name} points only at what the hand-out holds" + (": not " + ", ".join(lacking) if lacking else ""))
        addresses = set(re.findall(r"https?://[^\s>)`]+", text)) - {HOMEPAGE}
        # The how-to of the web zip names the addresses the server prints, as examples.
        addresses = {a for a in addresses if not re.match(r"https?://(127\.0\.0\.1|192\.168\.|ADRESA)", a)}
        check(not addresses and (HOMEPAGE in text if HOMEPAGE and name.endswith("README.md") else True),
              f"{what}: {name} names no address but the project's ({HOMEPAGE or 'none given'})"
              + (": " + ", ".join(sorted(addresses)) if addresses else ""))
    return texts


def names_build(text, build):
    version, date, commit = build
    return f"Verze: konzole {version} ({date}, commit {commit})" in text


def check_web_zip(path, single_file, build):
    with zipfile.ZipFile(path) as z:
        top = os.path.basename(path)[:-len(".zip")]
        names = z.namelist()
        check(all(f"{top}/{n}" in names for n in ["index.html", "page.js", "worker.js"] + [f"{p}.wasm" for p in PROGRAMS]),
              f"{top}: the page and the three programs")
        check(f"{top}/konzole.html" in names and z.read(f"{top}/konzole.html") == open(single_file, "rb").read(),
              f"{top}: konzole.html, the file the page names where the folder cannot run")
        check(f"{top}/serve.mjs" in names and z.read(f"{top}/serve.mjs") == open(os.path.join(SOURCE, "web", "serve.mjs"), "rb").read(),
              f"{top}: serve.mjs, the tree's")
        text = z.read(f"{top}/JAK-SPUSTIT.txt") if f"{top}/JAK-SPUSTIT.txt" in names else b""
        lines = text[3:].split(b"\r\n")
        words = text.decode("utf-8-sig", errors="replace")
        check(text.startswith(b"\xef\xbb\xbf") and b"\n" not in b"".join(lines) and lines[-1] == b""
              and all(w in words for w in ["node serve.mjs --host 0.0.0.0", "python3 -m http.server", "Windows", "macOS", "Linux"]),
              f"{top}/JAK-SPUSTIT.txt: how to start serve.mjs or Python's server, UTF-8 with a byte order mark, CR LF line ends")
        check(names_build(words, build), f"{top}/JAK-SPUSTIT.txt: names the build")
        version, date, commit = build
        foot = f'<p class="build">konzole {version} ({date}, commit {commit})</p>'
        check(foot in open(single_file, encoding="utf-8").read() and foot in z.read(f"{top}/index.html").decode("utf-8"),
              f"konzole.html and {top}/index.html: the foot names konzole {version}, its date and commit {commit}")
        with tempfile.TemporaryDirectory() as scratch:
            z.extractall(scratch)
            check_texts(scratch, top)
            folder = os.path.join(scratch, top)
            # As the how-to starts them, but on this computer alone: serve.mjs on 8000 or the
            # next free port, Python's on any free one.
            for command, address_in, what in [
                ([shutil.which("node"), "serve.mjs"], r"^(http://127\.0\.0\.1:\d+/)$", "serve.mjs"),
                ([sys.executable, "-u", "-m", "http.server", "--bind", "127.0.0.1", "0"],
                 r"\((http://127\.0\.0\.1:\d+/)\)", "python3 -m http.server"),
            ]:
                server, address = served(command, folder, address_in)
                try:
                    got = {n: fetch(address + n) for n in ["index.html", "page.js", "style.css", "lobtab.wasm"]}
                finally:
                    server.kill()
                    server.wait()
                types = {"index.html": "text/html", "page.js": "text/javascript", "style.css": "text/css",
                         "lobtab.wasm": "application/wasm"}
                check(all(got[n] == (types[n], z.read(f"{top}/{n}")) for n in got),
                      f"{top}, unpacked: {what} serves the folder, with the types of its files: "
                      + ", ".join(f"{n} {got[n][0]}" for n in got))


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__.strip())
    dist = sys.argv[1]
    build = expected_build()
    version = build[0]
    names = sorted(os.listdir(dist))
    check(names == expected_names(version), "every hand-out file, and nothing else: " + " ".join(names))
    sums = {}
    for line in open(os.path.join(dist, "SHA256SUMS")):
        digest, name = line.rstrip("\n").split("  ", 1)
        sums[name] = digest
    check(sorted(sums) == [n for n in names if n != "SHA256SUMS"]
          and all(hashlib.sha256(open(os.path.join(dist, n), "rb").read()).hexdigest() == d for n, d in sums.items()),
          "SHA256SUMS lists every file, and holds")
    for arch in ARCHES:
        deb = os.path.join(dist, f"konzole_{version}_{arch}.deb")
        lint = subprocess.run(["lintian", "--fail-on", "error,warning", deb], capture_output=True, text=True)
        check(lint.returncode == 0, f"lintian {os.path.basename(deb)}" + (": " + lint.stdout if lint.stdout else ""))
        with tempfile.TemporaryDirectory() as scratch:
            check_deb(deb, build, scratch)
            check_tarball(os.path.join(dist, f"konzole-{version}-linux-{arch}.tar.gz"), arch, scratch, build)
    for processor in WINDOWS:
        with tempfile.TemporaryDirectory() as scratch:
            check_windows_zip(os.path.join(dist, f"konzole-{version}-windows-{processor}.zip"), processor, scratch, build)
    check_web_zip(os.path.join(dist, f"konzole-{version}-web.zip"), os.path.join(dist, "konzole.html"), build)
    if len(sys.argv) == 3:
        second = sys.argv[2]
        for name in sorted(n for n in os.listdir(second) if n != "SHA256SUMS"):
            # A name DIST lacks is a build of another commit, or of changed files (+.dirty).
            same = (os.path.exists(os.path.join(dist, name))
                    and open(os.path.join(dist, name), "rb").read() == open(os.path.join(second, name), "rb").read())
            check(same, f"{name}: the same bytes from a second build in other folders")
    if failures:
        sys.exit(f"{len(failures)} check(s) failed")


if __name__ == "__main__":
    main()
