# tw_add_test(NAME src... [LIBS lib...] [TIMEOUT s] [LABELS l...] [WINDOW] [SHARDS n])
# One GoogleTest program per subsystem, run by ctest under Wine; each links the tests' box
# and dialog helper (platform/tests/Boxes.h).
# WINDOW marks tests that need the X display: they run in a lane of their own (a display,
# a Wine prefix and a program folder; scripts/lane-run), which also keeps apart the
# programs that start editors, share the settings tree and the shared blocks, or use the
# display's keyboard, mouse and clipboard.
# SHARDS splits a long program into n ctest tests NAME/1 .. NAME/n, each running every
# n-th case (scripts/lane-run picks them), each in a lane, so they run side by side.
set(TW_LANE_RUN ${CMAKE_CURRENT_LIST_DIR}/../scripts/lane-run)
function(tw_add_test name)
  cmake_parse_arguments(T "WINDOW" "TIMEOUT;SHARDS" "LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} twtestboxes gtest gtest_main)
  set_property(GLOBAL APPEND PROPERTY TW_TEST_TARGETS ${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  if(NOT T_SHARDS)
    set(T_SHARDS 1)
  endif()
  foreach(shard RANGE 1 ${T_SHARDS})
    if(T_SHARDS EQUAL 1)
      set(test ${name})
    else()
      set(test ${name}/${shard})
    endif()
    if(T_WINDOW OR NOT T_SHARDS EQUAL 1)
      # Not brief: when a case hangs until the time limit, the output names it.
      add_test(NAME ${test} COMMAND ${TW_LANE_RUN} $<TARGET_FILE:${name}>
               WORKING_DIRECTORY ${TW_BIN_DIR})
      tw_lane_test(${test})
    else()
      add_test(NAME ${test} COMMAND ${name} --gtest_brief=1 WORKING_DIRECTORY ${TW_BIN_DIR})
    endif()
    # Wine's debugger takes a crashed process over and ends it with status 0: a crash of
    # the program, or of an editor it started, fails the test all the same.
    set_tests_properties(${test} PROPERTIES TIMEOUT ${T_TIMEOUT} FAIL_REGULAR_EXPRESSION "wine: Unhandled ")
    if(NOT T_SHARDS EQUAL 1)
      set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT TW_SHARD=${shard}/${T_SHARDS})
    endif()
    if(T_LABELS)
      set_property(TEST ${test} APPEND PROPERTY LABELS ${T_LABELS})
    endif()
  endforeach()
endfunction()

# tw_lane_test(TEST...): the tests run in a lane (their command goes through
# scripts/lane-run, which takes the lane ctest names).
function(tw_lane_test)
  foreach(test ${ARGN})
    set_tests_properties(${test} PROPERTIES RESOURCE_GROUPS "lane:1" FAIL_REGULAR_EXPRESSION "wine: Unhandled ")
    set_property(TEST ${test} APPEND PROPERTY LABELS window)
  endforeach()
endfunction()

# tw_add_bench(NAME src... [LIBS lib...]): a benchmark program in bin/, built by bench/run
# (with the tests' box helper, for the test fixtures some of them build on).
function(tw_add_bench name)
  cmake_parse_arguments(B "" "" "LIBS" ${ARGN})
  add_executable(${name} ${B_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${B_LIBS} twtestboxes)
  set_property(GLOBAL APPEND PROPERTY TW_BENCH_TARGETS ${name})
endfunction()

# tw_split_debug(TARGET...): moves the debug information of a program an editor start
# loads into NAME.debug beside it (linked by name, so debuggers still find it). Wine reads
# the whole image file at load time: a 3.8 MB Vessa.exe costs every start about 15 ms
# against the 0.5 MB it is without its debug sections.
function(tw_split_debug)
  foreach(target ${ARGN})
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> $<TARGET_FILE:${target}>.debug
      COMMAND ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=$<TARGET_FILE:${target}>.debug $<TARGET_FILE:${target}>
      WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
      VERBATIM)
  endforeach()
endfunction()

# tw_precompile_headers(): the headers nearly every source includes, compiled once for the
# whole build: windows.h and the C++ library's strings and vectors for the libraries and
# programs, with gtest for the test programs. Parsing them took a second or two of each
# compile; a precompiled form is 80-120 MB, so every target uses one of the two instead of
# a copy of its own (they share the compile flags). Targets and sources with options of
# their own that could change those headers (another optimization) compile as before.
# Called once every folder has made its targets; TW_PCH=OFF compiles without.
option(TW_PCH "Precompile the common headers" ON)
function(tw_precompile_headers)
  if(NOT TW_PCH)
    return()
  endif()
  set(stub ${CMAKE_BINARY_DIR}/tw_pch.cpp)
  file(WRITE ${stub} "")
  add_library(tw_pch OBJECT ${stub})
  target_precompile_headers(tw_pch PRIVATE <windows.h> <string> <vector>)
  add_library(tw_test_pch OBJECT ${stub})
  target_link_libraries(tw_test_pch PRIVATE gtest)
  target_precompile_headers(tw_test_pch PRIVATE <windows.h> <string> <vector> <gtest/gtest.h>)
  get_property(tests GLOBAL PROPERTY TW_TEST_TARGETS)
  get_property(common DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY COMPILE_OPTIONS)
  set(dirs ${CMAKE_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      get_target_property(options ${target} COMPILE_OPTIONS)
      get_target_property(imported ${target} IMPORTED)
      # -O2 (the build type's own) and the source charset leave the system headers as they are.
      if(options)
        list(REMOVE_ITEM options -O2 -finput-charset=UTF-8)
      endif()
      if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$" OR NOT options STREQUAL common OR imported
         OR target MATCHES "^(gtest|gtest_main)$")
        continue()
      endif()
      get_target_property(sources ${target} SOURCES)
      set(cxx OFF)
      foreach(source ${sources})
        if(source MATCHES "\\.cpp$")
          set(cxx ON)
          get_source_file_property(own ${source} TARGET_DIRECTORY ${target} COMPILE_OPTIONS)
          if(own)
            set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
          endif()
        endif()
      endforeach()
      if(NOT cxx)
        continue()
      endif()
      if(target IN_LIST tests)
        target_precompile_headers(${target} REUSE_FROM tw_test_pch)
      else()
        target_precompile_headers(${target} REUSE_FROM tw_pch)
      endif()
    endforeach()
  endwhile()
endfunction()
