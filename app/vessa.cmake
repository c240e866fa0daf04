# The editor program: the shell and window code in twapp, Vessa.exe around it.
add_library(twapp STATIC
  ${CMAKE_CURRENT_LIST_DIR}/MainLoop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Startup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowClasses.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MessageBoxes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditorInstance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CommandLine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditorProcesses.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Charsets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShellPaths.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowPlacement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DialogFont.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowWrappers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DialogRunners.cpp
  ${CMAKE_SOURCE_DIR}/window/FrameWindow.cpp
  ${CMAKE_SOURCE_DIR}/window/TextWindow.cpp)
target_link_libraries(twapp PUBLIC twshared twdraw twconfig twcodecs twplatform comctl32 ole32 uuid)

add_executable(Vessa WIN32 ${CMAKE_CURRENT_LIST_DIR}/WinMain.cpp ${CMAKE_CURRENT_LIST_DIR}/res/Vessa.rc)
target_link_libraries(Vessa PRIVATE twapp)
# DebugExport is exported by name for an outside hang monitor.
target_link_options(Vessa PRIVATE -municode ${CMAKE_CURRENT_LIST_DIR}/res/Vessa.def)
set_property(TARGET Vessa APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/res/Vessa.def)
add_dependencies(Vessa tarnmsub)
tw_split_debug(Vessa)

# Editor processes share the settings tree and the shared blocks with every other
# test that starts one, so this program runs alone.
tw_add_test(AppTests
  ${CMAKE_CURRENT_LIST_DIR}/tests/CommandLineTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/MessageBoxTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/EditorProcessTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ShellTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/WindowPlacementTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/DialogFontTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/WindowWrappersTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/MessageReportTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/DialogRunnersTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/res/Vessa.rc
  LIBS twapp psapi TIMEOUT 300 WINDOW)
set_tests_properties(AppTests PROPERTIES RUN_SERIAL TRUE)
add_dependencies(AppTests Vessa)
