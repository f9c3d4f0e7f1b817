# Configures tests/as_subdirectory (a host project that adds this one with
# add_subdirectory) and fails when the host gets this project's tests or
# packaging: both belong to a top-level build only.
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${RADON_SOURCE_DIR}/tests/as_subdirectory -B ${WORK_DIR}
            -DRADON_SOURCE_DIR=${RADON_SOURCE_DIR} -DRADON_BUILD_APP=OFF
    RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "configuring the host project failed")
endif()
if(EXISTS ${WORK_DIR}/CPackConfig.cmake)
    message(FATAL_ERROR "the host project got this project's packaging")
endif()
file(STRINGS ${WORK_DIR}/CMakeCache.txt tests REGEX "^RADON_BUILD_TESTS:")
if(NOT tests STREQUAL "RADON_BUILD_TESTS:BOOL=OFF")
    message(FATAL_ERROR "the host project builds this project's tests: ${tests}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
