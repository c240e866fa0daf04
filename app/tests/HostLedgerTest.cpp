// The ledger of empty host slots. A real window of this process is made through the
// program's own steps, its parts bound by the window layer and the parts made on first use
// asked for, the records its dialogs, loads, saves and prints fill when they run filled as
// they fill them, and then every callback slot of every host record is read: a null
// slot must stand in the ledger below with the reason it may be null, and a ledger line
// whose slot is filled must go. A null slot is for an add-in that is not there, a test's
// double, a part whose own answer is the window's ("default serves"), or a call the record's
// use never makes; any other is a feature an open issue builds, named by its subject.
//
// The slot tables list every callback of each record. A record that gains a field changes
// its size, which the static_assert beside its table catches: the new callback goes into
// the table, and into the ledger when the program leaves it null.
#include <gtest/gtest.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/BookmarkTree.h"
#include "app/Document.h"
#include "app/InstanceLife.h"
#include "app/Program.h"
#include "config/RegistryApi.h"
#include "config/SettingsStore.h"
#include "config/SettingsHost.h"
#include "config/FileTypeConfig.h"
#include "draw/DrawSession.h"
#include "draw/FontSet.h"
#include "draw/Print.h"
#include "shell/WindowDoc.h"
#include "draw/ViewDrawState.h"
#include "edit/Caret.h"
#include "edit/CaretFixup.h"
#include "edit/Clipboard.h"
#include "edit/Edit.h"
#include "edit/InsertFile.h"
#include "bars/BarHost.h"
#include "files/DragDrop.h"
#include "files/EncodingDialogs.h"
#include "files/FileDialog.h"
#include "files/FileMan.h"
#include "files/HistoryCombo.h"
#include "lists/BookmarkItemDialog.h"
#include "lists/Clist.h"
#include "lists/Marks.h"
#include "macro/MacroHost.h"
#include "macro/RunHost.h"
#include "platform/HelperBlock.h"
#include "platform/MessageBoxHook.h"
#include "platform/SharedMem.h"
#include "search/GrepState.h"
#include "search/SearchHost.h"
#include "search/TagJump.h"
#include "shell/EditorInstance.h"
#include "shell/ProgramHost.h"
#include "shell/SettingsDoor.h"
#include "completion/CompletionHost.h"
#include "outline/OutlineHost.h"
#include "markers/MarkerHost.h"
#include "compare/CompareHost.h"
#include "webpage/WebPageHost.h"
#include "print/PrintScope.h"
#include "print/PrintWindowHost.h"
#include "text/TextHost.h"
#include "text/TextIo.h"
#include "text/TextStore.h"
#include "window/ClientAcc.h"
#include "window/WindowMacro.h"
#include "window/WindowParts.h"
#include "window/WindowProcs.h"

