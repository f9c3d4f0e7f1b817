# Cross build for arm64 (aarch64): see linux-gnu-cross.cmake.
set(RADON_CROSS_ARCH aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
