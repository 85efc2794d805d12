# Linux on another processor with Debian's cross compiler for CMAKE_SYSTEM_PROCESSOR, whose
# libraries live in /usr/<triple>; tests run under qemu-user from there. The triple is
# <processor>-linux-gnu and the emulator qemu-<processor> unless the including file names
# them (cross_triple, cross_emulator) where Debian's names differ.
set(CMAKE_SYSTEM_NAME Linux)
if(NOT DEFINED cross_triple)
  set(cross_triple ${CMAKE_SYSTEM_PROCESSOR}-linux-gnu)
endif()
if(NOT DEFINED cross_emulator)
  set(cross_emulator qemu-${CMAKE_SYSTEM_PROCESSOR} -L /usr/${cross_triple})
endif()
set(CMAKE_C_COMPILER ${cross_triple}-gcc)
set(CMAKE_CXX_COMPILER ${cross_triple}-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR ${cross_emulator})
set(CMAKE_FIND_ROOT_PATH /usr/${cross_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