namespace {

// One callback of a record. The name becomes the second half of the "record.slot" key that the
// ledger uses, and the offset is where SlotValue reads the pointer. Nothing here says which record
// the offset belongs to; that tie is made only where Walk pairs a record with a table.
struct Slot {
  const char* name;
  size_t offset;
};
// The field is named once and gives both the text and the offset, so the two can't drift apart. A
// renamed field stops the build here, and its ledger line, which is plain text, must then be
// renamed by hand. Fields moved about within a record need no change, since the compiler takes
// each offset anew.
#define TW_SLOT(record, field) Slot{#field, offsetof(record, field)}

// *instance->program
constexpr Slot kProgramHost[] = {
    TW_SLOT(ProgramHost, updateWindowTitle), TW_SLOT(ProgramHost, runDocumentCommand),
    TW_SLOT(ProgramHost, openCommand), TW_SLOT(ProgramHost, changeFilePartRange), TW_SLOT(ProgramHost, openCommandLine), TW_SLOT(ProgramHost, openNamedFile),
    TW_SLOT(ProgramHost, openDocumentInWindow), TW_SLOT(ProgramHost, lastDocumentLoad),
    TW_SLOT(ProgramHost, freeStartDocument), TW_SLOT(ProgramHost, openWebPage), TW_SLOT(ProgramHost, reloadCommand),
    TW_SLOT(ProgramHost, checkFileChangedOutside), TW_SLOT(ProgramHost, saveDocument),
    TW_SLOT(ProgramHost, saveDocumentAs), TW_SLOT(ProgramHost, renameDocumentFile),
    TW_SLOT(ProgramHost, queryCloseDocument), TW_SLOT(ProgramHost, closeEditorWindow),
    TW_SLOT(ProgramHost, clearDocumentView), TW_SLOT(ProgramHost, findWindowWithDocument),
    TW_SLOT(ProgramHost, dropFiles), TW_SLOT(ProgramHost, dropText), TW_SLOT(ProgramHost, dropFilesFromMapping),
    TW_SLOT(ProgramHost, autoSave), TW_SLOT(ProgramHost, addBookmark), TW_SLOT(ProgramHost, editBookmarks),
    TW_SLOT(ProgramHost, closeAndNewDocument),
    TW_SLOT(ProgramHost, residentWindowProc),
    TW_SLOT(ProgramHost, signalStartMainLoop), TW_SLOT(ProgramHost, checkForcedTermination),
    TW_SLOT(ProgramHost, openPathRequest),
    TW_SLOT(ProgramHost, applyOps), TW_SLOT(ProgramHost, isWindowReusable),
    TW_SLOT(ProgramHost, openOneName), TW_SLOT(ProgramHost, stepDocumentLoad), TW_SLOT(ProgramHost, openFilePart),
    TW_SLOT(ProgramHost, macroAction),
    TW_SLOT(ProgramHost, writeDocumentCopy),
};
// The 37 slots at 8 bytes each come to 296, the whole record, so any new pointer makes it larger
// and stops the build. None of these slots has a ledger line, so each must be filled in a real
// window.
static_assert(sizeof(ProgramHost) == 296, "ProgramHost changed: list its new callbacks here");

// *instance->settingsDoor
constexpr Slot kSettingsDoor[] = {
    TW_SLOT(SettingsDoor, openEnvironment), TW_SLOT(SettingsDoor, openConfig), TW_SLOT(SettingsDoor, openGrepSettings),
    TW_SLOT(SettingsDoor, openBarDetail), TW_SLOT(SettingsDoor, encodingAutoSense),
    TW_SLOT(SettingsDoor, chooseMacroFile), TW_SLOT(SettingsDoor, runCommand), TW_SLOT(SettingsDoor, applyEnvironment),
    TW_SLOT(SettingsDoor, applyViewConfig),
};
// Nine slots of 8 bytes fill all 72 bytes. When this stops the build, add the slot first and the
// new size second: with only the number changed the test would never read the new callback.
static_assert(sizeof(SettingsDoor) == 72, "SettingsDoor changed: list its new callbacks here");

// The records of the rooms below the window: *instance->completionHost, outlineHost,
// markerHost, compareHost, webPageHost and printHost.
constexpr Slot kCompletionHost[] = {
    TW_SLOT(CompletionHost, keyToCommand), TW_SLOT(CompletionHost, commandKeyText),
    TW_SLOT(CompletionHost, cancelSelection), TW_SLOT(CompletionHost, tagJump),
};
// The test calls nothing that makes this record, nor the five below it. They must already hang on
// the instance when SetUp ends, or the walk stops with "was not made".
static_assert(sizeof(CompletionHost) == 32, "CompletionHost changed: list its new callbacks here");
// The ledger has no line for this record or for the other five of this group, so a null in any of
// their slots fails the test.
constexpr Slot kOutlineHost[] = {
    TW_SLOT(OutlineHost, listHost), TW_SLOT(OutlineHost, relayoutClient), TW_SLOT(OutlineHost, keepOrSaveViewConfig),
    TW_SLOT(OutlineHost, holdRangeEdit), TW_SLOT(OutlineHost, reenterRangeEdit), TW_SLOT(OutlineHost, cancelSelection),
    TW_SLOT(OutlineHost, applyOutlineOption),
};
// Seven slots, 56 bytes: the record holds nothing but the listed callbacks.
static_assert(sizeof(OutlineHost) == 56, "OutlineHost changed: list its new callbacks here");
constexpr Slot kMarkerHost[] = {
    TW_SLOT(MarkerHost, cancelSelection), TW_SLOT(MarkerHost, selectRange), TW_SLOT(MarkerHost, selectionEnds),
};
// The smallest of the records: three slots, 24 bytes.
static_assert(sizeof(MarkerHost) == 24, "MarkerHost changed: list its new callbacks here");
constexpr Slot kCompareHost[] = {
    TW_SLOT(CompareHost, executeCommand), TW_SLOT(CompareHost, drawMenuItem), TW_SLOT(CompareHost, tagJump),
    TW_SLOT(CompareHost, forceFreeCursor), TW_SLOT(CompareHost, showWindowCaret),
};
// Some names here, such as tagJump, also occur in other records. They don't clash, because the
// ledger's key begins with the record's name.
static_assert(sizeof(CompareHost) == 40, "CompareHost changed: list its new callbacks here");
constexpr Slot kWebPageHost[] = {
    TW_SLOT(WebPageHost, windowSearch), TW_SLOT(WebPageHost, findLink), TW_SLOT(WebPageHost, reapplyFileTypeConfig),
    TW_SLOT(WebPageHost, openNetworkAddress), TW_SLOT(WebPageHost, networkAddinAvailable),
    TW_SLOT(WebPageHost, startOwnProgram), TW_SLOT(WebPageHost, setModified), TW_SLOT(WebPageHost, relayoutClient),
};
// Eight slots, 64 bytes, with no room left over.
static_assert(sizeof(WebPageHost) == 64, "WebPageHost changed: list its new callbacks here");
// This is the record behind instance->printHost. It is not the PrintHost of the print dialogs,
// which has its own table further down and is walked from a local variable of the test.
constexpr Slot kPrintWindowHost[] = {
    TW_SLOT(PrintWindowHost, macroRun), TW_SLOT(PrintWindowHost, reflowWholeDocument),
    TW_SLOT(PrintWindowHost, updateLineNumberWidth), TW_SLOT(PrintWindowHost, updateScrollBars),
    TW_SLOT(PrintWindowHost, beginSnapshot), TW_SLOT(PrintWindowHost, endSnapshot),
    TW_SLOT(PrintWindowHost, paintTextPicture), TW_SLOT(PrintWindowHost, saveImeState),
    TW_SLOT(PrintWindowHost, restoreImeState),
};
// Nine slots, 72 bytes, the whole record.
static_assert(sizeof(PrintWindowHost) == 72, "PrintWindowHost changed: list its new callbacks here");

// instance->config.host
constexpr Slot kSettingsHost[] = {
    TW_SLOT(SettingsHost, isUnicodeEncodingKind), TW_SLOT(SettingsHost, encodingKindToCharset),
    TW_SLOT(SettingsHost, charsetToFontSlot), TW_SLOT(SettingsHost, osIsVistaOrLater),
    TW_SLOT(SettingsHost, commonControlsVersion), TW_SLOT(SettingsHost, screenDpi), TW_SLOT(SettingsHost, openRegex),
    TW_SLOT(SettingsHost, closeRegex), TW_SLOT(SettingsHost, reportSearchError),
    TW_SLOT(SettingsHost, postRegexError), TW_SLOT(SettingsHost, invalidateColorCache),
    TW_SLOT(SettingsHost, resetOutlineTrees), TW_SLOT(SettingsHost, inAddinEditMode),
    TW_SLOT(SettingsHost, documentExtension), TW_SLOT(SettingsHost, specialStateS), TW_SLOT(SettingsHost, stateT),
    TW_SLOT(SettingsHost, freeCursorForced), TW_SLOT(SettingsHost, searchOptionByte4),
    TW_SLOT(SettingsHost, autoSmoothLevelByte6), TW_SLOT(SettingsHost, windowFontPixelHeight),
    TW_SLOT(SettingsHost, sharedCommFrame), TW_SLOT(SettingsHost, setSharedTabMode),
    TW_SLOT(SettingsHost, setSharedTabWidth), TW_SLOT(SettingsHost, rulerAndMarginsChanged),
    TW_SLOT(SettingsHost, rulerHeightChanged), TW_SLOT(SettingsHost, readOutlineDetail),
    TW_SLOT(SettingsHost, setRegexLibraryName), TW_SLOT(SettingsHost, setOwnCaretMode),
    TW_SLOT(SettingsHost, relayoutForAutoWrap), TW_SLOT(SettingsHost, recomputeLeftMargin),
    TW_SLOT(SettingsHost, refreshVerticalWriting), TW_SLOT(SettingsHost, updateWindowIcon),
    TW_SLOT(SettingsHost, setWindowColorTable), TW_SLOT(SettingsHost, applyViewConfig),
    TW_SLOT(SettingsHost, recreateViewResources), TW_SLOT(SettingsHost, afterDefaultConfigs),
    TW_SLOT(SettingsHost, showFileError), TW_SLOT(SettingsHost, loadBuiltinHilight),
    TW_SLOT(SettingsHost, loadHilightResource), TW_SLOT(SettingsHost, loadShippedHilight),
    TW_SLOT(SettingsHost, rebuildWordCharacters), TW_SLOT(SettingsHost, refreshDocument),
};
// The 42 slots take 336 of the 344 bytes; the table leaves out the other 8. Seven of the slots
// have a ledger line, so the remaining 35 must be filled.
static_assert(sizeof(SettingsHost) == 344, "SettingsHost changed: list its new callbacks here");

// instance->viewHost
constexpr Slot kViewDrawHost[] = {
    TW_SLOT(ViewDrawHost, hideCaret), TW_SLOT(ViewDrawHost, showCaret), TW_SLOT(ViewDrawHost, setImeCompositionFont),
    TW_SLOT(ViewDrawHost, showMessage), TW_SLOT(ViewDrawHost, relayoutCaret), TW_SLOT(ViewDrawHost, rewrapDocument),
    TW_SLOT(ViewDrawHost, fontsChanged), TW_SLOT(ViewDrawHost, redrawAllRows), TW_SLOT(ViewDrawHost, relayoutForWrap),
    TW_SLOT(ViewDrawHost, isLineMarked), TW_SLOT(ViewDrawHost, lastEdit), TW_SLOT(ViewDrawHost, imeOpen),
    TW_SLOT(ViewDrawHost, selectionActive), TW_SLOT(ViewDrawHost, hasFocus), TW_SLOT(ViewDrawHost, caretClientX),
    TW_SLOT(ViewDrawHost, foldRange), TW_SLOT(ViewDrawHost, startFoldMarginTimer),
    TW_SLOT(ViewDrawHost, rulerRedrawn),
};
// The 18 slots take 144 bytes, and 8 more belong to the record without being in the table. A data
// field that is added also stops the build here; then only the number changes.
static_assert(sizeof(ViewDrawHost) == 152, "ViewDrawHost changed: list its new callbacks here");

// instance->textHost
constexpr Slot kTextHost[] = {
    TW_SLOT(TextHost, showOutOfMemory), TW_SLOT(TextHost, showFileError), TW_SLOT(TextHost, showMessage),
    TW_SLOT(TextHost, postLineLimitReached), TW_SLOT(TextHost, swapFileCountChanged),
    TW_SLOT(TextHost, emptyTextReset), TW_SLOT(TextHost, textBaseChanged),
    TW_SLOT(TextHost, measureUnit), TW_SLOT(TextHost, measureTextWidth), TW_SLOT(TextHost, fitTextToWidth),
    TW_SLOT(TextHost, rewrapStarting), TW_SLOT(TextHost, rewrapEnded),
};
// Twelve slots take 96 of the 136 bytes. The rest holds data such as cacheMax, which a test below
// changes to make the store reset with another budget. Data fields stay out of the table, because
// a zero in one would be reported as a null slot.
static_assert(sizeof(TextHost) == 136, "TextHost changed: list its new callbacks here");

// instance->caretHost
constexpr Slot kCaretHost[] = {
    TW_SLOT(CaretHost, selection), TW_SLOT(CaretHost, activateSelection), TW_SLOT(CaretHost, cancelSelection),
    TW_SLOT(CaretHost, selectionFollowsCaret), TW_SLOT(CaretHost, macroState), TW_SLOT(CaretHost, batchRunning),
    TW_SLOT(CaretHost, eventsHeld), TW_SLOT(CaretHost, browseMode), TW_SLOT(CaretHost, overwriteMode),
    TW_SLOT(CaretHost, loading), TW_SLOT(CaretHost, menuActive), TW_SLOT(CaretHost, caretUpdatesSuspended),
    TW_SLOT(CaretHost, errorBeep), TW_SLOT(CaretHost, messageBox), TW_SLOT(CaretHost, showMessageId),
    TW_SLOT(CaretHost, foundLength), TW_SLOT(CaretHost, searchSelectsFound), TW_SLOT(CaretHost, searchScreenRow),
    TW_SLOT(CaretHost, clearSearchInSelection), TW_SLOT(CaretHost, colorAttrAt),
    TW_SLOT(CaretHost, nextLineStartClass), TW_SLOT(CaretHost, suspendLinkColoring), TW_SLOT(CaretHost, caretPlaced),
    TW_SLOT(CaretHost, cursorEventMacro), TW_SLOT(CaretHost, imeFollowCaret), TW_SLOT(CaretHost, showLastEditMark),
    TW_SLOT(CaretHost, caretLeftRange), TW_SLOT(CaretHost, repaintFromRow), TW_SLOT(CaretHost, showLineNumbers),
    TW_SLOT(CaretHost, redrawFrame), TW_SLOT(CaretHost, focusLost), TW_SLOT(CaretHost, enterCaretless),
};
// The 32 slots take 256 of 296 bytes. Only caretUpdatesSuspended may be null.
static_assert(sizeof(CaretHost) == 296, "CaretHost changed: list its new callbacks here");

// instance->caretFixup
constexpr Slot kCaretFixupTargets[] = {
    TW_SLOT(CaretFixupTargets, updateSearchRangeMarks), TW_SLOT(CaretFixupTargets, markRows),
    TW_SLOT(CaretFixupTargets, outlineShift), TW_SLOT(CaretFixupTargets, tsvWidthsAfterEdit),
    TW_SLOT(CaretFixupTargets, numberWidthChanged),
};
// Five slots, 40 bytes, in a record of 192: most of it is not callbacks, so a change of size here
// need not mean a new slot.
static_assert(sizeof(CaretFixupTargets) == 192, "CaretFixupTargets changed: list its new callbacks here");

// instance->editHost
constexpr Slot kEditHost[] = {
    TW_SLOT(EditHost, lockState), TW_SLOT(EditHost, activateLockingWindow), TW_SLOT(EditHost, errorBeep),
    TW_SLOT(EditHost, messageBox), TW_SLOT(EditHost, modifiedChanged), TW_SLOT(EditHost, editDone),
    TW_SLOT(EditHost, afterEditTimer), TW_SLOT(EditHost, getSearchArea), TW_SLOT(EditHost, setSearchArea),
    TW_SLOT(EditHost, scheduleRelayout), TW_SLOT(EditHost, undoStatesChanged), TW_SLOT(EditHost, askUndoReplaceAll),
    TW_SLOT(EditHost, copySelection), TW_SLOT(EditHost, imeFollowCaret), TW_SLOT(EditHost, imeReconvert),
    TW_SLOT(EditHost, imeCancelComposition), TW_SLOT(EditHost, selectionMoved),
    TW_SLOT(EditHost, relayoutTimer), TW_SLOT(EditHost, noLayout), TW_SLOT(EditHost, pumpOneMessage),
    TW_SLOT(EditHost, progressTick), TW_SLOT(EditHost, updateEvent), TW_SLOT(EditHost, leaveRangeEdit),
};
// The 23 slots take 184 of 192 bytes. The lockState slot must be filled, and its answers are the
// reason the ledger gives for leaving activateLockingWindow null.
static_assert(sizeof(EditHost) == 192, "EditHost changed: list its new callbacks here");

// instance->clipHost
constexpr Slot kClipHost[] = {
    TW_SLOT(ClipHost, residentWindow), TW_SLOT(ClipHost, beginHistorySync), TW_SLOT(ClipHost, waitHistorySync),
    TW_SLOT(ClipHost, historyOn), TW_SLOT(ClipHost, setHistoryPopPaste), TW_SLOT(ClipHost, popHistory),
    TW_SLOT(ClipHost, trace), TW_SLOT(ClipHost, internalError), TW_SLOT(ClipHost, addinActive),
    TW_SLOT(ClipHost, addinEncode), TW_SLOT(ClipHost, addinDecode), TW_SLOT(ClipHost, addinWritten),
};
// Of these twelve slots the four whose names begin with addin are in the ledger; the other eight
// must be filled.
static_assert(sizeof(ClipHost) == 136, "ClipHost changed: list its new callbacks here");

// instance->insertFileHost
constexpr Slot kInsertFileHost[] = {
    TW_SLOT(InsertFileHost, addinRefuses), TW_SLOT(InsertFileHost, chooseFile), TW_SLOT(InsertFileHost, titleChanged),
    TW_SLOT(InsertFileHost, message),
};
// Four slots take half of the 64 bytes. Only addinRefuses may be null.
static_assert(sizeof(InsertFileHost) == 64, "InsertFileHost changed: list its new callbacks here");

// instance->insertFileOwner
constexpr Slot kFileManOwner[] = {
    TW_SLOT(FileManOwner, htmlToText), TW_SLOT(FileManOwner, shellOpen), TW_SLOT(FileManOwner, setCloseEnabled),
};
// The table serves two records of this type. In the one for an inserted file all three slots may
// be null; in the one for the document only shellOpen may be, so htmlToText and setCloseEnabled
// must be filled there.
static_assert(sizeof(FileManOwner) == 144, "FileManOwner changed: list its new callbacks here");

// instance->fileDialogHost
constexpr Slot kFileDialogHost[] = {
    TW_SLOT(FileDialogHost, document), TW_SLOT(FileDialogHost, rowCount), TW_SLOT(FileDialogHost, rowText),
    TW_SLOT(FileDialogHost, moveCaret), TW_SLOT(FileDialogHost, renameDocument),
    TW_SLOT(FileDialogHost, setDocumentBom), TW_SLOT(FileDialogHost, runCommand),
    TW_SLOT(FileDialogHost, markModified), TW_SLOT(FileDialogHost, messageBox), TW_SLOT(FileDialogHost, dialogBox),
    TW_SLOT(FileDialogHost, beginMessageFilter), TW_SLOT(FileDialogHost, endMessageFilter),
    TW_SLOT(FileDialogHost, saveIme), TW_SLOT(FileDialogHost, restoreIme), TW_SLOT(FileDialogHost, showHiddenCursor),
    TW_SLOT(FileDialogHost, cancelPreRead), TW_SLOT(FileDialogHost, preRead), TW_SLOT(FileDialogHost, errorBeep),
    TW_SLOT(FileDialogHost, openFile), TW_SLOT(FileDialogHost, isTabbed), TW_SLOT(FileDialogHost, releaseDocument),
    TW_SLOT(FileDialogHost, encodingSettingsDialog), TW_SLOT(FileDialogHost, showHelp),
    TW_SLOT(FileDialogHost, macroFolder), TW_SLOT(FileDialogHost, settingsFolder),
    TW_SLOT(FileDialogHost, hasFileArgument), TW_SLOT(FileDialogHost, parseFileArgument),
    TW_SLOT(FileDialogHost, normalizeDriveLetter), TW_SLOT(FileDialogHost, resolveShortcut),
    TW_SLOT(FileDialogHost, loadAddinLibrary), TW_SLOT(FileDialogHost, setAddinDialogFont),
    TW_SLOT(FileDialogHost, netExAvailable),
    TW_SLOT(FileDialogHost, attachCompletion), TW_SLOT(FileDialogHost, netExAddressDialog),
    TW_SLOT(FileDialogHost, frame), TW_SLOT(FileDialogHost, topWindow), TW_SLOT(FileDialogHost, textWindow),
    TW_SLOT(FileDialogHost, filterPatterns), TW_SLOT(FileDialogHost, lastSettingsFile),
    TW_SLOT(FileDialogHost, openDialogWords), TW_SLOT(FileDialogHost, dateSortState),
    TW_SLOT(FileDialogHost, lostCharacterFlag), TW_SLOT(FileDialogHost, promptLevel),
    TW_SLOT(FileDialogHost, macroRunning), TW_SLOT(FileDialogHost, folderHistory),
    TW_SLOT(FileDialogHost, hasPreReadThread), TW_SLOT(FileDialogHost, noDialog),
};
// The 47 slots take 376 of 440 bytes. The ledger has no line for this record, so a null in any of
// them fails the test.
static_assert(sizeof(FileDialogHost) == 440, "FileDialogHost changed: list its new callbacks here");

// instance->histories
constexpr Slot kHistoryAccess[] = {
    TW_SLOT(HistoryAccess, lock), TW_SLOT(HistoryAccess, unlock), TW_SLOT(HistoryAccess, count),
    TW_SLOT(HistoryAccess, text), TW_SLOT(HistoryAccess, flags), TW_SLOT(HistoryAccess, setFlags),
    TW_SLOT(HistoryAccess, remove), TW_SLOT(HistoryAccess, searchTextDeleted),
    TW_SLOT(HistoryAccess, confirmDeletePinned),
};
// Nine slots take 72 of the 80 bytes. Eight of them must be filled; confirmDeletePinned is the
// exception.
static_assert(sizeof(HistoryAccess) == 80, "HistoryAccess changed: list its new callbacks here");

// instance->drop.host
constexpr Slot kDropHost[] = {
    TW_SLOT(DropHost, document), TW_SLOT(DropHost, useNetEx), TW_SLOT(DropHost, dropFiles),
    TW_SLOT(DropHost, dropText), TW_SLOT(DropHost, trackCaret), TW_SLOT(DropHost, setScrollMargins),
    TW_SLOT(DropHost, dragLeft), TW_SLOT(DropHost, onOwnSelection), TW_SLOT(DropHost, deleteSelection),
    TW_SLOT(DropHost, cancelSelection), TW_SLOT(DropHost, dropMenu), TW_SLOT(DropHost, beginTextDrag),
    TW_SLOT(DropHost, endTextDrag), TW_SLOT(DropHost, startWatch), TW_SLOT(DropHost, stopWatch),
    TW_SLOT(DropHost, activate),
};
// Sixteen slots take 128 of 208 bytes, and only dropMenu may be null.
static_assert(sizeof(DropHost) == 208, "DropHost changed: list its new callbacks here");

// *instance->searchHost
constexpr Slot kSearchHost[] = {
    TW_SLOT(SearchHost, getCaret), TW_SLOT(SearchHost, moveCaret), TW_SLOT(SearchHost, getSelection),
    TW_SLOT(SearchHost, cancelSelection), TW_SLOT(SearchHost, isReadOnly), TW_SLOT(SearchHost, checkEditable),
    TW_SLOT(SearchHost, replaceText), TW_SLOT(SearchHost, beginUndoGroup), TW_SLOT(SearchHost, endUndoGroup),
    TW_SLOT(SearchHost, syncMacro), TW_SLOT(SearchHost, relayout), TW_SLOT(SearchHost, measureRow),
    TW_SLOT(SearchHost, viewRows), TW_SLOT(SearchHost, paintRows), TW_SLOT(SearchHost, redrawAll),
    TW_SLOT(SearchHost, invalidateText), TW_SLOT(SearchHost, hideCaret), TW_SLOT(SearchHost, barNotice),
    TW_SLOT(SearchHost, outlineFoundChanged), TW_SLOT(SearchHost, getTitle), TW_SLOT(SearchHost, setTitle),
    TW_SLOT(SearchHost, restoreTitle), TW_SLOT(SearchHost, enableFrame), TW_SLOT(SearchHost, offscreenDraw),
    TW_SLOT(SearchHost, foreground), TW_SLOT(SearchHost, messageBox), TW_SLOT(SearchHost, beep),
    TW_SLOT(SearchHost, tick), TW_SLOT(SearchHost, pumpMessages), TW_SLOT(SearchHost, progress),
    TW_SLOT(SearchHost, progressCancelled), TW_SLOT(SearchHost, loading), TW_SLOT(SearchHost, readMore),
    TW_SLOT(SearchHost, hasFilePart), TW_SLOT(SearchHost, openFilePart), TW_SLOT(SearchHost, record),
    TW_SLOT(SearchHost, runFindDialog), TW_SLOT(SearchHost, runReplaceDialog), TW_SLOT(SearchHost, runReplacePrompt),
    TW_SLOT(SearchHost, runFindMarkerList), TW_SLOT(SearchHost, addHistory), TW_SLOT(SearchHost, readHistory),
    TW_SLOT(SearchHost, listWindows), TW_SLOT(SearchHost, neighbourGroupWindow), TW_SLOT(SearchHost, tabMode),
    TW_SLOT(SearchHost, handOver), TW_SLOT(SearchHost, broadcast), TW_SLOT(SearchHost, sendCommand),
    TW_SLOT(SearchHost, caretScreenRow), TW_SLOT(SearchHost, saveCaretAndTopRow),
    TW_SLOT(SearchHost, combiningLength), TW_SLOT(SearchHost, keyToCommand), TW_SLOT(SearchHost, showKeysOnButtons),
    TW_SLOT(SearchHost, dispatchMessage), TW_SLOT(SearchHost, messageFilterHook), TW_SLOT(SearchHost, dialogFont),
    TW_SLOT(SearchHost, modelessDialog), TW_SLOT(SearchHost, enableBars), TW_SLOT(SearchHost, isEditorWindow),
    TW_SLOT(SearchHost, textGeometry), TW_SLOT(SearchHost, comboHook), TW_SLOT(SearchHost, completion),
    TW_SLOT(SearchHost, showHelp), TW_SLOT(SearchHost, openEnvironment), TW_SLOT(SearchHost, refreshImeFocus),
    TW_SLOT(SearchHost, addinClipboard), TW_SLOT(SearchHost, rememberLimit),
};
// The 67 slots take 536 of the 1664 bytes. The record is mainly other data, so a change to that
// data stops the build here too.
static_assert(sizeof(SearchHost) == 1664, "SearchHost changed: list its new callbacks here");

// *instance->grepHost
constexpr Slot kGrepHost[] = {
    TW_SLOT(GrepHost, documentInfo), TW_SLOT(GrepHost, makeResultDocument), TW_SLOT(GrepHost, insertResults),
    TW_SLOT(GrepHost, resultsInserted), TW_SLOT(GrepHost, loadDocument), TW_SLOT(GrepHost, saveDocument),
    TW_SLOT(GrepHost, loadMode), TW_SLOT(GrepHost, applyGrepConfig), TW_SLOT(GrepHost, encodingName),
    TW_SLOT(GrepHost, saveContentCopy), TW_SLOT(GrepHost, viewRows), TW_SLOT(GrepHost, saveView),
    TW_SLOT(GrepHost, grepRunning), TW_SLOT(GrepHost, minimise), TW_SLOT(GrepHost, enableClose),
    TW_SLOT(GrepHost, refreshTitle), TW_SLOT(GrepHost, setStatus), TW_SLOT(GrepHost, finished),
    TW_SLOT(GrepHost, isForeground), TW_SLOT(GrepHost, dispatch), TW_SLOT(GrepHost, errorDialog),
    TW_SLOT(GrepHost, runDialog), TW_SLOT(GrepHost, nextEditorBelow), TW_SLOT(GrepHost, isEditorWindow),
    TW_SLOT(GrepHost, tabGroupResultWindow), TW_SLOT(GrepHost, tabMode), TW_SLOT(GrepHost, tabGroup),
    TW_SLOT(GrepHost, activateWindow), TW_SLOT(GrepHost, startProcess), TW_SLOT(GrepHost, appendStartOptions),
    TW_SLOT(GrepHost, outputPaneReady), TW_SLOT(GrepHost, outputPaneBusy), TW_SLOT(GrepHost, sendToOutputPane),
    TW_SLOT(GrepHost, outputPaneContent), TW_SLOT(GrepHost, discardKeys), TW_SLOT(GrepHost, history),
    TW_SLOT(GrepHost, addGrepFileHistory), TW_SLOT(GrepHost, paneRequest), TW_SLOT(GrepHost, directory),
    TW_SLOT(GrepHost, closeWithoutAsking), TW_SLOT(GrepHost, fileWriteError), TW_SLOT(GrepHost, runError),
    TW_SLOT(GrepHost, help), TW_SLOT(GrepHost, environment), TW_SLOT(GrepHost, fileTypeMask),
    TW_SLOT(GrepHost, ruleDialog), TW_SLOT(GrepHost, browseFolder), TW_SLOT(GrepHost, completion),
};
// The 48 slots take 384 of the 2072 bytes. Two of them, isForeground and paneRequest, have a
// ledger line.
static_assert(sizeof(GrepHost) == 2072, "GrepHost changed: list its new callbacks here");

// *instance->tagJumpHost
constexpr Slot kTAGJUMPHOST[] = {
    TW_SLOT(TAGJUMP_HOST, Caret), TW_SLOT(TAGJUMP_HOST, SaveCaretAndTop), TW_SLOT(TAGJUMP_HOST, WindowInOrder),
    TW_SLOT(TAGJUMP_HOST, EditorFilePath), TW_SLOT(TAGJUMP_HOST, ActivateForJump),
    TW_SLOT(TAGJUMP_HOST, SendSearchPattern), TW_SLOT(TAGJUMP_HOST, SendOpenRequest),
    TW_SLOT(TAGJUMP_HOST, StartEditor), TW_SLOT(TAGJUMP_HOST, ShowRunError), TW_SLOT(TAGJUMP_HOST, SetOutputPaneBusy),
    TW_SLOT(TAGJUMP_HOST, Beep), TW_SLOT(TAGJUMP_HOST, OpenLinkAtCaret), TW_SLOT(TAGJUMP_HOST, WordAtCaret),
    TW_SLOT(TAGJUMP_HOST, DispatchEditorMessage), TW_SLOT(TAGJUMP_HOST, BringToForeground),
    TW_SLOT(TAGJUMP_HOST, RefreshImeFocus), TW_SLOT(TAGJUMP_HOST, Frame), TW_SLOT(TAGJUMP_HOST, Stack),
    TW_SLOT(TAGJUMP_HOST, LastJumpLine), TW_SLOT(TAGJUMP_HOST, MacroRunning), TW_SLOT(TAGJUMP_HOST, Placement),
    TW_SLOT(TAGJUMP_HOST, Lookup), TW_SLOT(TAGJUMP_HOST, ResidentWindow), TW_SLOT(TAGJUMP_HOST, HelpHere),
};
// The ledger's key uses the type's own spelling, "TAGJUMP_HOST.BringToForeground", and capitals
// count in the comparison.
static_assert(sizeof(TAGJUMP_HOST) == 272, "TAGJUMP_HOST changed: list its new callbacks here");

// *instance->listHost
constexpr Slot kListHost[] = {
    TW_SLOT(ListHost, caret), TW_SLOT(ListHost, moveCaret), TW_SLOT(ListHost, selectRows),
    TW_SLOT(ListHost, trimRangeEnd), TW_SLOT(ListHost, executeCommand), TW_SLOT(ListHost, scrollByWheel),
    TW_SLOT(ListHost, textWindowRows), TW_SLOT(ListHost, saveViewPosition), TW_SLOT(ListHost, restoreViewPosition),
    TW_SLOT(ListHost, caretWordRight), TW_SLOT(ListHost, paintingSuspended), TW_SLOT(ListHost, headlineChanged),
    TW_SLOT(ListHost, errorBeep), TW_SLOT(ListHost, inputWaiting), TW_SLOT(ListHost, textCodePage),
    TW_SLOT(ListHost, setDialogFont), TW_SLOT(ListHost, releaseDialogFont), TW_SLOT(ListHost, keyToCommand),
    TW_SLOT(ListHost, showKeysOnSearchButtons), TW_SLOT(ListHost, askSearchString), TW_SLOT(ListHost, searchString),
    TW_SLOT(ListHost, matchSearch), TW_SLOT(ListHost, searchHighlightOn), TW_SLOT(ListHost, openConfigDialog),
    TW_SLOT(ListHost, saveListFlags), TW_SLOT(ListHost, showHelp), TW_SLOT(ListHost, runDialog),
    TW_SLOT(ListHost, dialogKeyFilter), TW_SLOT(ListHost, focusIfActiveTab), TW_SLOT(ListHost, documentReadOnly),
    TW_SLOT(ListHost, moveRows), TW_SLOT(ListHost, replaceInLine), TW_SLOT(ListHost, insertAtRow),
    TW_SLOT(ListHost, refreshOutlineNow), TW_SLOT(ListHost, messageBox), TW_SLOT(ListHost, view),
    TW_SLOT(ListHost, frame), TW_SLOT(ListHost, textWindow), TW_SLOT(ListHost, outlinePane),
    TW_SLOT(ListHost, paneList), TW_SLOT(ListHost, paneControl), TW_SLOT(ListHost, windowState),
    TW_SLOT(ListHost, lineNumberDigits), TW_SLOT(ListHost, clickThrough), TW_SLOT(ListHost, sortGroups),
    TW_SLOT(ListHost, activatedAt),
};
// The 46 slots take 368 of the 672 bytes; only inputWaiting may be null.
static_assert(sizeof(ListHost) == 672, "ListHost changed: list its new callbacks here");

// run host
// The slot lists only look alike: each names the callbacks of its own record.
constexpr Slot kRunHost[] = {
    TW_SLOT(RunHost, refresh), TW_SLOT(RunHost, messageBox), TW_SLOT(RunHost, reuseEmptyWindow),
    TW_SLOT(RunHost, writeDocument), TW_SLOT(RunHost, startEditorWindow), TW_SLOT(RunHost, sendToOutputPane),
    TW_SLOT(RunHost, insertText), TW_SLOT(RunHost, cancelSelection), TW_SLOT(RunHost, deleteSelection),
    TW_SLOT(RunHost, caretPosition), TW_SLOT(RunHost, moveCaret), TW_SLOT(RunHost, outputDone),
    TW_SLOT(RunHost, dispatchMessage), TW_SLOT(RunHost, beep), TW_SLOT(RunHost, refreshTitle),
    TW_SLOT(RunHost, programHistory), TW_SLOT(RunHost, addProgramHistory), TW_SLOT(RunHost, clearProgramHistory),
};
// Eighteen slots take 144 of the 472 bytes. The test reaches this record through the run state,
// not through a field of the instance.
static_assert(sizeof(RunHost) == 472, "RunHost changed: list its new callbacks here");

// the text window's accessibility object (window/ClientAcc.h), filled as WM_GETOBJECT makes it
constexpr Slot kAccHost[] = {
    TW_SLOT(AccHost, rowCount), TW_SLOT(AccHost, rowText), TW_SLOT(AccHost, caretRow),
    TW_SLOT(AccHost, rowPlace), TW_SLOT(AccHost, rowAtY), TW_SLOT(AccHost, moveCaretTo),
};
// Six slots take 48 of the 56 bytes. The window keeps no such record that the test could read, so
// the test fills one of its own and walks that.
static_assert(sizeof(AccHost) == 56, "AccHost changed: list its new callbacks here");

// macro host
constexpr Slot kMacroHost[] = {
    TW_SLOT(MacroHost, frame), TW_SLOT(MacroHost, topWindow), TW_SLOT(MacroHost, textWindow),
    TW_SLOT(MacroHost, helper), TW_SLOT(MacroHost, shared), TW_SLOT(MacroHost, macroFolder),
    TW_SLOT(MacroHost, settingFolder), TW_SLOT(MacroHost, codePage),
    TW_SLOT(MacroHost, messageBox), TW_SLOT(MacroHost, showFileError), TW_SLOT(MacroHost, beep),
    TW_SLOT(MacroHost, switchingTab), TW_SLOT(MacroHost, tabMode), TW_SLOT(MacroHost, viewState),
    TW_SLOT(MacroHost, suspendViewModes), TW_SLOT(MacroHost, resumeViewModes), TW_SLOT(MacroHost, viewCleanup),
    TW_SLOT(MacroHost, insertText), TW_SLOT(MacroHost, typeChar), TW_SLOT(MacroHost, overwriteMode),
    TW_SLOT(MacroHost, deleteSelection), TW_SLOT(MacroHost, cancelSelection), TW_SLOT(MacroHost, documentEditable),
    TW_SLOT(MacroHost, emptyUntitled), TW_SLOT(MacroHost, runSearch), TW_SLOT(MacroHost, searchEscaped),
    TW_SLOT(MacroHost, resetSearchBox), TW_SLOT(MacroHost, askSaveModified), TW_SLOT(MacroHost, openHere),
    TW_SLOT(MacroHost, openElsewhere), TW_SLOT(MacroHost, lookUpSearchPath), TW_SLOT(MacroHost, browseMode),
    TW_SLOT(MacroHost, readOpenFilterSpec), TW_SLOT(MacroHost, editModeActive), TW_SLOT(MacroHost, chooseMacroFile),
    TW_SLOT(MacroHost, eventMacro), TW_SLOT(MacroHost, eventMacrosBlocked), TW_SLOT(MacroHost, registeredMacro),
    TW_SLOT(MacroHost, runEnded), TW_SLOT(MacroHost, dispatchMessage), TW_SLOT(MacroHost, showHiddenCursor),
    TW_SLOT(MacroHost, row), TW_SLOT(MacroHost, convertColumn), TW_SLOT(MacroHost, lineColumnToRow),
    TW_SLOT(MacroHost, editorAction), TW_SLOT(MacroHost, readKeyFile), TW_SLOT(MacroHost, writeKeyFile),
    TW_SLOT(MacroHost, reloadMenus), TW_SLOT(MacroHost, clipboardHistoryOn), TW_SLOT(MacroHost, sendToResident),
    TW_SLOT(MacroHost, trackPopupMenu), TW_SLOT(MacroHost, tabOrder), TW_SLOT(MacroHost, windowFileName),
    TW_SLOT(MacroHost, sendToEditor), TW_SLOT(MacroHost, runGrep), TW_SLOT(MacroHost, filterText),
};
// The 56 slots take 448 of the 856 bytes. Four of them have a ledger line: editModeActive,
// registeredMacro, trackPopupMenu and tabOrder.
static_assert(sizeof(MacroHost) == 856, "MacroHost changed: list its new callbacks here");

// *instance->bars
constexpr Slot kBarHost[] = {
    TW_SLOT(BarHost, executeCommand), TW_SLOT(BarHost, keyToCommand), TW_SLOT(BarHost, commandKeyText),
    TW_SLOT(BarHost, unrecordCommand), TW_SLOT(BarHost, macroRunning), TW_SLOT(BarHost, macroRun),
    TW_SLOT(BarHost, canPasteText), TW_SLOT(BarHost, scrollLinked), TW_SLOT(BarHost, cancelSelection),
    TW_SLOT(BarHost, showSelectionChange), TW_SLOT(BarHost, relayoutClient), TW_SLOT(BarHost, updateLineNumberMargin),
    TW_SLOT(BarHost, keepOrSaveViewConfig), TW_SLOT(BarHost, refreshDocumentIcon), TW_SLOT(BarHost, windowSearch),
    TW_SLOT(BarHost, sizeWindowView), TW_SLOT(BarHost, applyViewFontSize), TW_SLOT(BarHost, textBackgroundColor),
    TW_SLOT(BarHost, paintTextAtPlace), TW_SLOT(BarHost, paintTextPicture), TW_SLOT(BarHost, outlinePaneMenu),
    TW_SLOT(BarHost, outlinePaneCommand), TW_SLOT(BarHost, outlineHeadline), TW_SLOT(BarHost, refreshVisibleOutline),
    TW_SLOT(BarHost, separateTab), TW_SLOT(BarHost, compareResultShown), TW_SLOT(BarHost, closeCompareDisplay),
    TW_SLOT(BarHost, goColorMarker), TW_SLOT(BarHost, showLastGrepStatus), TW_SLOT(BarHost, boxCompletion),
};
// Thirty slots of 8 bytes are the whole 240, and every one must be filled.
static_assert(sizeof(BarHost) == 240, "BarHost changed: list its new callbacks here");

// *instance->markHost, as WindowMarkHost fills it
constexpr Slot kMarkHost[] = {
    TW_SLOT(MarkHost, loading), TW_SLOT(MarkHost, clearOnClose), TW_SLOT(MarkHost, warnWhenFull),
    TW_SLOT(MarkHost, caret), TW_SLOT(MarkHost, lineStartRow), TW_SLOT(MarkHost, lineOfRow),
    TW_SLOT(MarkHost, rowOfLine), TW_SLOT(MarkHost, lastRow), TW_SLOT(MarkHost, lineText),
    TW_SLOT(MarkHost, documentPath), TW_SLOT(MarkHost, encodingKind), TW_SLOT(MarkHost, reusable),
    TW_SLOT(MarkHost, gotoLine), TW_SLOT(MarkHost, repaintRow), TW_SLOT(MarkHost, repaintWindow),
    TW_SLOT(MarkHost, isEditorWindow), TW_SLOT(MarkHost, jumpInWindow), TW_SLOT(MarkHost, openElsewhere),
    TW_SLOT(MarkHost, openHere), TW_SLOT(MarkHost, messageBox), TW_SLOT(MarkHost, runDialog), TW_SLOT(MarkHost, beep),
    TW_SLOT(MarkHost, showHelp), TW_SLOT(MarkHost, dialogKeyFilter), TW_SLOT(MarkHost, searchStartShown),
    TW_SLOT(MarkHost, goSearchStart), TW_SLOT(MarkHost, setMessageResult), TW_SLOT(MarkHost, saveWarnOption),
    TW_SLOT(MarkHost, forgetJumpOrigins), TW_SLOT(MarkHost, lockTable), TW_SLOT(MarkHost, unlockTable),
};
// The 31 slots take 248 of the 304 bytes, and only repaintWindow may be null.
static_assert(sizeof(MarkHost) == 304, "MarkHost changed: list its new callbacks here");

// the print dialogs' and the print service's record (print/PrintScope.h: InitWindowPrintState)
constexpr Slot kPrintHost[] = {
    TW_SLOT(PrintHost, selection), TW_SLOT(PrintHost, macroRunning), TW_SLOT(PrintHost, documentName),
    TW_SLOT(PrintHost, setWrapColumn), TW_SLOT(PrintHost, relayoutDocument), TW_SLOT(PrintHost, messageBox),
    TW_SLOT(PrintHost, topWindow), TW_SLOT(PrintHost, dispatchMessage), TW_SLOT(PrintHost, jobEnded),
};
// Nine slots take 72 of the 112 bytes. The ledger lets only dispatchMessage be null.
static_assert(sizeof(PrintHost) == 112, "PrintHost changed: list its new callbacks here");

// the bookmark item dialogs' record (app/BookmarkTree.h)
constexpr Slot kBookmarkDialogHost[] = {
    TW_SLOT(BookmarkDialogHost, chooseFile), TW_SLOT(BookmarkDialogHost, chooseFolder),
    TW_SLOT(BookmarkDialogHost, message), TW_SLOT(BookmarkDialogHost, openSizeKey),
};
// Four slots take 32 of the 48 bytes, and all four must be filled.
static_assert(sizeof(BookmarkDialogHost) == 48, "BookmarkDialogHost changed: list its new callbacks here");

// the encoding dialogs' record (app/Document.h: FillEncodingDialogHost)
constexpr Slot kEncodingDialogHost[] = {
    TW_SLOT(EncodingDialogHost, previewFont), TW_SLOT(EncodingDialogHost, showWindow),
    TW_SLOT(EncodingDialogHost, dialogBox),
};
// Three slots take 24 of the 64 bytes, and all three must be filled.
static_assert(sizeof(EncodingDialogHost) == 64, "EncodingDialogHost changed: list its new callbacks here");

// the hooks of the document's load and save (app/Document.h: FillDocumentLoadHooks, ...SaveHooks)
constexpr Slot kTextIoHooks[] = {
    TW_SLOT(TextIoHooks, ask), TW_SLOT(TextIoHooks, inputWaiting), TW_SLOT(TextIoHooks, refreshTitle),
    TW_SLOT(TextIoHooks, loadingMode), TW_SLOT(TextIoHooks, showTop), TW_SLOT(TextIoHooks, stepDisplay),
    TW_SLOT(TextIoHooks, placeCaret), TW_SLOT(TextIoHooks, loadFinished), TW_SLOT(TextIoHooks, reload),
    TW_SLOT(TextIoHooks, askEncoding), TW_SLOT(TextIoHooks, conversionReport), TW_SLOT(TextIoHooks, writeError),
    TW_SLOT(TextIoHooks, progressOpen), TW_SLOT(TextIoHooks, progressStep), TW_SLOT(TextIoHooks, progressClose),
};
// The 15 slots take 120 of the 128 bytes. One table is walked twice, over a record filled for a
// load and one filled for a save, and each has its own ledger lines. Five slots may be null in the
// load's record and eight in the save's, which leaves ten and seven that must be filled.
static_assert(sizeof(TextIoHooks) == 128, "TextIoHooks changed: list its new callbacks here");

// --- the ledger ---------------------------------------------------------------------------------

// Why a slot may stay null: an add-in this system does not have, a hook that only a test
// fills, a state nothing in the program sets, or a call its caller never reaches.
constexpr const char* kAddinAbsent = "add-in absent";
// The program leaves such a slot null on purpose, so if it fills one, the test asks for the ledger
// line to go.
constexpr const char* kTestDouble = "test double";
// Null asks for the part's own answer, which is the one the window would give.
constexpr const char* kDefaultServes = "default serves";
// The document's load and save fill one hook record each; a hook of the other never comes.
constexpr const char* kLoadOnly = "asked only by a load";
// It stands on four lines, all of the load's record: writeError and the three progress slots. In
// the save's record the progress slots must be filled, while writeError may be null there for
// another reason.
constexpr const char* kSaveOnly = "asked only by a save";
// This reason ends when some part begins to set that state: the slot must then be filled and the
// line taken out. The test can't see such a change by itself, because it checks only whether the
// slot is null.
constexpr const char* kNoState = "no part of the program sets the state it asks about";
// The configuration loader keeps the tab colour across a load while the window's pair of
// flags T is set; the window's features that would set the pair are not named anywhere.
constexpr const char* kStateTUnset = "no window feature is given that sets the pair of flags T";
// The reason rests on what the window's lockState answers. Whoever makes it answer
// EDIT_LOCK_HANDOVER must fill activateLockingWindow in the same change, since the test goes on
// passing while the slot is null.
constexpr const char* kNoHandOverLock =
    "called only under the hand-over lock, which no part of the program takes (lockState never answers "
    "EDIT_LOCK_HANDOVER)";
// The insert's reader opens its file without the page conversion and without the network
// add-in, so it never has a page to convert.
constexpr const char* kNoPageInserted = "an inserted file is read as it stands, never converted as a page";

// One permission for one slot to be null. The match is by text, so a misspelt record or slot
// compiles, and the test then reports the line as no slot of the walked records.
struct Allowed {
  // Must equal the name given to Walk, with any suffix: "TextIoHooks (load)" and "TextIoHooks
  // (save)" are two records here.
  const char* record;
  // The field's name as TW_SLOT spells it.
  const char* slot;
  // For the reader only. The test checks that it is there and not empty, never that it is true.
  const char* reason;
};

// The order of the lines doesn't matter, as the test puts them into a set. A line allows a null
// and demands it as well: once its slot is filled, the line fails the test until it is removed. To
// change a slot from null to filled, fill it and delete its line together.
constexpr Allowed kLedger[] = {
    {"SettingsHost", "osIsVistaOrLater", kTestDouble},
    {"SettingsHost", "inAddinEditMode", kAddinAbsent},
    {"SettingsHost", "specialStateS", kAddinAbsent},
    {"SettingsHost", "stateT", kStateTUnset},
    {"SettingsHost", "loadBuiltinHilight", kTestDouble},
    {"SettingsHost", "loadHilightResource", kDefaultServes},
    {"SettingsHost", "loadShippedHilight", kDefaultServes},
    {"CaretHost", "caretUpdatesSuspended", kNoState},
    {"EditHost", "activateLockingWindow", kNoHandOverLock},
    {"EditHost", "pumpOneMessage", kDefaultServes},
    {"EditHost", "progressTick", kTestDouble},
    {"ClipHost", "addinActive", kAddinAbsent},
    {"ClipHost", "addinEncode", kAddinAbsent},
    {"ClipHost", "addinDecode", kAddinAbsent},
    {"ClipHost", "addinWritten", kAddinAbsent},
    {"InsertFileHost", "addinRefuses", kAddinAbsent},
    {"FileManOwner", "htmlToText", kNoPageInserted},
    {"FileManOwner", "shellOpen", kTestDouble},
    {"FileManOwner", "setCloseEnabled", "an inserted file is read from its path, never fetched from the network"},
    {"HistoryAccess", "confirmDeletePinned", kTestDouble},
    {"DropHost", "dropMenu", kTestDouble},
    {"SearchHost", "tick", kTestDouble},
    {"SearchHost", "addinClipboard", kAddinAbsent},
    {"GrepHost", "isForeground", kTestDouble},
    {"GrepHost", "paneRequest", kDefaultServes},
    {"TAGJUMP_HOST", "BringToForeground", kDefaultServes},
    {"ListHost", "inputWaiting", kTestDouble},
    {"MacroHost", "editModeActive", kAddinAbsent},
    {"MacroHost", "registeredMacro", kDefaultServes},
    {"MacroHost", "trackPopupMenu", kTestDouble},
    {"MacroHost", "tabOrder", kDefaultServes},
    {"MarkHost", "repaintWindow", kDefaultServes},
    {"PrintHost", "dispatchMessage", kDefaultServes},
    {"TextIoHooks (load)", "inputWaiting", kDefaultServes},
    {"TextIoHooks (load)", "writeError", kSaveOnly},
    {"TextIoHooks (load)", "progressOpen", kSaveOnly},
    {"TextIoHooks (load)", "progressStep", kSaveOnly},
    {"TextIoHooks (load)", "progressClose", kSaveOnly},
    {"TextIoHooks (save)", "inputWaiting", kLoadOnly},
    {"TextIoHooks (save)", "refreshTitle", kLoadOnly},
    {"TextIoHooks (save)", "loadingMode", kLoadOnly},
    {"TextIoHooks (save)", "showTop", kLoadOnly},
    {"TextIoHooks (save)", "stepDisplay", kLoadOnly},
    {"TextIoHooks (save)", "loadFinished", kLoadOnly},
    {"TextIoHooks (save)", "askEncoding", kLoadOnly},
    {"TextIoHooks (save)", "writeError", kDefaultServes},
    {"FileManOwner (document)", "shellOpen", kTestDouble},
};

// --- the walk -----------------------------------------------------------------------------------

struct Record {
  // The first half of the key. Two records of one type need different names, or a ledger line
  // meant for one would cover the other as well.
  const char* name;
  // It does not own the record: the walked object must outlive the array, which is why the test
  // keeps its filled records in local variables.
  const void* base;   // null: the window did not make it
  // The offsets are right only for the type that base had before it became a void pointer.
  const Slot* slots;
  // Comes from the length of the table's array, so a slot added to a table is walked with no other
  // change.
  size_t count;
};

// Taking the table as a reference to an array lets the compiler supply N, so no caller can pass a
// wrong count. The type of the record is lost here and nothing compares it with the table: a
// record paired with another's table compiles and is read at the wrong places. Each call must name
// the two that belong together.
template <typename T, size_t N>
Record Walk(const char* name, const T* record, const Slot (&slots)[N]) {
  return Record{name, record, slots, N};
}

// The bytes are copied because the slots have many different function types, and one read has to
// do for all of them. The result is good only for a test against null; it must not be called. The
// record's base must not be null, which the test makes sure of before it comes here.
const void* SlotValue(const Record& r, const Slot& s) {
  const void* value = nullptr;
  memcpy(&value, static_cast<const char*>(r.base) + s.offset, sizeof value);
  return value;
}

// Stands in for the message box, so that no box can come up and wait for a click nobody will make.
// Any question asked while the window is made or closed is answered with OK.
int AnswerOk(HWND, const WCHAR*, const WCHAR*, UINT) { return IDOK; }

// The key that takes the place of the user's settings during a test. It ends in a backslash, while
// the two calls that delete the tree name it without one; all three must be changed together.
constexpr const char* kRoot = "Software\\TwTestHostLedger\\";

// Gives each test a real editor window of its own, built step by step in SetUp, with its settings
// under a test key and its shared memory taken from this object. TearDown undoes the steps even
// when SetUp stopped halfway.
struct HostLedger : ::testing::Test {
  // Zeroed memory of the block's exact size. The parentheses matter: the number is a count of
  // bytes, whereas braces would make it an element. The vector must not grow or shrink while the
  // window lives, because the instance holds a bare pointer into it.
  std::vector<uint8_t> helperBytes = std::vector<uint8_t>(sizeof(TarnwickSharedMem));
  // The same for the second shared block.
  std::vector<uint8_t> viewBytes = std::vector<uint8_t>(sizeof(TarnwickShareMem2ex));
  // Held by pointer so that TearDown can tell whether SetUp got as far as making it.
  std::unique_ptr<EditorInstance> instance;
  // The hook that was set before the test, put back afterwards so that tests in the same process
  // don't inherit this one.
  PlatformMessageBoxHookFn oldBoxHook = nullptr;

