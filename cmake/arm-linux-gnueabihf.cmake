# Linux on 32-bit ARM (ARMv7 with hardware floating point, Debian's armhf) with Debian's cross
# compiler; tests run under qemu-arm. long double is double there, so the extended arithmetic
# is the software one.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(cross_triple arm-linux-gnueabihf)
set(cross_emulator qemu-arm -L /usr/arm-linux-gnueabihf)
include(${CMAKE_CURRENT_LIST_DIR}/debian-linux-cross.cmake)
