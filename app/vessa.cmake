add_library(twapp STATIC
  ${CMAKE_CURRENT_LIST_DIR}/MainLoop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Startup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InstanceLife.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProgramHostFill.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ApplyOpsFill.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StartDocument.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OpenOptions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DocumentTitle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OpenRoutine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AlreadyOpenDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PartOfFileDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DocumentOpen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DocumentSaving.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DocumentLineLimit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DocumentLoss.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DocumentSwap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DocumentEncodingAsk.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DocumentClose.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DocumentExitAll.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DocumentOutside.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DocumentEncoding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DocumentRename.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DocumentDrop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DocumentCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PaneHost.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PaneHostServices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ResidentWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ResidentTray.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ResidentHotKeys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ResidentCommands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ResidentSettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClipHistoryWatch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ClipHistoryDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BookmarkTree.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Bookmarks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Desktop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MacroActions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CommonFrame.cpp)
target_link_libraries(twapp PUBLIC twdialogs twcliphist twwindow twshell twformats twbookmarks twmacro twgrep twsearchdialogs twtagjump twlists twfiledlg twshared twclip twedit twcaret twdraw twconfig twtextio
                      twcodecs twplatform comctl32 ole32 uuid imm32)

add_executable(Vessa WIN32 ${CMAKE_CURRENT_LIST_DIR}/WinMain.cpp ${CMAKE_CURRENT_LIST_DIR}/res/Vessa.rc)
target_link_libraries(Vessa PRIVATE twwindow twapp)
# DebugExport is exported by name for an outside hang monitor, and the message trace
# (the ring of the last window messages, with the index of its oldest slot) for outside
# tools that read what a live or ending editor last did; EditorLiveTimers lists the timers
# the text window runs, EditorHeadlineText what the headline bar paints, and
# EditorSkewColorClock lets the tests of the slow-line question make every line slow;
# through EditorImeResultCalls a test answers the input method's reading of a result, which
# the test bed's input method does not report.
target_link_options(Vessa PRIVATE -municode ${CMAKE_CURRENT_LIST_DIR}/res/Vessa.def)
set_property(TARGET Vessa APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/res/Vessa.def)
add_dependencies(Vessa tarnmsub tarnmac)

# Vessa.exe loads the shell, common-dialog, OLE (and OLE automation) and common-control
# libraries only when it first calls into them: loaded at process start they cost about 40 ms of every editor
# start under Wine, before the window can stand. Import libraries of the same names,
# made from the lists in delayload/ and found first, turn their imports into delayed
# ones. A function missing from a list fails the link of Vessa.exe: add it there.
set(TW_DELAYLOAD_DIR ${CMAKE_BINARY_DIR}/delayload)
set(TW_DELAYLOAD_LIBS)
foreach(dll comctl32 comdlg32 ole32 oleaut32 shell32)
  set(def ${CMAKE_CURRENT_LIST_DIR}/delayload/${dll}.def)
  set(lib ${TW_DELAYLOAD_DIR}/lib${dll}.a)
  add_custom_command(OUTPUT ${lib}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TW_DELAYLOAD_DIR}
    COMMAND ${CMAKE_DLLTOOL} --input-def ${def} --dllname ${dll}.dll --output-delaylib ${lib}
    DEPENDS ${def} VERBATIM)
  list(APPEND TW_DELAYLOAD_LIBS ${lib})
endforeach()
add_custom_target(vessa_delayload DEPENDS ${TW_DELAYLOAD_LIBS})
add_dependencies(Vessa vessa_delayload)
target_link_directories(Vessa BEFORE PRIVATE ${TW_DELAYLOAD_DIR})
target_link_libraries(Vessa PRIVATE delayimp)
set_property(TARGET Vessa APPEND PROPERTY LINK_DEPENDS ${TW_DELAYLOAD_LIBS})
tw_split_debug(Vessa)
# Everything an editor needs beside Vessa.exe to start as a user meets it, and every
# program it starts: the default key file, the settings library, the libraries it loads,
# the panes, the setup program (its associations and installs) and the tag generator
# (scripts/run builds this; the highlight files are copied when the build is configured).
add_custom_target(tw_editor)
add_dependencies(tw_editor Vessa tw_default_key twregini tarnmsub tarnmac twjre twexplorerpane twoutputpane twfilter
                 TwSetup TarnTags TwDll64x32)

