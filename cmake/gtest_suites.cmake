# Run by ctest (cmake -P) before the tests, whenever a test binary or the list of suites kept
# apart is newer than the binary's list: reads the binary's gtest cases and writes the ctest
# entries of its list.
#
# Every gtest suite runs as one process (ctest name "<binary>:<suite>"): a Qt test binary's start
# and end cost more than most of its tests, and the cases of one suite share no state they
# would not share in a program. The suites named in APART (cmake/test_apart.txt) run one
# process per case (ctest name "<suite>.<case>"), as each needs module state fresh or is slow
# enough to be worth spreading over the cores.
#
# In: BIN (the binary), NAME (its target), WD (the working folder), OUT (the list to write),
# APART_FILE (the list of suites kept apart).

cmake_policy(VERSION 3.25)

set(apart "")
if(EXISTS "${APART_FILE}")
  file(STRINGS "${APART_FILE}" apart_lines)
  foreach(line IN LISTS apart_lines)
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(STRIP "${line}" line)
    if(line)
      list(APPEND apart "${line}")
    endif()
  endforeach()
endif()

set(props "ENVIRONMENT [==[QT_QPA_PLATFORM=offscreen]==] WORKING_DIRECTORY [==[${WD}]==]")

if(NOT EXISTS "${BIN}")
  file(WRITE "${OUT}" "add_test([==[${NAME}_NOT_BUILT]==] [==[${NAME}_NOT_BUILT]==])\n")
  return()
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" -E env QT_QPA_PLATFORM=offscreen "${BIN}" --gtest_list_tests
  WORKING_DIRECTORY "${WD}" OUTPUT_VARIABLE listed ERROR_VARIABLE errors RESULT_VARIABLE rc TIMEOUT 60)
if(NOT rc EQUAL 0)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "${NAME}: listing its tests failed (${rc}):\n${listed}\n${errors}")
endif()

# One suite at a time: its name, then its cases, each line as gtest prints them (a suite
# line ends with "." and may carry "  # TypeParam = ..."; a case line is indented and may
# carry "  # GetParam() = ...").
string(REPLACE ";" "," listed "${listed}")
string(REPLACE "\n" ";" lines "${listed}")
set(entries "")
set(suite "")
set(cases "")
macro(suite_flush)
  if(suite AND cases)
    list(LENGTH cases count)
    # A suite of one case runs as that case: its skip is told apart from a failure, which
    # ctest cannot do for a process of several cases (a skip pattern matched marks the test
    # skipped whatever its exit code, so it is never set on a suite).
    if(suite IN_LIST apart OR count EQUAL 1)
      foreach(case IN LISTS cases)
        string(APPEND entries "add_test([==[${suite}.${case}]==] [==[${BIN}]==] "
          "[==[--gtest_filter=${suite}.${case}]==] --gtest_also_run_disabled_tests)\n"
          "set_tests_properties([==[${suite}.${case}]==] PROPERTIES ${props} TIMEOUT 300 "
          "SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==])\n")
        if(suite MATCHES "^DISABLED_" OR case MATCHES "^DISABLED_")
          string(APPEND entries "set_tests_properties([==[${suite}.${case}]==] PROPERTIES DISABLED TRUE)\n")
        endif()
      endforeach()
    elseif(NOT suite MATCHES "^DISABLED_")
      # A hang is still caught, the limit growing with the suite.
      math(EXPR limit "300 + 30 * (${count} - 1)")
      if(limit GREATER 1200)
        set(limit 1200)
      endif()
      string(APPEND entries "add_test([==[${NAME}:${suite}]==] [==[${BIN}]==] [==[--gtest_filter=${suite}.*]==])\n"
        "set_tests_properties([==[${NAME}:${suite}]==] PROPERTIES ${props} TIMEOUT ${limit})\n")
    endif()
  endif()
  set(cases "")
endmacro()
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(next "${CMAKE_MATCH_1}")
    suite_flush()
    set(suite "${next}")
  elseif(suite AND line MATCHES "^  ([^ #][^ ]*)")
    list(APPEND cases "${CMAKE_MATCH_1}")
  endif()
endforeach()
suite_flush()

file(WRITE "${OUT}" "${entries}")
