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
# Cases that start a background thread (kit_thread.h lists them) carry the
# label "threads" too: THREADS is a regular expression over the cases' names
# ("Suite.Case"), "." for all. ThreadSanitizer runs `ctest -L threads`, and
# builds the target hz_threads_tests (every executable with THREADS cases).
# A case without the label that starts a thread ends there (the kit is told
# by HZ_THREADS_FORBIDDEN, which tests/support/thread_label_guard.cpp, linked
# into every test executable on the kit, reads: the game itself reads no
# environment), so the label cannot fall behind the code; the kinds every
# scene starts are let through (kit_thread.cpp says why).
#
# ctest lists each executable's cases as it starts the run, by running it:
# under the sanitizers on a busy machine that takes longer than the 5 s
# GoogleTest allows by default, and the whole run stopped there.
set(hz_discovery_seconds 300)

# A fresh build has no record of how long each test took, and ctest then
# starts them in the order they were declared: a long test met last keeps
# the run going with every other core idle. The long ones are started first.
set(hz_soak_cost 100)

if(NOT TARGET hz_threads_tests)
  add_custom_target(hz_threads_tests)
endif()

# After ctest has listed an executable's cases: the thread starters get their
# label, the others the environment that forbids them threads.
# (gtest_discover_tests cannot pass a list as one property's value.)
function(hz_label_thread_tests name threads)
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${name}_thread_labels.cmake)
  file(WRITE ${file} "set(hz_threads [==[${threads}]==])\nset(hz_soak_cost ${hz_soak_cost})\n")
  file(APPEND ${file} [==[
foreach(kind quick soak)
  foreach(hz_case IN LISTS ]==] "${name}" [==[_${kind})
    if(NOT hz_threads STREQUAL "" AND hz_case MATCHES "${hz_threads}")
      set_tests_properties("${hz_case}" PROPERTIES LABELS "${kind};threads")
    else()
      set_tests_properties("${hz_case}" PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy;HZ_THREADS_FORBIDDEN=1")
    endif()
    if(kind STREQUAL "soak")
      set_tests_properties("${hz_case}" PROPERTIES COST ${hz_soak_cost})
    endif()
  endforeach()
endforeach()
]==])
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
  if(NOT threads STREQUAL "")
    add_dependencies(hz_threads_tests ${name})
  endif()
endfunction()

# What a test executable's own files are built with. GoogleTest's header is
# most of their parsing, so it is precompiled: once for every test on the kit
# (whose libraries bring macros of their own) by a target of its own, since
# the macros the tests add do not touch it; the tests of the file layer and
# the rules core build their own. Their code is optimised lightly: the game's
# libraries they link keep the build's own level (and its sanitizers), while
# the tests' many small cases took most of every build's processor time at
# full optimisation.
function(hz_test_compile_settings name libs)
  if(NOT TARGET hz_test_pch)
    add_library(hz_test_pch OBJECT ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
    target_link_libraries(hz_test_pch PRIVATE platform GTest::gtest)
    target_compile_options(hz_test_pch PRIVATE -Og)
    target_compile_definitions(hz_test_pch PRIVATE
      HZ_SOURCE_DIR="${CMAKE_SOURCE_DIR}" HZ_GAME_DIR="${HZ_GAME_DIR}"
      HZ_TEST_OUTPUT_DIR="${CMAKE_BINARY_DIR}/test-artifacts")
    target_precompile_headers(hz_test_pch PRIVATE <gtest/gtest.h>)
  endif()
  if("game" IN_LIST libs OR "test_support" IN_LIST libs OR "platform" IN_LIST libs)
    target_precompile_headers(${name} REUSE_FROM hz_test_pch)
  else()
    target_precompile_headers(${name} PRIVATE <gtest/gtest.h>)
  endif()
  target_compile_options(${name} PRIVATE -Og)
endfunction()

# The guard that reads HZ_THREADS_FORBIDDEN, for executables on the kit
# (the rules' own tests start no thread and do not link it).
function(hz_link_thread_guard name libs)
  foreach(kit game test_support platform archive)
    if(kit IN_LIST libs)
      if(NOT TARGET hz_thread_guard)
        add_library(hz_thread_guard OBJECT ${CMAKE_SOURCE_DIR}/tests/support/thread_label_guard.cpp)
        target_link_libraries(hz_thread_guard PUBLIC platform)
      endif()
      target_link_libraries(${name} PRIVATE hz_thread_guard)
      return()
    endif()
  endforeach()
endfunction()

function(hz_add_test name)
  cmake_parse_arguments(T "" "SOAK;THREADS" "SOURCES;LIBS;ALONE" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  # All of an executable's files in one unit: the game's headers they share
  # were most of every build's time, parsed again for each file. The files
  # named ALONE, whose file-local helpers share a neighbour's name, are
  # compiled on their own.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
  if(T_ALONE)
    set_source_files_properties(${T_ALONE} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
  # Each file of a unit is #included, and GCC then takes a fixture in a
  # file's anonymous namespace, which its tests derive from, for one a header
  # gives every file: a warning for each test, about nothing.
  target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    HZ_SOURCE_DIR="${CMAKE_SOURCE_DIR}" HZ_GAME_DIR="${HZ_GAME_DIR}"
    HZ_TEST_OUTPUT_DIR="${CMAKE_BINARY_DIR}/test-artifacts")
  hz_test_compile_settings(${name} "${T_LIBS}")
  hz_link_thread_guard(${name} "${T_LIBS}")
  if(NOT T_SOAK)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT ${hz_discovery_seconds} TEST_LIST ${name}_quick
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
      PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy" LABELS quick)
    hz_label_thread_tests(${name} "${T_THREADS}")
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
  hz_label_thread_tests(${name} "${T_THREADS}")
endfunction()

# hz_add_fuzz_target(name SOURCES fuzz_x.cpp LIBS libs CORPUS dir)
# A libFuzzer-style entry point (LLVMFuzzerTestOneInput) driven by our own
# mutation driver, run as a test for HZ_FUZZ_SECONDS.
function(hz_add_fuzz_target name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  # The driver is the same for every target, so it is built once.
  # It includes <chrono>, whose micro-second suffix has no Shift-JIS form; it
  # holds no game text, so it is built with UTF-8.
  if(NOT TARGET hz_fuzz_driver)
    add_library(hz_fuzz_driver OBJECT ${CMAKE_SOURCE_DIR}/tests/fuzz/fuzz_driver.cpp)
    target_compile_options(hz_fuzz_driver PRIVATE -fexec-charset=UTF-8)
  endif()
  add_executable(fuzz_${name} ${F_SOURCES})
  target_link_libraries(fuzz_${name} PRIVATE ${F_LIBS} hz_fuzz_driver)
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
