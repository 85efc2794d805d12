# cmake -DSOURCE_DIR=... -DMAINTAINER=... -DVERSION=... -DDATE=... -DHOMEPAGE=... -DOUTPUT_DIR=...
#       -P debian_docs.cmake
#
# Writes, for the package's share/doc/konzole/, the two files Debian's format asks for, from
# the files people read:
#   copyright  the machine-readable copyright file, with the licence text of LICENSE
#   changelog  CHANGELOG.md in the Debian changelog format (gzipped by the build); a build
#              that is no release (VERSION is not a release's) gets an UNRELEASED entry of its
#              own first, dated DATE, with what the Unreleased section holds
cmake_minimum_required(VERSION 3.20)

# The lines of a file as a list, each semicolon kept as the character `semicolon` stands for.
string(ASCII 1 semicolon)
function(read_lines path out)
  file(READ "${path}" text)
  string(REPLACE ";" "${semicolon}" text "${text}")
  string(REGEX REPLACE "\n$" "" text "${text}")
  string(REPLACE "\n" ";" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# --- copyright -----------------------------------------------------------------------------
read_lines("${SOURCE_DIR}/LICENSE" licence)
set(holder "")
set(text "")
set(in_text FALSE)
foreach(line IN LISTS licence)
  if(line MATCHES "^Copyright \\(c\\) (.+)$")
    set(holder "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^Permission is hereby granted")
    set(in_text TRUE)
  endif()
  if(in_text)
    # The licence text as a field's continuation lines: one space before each, a lone
    # full stop for an empty line.
    if(line STREQUAL "")
      string(APPEND text " .\n")
    else()
      string(APPEND text " ${line}\n")
    endif()
  endif()
endforeach()
if(holder STREQUAL "" OR text STREQUAL "")
  message(FATAL_ERROR "LICENSE: no \"Copyright (c) ...\" line or no licence text")
endif()
string(REPLACE "${semicolon}" ";" text "${text}")
# Where the source is, where the project has an address (none is made up).
set(source "")
if(NOT HOMEPAGE STREQUAL "")
  set(source "Source: ${HOMEPAGE}\n")
endif()
# Expat is Debian's name for this MIT licence.
file(WRITE "${OUTPUT_DIR}/copyright"
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: konzole\n"
  "${source}"
  "\n"
  "Files: *\n"
  "Copyright: ${holder}\n"
  "License: Expat\n"
  "\n"
  "License: Expat\n"
  "${text}")

# --- changelog -----------------------------------------------------------------------------
# Each "## VERSION (YYYY-MM-DD)" section becomes an entry; each of its paragraphs and list
# items becomes an item of the entry, filled to 78 columns, without Markdown's backticks.

# The day of the week of a date, as RFC 5322 names it.
function(weekday year month day out)
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  if(month LESS 3)
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR m "${month} - 1")
  list(GET offsets ${m} offset)
  math(EXPR d "(${year} + ${year} / 4 - ${year} / 100 + ${year} / 400 + ${offset} + ${day}) % 7")
  set(names Sun Mon Tue Wed Thu Fri Sat)
  list(GET names ${d} name)
  set(${out} ${name} PARENT_SCOPE)
endfunction()

set(entries "")
set(item "")
set(body "")
set(version "")
set(distribution "")

# Appends the item gathered so far to body, filled as "  * " and four-space continuations.
macro(end_item)
  string(STRIP "${item}" item)
  if(NOT item STREQUAL "")
    string(REPLACE "`" "" item "${item}")
    string(REGEX REPLACE "[ ]+" ";" words "${item}")
    set(filled "  *")
    set(width 3)
    foreach(word IN LISTS words)
      string(LENGTH "${word}" n)
      math(EXPR after "${width} + 1 + ${n}")
      if(after GREATER 78 AND width GREATER 4)
        string(APPEND filled "\n    ${word}")
        math(EXPR width "4 + ${n}")
      else()
        string(APPEND filled " ${word}")
        set(width ${after})
      endif()
    endforeach()
    string(APPEND body "${filled}\n")
    set(item "")
  endif()
endmacro()

macro(end_entry)
  end_item()
  if(distribution STREQUAL "UNRELEASED" AND body STREQUAL "" AND version MATCHES "[+]")
    set(body "  * Built from the commit that the version names, after the release below.\n")
  elseif(distribution STREQUAL "UNRELEASED" AND NOT version MATCHES "[+]")
    # VERSION a release's (as debian/changelog is made): what came after it is no part of it.
    set(body "")
  endif()
  if(NOT version STREQUAL "" AND NOT body STREQUAL "")
    weekday(${year} ${month} ${day} wday)
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    math(EXPR m "${month} - 1")
    list(GET months ${m} mon)
    string(APPEND entries "konzole (${version}) ${distribution}; urgency=medium\n\n${body}\n"
      " -- ${MAINTAINER}  ${wday}, ${dd} ${mon} ${year} 00:00:00 +0000\n\n")
  endif()
  set(body "")
endmacro()

read_lines("${SOURCE_DIR}/CHANGELOG.md" markdown)
foreach(line IN LISTS markdown)
  # The matches are taken before end_entry() and end_item(), whose own regular expressions
  # set CMAKE_MATCH_<n> again.
  set(heading "")
  if(line STREQUAL "## Unreleased")
    set(heading "${VERSION};UNRELEASED;${DATE}")
  elseif(line MATCHES "^## ([^ ]+) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
    set(heading "${CMAKE_MATCH_1};unstable;${CMAKE_MATCH_2}")
  endif()
  if(NOT heading STREQUAL "")
    end_entry()
    list(GET heading 0 version)
    list(GET heading 1 distribution)
    list(GET heading 2 date)
    string(SUBSTRING ${date} 0 4 year)
    string(SUBSTRING ${date} 5 2 mm)
    string(SUBSTRING ${date} 8 2 dd)
    # Leading zeros off, so that math() reads them as decimal numbers.
    string(REGEX REPLACE "^0" "" month "${mm}")
    string(REGEX REPLACE "^0" "" day "${dd}")
  elseif(line MATCHES "^## ")
    message(FATAL_ERROR "CHANGELOG.md: \"${line}\" is not \"## VERSION (YYYY-MM-DD)\"")
  elseif(version STREQUAL "")
    # The title and the words before the first version.
  elseif(line MATCHES "^- (.*)$")
    set(match "${CMAKE_MATCH_1}")
    end_item()
    set(item "${match}")
  elseif(line MATCHES "^[ ]*$")
    end_item()
  else()
    string(STRIP "${line}" line)
    string(APPEND item " ${line}")
  endif()
endforeach()
end_entry()
string(REGEX REPLACE "\n\n$" "\n" entries "${entries}")
string(REPLACE "${semicolon}" ";" entries "${entries}")
file(WRITE "${OUTPUT_DIR}/changelog" "${entries}")
