# The caret of the editor window: position model, placement and scrolling, found strings
# and brackets, the position display, the system or own-drawn caret, the fix-up of stored
# positions after edits and the movement commands. It reads the view state, fonts and
# settings of the drawing layer, so it is a library above twdraw.
add_library(twcaret STATIC
  ${CMAKE_CURRENT_LIST_DIR}/CaretModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CaretPlace.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CaretFound.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CaretDisplay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CaretLayer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CaretFixup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CaretMove.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CaretCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CompareText.cpp)
target_link_libraries(twcaret PUBLIC twdraw twtext twconfig twplatform user32 gdi32)
target_compile_options(twcaret PRIVATE -O2)

set(TW_CARET_TEST_SOURCES)
foreach(name CaretTestSupport CaretModelTest CaretPlaceTest CaretMoveTest CaretFoundTest CaretFixupTest
    CaretDisplayTest CaretLayerTest)
  if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/tests/${name}.cpp)
    list(APPEND TW_CARET_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/${name}.cpp)
  endif()
endforeach()
# The own-drawn caret and the position display are tested in real windows.
if(TW_CARET_TEST_SOURCES)
  tw_add_test(CaretTests ${TW_CARET_TEST_SOURCES} ${CMAKE_CURRENT_LIST_DIR}/tests/TextTestSupport.cpp
    LIBS twcaret twtext TIMEOUT 300 WINDOW)
endif()

if(EXISTS ${CMAKE_SOURCE_DIR}/bench/caret/CaretBench.cpp)
  tw_add_bench(CaretBench ${CMAKE_SOURCE_DIR}/bench/caret/CaretBench.cpp LIBS twcaret)
endif()
