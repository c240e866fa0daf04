# What macros reach outside the editor: program runs with pipes, macro DLLs, COM, DDE,
# the key-macro recorder and the hand-over to another window. Part of twmacro.
target_sources(twmacro PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/RunCommand.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChildPipes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KeyRecorder.cpp)
target_link_libraries(twmacro PUBLIC shell32)

# The child of the pipe tests: writes what its arguments ask for.
add_executable(RunReachChild ${CMAKE_CURRENT_LIST_DIR}/tests/reach/RunReachChild.cpp)

tw_add_test(MacroReachTests
  ${CMAKE_CURRENT_LIST_DIR}/tests/reach/RunCommandTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/reach/ChildPipesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/reach/KeyRecorderTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/MacroTestSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/MacroTests.rc
  LIBS twapp TIMEOUT 300 WINDOW)
add_dependencies(MacroReachTests RunReachChild tarnmac)
# Runs macros through TARNMAC's one store, like MacroTests.
set_tests_properties(MacroReachTests PROPERTIES RUN_SERIAL TRUE)
