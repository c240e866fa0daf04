# The 64/32-bit bridge: the editor's side, and TwDll64x32.bin as this build makes it (a
# 64-bit stand-in of the 32-bit helper, see platform/bridgehelper/BridgeHelper.cpp).
list(APPEND TW_PLATFORM_SOURCES ${CMAKE_CURRENT_LIST_DIR}/Bridge.cpp)
list(APPEND TW_PLATFORM_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/BridgeTest.cpp)

add_executable(TwDll64x32 WIN32 ${CMAKE_CURRENT_LIST_DIR}/bridgehelper/BridgeHelper.cpp)
target_include_directories(TwDll64x32 PRIVATE ${PROJECT_SOURCE_DIR})
target_link_options(TwDll64x32 PRIVATE -municode)
set_target_properties(TwDll64x32 PROPERTIES SUFFIX ".bin")

# The tests' library, loaded directly and, as a copy marked x86, through the helper.
add_library(BridgeTestLib SHARED ${CMAKE_CURRENT_LIST_DIR}/tests/BridgeTestLib.cpp)
set_target_properties(BridgeTestLib PROPERTIES PREFIX "")
cmake_language(DEFER CALL add_dependencies PlatformTests TwDll64x32 BridgeTestLib)