  // The order counts: the registry and the box hook are set up before the instance exists, and the
  // shared blocks are linked before the window is made, so that everything the window reads on its
  // way up is already the test's. A failed ASSERT leaves SetUp and skips the test body, but
  // TearDown still runs.
  void SetUp() override {
    BindSystemRegistryApi();
    // Clears what a run that broke off before its TearDown may have left, so that no old value is
    // read as a setting.
    RegistryDeleteKeyTree(HKEY_CURRENT_USER, "Software\\TwTestHostLedger");
    SetSettingsRootPathForTest(kRoot);
    // Set before the instance is started, because a box could come up at any step after this.
    oldBoxHook = SetPlatformMessageBoxHook(AnswerOk);
    instance = std::make_unique<EditorInstance>();
    ConstructEditorInstance(instance.get());
    // Checked with ASSERT, as all that follows needs an instance that has started.
    ASSERT_TRUE(InitAppObject(instance.get()));
    // The shared blocks of the test's own memory: what the window reads there is the test's.
    instance->shared.link.helper = reinterpret_cast<TarnwickSharedMem*>(helperBytes.data());
    // The cast makes the plain bytes stand for the block. All fields read as zero until something
    // writes to them.
    instance->shared.link.view = reinterpret_cast<TarnwickShareMem2ex*>(viewBytes.data());
    instance->shared.link.helperBytes = static_cast<uint32_t>(helperBytes.size());
    // A window can be created only from a class that is registered, so this comes before
    // CreateMainWindow. The module is the test program itself.
    ASSERT_TRUE(RegisterEditorClasses(GetModuleHandleW(nullptr)));
    // Success is exactly 1 here, not just any value other than zero.
    ASSERT_EQ(CreateMainWindow(instance.get(), SW_SHOWNORMAL, nullptr, 0), 1);
    // The frame alone is not enough: the records hang on the text window's parts as well, so a
    // missing client window ends the test here.
    ASSERT_NE(instance->hwndClient, nullptr);
  }
  // Takes things down in the reverse order: first the window, then its messages, then the
  // instance, and last the hook and the settings key that all of these may still use.
  void TearDown() override {
    if (instance) {
      // The handle is tested with IsWindow because the window may already be gone while the field
      // still holds its old value, and it is null when SetUp failed before making one.
      if (instance->hwndFrame && IsWindow(instance->hwndFrame)) DestroyWindow(instance->hwndFrame);
      MSG msg;
      // Takes out whatever the closed window left in the thread's queue and drops it without
      // dispatching. A WM_QUIT left there, for instance, would end the first message loop of the
      // next test in this process.
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      }
      // The two blocks are memory of this object's vectors, so the instance must no longer point
      // to them when it shuts down and gives up what it holds.
      instance->shared.link.helper = nullptr;
      instance->shared.link.view = nullptr;
      // Must run before the reset, while the object it works on still exists.
      ExitInstance(instance.get());
      instance.reset();
    }
    // Put back only now, so that a box raised during the shutdown is still answered.
    SetPlatformMessageBoxHook(oldBoxHook);
    SetSettingsRootPathForTest(nullptr);
    RegistryDeleteKeyTree(HKEY_CURRENT_USER, "Software\\TwTestHostLedger");
  }
};

