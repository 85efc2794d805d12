# 32-bit Windows (i686) with Debian's MinGW-w64 cross compiler, at its own baseline as the Linux
# i686 build has it: an i686 with the x87 and no SSE2 assumed. The tests run under wine where
# it runs 32-bit programs (Debian's wine32); where it does not, they are skipped, saying so.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_FLAGS_INIT "-march=i686 -mfpmath=387")
set(CMAKE_CXX_FLAGS_INIT "-march=i686 -mfpmath=387")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
