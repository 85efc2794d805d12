# Windows on x86-64 with Debian's MinGW-w64 cross compiler; tests under wine.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