# Editor processes share the settings tree and the shared blocks with every other
# test that starts one, so this program runs in a lane of its own (WINDOW).
tw_add_test(AppTests
  ${CMAKE_CURRENT_LIST_DIR}/tests/CommandLineTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/MessageBoxTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/EditorProcessTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/EditingProcessTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ShellTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/WindowPlacementTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/DialogFontTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/WindowWrappersTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/MessageReportTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/DialogRunnersTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/MainLoopTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/HangCheckTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/EditorInstanceTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/FileDialogHostTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/MacroHostTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/WindowViewTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/MenuBarProcessTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/BarsProcessTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ApplyProcessTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/SearchHostTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/HostLedgerTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/SettingsDialogsProcessTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/CommandNameMessageTest.cpp
  ${CMAKE_SOURCE_DIR}/text/tests/TextTestSupport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/res/Vessa.rc
  LIBS twwindow twapp psapi TIMEOUT 600 WINDOW SHARDS 2)
add_dependencies(AppTests Vessa AppCrashProbe AppMenuProbe tw_default_key tw_fake_dwrite2 tw_preview_standin AddinStandIn_Mossgate
  AddinStandIn_LinkscoutFull)
# The settings that change what a window shows, changed in the dialogs of real editors and
# looked at in their open windows and in an editor started again.
tw_add_test(SeenSettingsTests ${CMAKE_CURRENT_LIST_DIR}/tests/SeenSettingsProcessTest.cpp
            LIBS twdialogs psapi TIMEOUT 600 WINDOW SHARDS 3)
add_dependencies(SeenSettingsTests Vessa tw_default_key twregini tarnmsub)

# A test library that a test loads into a running editor to make it fault on its main
# thread; never installed with the program.
add_library(AppCrashProbe SHARED ${CMAKE_CURRENT_LIST_DIR}/tests/CrashProbe.cpp)
target_include_directories(AppCrashProbe PRIVATE ${CMAKE_SOURCE_DIR})
set_target_properties(AppCrashProbe PROPERTIES PREFIX "" OUTPUT_NAME "AppCrashProbe")

# A test library that a test loads into a running editor to read its menu bar and note
# the commands its frame receives; never installed with the program.
add_library(AppMenuProbe SHARED ${CMAKE_CURRENT_LIST_DIR}/tests/MenuProbe.cpp)
target_include_directories(AppMenuProbe PRIVATE ${CMAKE_SOURCE_DIR})
set_target_properties(AppMenuProbe PROPERTIES PREFIX "" OUTPUT_NAME "AppMenuProbe")

# Typing into a real editor with xdotool and reading the document back through the
# clipboard: the keys, the focus and the clipboard are the display's, so it runs in a
# lane of its own.
add_test(NAME TypingTest COMMAND ${TW_LANE_RUN} bash ${CMAKE_CURRENT_LIST_DIR}/tests/TypingTest.sh ${TW_BIN_DIR})
set_tests_properties(TypingTest PROPERTIES TIMEOUT 180)
add_test(NAME CaretLineTest COMMAND ${TW_LANE_RUN} bash ${CMAKE_CURRENT_LIST_DIR}/tests/CaretLineTest.sh ${TW_BIN_DIR})
set_tests_properties(CaretLineTest PROPERTIES TIMEOUT 120)
# What the screen shows of a real editor: screenshots asked about its margin, status bar,
# rows, halves and tab frame.
add_test(NAME ScreenTest COMMAND ${TW_LANE_RUN} bash ${CMAKE_CURRENT_LIST_DIR}/tests/ScreenTest.sh ${TW_BIN_DIR})
set_tests_properties(ScreenTest PROPERTIES TIMEOUT 480)
# Where the end-of-file mark stands on the screen of a real editor, and what a save keeps.
add_test(NAME EndOfFileTest COMMAND ${TW_LANE_RUN} bash ${CMAKE_CURRENT_LIST_DIR}/tests/EndOfFileTest.sh ${TW_BIN_DIR})
set_tests_properties(EndOfFileTest PROPERTIES TIMEOUT 180)
# Vertical writing on the screen of a real editor: the first line's column and the caret.
add_test(NAME VerticalScreenTest COMMAND ${TW_LANE_RUN} bash ${CMAKE_CURRENT_LIST_DIR}/tests/VerticalScreenTest.sh ${TW_BIN_DIR})
set_tests_properties(VerticalScreenTest PROPERTIES TIMEOUT 180)
tw_lane_test(TypingTest CaretLineTest ScreenTest EndOfFileTest VerticalScreenTest)
# The file commands and the other commands of the menus and keys typed into real editors
# and their dialogs through the display, and the pointer that typing hides, the
# middle-button auto-scroll and Ctrl+Tab among editors.
tw_add_test(FileCommandTest ${CMAKE_CURRENT_LIST_DIR}/tests/FileCommandTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/NamedCommandTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/PointerProcessTest.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/SwitchProcessTest.cpp
            LIBS twconfig psapi TIMEOUT 400 WINDOW SHARDS 2)
