# The README of those who get the programs, from packaging/README.md.in, included from the top
# CMakeLists.txt for Linux builds: what the file they got holds, how to run each program, the
# manual pages, the licence, and where the source and the issue tracker are (KONZOLE_HOMEPAGE;
# where it is empty, the README names no address). Two of them, each naming only what its
# file holds:
#   doc/README.md          installed (share/doc/konzole/), and so in the Debian package
#   doc/README-tarball.md  the static tarball's README.md (packaging/make-dist)

if(KONZOLE_HOMEPAGE STREQUAL "")
  set(source "This build names no address of the project. Its source is the konzole tree
of version ${KONZOLE_BUILD}: whoever gave you this file can give you that
source, and a fault is reported to them")
else()
  set(source "The source of every version, and the issue tracker where a fault is reported, are
at <${KONZOLE_HOMEPAGE}>")
endif()

# --- the installed README: the Debian package's paths -----------------------------------------
set(README_CONTENTS "- the programs, `/usr/bin/lobtab`, `/usr/bin/numfold` and `/usr/bin/posloupnost`;
- their manual pages, in English and in Czech;
- in `/usr/share/doc/konzole/`: this README, `copyright` (the licence) and `changelog.gz`.

These are the paths of the Debian package; `cmake --install` puts the same files under its
prefix in place of `/usr`.")
set(README_WHERE "In a terminal,")
set(README_RUN "")
set(README_MAN "`man lobtab`, `man numfold` and `man posloupnost` show them: in Czech where the
locale is Czech (`LANG=cs_CZ.UTF-8`), in English elsewhere (`LANG=C man lobtab`). Each tells
what the program asks, what it prints, its exit statuses and its messages.")
set(README_LICENCE "The licence's text is in `/usr/share/doc/konzole/copyright`.")
set(README_CHANGES "`/usr/share/doc/konzole/changelog.gz` (`zless` shows it)")
if(KONZOLE_HOMEPAGE STREQUAL "")
  set(README_SOURCE "${source}, or to the package's maintainer (`dpkg -s konzole`, its
Maintainer line).")
else()
  set(README_SOURCE "${source}; or write to the package's maintainer (`dpkg -s konzole`, its
Maintainer line).")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/README.md.in ${CMAKE_BINARY_DIR}/doc/README.md @ONLY)

# --- the static tarball's README: the folder's own files --------------------------------------
set(README_CONTENTS "- `lobtab`, `numfold` and `posloupnost`: the programs, linked statically for Linux on the
  processor that this folder's name gives. They need no library of the system, and run on
  any Linux kernel from 3.2 on (from 3.7 on 64-bit ARM).
- `man/man1/` (English) and `man/cs/man1/` (Czech): their manual pages.
- `LICENSE`, `CHANGELOG.md` and this `README.md`.")
set(README_WHERE "In a terminal in this folder (`cd` into it),")
set(README_RUN "./")
set(README_MAN "`man -l man/cs/man1/lobtab.1` shows the Czech page of `lobtab`, `man -l man/man1/lobtab.1`
the English one, and so for `numfold` and `posloupnost`. Each tells what the program asks,
what it prints, its exit statuses and its messages. So that `lobtab` alone starts a program
from any folder and `man lobtab` finds its page, copy them into your own folders (on Debian
and Ubuntu a new `~/.local/bin` is on the PATH from the next login on):

```
mkdir -p ~/.local/bin ~/.local/share/man
cp lobtab numfold posloupnost ~/.local/bin/
cp -r man/. ~/.local/share/man/
```")
set(README_LICENCE "The licence's text is in `LICENSE`.")
set(README_CHANGES "`CHANGELOG.md`")
set(README_SOURCE "${source}.")
configure_file(${CMAKE_CURRENT_LIST_DIR}/README.md.in ${CMAKE_BINARY_DIR}/doc/README-tarball.md @ONLY)
