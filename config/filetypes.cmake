# File-type configurations, highlight definition text, the built-in configurations
# and the choice of a document's configuration.
list(APPEND TW_CONFIG_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/FileTypeConfig.cpp)
list(APPEND TW_CONFIG_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/FileTypeTestSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/FileTypeConfigTest.cpp)
