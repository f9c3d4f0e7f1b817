# Cross build for big-endian s390x: see linux-gnu-cross.cmake.
set(RADON_CROSS_ARCH s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
