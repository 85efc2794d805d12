# Linux on 32-bit x86 with Debian's cross compiler, at Debian's i386 baseline: an i686 with
# the x87 and no SSE2 assumed (-march=i686, floating point on the x87). The tests run natively:
# an x86-64 kernel runs 32-bit programs, and the cross compiler's own loader and libraries
# (/usr/i686-linux-gnu/lib) serve them, so that it is the processor's own x87 that computes,
# not an emulation of it.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(cross_emulator /usr/i686-linux-gnu/lib/ld-linux.so.2 --library-path /usr/i686-linux-gnu/lib)
set(CMAKE_C_FLAGS_INIT "-march=i686 -mfpmath=387")
set(CMAKE_CXX_FLAGS_INIT "-march=i686 -mfpmath=387")
include(${CMAKE_CURRENT_LIST_DIR}/debian-linux-cross.cmake)
