# The key assignment and its names, the command names, the menu-bar definition and the
# links under the cursor; and the shipped DEFAULT.KEY, written at build time from the
# default assignment by the key-file writer (MakeDefaultKey.exe, run under Wine).
list(APPEND TW_CONFIG_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/KeyTable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KeyNames.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CommandNames.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DefaultKeys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MenuDef.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MenuBarRecord.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Links.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MenuRecordEdit.cpp)
list(APPEND TW_CONFIG_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/KeyTableTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/KeyNamesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/CommandNamesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/LinksTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/MenuRecordEditTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/res/KeysMenus.rc)

add_executable(MakeDefaultKey ${CMAKE_CURRENT_LIST_DIR}/tools/MakeDefaultKey.cpp)
target_link_libraries(MakeDefaultKey PRIVATE twconfig)
set(TW_DEFAULT_KEY ${TW_BIN_DIR}/DEFAULT.KEY)
# Wine's own output goes to a log; a server it starts must not hold the build's pipes.
add_custom_command(OUTPUT ${TW_DEFAULT_KEY}
  COMMAND sh -c "\"$0\" \"$1\" DEFAULT.KEY >\"$2\" 2>&1 </dev/null || { cat \"$2\"; exit 1; }"
          ${CMAKE_SOURCE_DIR}/scripts/wine-run $<TARGET_FILE:MakeDefaultKey> ${CMAKE_BINARY_DIR}/MakeDefaultKey.log
  WORKING_DIRECTORY ${TW_BIN_DIR}
  DEPENDS MakeDefaultKey
  COMMENT "Writing the default key assignment into DEFAULT.KEY"
  VERBATIM)
add_custom_target(tw_default_key ALL DEPENDS ${TW_DEFAULT_KEY})
