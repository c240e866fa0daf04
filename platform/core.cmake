list(APPEND TW_PLATFORM_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/MessageBoxHook.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ModalDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CheckedAlloc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InternalText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InternalError.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RegistryTable.cpp)
list(APPEND TW_PLATFORM_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/InternalTextTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/CheckedAllocTest.cpp)
# The converters run over whole documents at load and save.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/InternalText.cpp PROPERTIES COMPILE_OPTIONS -O3)
