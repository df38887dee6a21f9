# Helpers shared by every folder's CMakeLists.txt.

set(SUITE_TEST_DIR ${CMAKE_BINARY_DIR}/tests)

# The leak check's suppressions: cmake/lsan.supp, the one list, built into the shared hook
# (cmake/lsan_hook.cpp) as lsan_supp.inc; a change of the list reconfigures.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/lsan.supp)
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/lsan.supp lsan_lines)
set(lsan_inc "")
foreach(line IN LISTS lsan_lines)
  string(STRIP "${line}" line)
  if(line AND NOT line MATCHES "^#")
    string(APPEND lsan_inc "    \"${line}\\n\"\n")
  endif()
endforeach()
if(NOT lsan_inc)
  set(lsan_inc "    \"\"\n")
endif()
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/lsan/lsan_supp.inc CONTENT "${lsan_inc}" @ONLY)

# The shared suppression hook, compiled once and linked into every test binary and test
# program of the sanitizer build.
if(SUITE_SANITIZE)
  add_library(suite_lsan_hook OBJECT ${PROJECT_SOURCE_DIR}/cmake/lsan_hook.cpp)
  target_include_directories(suite_lsan_hook PRIVATE ${CMAKE_BINARY_DIR}/lsan)
endif()
function(suite_lsan_hook target)
  if(SUITE_SANITIZE)
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:suite_lsan_hook>)
  endif()
endfunction()
# The code of the tests themselves (test binaries, their peer programs, the test support)
# is compiled without optimisation in an optimised build: what optimisation may show up is
# in the suite's libraries, which keep the build's level; the tests' own code only drives
# them, and unoptimised it compiles in little more than half the time.
# In the sanitizer build the tests' own code carries AddressSanitizer's checks (a test that
# reads a dead stack object or a freed one must fail, not pass on what the memory still
# holds) but not UBSan's, which doubled the compile time of gtest's and Qt's inline code; the
# libraries, programs and fuzz targets under test keep both kinds of checks on every access.
function(suite_test_code target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-O0>
    $<$<BOOL:${SUITE_SANITIZE}>:-fno-sanitize=undefined>)
  set_target_properties(${target} PROPERTIES SUITE_TEST_CODE ON)
endfunction()

# The test environment. ctest's debug preset sets the same variables for every test
# (CMakePresets.json); discovered gtest cases carry only the platform variable, since
# a list does not survive test discovery as one property.

# suite_add_test(<name> SOURCES <files...> LIBS <targets...>)
# One gtest executable in tests/, its suites discovered as ctests (suite_discover_suites).
# It links the test support (platform/testsupport: peer programs).
function(suite_add_test name)
  if(NOT SUITE_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  # A test binary's sources compile as one unit: gtest's, Qt's and the suite's inline code is
  # then generated once per binary instead of once per file. SUITE_TEST_UNITY=OFF compiles
  # each of them on its own, which shows a test source that leans on its neighbours' includes.
  if(SUITE_TEST_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} testsupport GTest::gtest GTest::gmock GTest::gtest_main Qt6::Core)
  # The printers for Qt strings, part of the precompiled test header: the form runtime's one
  # for the tests of windows (those that link its test support, see suite_reuse_forms_pch),
  # else the test support's (platform/testsupport/test_pch.h); force-included where a binary
  # has neither.
  set_target_properties(${name} PROPERTIES SUITE_GTEST ON)
  if("platform_forms_testing" IN_LIST T_LIBS AND TARGET platform_forms_testing)
    suite_reuse_forms_pch(${name})
  elseif(TARGET testsupport)
    target_precompile_headers(${name} REUSE_FROM testsupport)
    set_target_properties(${name} PROPERTIES SUITE_TEST_PCH ON)
  endif()
  target_compile_options(${name} PRIVATE
    "$<$<NOT:$<BOOL:$<TARGET_PROPERTY:SUITE_TEST_PCH>>>:SHELL:-include ${PROJECT_SOURCE_DIR}/cmake/gtest_qt_print.h>")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${SUITE_TEST_DIR})
  suite_lsan_hook(${name})
  suite_test_code(${name})
  suite_discover_suites(${name})
endfunction()

