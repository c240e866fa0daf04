# File-type configurations, highlight definition text, the built-in configurations
# and the choice of a document's configuration.
list(APPEND TW_CONFIG_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/FileTypeConfig.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DefaultConfigs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ConfigChoice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HilightText.cpp)
list(APPEND TW_CONFIG_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/FileTypeTestSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/FileTypeConfigTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ConfigChoiceTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/HilightTextTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/HilightResources.rc)

# The shipped highlight definition of the built-in C configuration stands beside the
# program; PERL.HILIGHT is the text the setup program carries as a "HILIGHT" resource.
configure_file(${CMAKE_CURRENT_LIST_DIR}/data/C-function.hilight ${TW_BIN_DIR}/C-function.hilight COPYONLY)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/tests/HilightResources.rc PROPERTIES
                            OBJECT_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/data/PERL.HILIGHT)
