# The clipboard (copy, paste, box paste), the text conversions, inserting a file and the
# line commands that copy and cut whole lines, over the editing library.
add_library(twclip STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ClipboardCopy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClipboardPaste.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Convert.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InsertFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditLines.cpp)
target_link_libraries(twclip PUBLIC twedit twtextio twtext twplatform)
target_compile_options(twclip PRIVATE -O2)

# The second process of the clipboard tests: reads the clipboard back and writes it anew.
add_executable(ClipPeer ${CMAKE_CURRENT_LIST_DIR}/tests/ClipPeer.cpp)

tw_add_test(ClipboardTests
  ${CMAKE_CURRENT_LIST_DIR}/tests/ClipboardTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ConvertTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/InsertFileTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/EditLinesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/EditTestSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/CaretTestSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/TextTestSupport.cpp
  LIBS twclip twedit twtextio twtext TIMEOUT 300 WINDOW)
add_dependencies(ClipboardTests ClipPeer)
# The clipboard is one for the whole display and prefix: other test programs copy and
# paste too, so these tests run in a lane of their own.
