# Windows with Debian's MinGW-w64 cross compiler for CMAKE_SYSTEM_PROCESSOR (its POSIX thread
# model, which std::thread in the tests needs), whose libraries live in /usr/<triple>; tests
# run under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(mingw_triple ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triple}-windres)
# A 64-bit program runs under wine's 64-bit loader itself where Debian has it apart
# (/usr/lib/wine/wine64): with wine32 installed too, `wine` is the 32-bit loader, which starts
# a 64-bit program from a 32-bit start.exe on the same console, and the program never has its
# console to itself as after a double-click (so it would not wait for Enter at its end).
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  find_program(WINE64_LOADER wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH
    DOC "wine's 64-bit loader, which runs a 64-bit program as the one process on its console")
  if(WINE64_LOADER)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${WINE64_LOADER})
  endif()
endif()
# One self-contained executable each: no runtime libraries to find beside it.
# --no-insert-timestamp: the link time in the header would make every build of the same commit
# differ.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