# The ctest entries of a gtest binary, read from the binary when ctest starts and the binary or
# the list of suites kept apart changed (cmake/gtest_suites.cmake): a process per suite, or per
# case for the suites of cmake/test_apart.txt.
function(suite_discover_suites name)
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake")
  set(script "${PROJECT_SOURCE_DIR}/cmake/gtest_suites.cmake")
  set(apart "${PROJECT_SOURCE_DIR}/cmake/test_apart.txt")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(bin [==[$<TARGET_FILE:${name}>]==])
set(list [==[${list_file}]==])
if(NOT EXISTS \"\${list}\" OR \"\${bin}\" IS_NEWER_THAN \"\${list}\"
   OR [==[${script}]==] IS_NEWER_THAN \"\${list}\" OR [==[${apart}]==] IS_NEWER_THAN \"\${list}\")
  execute_process(COMMAND [==[${CMAKE_COMMAND}]==] \"-DBIN=\${bin}\" [==[-DNAME=${name}]==]
    [==[-DWD=${CMAKE_CURRENT_BINARY_DIR}]==] \"-DOUT=\${list}\" [==[-DAPART_FILE=${apart}]==]
    -P [==[${script}]==] RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR \"${name}: its tests could not be listed\")
  endif()
endif()
include(\"\${list}\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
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
  suite_lsan_hook(${name})
  suite_test_code(${name})
endfunction()

# suite_add_x_road(<name> <script> [<argument>...])
# A road through a real X server: the Python script tests/<script> of the calling folder,
# given the build folder, the screenshots folder and the further arguments (the programs it
# starts beside the installed suite).
function(suite_add_x_road name script)
  if(NOT SUITE_TESTS)
    return()
  endif()
  find_program(SUITE_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
  add_test(NAME ${name}
    COMMAND ${SUITE_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/tests/${script} ${CMAKE_BINARY_DIR}
      ${CMAKE_BINARY_DIR}/screenshots ${ARGN})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
endfunction()

# suite_add_fuzzer(<name> SOURCES <files...> LIBS <targets...> [RUNS <n>])
# A libFuzzer target (LLVMFuzzerTestOneInput) with its seed corpus: the files of the
# folder corpus/<name> beside its first source. With SUITE_FUZZ and clang it is a real
# libFuzzer binary (scripts/fuzz runs it over that corpus; every library of the build
# carries coverage then, see CMakeLists.txt); otherwise it links a small driver that
# feeds it the corpus, then seeded random inputs and mutations, and runs as a ctest
# under the sanitizers. The fuzzers and their corpora are listed in fuzzers.txt of the
# build folder.
function(suite_add_fuzzer name)
  cmake_parse_arguments(T "" "RUNS" "SOURCES;LIBS" ${ARGN})
  if(NOT T_RUNS)
    set(T_RUNS 20000)
  endif()
  list(GET T_SOURCES 0 first)
  get_filename_component(first "${first}" ABSOLUTE)
  get_filename_component(corpus "${first}" DIRECTORY)
  set(corpus "${corpus}/corpus/${name}")
  set_property(GLOBAL APPEND PROPERTY SUITE_FUZZERS "${name} ${corpus}")
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${SUITE_TEST_DIR})
  suite_lsan_hook(${name})
  if(SUITE_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    # The driver, compiled once for every fuzz target of the build.
    if(NOT TARGET suite_fuzz_driver)
      add_library(suite_fuzz_driver OBJECT ${PROJECT_SOURCE_DIR}/cmake/fuzz_driver.cpp)
    endif()
    target_sources(${name} PRIVATE $<TARGET_OBJECTS:suite_fuzz_driver>)
    if(SUITE_TESTS)
      add_test(NAME ${name} COMMAND ${name} ${T_RUNS} ${corpus})
      set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
    endif()
  endif()
endfunction()

# True in `out` when `target` links the form runtime, directly or through its libraries.
function(suite_links_forms target out)
  set(seen "")
  set(todo ${target})
  set(found OFF)
  while(todo AND NOT found)
    list(POP_FRONT todo t)
    if(t IN_LIST seen OR NOT TARGET ${t})
      continue()
    endif()
    list(APPEND seen ${t})
    if(t STREQUAL "platform_forms")
      set(found ON)
    endif()
    get_target_property(libs ${t} LINK_LIBRARIES)
    get_target_property(ilibs ${t} INTERFACE_LINK_LIBRARIES)
    foreach(l IN LISTS libs ilibs)
      if(l AND NOT l MATCHES "NOTFOUND$")
        list(APPEND todo ${l})
      endif()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The targets over the form runtime that are neither tests nor their code (libraries, programs,
# tools, fuzz targets), found in every folder of the tree, take its precompiled Qt headers
# when they have none of their own: parsing Qt's headers was most of their compile.
function(suite_reuse_forms_pch_below dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|SHARED_LIBRARY|EXECUTABLE)$" OR t STREQUAL "platform_forms")
      continue()
    endif()
    get_target_property(gtest ${t} SUITE_GTEST)
    get_target_property(test_code ${t} SUITE_TEST_CODE)
    get_target_property(reused ${t} PRECOMPILE_HEADERS_REUSE_FROM)
    get_target_property(own ${t} PRECOMPILE_HEADERS)
    if(gtest OR test_code OR reused OR own)
      continue()
    endif()
    suite_links_forms(${t} forms)
    if(forms)
      suite_reuse_forms_pch(${t})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(d IN LISTS subdirs)
    suite_reuse_forms_pch_below(${d})
  endforeach()
endfunction()

# Writes fuzzers.txt (one "name corpus-folder" line per fuzz target) into the build folder.
function(suite_write_fuzzer_list)
  get_property(fuzzers GLOBAL PROPERTY SUITE_FUZZERS)
  list(JOIN fuzzers "\n" text)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/fuzzers.txt CONTENT "${text}\n" @ONLY)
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

# suite_reuse_forms_pch(<targets...>): the targets build with the form runtime's
# precompiled Qt headers (platform/forms/forms_pch.h) instead of parsing them again;
# for the Qt Widgets targets above the forms and their tests. A gtest binary or a test
# program takes the test support's copy of it, built with the tests' own compile options
# (a header precompiled with other ones would go unused), which holds the Qt printers too
# (a precompiled header must come first, before any forced include).
function(suite_reuse_forms_pch)
  foreach(t IN LISTS ARGN)
    if(NOT TARGET ${t})
      continue()
    endif()
    get_target_property(gtest ${t} SUITE_GTEST)
    get_target_property(test_code ${t} SUITE_TEST_CODE)
    if((gtest OR test_code) AND TARGET platform_forms_testing)
      target_precompile_headers(${t} REUSE_FROM platform_forms_testing)
      # The header was built with the test support's definitions (QT_TESTLIB_LIB).
      target_link_libraries(${t} PRIVATE platform_forms_testing)
      set_target_properties(${t} PROPERTIES SUITE_TEST_PCH ON)
    else()
      target_precompile_headers(${t} REUSE_FROM platform_forms)
    endif()
  endforeach()
endfunction()

# suite_install_program(<targets...>): `cmake --install` lays out a program folder (the
# folder of the running executable holds every program, shared library and the suite's
# files): each target goes into the top of the install prefix.
# They are linked with the program folder's own search path ($ORIGIN) in the build tree
# too, where they stand in bin/ beside the shared libraries: the install copies them as they
# are (rewriting a build path at install time trips over the linker's dropping of an empty
# path entry).
function(suite_install_program)
  set_target_properties(${ARGN} PROPERTIES BUILD_WITH_INSTALL_RPATH ON)
  install(TARGETS ${ARGN} RUNTIME DESTINATION . LIBRARY DESTINATION .)
  suite_installed(${ARGN})
endfunction()

# suite_installed(<targets...>): targets that the installation needs built (its programs, the
# targets that write the files it installs, the demo data builder). The target `installation`
# builds them and nothing else: what scripts/demo builds and installs.
function(suite_installed)
  set_property(GLOBAL APPEND PROPERTY SUITE_INSTALLED ${ARGN})
endfunction()
function(suite_write_installation_target)
  get_property(targets GLOBAL PROPERTY SUITE_INSTALLED)
  add_custom_target(installation)
  add_dependencies(installation ${targets})
endfunction()
