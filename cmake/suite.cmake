# Helpers shared by every folder's CMakeLists.txt.

set(SUITE_TEST_DIR ${CMAKE_BINARY_DIR}/tests)
# The test environment. ctest's debug preset sets the same variables for every test
# (CMakePresets.json); discovered gtest cases carry only the platform variable, since
# a list does not survive test discovery as one property.

# suite_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One gtest executable in tests/, each test case discovered as its own ctest (own process).
function(suite_add_test name)
  if(NOT SUITE_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Qt6::Core)
  target_compile_options(${name} PRIVATE -include ${PROJECT_SOURCE_DIR}/cmake/gtest_qt_print.h)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${SUITE_TEST_DIR})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()

# suite_add_test_program(<name> SOURCES ... LIBS ...)
# A helper executable that tests start as a separate process (a second workstation,
# a peer program); it stands in tests/ beside the test binaries.
function(suite_add_test_program name)
  if(NOT SUITE_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${SUITE_TEST_DIR})
endfunction()

# suite_add_fuzzer(<name> SOURCES <files...> LIBS <targets...> [RUNS <n>])
# A libFuzzer target (LLVMFuzzerTestOneInput). With SUITE_FUZZ and clang it is a real
# libFuzzer binary; otherwise it links a small driver that feeds it seeded random and
# mutated inputs, and runs as a ctest under the sanitizers.
function(suite_add_fuzzer name)
  cmake_parse_arguments(T "" "RUNS" "SOURCES;LIBS" ${ARGN})
  if(NOT T_RUNS)
    set(T_RUNS 20000)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${SUITE_TEST_DIR})
  if(SUITE_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/fuzz_driver.cpp)
    if(SUITE_TESTS)
      add_test(NAME ${name} COMMAND ${name} ${T_RUNS})
      set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
    endif()
  endif()
endfunction()

# suite_add_bench(<name> SOURCES ... LIBS ...): a Google Benchmark binary in bench/.
function(suite_add_bench name)
  if(NOT SUITE_BENCH)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} benchmark::benchmark benchmark::benchmark_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
