# Runs the fixture generator into WORK_DIR and fails unless it makes exactly
# the .wsa files checked in under DATA_DIR, byte for byte.
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(
    COMMAND ${PYTHON} ${DATA_DIR}/make_fixtures.py ${WORK_DIR}
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the fixture generator failed")
endif()
file(GLOB checked_in RELATIVE ${DATA_DIR} ${DATA_DIR}/*.wsa)
file(GLOB generated RELATIVE ${WORK_DIR} ${WORK_DIR}/*.wsa)
list(SORT checked_in)
list(SORT generated)
if(NOT checked_in STREQUAL generated)
    message(FATAL_ERROR "checked in: ${checked_in}; generated: ${generated}")
endif()
foreach(name IN LISTS checked_in)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E compare_files ${DATA_DIR}/${name} ${WORK_DIR}/${name}
        RESULT_VARIABLE different)
    if(NOT different EQUAL 0)
        message(FATAL_ERROR "${name} differs from what the generator makes")
    endif()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
