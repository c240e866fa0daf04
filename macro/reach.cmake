# What macros reach outside the editor: program runs with pipes, macro DLLs, COM, DDE,
# the key-macro recorder, the hand-over to another window and the grep statements. Part
# of twmacro.
target_sources(twmacro PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/RunCommand.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExecProgramDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChildPipes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KeyRecorder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MacroReach.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MacroDll.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MacroCom.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MacroDde.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WakeupCode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MacroHandOver.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MacroGrep.cpp)
target_link_libraries(twmacro PUBLIC shell32 ole32 oleaut32 uuid user32 comdlg32)

# The child of the pipe tests: writes what its arguments ask for.
add_executable(RunReachChild ${CMAKE_CURRENT_LIST_DIR}/tests/reach/RunReachChild.cpp)

tw_add_test(MacroReachTests
  ${CMAKE_CURRENT_LIST_DIR}/tests/reach/RunCommandTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/reach/ChildPipesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/reach/KeyRecorderTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/reach/RunStatementTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/reach/MacroDllTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/reach/MacroComTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/reach/MacroDdeTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/reach/ExecProgramDialogTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/reach/MacroHandOverTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/MacroTestSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/MacroTests.rc
  LIBS twapp TIMEOUT 300 WINDOW)
add_dependencies(MacroReachTests RunReachChild tarnmac TwDll64x32 BridgeTestLib)
# Runs macros through TARNMAC's one store, like MacroTests.

# Recording keys in a real editor with xdotool and playing them back: the keys, the focus
# and the clipboard are the display's, so it runs in a lane of its own.
add_test(NAME KeyMacroWindowTest COMMAND ${TW_LANE_RUN} bash ${CMAKE_CURRENT_LIST_DIR}/tests/reach/KeyMacroWindowTest.sh ${TW_BIN_DIR})
set_tests_properties(KeyMacroWindowTest PROPERTIES TIMEOUT 180)
tw_lane_test(KeyMacroWindowTest)

# The macro DLLs of the tests, in a folder of their own that is neither the program's nor
# the tests' current folder.
foreach(kind plain unicode float)
  add_library(ReachTestDll_${kind} SHARED ${CMAKE_CURRENT_LIST_DIR}/tests/reach/ReachTestDll.cpp)
  set_target_properties(ReachTestDll_${kind} PROPERTIES PREFIX "" OUTPUT_NAME "reach${kind}"
                        RUNTIME_OUTPUT_DIRECTORY ${TW_BIN_DIR}/reachdll)
  add_dependencies(MacroReachTests ReachTestDll_${kind})
endforeach()
target_compile_definitions(ReachTestDll_unicode PRIVATE REACH_UNICODE)
target_compile_definitions(ReachTestDll_float PRIVATE REACH_FLOAT)