add_dependencies(FileCommandTest Vessa tw_default_key twregini tarnmsub)
# The document's life: titles and command lines as tables, the open, save, close and
# reload paths on a real window of the test, and real editors opening and saving files.
# It starts editors that share the settings tree and the shared blocks: it runs in a lane.
tw_add_test(DocumentTests
  ${CMAKE_CURRENT_LIST_DIR}/tests/DocumentTitleTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/OpenRoutineTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/OpenOptionsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/DocumentWindowTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/DocumentProcessTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/DocumentConfigProcessTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/BookmarkTreeTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/BookmarkDesktopProcessTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/DragProcessTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/LineLimitProcessTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/SwapFileProcessTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/EncodingProcessTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/StartOptionsProcessTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/res/Vessa.rc
  LIBS twwindow twapp twedit psapi TIMEOUT 600 WINDOW SHARDS 5)
add_dependencies(DocumentTests Vessa tw_default_key twregini tarnmsub WindowTextProbe WindowLinkHandler)
# The file manager add-in's stand-in (its classic open dialog).
add_dependencies(DocumentTests AddinStandIn_Mossgate)

# Real editors from a copy of the program with a settings file of its own that they
# cannot read whole: held by another program, too large, damaged.
tw_add_test(SettingsFileTests ${CMAKE_CURRENT_LIST_DIR}/tests/SettingsFileProcessTest.cpp
            LIBS twconfig psapi TIMEOUT 240 WINDOW)
add_dependencies(SettingsFileTests Vessa tw_default_key twregini tarnmsub)

# Saves to a full file system in real editors, by the menu and by the macro: a tmpfs of
# 2 MB the set-up mounts (as root; without the right the tests skip and say so).
tw_add_test(FullDiskTests ${CMAKE_CURRENT_LIST_DIR}/tests/FullDiskProcessTest.cpp
            LIBS twconfig psapi TIMEOUT 240 WINDOW)
add_dependencies(FullDiskTests Vessa tw_default_key twregini tarnmsub)
set(TW_FULL_DISK_DIR ${CMAKE_BINARY_DIR}/fulldisk)
add_test(NAME FullDiskMount COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/tests/FullDisk.sh mount ${TW_FULL_DISK_DIR})
add_test(NAME FullDiskUnmount COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/tests/FullDisk.sh unmount ${TW_FULL_DISK_DIR})
set_tests_properties(FullDiskMount PROPERTIES FIXTURES_SETUP FullDisk)
set_tests_properties(FullDiskUnmount PROPERTIES FIXTURES_CLEANUP FullDisk)
set_tests_properties(FullDiskTests PROPERTIES FIXTURES_REQUIRED FullDisk)
set_property(TEST FullDiskTests APPEND PROPERTY ENVIRONMENT TW_FULL_DISK=${TW_FULL_DISK_DIR})

# Printing on a real window of the test: the print service's exchange, the scope, the
# senders it refuses, and the batch print's bounded wait for a turn another process holds.
# It writes the settings tree and takes the batch's named objects: it runs in a lane.
tw_add_test(PrintTests
  ${CMAKE_CURRENT_LIST_DIR}/tests/PrintWindowTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/res/Vessa.rc
  LIBS twwindow twapp psapi TIMEOUT 300 WINDOW)
