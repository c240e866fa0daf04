# Editing and undo: the guard and modification state, insertion, deletion, typing, line
# breaks and indentation, the undo ring and its replay. They move the caret, so the
# library sits above twcaret.
add_library(twedit STATIC
  ${CMAKE_CURRENT_LIST_DIR}/EditGuard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditInsert.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditDelete.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditTyping.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditMulti.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditNewline.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditRelayout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Undo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UndoExec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Reflow.cpp)
target_link_libraries(twedit PUBLIC twcaret twtext twcodecs twconfig twplatform)
target_compile_options(twedit PRIVATE -O2)

tw_add_test(EditTests
  ${CMAKE_CURRENT_LIST_DIR}/tests/EditTestSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/EditModelTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/EditCasesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/UndoRingTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ReflowTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/RelayoutTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/CompareTextTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/CaretTestSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/TextTestSupport.cpp
  LIBS twedit twtextio twtext TIMEOUT 300 WINDOW)

tw_add_bench(UndoBench ${CMAKE_SOURCE_DIR}/bench/undo/UndoBench.cpp LIBS twedit)
