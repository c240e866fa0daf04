# Re-wrapping, the word-division library binding and the encoding choice of a load.
list(APPEND TW_TEXT_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/WordDivision.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Flow.cpp
)
list(APPEND TW_TEXT_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/WordDivisionTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/FlowTest.cpp
)

# A stand-in word-division library, kept in its own folder so that it is not found beside
# the test program unless a test asks for it.
add_library(tw_fake_nodiv SHARED ${CMAKE_CURRENT_LIST_DIR}/tests/nodiv/FakeNoDiv.cpp)
set_target_properties(tw_fake_nodiv PROPERTIES PREFIX "" OUTPUT_NAME RaVedOdo
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/nodiv)
cmake_language(DEFER CALL add_dependencies TextTests tw_fake_nodiv)