// Works in three passes. The ledger is turned into a set of keys; then every slot of every record
// is read, a null without a key being a failure; last, each key must have been met by a null. So
// DropHost.dropMenu passes while it is null, fails as "filled now" when the window fills it, and
// fails as "no slot" when the field is renamed but its line is not.
TEST_F(HostLedger, EveryNullSlotOfARealWindowStandsInTheLedger) {
  EditorInstance* i = instance.get();
  // The parts made on first use, as the window's commands make them.
  ASSERT_NE(WindowSearch(i), nullptr);
  // These calls are made for their effect: they put the record on the instance, where the list
  // below picks it up. Without them the pointers could still be null when the walk begins.
  ASSERT_NE(WindowGrep(i), nullptr);
  ASSERT_NE(WindowTagJump(i), nullptr);
  ASSERT_NE(WindowListHost(i), nullptr);
  // Kept in a variable because the run host is a field of this state.
  RunState* run = WindowRunState(i);
  ASSERT_NE(run, nullptr);
  ASSERT_NE(WindowMacroRun(i), nullptr);
  // Nothing is asked for here: the record must already be there from SetUp.
  ASSERT_NE(i->program, nullptr);
  // The record is zeroed before it is filled. That is what makes the walk meaningful, since a slot
  // the fill function passes over then reads as null and not as whatever was on the stack. The
  // other local records below start the same way.
  AccHost acc = {};
  FillWindowAccHost(i, &acc);
  // The return value is not needed; the next check looks at the field that the call must have set.
  WindowMarkHost(i);
  ASSERT_NE(i->markHost, nullptr);
  // Needed only as an argument: of the two objects that InitWindowPrintState sets up, the walk
  // looks at printHost alone.
  PrintState printState;
  PrintHost printHost = {};
  InitWindowPrintState(i, &printState, &printHost, 0);
  // Returned by value, so the copy has to stay in a named variable for as long as the list points
  // to it.
  const BookmarkDialogHost bookmarkDialogs = BookmarkItemDialogHost(i);
  EncodingDialogHost encodingDialogs = {};
  FillEncodingDialogHost(i, &encodingDialogs);
  // Two objects of one type, so that what a load leaves null can't be hidden by what a save fills.
  TextIoHooks loadHooks = {}, saveHooks = {};
  FillDocumentLoadHooks(i, &loadHooks);
  FillDocumentSaveHooks(i, &saveHooks);
  // The settings are filled along with the owner by the one call, but only the owner has slots to
  // walk.
  TextIoSettings documentSettings = {};
  FileManOwner documentOwner = {};
  FillDocumentIoSettings(i, &documentSettings, &documentOwner);

  // A new record needs its table, its static_assert and a line here; without this line its slots
  // are never read. Pointers on the instance go in as they are, and records that are part of it by
  // address. The list must come after all the calls above, because it copies the pointers as they
  // stand at this moment.
  const Record records[] = {
      Walk("ProgramHost", i->program, kProgramHost),
      Walk("SettingsDoor", i->settingsDoor, kSettingsDoor),
      Walk("CompletionHost", i->completionHost, kCompletionHost),
      Walk("OutlineHost", i->outlineHost, kOutlineHost),
      Walk("MarkerHost", i->markerHost, kMarkerHost),
      Walk("CompareHost", i->compareHost, kCompareHost),
      Walk("WebPageHost", i->webPageHost, kWebPageHost),
      Walk("PrintWindowHost", i->printHost, kPrintWindowHost),
      Walk("SettingsHost", &i->config.host, kSettingsHost),
      Walk("ViewDrawHost", &i->viewHost, kViewDrawHost),
      Walk("TextHost", &i->textHost, kTextHost),
      Walk("CaretHost", &i->caretHost, kCaretHost),
      Walk("CaretFixupTargets", &i->caretFixup, kCaretFixupTargets),
      Walk("EditHost", &i->editHost, kEditHost),
      Walk("ClipHost", &i->clipHost, kClipHost),
      Walk("InsertFileHost", &i->insertFileHost, kInsertFileHost),
      Walk("FileManOwner", &i->insertFileOwner, kFileManOwner),
      Walk("FileDialogHost", &i->fileDialogHost, kFileDialogHost),
      Walk("HistoryAccess", &i->histories, kHistoryAccess),
      Walk("DropHost", &i->drop.host, kDropHost),
      Walk("SearchHost", i->searchHost, kSearchHost),
      Walk("GrepHost", i->grepHost, kGrepHost),
      Walk("TAGJUMP_HOST", i->tagJumpHost, kTAGJUMPHOST),
      Walk("ListHost", i->listHost, kListHost),
      Walk("RunHost", run->host, kRunHost),
      Walk("MacroHost", i->macroHost, kMacroHost),
      Walk("AccHost", &acc, kAccHost),
      Walk("BarHost", i->bars, kBarHost),
      Walk("MarkHost", i->markHost, kMarkHost),
      Walk("PrintHost", &printHost, kPrintHost),
      Walk("BookmarkDialogHost", &bookmarkDialogs, kBookmarkDialogHost),
      Walk("EncodingDialogHost", &encodingDialogs, kEncodingDialogHost),
      Walk("TextIoHooks (load)", &loadHooks, kTextIoHooks),
      Walk("TextIoHooks (save)", &saveHooks, kTextIoHooks),
      Walk("FileManOwner (document)", &documentOwner, kFileManOwner),
  };

  // The first set holds the ledger's keys, the second those that a null slot has really used.
  // Their difference gives the lines that are out of date.
  std::set<std::string> allowed, used;
  for (const Allowed& a : kLedger) {
    const std::string key = std::string(a.record) + "." + a.slot;
    // Insert reports false for a key that is already there. A second line would otherwise go
    // unseen, and someone removing one of the two would think the permission gone.
    EXPECT_TRUE(allowed.insert(key).second) << key << " stands twice in the ledger";
    EXPECT_TRUE(a.reason && a.reason[0]) << key << " has no reason";
  }
  // Holds the keys of all slots, null or not. It is what lets the last loop tell a misspelt ledger
  // line from one whose slot has been filled.
  std::set<std::string> known;
  for (const Record& r : records) {
    // An ASSERT, because reading a slot through a null base would crash the test program. It ends
    // the test, so slots of the records after this one are not reported in that run.
    ASSERT_NE(r.base, nullptr) << r.name << " was not made";
    for (size_t s = 0; s < r.count; ++s) {
      const std::string key = std::string(r.name) + "." + r.slots[s].name;
      // Entered before the slot is looked at. If it came after the next line, a filled slot would
      // count as unknown and its ledger line would get the wrong message.
      known.insert(key);
      // A filled slot needs nothing more. Its key is not put into the used set, which is how an
      // outdated ledger line shows up later.
      if (SlotValue(r, r.slots[s])) continue;
      // A permission counts as used only when its slot is null. Failures are added and the loop
      // goes on, so one run names all the slots that need work.
      if (allowed.count(key)) used.insert(key);
      else ADD_FAILURE() << key << " is null: fill it, or give it its line and reason in the ledger";
    }
  }
  for (const std::string& key : allowed) {
    // Asked first, since a key that is no slot can't have been used either and would otherwise be
    // reported as filled.
    if (!known.count(key)) ADD_FAILURE() << key << " in the ledger is no slot of the walked records";
    else if (!used.count(key)) ADD_FAILURE() << key << " is filled now: its ledger line goes";
  }
}

