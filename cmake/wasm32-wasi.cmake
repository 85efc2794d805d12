# WebAssembly (wasm32-wasi, WASI preview 1) with Debian's Clang 14 and lld 14, wasi-libc and
# LLVM's libc++ for it; tests run under Node.js (cmake/wasi-run.mjs).
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})  # Platform/WASI.cmake
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
# Clang 14 has no WebAssembly exceptions: the standard library's throws abort (a trap).
# WebAssembly's 128-bit SIMD (simd128) for the byte routines of kit/wide.hpp: measured side
# by side under Node.js 20, numfold's sum of 200 MiB took less than half the time of the
# portable form's (Node's start-up left out), posloupnost's 20 million numbers 0.7 of it.
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions -msimd128")
# The stack first in linear memory, below the static data, so that an overflow runs off the
# bottom of memory and traps rather than overwriting the data; 1 MiB of it, where lld's default
# is 64 KiB. The programs need far less (their blocks are static), the unit tests more.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,--stack-first -Wl,-z,stack-size=1048576")
# Debian's wasi-libc and libc++ carry debug information, two thirds of a program's module; a
# release build leaves it out.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-Wl,--strip-debug")
set(CMAKE_CROSSCOMPILING_EMULATOR node --no-warnings ${CMAKE_CURRENT_LIST_DIR}/wasi-run.mjs)
set(CMAKE_FIND_ROOT_PATH /usr/lib/wasm32-wasi /usr/include/wasm32-wasi)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
