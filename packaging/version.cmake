# The build's name, included from the top CMakeLists.txt, for everything that names it (the
# packages and the hand-out files, the manual pages' foot, the page's foot, JAK-SPUSTIT.txt):
#
#   KONZOLE_COMMIT   the commit built, its first 7 hex digits (as git log --oneline shows it):
#                    from git where the tree is a clone, else from packaging/commit.txt, which
#                    `git archive` fills in (export-subst in .gitattributes) as it makes a source
#                    tarball; empty where neither knows
#   KONZOLE_VERSION  PROJECT_VERSION where the build is that release: the Unreleased section of
#                    CHANGELOG.md empty and no tracked file changed since the commit; else
#                    PROJECT_VERSION+gCOMMIT (+.dirty where files are changed), which names a
#                    build after the release and never claims to be it
#   KONZOLE_DATE     the release's date from its section in CHANGELOG.md, or the commit's day
#   KONZOLE_EPOCH    SOURCE_DATE_EPOCH for every date packed: midnight UTC of the release's
#                    date, or the commit's time
#   KONZOLE_BUILD    all of it in words, as the page's foot and JAK-SPUSTIT.txt give it
#
# All of it is read when CMake configures; a commit or a checkout configures again. The build
# folder's version.txt gives it to packaging/make-dist: "VERSION DATE EPOCH COMMIT".

# --- CHANGELOG.md: the Unreleased section, then this version's ------------------------------
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/CHANGELOG.md)
file(READ ${CMAKE_SOURCE_DIR}/CHANGELOG.md changelog)
string(FIND "${changelog}" "\n## Unreleased\n" start)
if(start EQUAL -1)
  message(FATAL_ERROR "CHANGELOG.md: no \"## Unreleased\" section above the newest release's; "
    "every change that users see adds a line to it")
endif()
math(EXPR start "${start} + 15")
string(SUBSTRING "${changelog}" ${start} -1 rest)
string(FIND "${rest}" "\n## " end)
if(end EQUAL -1)
  message(FATAL_ERROR "CHANGELOG.md: no release's section below \"## Unreleased\"")
endif()
string(SUBSTRING "${rest}" 0 ${end} unreleased)
math(EXPR end "${end} + 4")
string(SUBSTRING "${rest}" ${end} -1 rest)
string(FIND "${rest}" "\n" line_end)
string(SUBSTRING "${rest}" 0 ${line_end} newest_release)
string(STRIP "${unreleased}" unreleased)
string(REPLACE "." "[.]" version_pattern "${PROJECT_VERSION}")
if(NOT newest_release MATCHES "^${version_pattern} \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
  message(FATAL_ERROR "CHANGELOG.md: the newest release is \"## ${newest_release}\"; the version "
    "is ${PROJECT_VERSION}: make its Unreleased section \"## ${PROJECT_VERSION} (YYYY-MM-DD)\" "
    "(CONTRIBUTING.md, Version and release)")
endif()
set(release_date ${CMAKE_MATCH_1})

# --- the commit -----------------------------------------------------------------------------
set(commit "")
set(commit_epoch "")
set(git_error "")
set(dirty FALSE)
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS ${CMAKE_SOURCE_DIR}/.git)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${CMAKE_SOURCE_DIR} log -1 --format=%H%n%ct
    OUTPUT_VARIABLE found RESULT_VARIABLE failed ERROR_VARIABLE git_error
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_STRIP_TRAILING_WHITESPACE)
  if(NOT failed AND found MATCHES "^([0-9a-f]+)\n([0-9]+)$")
    set(commit ${CMAKE_MATCH_1})
    set(commit_epoch ${CMAKE_MATCH_2})
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${CMAKE_SOURCE_DIR} status --porcelain --untracked-files=no
      OUTPUT_VARIABLE changed ERROR_QUIET)
    if(NOT changed STREQUAL "")
      set(dirty TRUE)
    endif()
    # Configured again where HEAD moves (a commit, a checkout, a merge), which its log records.
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${CMAKE_SOURCE_DIR} rev-parse --path-format=absolute --git-path logs/HEAD
      OUTPUT_VARIABLE head_log ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(EXISTS "${head_log}")
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${head_log}")
    endif()
  endif()
endif()
if(commit STREQUAL "")
  file(READ ${CMAKE_SOURCE_DIR}/packaging/commit.txt archived)
  if(archived MATCHES "^([0-9a-f]+) ([0-9]+)")
    set(commit ${CMAKE_MATCH_1})
    set(commit_epoch ${CMAKE_MATCH_2})
  endif()
endif()
string(SUBSTRING "${commit}" 0 7 KONZOLE_COMMIT)

# --- the version and its date ---------------------------------------------------------------
if(unreleased STREQUAL "" AND NOT dirty)
  set(KONZOLE_VERSION ${PROJECT_VERSION})
  # Midnight UTC of the release's date (days from the civil date, March-based years, so that
  # the leap day ends a year).
  string(REGEX MATCH "^([0-9]+)-0?([0-9]+)-0?([0-9]+)$" ymd ${release_date})
  set(y ${CMAKE_MATCH_1})
  set(m ${CMAKE_MATCH_2})
  set(d ${CMAKE_MATCH_3})
  if(m LESS_EQUAL 2)
    math(EXPR y "${y} - 1")
  endif()
  math(EXPR era "${y} / 400")
  math(EXPR yoe "${y} - ${era} * 400")
  math(EXPR mp "(${m} + 9) % 12")
  math(EXPR doy "(153 * ${mp} + 2) / 5 + ${d} - 1")
  math(EXPR doe "${yoe} * 365 + ${yoe} / 4 - ${yoe} / 100 + ${doy}")
  math(EXPR KONZOLE_EPOCH "(${era} * 146097 + ${doe} - 719468) * 86400")
  set(KONZOLE_DATE ${release_date})
elseif(NOT KONZOLE_COMMIT STREQUAL "")
  set(KONZOLE_VERSION ${PROJECT_VERSION}+g${KONZOLE_COMMIT})
  if(dirty)
    string(APPEND KONZOLE_VERSION .dirty)
  endif()
  set(KONZOLE_EPOCH ${commit_epoch})
  # The commit's day in UTC: string(TIMESTAMP) tells the time SOURCE_DATE_EPOCH holds.
  set(saved "$ENV{SOURCE_DATE_EPOCH}")
  set(ENV{SOURCE_DATE_EPOCH} ${commit_epoch})
  string(TIMESTAMP KONZOLE_DATE "%Y-%m-%d" UTC)
  if(saved STREQUAL "")
    unset(ENV{SOURCE_DATE_EPOCH})
  else()
    set(ENV{SOURCE_DATE_EPOCH} "${saved}")
  endif()
else()
  if(NOT git_error STREQUAL "")
    set(git_error " (git: ${git_error})")
  endif()
  message(FATAL_ERROR "CHANGELOG.md has unreleased changes, and neither git${git_error} nor "
    "packaging/commit.txt says which commit this is: build from a clone, or from a tarball that "
    "`git archive` made")
endif()
# How a page or a how-to names it: "1.1.0 (2027-01-02, commit 0123abc)".
if(KONZOLE_COMMIT STREQUAL "")
  set(KONZOLE_BUILD "${KONZOLE_VERSION} (${KONZOLE_DATE})")
else()
  set(KONZOLE_BUILD "${KONZOLE_VERSION} (${KONZOLE_DATE}, commit ${KONZOLE_COMMIT})")
endif()
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/version.txt
  CONTENT "${KONZOLE_VERSION} ${KONZOLE_DATE} ${KONZOLE_EPOCH} ${KONZOLE_COMMIT}\n")