add_executable(PrintBatchHolder ${CMAKE_CURRENT_LIST_DIR}/tests/PrintBatchHolder.cpp)
target_link_options(PrintBatchHolder PRIVATE -municode)
add_dependencies(PrintTests PrintBatchHolder WindowSenderChild tw_default_key)
# A stand-in of the outside print-preview component (twpv.dll), in a folder of its own so
# that no editor finds it unless a test puts it beside the program.
add_library(tw_preview_standin SHARED ${CMAKE_CURRENT_LIST_DIR}/tests/PreviewStandIn.cpp)
target_link_libraries(tw_preview_standin PRIVATE ole32 oleaut32 uuid gdi32 advapi32)
set_target_properties(tw_preview_standin PROPERTIES PREFIX "" OUTPUT_NAME twpv RUNTIME_OUTPUT_DIRECTORY ${TW_BIN_DIR}/preview)
add_dependencies(Vessa tw_preview_standin)
# A real Vessa.exe prints to the test bed's PDF printer: Ctrl+P and its dialog, and "/p";
# and the preview component's dialog draws the pages through the print service.
add_test(NAME PrintingTest COMMAND ${TW_LANE_RUN} bash ${CMAKE_CURRENT_LIST_DIR}/tests/PrintingTest.sh ${TW_BIN_DIR})
set_tests_properties(PrintingTest PROPERTIES TIMEOUT 240 SKIP_RETURN_CODE 77)
tw_lane_test(PrintingTest)

# The floors: no include and no library edge points up, and no library calls into one it
# does not link.
add_test(NAME LayerCheck COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/check-layers
         $<TARGET_FILE_DIR:twapp> ${CMAKE_SOURCE_DIR})
set_tests_properties(LayerCheck PROPERTIES TIMEOUT 60 ENVIRONMENT "NM=${CMAKE_NM}")
# Inside the window and the rooms below it the files stand in floors too.
add_test(NAME RoomCheck COMMAND python3 ${CMAKE_SOURCE_DIR}/scripts/check-rooms)
set_tests_properties(RoomCheck PROPERTIES TIMEOUT 60)
# A command number has one name, in config/CommandNumbers.h.
add_test(NAME NumberCheck COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/check-numbers ${CMAKE_SOURCE_DIR})
set_tests_properties(NumberCheck PROPERTIES TIMEOUT 60)
# No test, test script or benchmark ends processes by name or a Wine server it did not make.
add_test(NAME KillCheck COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/check-kills ${CMAKE_SOURCE_DIR})
set_tests_properties(KillCheck PROPERTIES TIMEOUT 60)
# A lane's program folder is made anew by emptying it: no other folder is ever taken for one.
add_test(NAME LaneBinCheck COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/check-lane-bin ${CMAKE_SOURCE_DIR})
set_tests_properties(LaneBinCheck PROPERTIES TIMEOUT 60)

# The resident process: its window driven in this process, and real resident processes
# with editors beside them (the clipboard, the settings tree and the shared blocks are
# everyone's): it runs in lanes, in two shards.
tw_add_test(ResidentTests
  ${CMAKE_CURRENT_LIST_DIR}/tests/ResidentWindowTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ResidentProcessTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/res/Vessa.rc
  LIBS twwindow twapp psapi TIMEOUT 600 WINDOW SHARDS 2)
add_dependencies(ResidentTests Vessa tw_default_key twregini tarnmsub)

# Macros as the program runs them: real editors with a start-up macro, each statement
# checked by the files it leaves, and Execute macro from the menu. It starts editors that
# share the settings tree and the shared blocks: it runs in a lane.
tw_add_test(MacroProcessTests
  ${CMAKE_CURRENT_LIST_DIR}/tests/MacroProcessTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/res/Vessa.rc
  LIBS twwindow twapp psapi SHARDS 2 TIMEOUT 600 WINDOW)
add_dependencies(MacroProcessTests Vessa tw_default_key twregini tarnmsub)
