# Every test carries the label "quick" or "soak": `ctest -L quick` runs the
# fast ones alone, `ctest -L soak` the long ones (whole
# matches, peers in processes of their own, the fuzz runs, the real window);
# plain `ctest` runs both.
#
# hz_add_test(name SOURCES a.cpp b.cpp LIBS lib1 lib2 [SOAK gtest-filter])
# One GoogleTest executable; its cases are listed by ctest when it runs. The
# cases SOAK names (a GoogleTest filter, e.g. "*WholeMatches*:*Soak*") are
# labelled "soak", the others "quick"; SOAK "*" makes them all soak.
#
# ctest lists each executable's cases as it starts the run, by running it:
# under the sanitizers on a busy machine that takes longer than the 5 s
# GoogleTest allows by default, and the whole run stopped there.
set(hz_discovery_seconds 300)

function(hz_add_test name)
  cmake_parse_arguments(T "" "SOAK" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    HZ_SOURCE_DIR="${CMAKE_SOURCE_DIR}" HZ_GAME_DIR="${HZ_GAME_DIR}"
    HZ_TEST_OUTPUT_DIR="${CMAKE_BINARY_DIR}/test-artifacts")
  if(NOT T_SOAK)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT ${hz_discovery_seconds}
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
      PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy" LABELS quick)
    return()
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT ${hz_discovery_seconds} TEST_LIST ${name}_soak TEST_FILTER "${T_SOAK}"
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy" LABELS soak)
  if(NOT T_SOAK STREQUAL "*")
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT ${hz_discovery_seconds} TEST_LIST ${name}_quick TEST_FILTER "-${T_SOAK}"
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
      PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy" LABELS quick)
  endif()
endfunction()

# hz_add_fuzz_target(name SOURCES fuzz_x.cpp LIBS libs CORPUS dir)
# A libFuzzer-style entry point (LLVMFuzzerTestOneInput) driven by our own
# mutation driver, run as a test for HZ_FUZZ_SECONDS.
function(hz_add_fuzz_target name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  # The driver includes <chrono>, whose micro-second suffix has no Shift-JIS
  # form; it holds no game text, so it is built with UTF-8.
  set_source_files_properties(${CMAKE_SOURCE_DIR}/tests/fuzz/fuzz_driver.cpp
    PROPERTIES COMPILE_OPTIONS "-fexec-charset=UTF-8")
  add_executable(fuzz_${name} ${F_SOURCES} ${CMAKE_SOURCE_DIR}/tests/fuzz/fuzz_driver.cpp)
  target_link_libraries(fuzz_${name} PRIVATE ${F_LIBS})
  target_include_directories(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  set(corpus_arg "")
  if(F_CORPUS)
    set(corpus_arg ${F_CORPUS})
  endif()
  add_test(NAME fuzz.${name}
           COMMAND fuzz_${name} -max_total_time=${HZ_FUZZ_SECONDS} ${corpus_arg}
           WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(fuzz.${name} PROPERTIES LABELS "soak;fuzz")
  if(NOT F_CORPUS)
    set(F_CORPUS -)
  endif()
  set_property(GLOBAL APPEND PROPERTY HZ_FUZZ_TARGETS $<TARGET_FILE:fuzz_${name}> ${F_CORPUS})
endfunction()