// A store that resets with another page budget reserves its range anew, and the rows that
// follow are read through the view's and the caret's own copies of the base: they go
// with it (a New after the cache setting changed read the released range before).
TEST_F(HostLedger, TheViewAndTheCaretFollowTheStoreWhenItsTextBaseMoves) {
  // The fixture's window holds an empty document whose store was made with the budget in force at
  // the time.
  EditorInstance* i = instance.get();
  ASSERT_NE(i->doc.text.store, nullptr);
  // The new budget can't equal the old one. Keeping the low 12 bits takes away a multiple of 4096,
  // and 3 is never such a multiple: 100 becomes 103, and 0x2000 becomes 3. The result lies between
  // 3 and 4098, so the budget stays small.
  i->textHost.cacheMax = (i->textHost.cacheMax & 0xFFF) + 3;
  // This is the reset itself. It comes after the change above, because the new budget has to be in
  // the host record when the store is made anew.
  ASSERT_TRUE(InitEmptyText(&i->doc.text));
  // Both checks read the store's base after the reset and compare it with a copy kept elsewhere. A
  // stale copy would still hold the address from before.
  EXPECT_EQ(i->view.textBase, i->doc.text.textBase);
  EXPECT_EQ(i->caret.pTextBase, i->doc.text.textBase);
}

