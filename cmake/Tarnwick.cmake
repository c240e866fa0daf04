# tw_add_test(NAME src... [LIBS lib...] [TIMEOUT s] [LABELS l...] [WINDOW])
# One GoogleTest program per subsystem, run by ctest under Wine.
# WINDOW marks tests that need the X display (DISPLAY is passed through from the test command).
function(tw_add_test name)
  cmake_parse_arguments(T "WINDOW" "TIMEOUT" "LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} gtest gtest_main)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1 WORKING_DIRECTORY ${TW_BIN_DIR})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
  if(T_WINDOW)
    set_property(TEST ${name} APPEND PROPERTY LABELS window)
  endif()
endfunction()

# tw_add_bench(NAME src... [LIBS lib...]): a benchmark program in bin/, built by bench/run.
function(tw_add_bench name)
  cmake_parse_arguments(B "" "" "LIBS" ${ARGN})
  add_executable(${name} ${B_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${B_LIBS})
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
