#!/usr/bin/env python3
"""Packs a folder into a .tar.gz or a .zip that is the same byte for byte whenever the folder's
files are: the folder's name is the archive's one top folder, the entries are in the order of
their names, every date is SOURCE_DATE_EPOCH, the owner is root, and a file is executable (0755)
or not (0644) as it is in the folder; nothing of the machine that packs goes in.

    SOURCE_DATE_EPOCH=SECONDS python3 packaging/archive.py FOLDER OUT.tar.gz|OUT.zip
"""
import gzip
import os
import sys
import tarfile
import time
import zipfile


def entries(folder):
    """(path inside the archive, path on the disk, is a folder), parents first, by name."""
    top = os.path.basename(os.path.normpath(folder))
    found = [(top, folder, True)]
    for here, folders, files in os.walk(folder):
        folders.sort()
        inside = os.path.relpath(here, folder)
        for name in sorted(folders + files):
            path = os.path.join(here, name)
            if os.path.islink(path):
                sys.exit("archive.py: %s is a symbolic link, which an archive for any system cannot hold" % path)
            name_inside = "/".join(p for p in (top, inside, name) if p != ".")
            found.append((name_inside, path, os.path.isdir(path)))
    return sorted(found, key=lambda e: e[0].split("/"))


def mode_of(path, is_folder):
    return 0o755 if is_folder or os.stat(path).st_mode & 0o111 else 0o644


def write_tar(folder, out, epoch):
    with open(out, "wb") as raw, \
            gzip.GzipFile(filename="", mode="wb", compresslevel=9, fileobj=raw, mtime=epoch) as packed, \
            tarfile.open(fileobj=packed, mode="w", format=tarfile.GNU_FORMAT) as tar:
        for name, path, is_folder in entries(folder):
            info = tarfile.TarInfo(name + ("/" if is_folder else ""))
            info.mtime, info.mode = epoch, mode_of(path, is_folder)
            info.uid = info.gid = 0
            info.uname = info.gname = "root"
            if is_folder:
                info.type = tarfile.DIRTYPE
                tar.addfile(info)
            else:
                info.size = os.path.getsize(path)
                with open(path, "rb") as f:
                    tar.addfile(info, f)


def write_zip(folder, out, epoch):
    date = time.gmtime(max(epoch, 315532800))[:6]  # a zip holds no date before 1980
    with zipfile.ZipFile(out, "w") as z:
        for name, path, is_folder in entries(folder):
            info = zipfile.ZipInfo(name + ("/" if is_folder else ""), date_time=date)
            info.create_system = 3  # Unix, so that the modes below are read
            info.external_attr = (mode_of(path, is_folder) | (0o040000 if is_folder else 0o100000)) << 16
            if is_folder:
                info.external_attr |= 0x10  # the folder flag that Windows reads
                z.writestr(info, b"")
            else:
                info.compress_type = zipfile.ZIP_DEFLATED
                with open(path, "rb") as f:
                    z.writestr(info, f.read(), compresslevel=9)


def main():
    if len(sys.argv) != 3 or not sys.argv[2].endswith((".tar.gz", ".zip")):
        sys.exit(__doc__.strip())
    folder, out = sys.argv[1:]
    epoch = int(os.environ["SOURCE_DATE_EPOCH"])
    (write_tar if out.endswith(".tar.gz") else write_zip)(folder, out, epoch)


if __name__ == "__main__":
    main()
