# Cross build for RADON_CROSS_ARCH Linux with Debian's
# g++-<arch>-linux-gnu: static executables, run through qemu-user's
# qemu-<arch>, so that CTest (and GoogleTest's test discovery) run them on
# this machine. Included by the per-processor toolchain files beside it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${RADON_CROSS_ARCH})
set(CMAKE_C_COMPILER ${RADON_CROSS_ARCH}-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER ${RADON_CROSS_ARCH}-linux-gnu-g++)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${RADON_CROSS_ARCH})
# Libraries and headers of the target only: the host's must not be taken.
set(CMAKE_FIND_ROOT_PATH /usr/${RADON_CROSS_ARCH}-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
