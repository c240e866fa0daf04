# Run-time bound system functions, cross-process hand-over, window helpers, the crash report,
# and the packed lists of the shared blocks with their lock words.
list(APPEND TW_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ShellServices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LateBound.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CrossProcess.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProcessIdentity.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CrashReport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowUtil.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProgressDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HistoryList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShareLock.cpp)
list(APPEND TW_PLATFORM_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/LateBoundTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/CrossProcessTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/CrashReportTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/WindowUtilTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ProgressDialogTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/WindowUtilTest.rc)

# The second process of the two-process tests (crash report, hand-over, parent process).
# PlatformTests is made after the fragments are read, hence the deferred dependency.
add_executable(TwPlatformChild ${CMAKE_CURRENT_LIST_DIR}/tests/PlatformChild.cpp)
target_link_libraries(TwPlatformChild PRIVATE twplatform twtestboxes)
cmake_language(DEFER CALL add_dependencies PlatformTests TwPlatformChild)

# Keeps a test prefix's desktop open between one program and the next (scripts/common.sh,
# tw_hold_desktop).
add_executable(TwDesktopHolder ${CMAKE_CURRENT_LIST_DIR}/tests/DesktopHolder.cpp)
