# Linux on s390x (IBM Z, big-endian) with Debian's cross compiler; tests run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-linux-cross.cmake)
