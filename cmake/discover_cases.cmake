# Run after each build of the suite: lists its cases with `--list --format terse` and
# writes one CTest test per case to CTEST_FILE, each running the suite with
# `--exact NAME`, so that ctest can select, time and report every case on its own.
#
# Variables: SUITE (the suite's executable), CTEST_FILE (the file to write),
# TEST_PREFIX (put before each case's name to make the test's name).

execute_process(
  COMMAND "${SUITE}" --list --format terse
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "listing the cases of ${SUITE} failed (status ${status}):\n${errors}")
endif()

set(script "")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  if(line MATCHES "^(.+): test$")
    set(name "${CMAKE_MATCH_1}")
    string(APPEND script
      "add_test([==[${TEST_PREFIX}${name}]==] [==[${SUITE}]==] --exact [==[${name}]==])\n")
  elseif(NOT line STREQUAL "")
    message(FATAL_ERROR "unexpected line in the listing of ${SUITE}: ${line}")
  endif()
endforeach()
file(WRITE "${CTEST_FILE}" "${script}")
