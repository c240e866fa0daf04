# Wide-API wrappers with the API pointer table, and the shared string, path, URL
# and charset routines.
list(APPEND TW_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/WideApi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextUtil.cpp)
list(APPEND TW_PLATFORM_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/WideApiTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/TextUtilTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/TextUtilTest.rc)