// The settings' calls into the window, as the real window answers them.
DWORD StoredConfigValue(const char* config, const char* name) {
  // Opened with 0, where the tests that write a value pass 1. The key lies under the test's own
  // root that SetUp has set.
  HKEY key = OpenSettingsKey((std::string("Config\\") + config).c_str(), 0);
  // The last argument is the fallback. It is none of the numbers the tests expect, so a value that
  // was never stored fails the comparison and is easy to spot in the message.
  const DWORD value = QuerySettingDword(key, name, 0xDEADBEEF);
  CloseSettingsKey(key);
  return value;
}

// The tests work out their expected heights from the real screen, so that they hold at any
// scaling. The screen's device context is borrowed and must be given back with the same null
// window.
int ScreenDpiY() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

// A configuration saved with a size in points keeps, beside the points, the character
// height of the font the window made for them; a record whose size or face is not the
// window's font (a configuration saved under another name) keeps the height of its own size.
TEST_F(HostLedger, ASavedConfigurationHoldsTheHeightOfTheWindowsOwnFont) {
  EditorInstance* i = instance.get();
  // A reference to the live settings, not a copy: what the test writes here is what the font code
  // and the save read.
  ConfigFields& c = i->config.live.fields.config;
  const int dpi = ScreenDpiY();
  c.more.FontPoint = 12;
  c.more.FontDecimal = 0;
  // A negative height means the height of the characters, a positive one that of the whole cell,
  // as in Windows' LOGFONT. FontHeightFromPoints gives a positive number, hence the minus. By the
  // usual rule, 12 points at 96 dots per inch are 12 * 96 / 72 = 16 pixels, stored as -16.
  c.more.FontHeight = -FontHeightFromPoints(dpi, 12, 0);
  // Makes the window's fonts from the three fields just set. It must run before the height is read
  // below.
  RecreateViewFonts(&i->fontSet, DocumentEncodingKindOf(i));
  // The height is negated on the next line, which gives a pixel size only if it is negative here.
  // An ASSERT, because the comparisons that follow would mean nothing without it.
  ASSERT_LT(i->fontSet.logicalHeight, 0) << "a character height made from the points";
  // The height the window really got, which may differ from the one asked for. The stored FontSize
  // is compared with this one.
  const int made = -i->fontSet.logicalHeight;
  // The record's height read again from its points, as a load gives it; the font stays.
  c.more.FontHeight = -FontHeightFromPoints(dpi, 12, 0);
  // Saved while the record's points and face are still those of the window's font: the case in
  // which the window's height is to be stored.
  SaveFileTypeConfig(&i->config, "TwLedgerFont", 0);
  EXPECT_EQ(12u, StoredConfigValue("TwLedgerFont", "FontPoint"));
  // FontSize is stored as a positive number of pixels, though the record in memory holds a
  // negative one.
  EXPECT_EQ(static_cast<DWORD>(made), StoredConfigValue("TwLedgerFont", "FontSize"))
      << "the window's font: " << c.FontFace << ", " << FontHeightFromPoints(dpi, 12, 0) << " px asked";

  // Each case breaks one half of the match between the record and the window's font: the first
  // changes the size and keeps the face, the second returns to 12 points and changes the face.
  struct Case {
    const char* what;
    // Whole points; the decimal part stays 0 from above.
    int points;
    const char* face;   // null: the window's face
  } cases[] = {
      {"another size", 20, nullptr},
      {"another face", 12, "TwNoSuchFace"},
  };
  // A copy, because the loop overwrites the field it comes from. The first case needs the original
  // face, and snprintf must not read from the buffer it is writing to.
  const std::string face = c.FontFace;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    c.more.FontPoint = k.points;
    // Written with the points, so that the record agrees with itself; only its match with the
    // window's font is broken. The fonts are not made again, so the window keeps the one of 12
    // points.
    c.more.FontHeight = -FontHeightFromPoints(dpi, k.points, 0);
    // Bounded by the size of the field, so a longer name is cut and still ends in a zero byte.
    snprintf(c.FontFace, sizeof c.FontFace, "%s", k.face ? k.face : face.c_str());
    // Both cases save under the same name, so the second overwrites the first. That does no harm,
    // since each value is read back before the next save.
    SaveFileTypeConfig(&i->config, "TwLedgerCopy", 0);
    // The expected height comes from the record's own points. In the second case the size equals
    // that of the window's font, so the face alone must keep the window's height from being
    // stored.
    EXPECT_EQ(static_cast<DWORD>(FontHeightFromPoints(dpi, k.points, 0)), StoredConfigValue("TwLedgerCopy", "FontSize"));
  }
}

