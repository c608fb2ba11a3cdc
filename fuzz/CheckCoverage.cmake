# Runs FUZZER once over the seeds in CORPUS and fails unless they reach MIN_COVERAGE edges
# (libFuzzer's "cov:" figure once the seeds are loaded).
execute_process(COMMAND ${FUZZER} -runs=0 ${CORPUS}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${FUZZER} failed on the seeds:\n${out}")
endif()
if(NOT out MATCHES "INITED cov: ([0-9]+) ft: ([0-9]+)")
    message(FATAL_ERROR "no coverage figure in the fuzzer's output:\n${out}")
endif()
set(edges ${CMAKE_MATCH_1})
message(STATUS "seeds reach ${edges} edges, ${CMAKE_MATCH_2} features")
if(edges LESS MIN_COVERAGE)
    message(FATAL_ERROR "the seeds reach ${edges} edges, fewer than ${MIN_COVERAGE}: "
        "is the storage library still instrumented for coverage?")
endif()