// A configuration's vertical-writing options, read, reach the window's converter and the
// painters' switches at once.
TEST_F(HostLedger, ALoadedConfigurationBindsItsVerticalWriting) {
  EditorInstance* i = instance.get();
  // On first, then off. The second pass matters as much: the live settings still hold 1 from the
  // first, so a load that passed over a stored 0 would be noticed.
  for (DWORD stored : {1u, 0u}) {
    SCOPED_TRACE(stored);
    // Opened with 1, as the value below is written to it, and closed before the load reads it.
    HKEY key = OpenSettingsKey("Config\\TwLedgerVertical", 1);
    WriteSettingDword(key, "Tategaki", stored);
    CloseSettingsKey(key);
    // Wipes what an earlier load or the making of the window had bound, so that the checks on view
    // and conv can pass only through the load below.
    g_DrawGlobals = DrawGlobals{};
    // Set to the opposite of what is expected: for a stored 1 it starts at 0, for a stored 0 at 1.
    // A load that leaves the switch alone fails in both passes.
    g_DrawGlobals.vertical = stored ? 0 : 1;
    LoadFileTypeConfig(&i->config, 0, "TwLedgerVertical", 0, 1);
    // The first check is on the settings as read, the second on the painters' switch. Seen apart,
    // they tell whether the reading or the passing on failed.
    EXPECT_EQ(static_cast<int>(stored), i->config.live.fields.config.Tategaki[0]);
    EXPECT_EQ(static_cast<int>(stored), g_DrawGlobals.vertical);
    // The painters' globals must point into this window's own view and converter; the right switch
    // with another window's converter would not do.
    EXPECT_EQ(&i->view, g_DrawGlobals.view);
    EXPECT_EQ(&i->view.tateconv, g_DrawGlobals.conv);
  }
}

}  // namespace
