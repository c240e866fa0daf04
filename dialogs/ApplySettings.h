// Bringing one editor window in line with changed settings: ApplyEnvironment after the
// environment changed (a settings dialog, a command that changed one value, another
// window's WMX_ENV_CHANGED after the Env values were read again), ApplyViewConfig after the
// file-type configuration in the live record changed (the configuration dialog, a document
// switching configurations, another window's WMX_CONFIG_CHANGED).
//
// Neither re-creates everything: each compares the live record with the values the window
// last applied (SettingsContext::applied, taken when the window was set up and renewed at
// the end of every apply) and runs only the steps whose settings differ, in a fixed order.
// Calling either twice in a row therefore does nothing the second time.
//
// The steps act through an ApplyOps table: the program's own (ProgramHost::applyOps) unless the
// context names another (tests count the calls with a table of fakes).
#pragma once
#include <windows.h>
#include <stdint.h>

struct EditorInstance;
struct SettingsContext;
struct SettingsFields;

enum ApplyMode : int {
  APPLY_PLAIN = 0,          // this window only (every window answering one broadcast)
  APPLY_PROCESS_WIDE = 1,   // after a dialog or another change made here: also the process-wide effects
  APPLY_NOTHING = 2,
};

// What the steps do to the window, one entry per rebuilding step; a null entry skips it.
struct ApplyOps {
  // --- the environment ---------------------------------------------------------------
  void (*clearEventMacroCache)(EditorInstance* instance);
  // The resident process started (or asked to stay) with the start-up shortcut made, or
  // closed with both start-up shortcuts removed.
  void (*startResident)(EditorInstance* instance);
  void (*stopResident)(EditorInstance* instance);
  void (*dropRecentFileCaches)(EditorInstance* instance);   // positions depend on the line breaking
  void (*resetTabGroups)(EditorInstance* instance);
  void (*readOpenFilterSpec)(EditorInstance* instance);     // every call
  void (*regexLibraryChanged)(EditorInstance* instance);    // highlighter, compiled patterns, library
  // The toolbar as the settings say; imagesChanged: its picture module changed. 1 when the
  // docked toolbar's height changed (the frame needs a re-layout).
  int (*applyToolbar)(EditorInstance* instance, int imagesChanged, int suppress);
  void (*recreateTabBar)(EditorInstance* instance);         // tab mode on: fonts, bar, re-layout
  void (*destroyTabBar)(EditorInstance* instance);
  void (*recreateTextRenderer)(EditorInstance* instance);
  // The status bar made again and the function-key bar re-measured; 1 when the frame needs
  // a re-layout.
  int (*rebuildBottomBars)(EditorInstance* instance, int force);
  void (*recreateOutlinePane)(EditorInstance* instance);
  void (*relayoutCaretAndFrame)(EditorInstance* instance);  // margins, caret in view, the outer frame
  void (*destroyThemeWindows)(EditorInstance* instance);
  void (*relayoutClient)(EditorInstance* instance);
  void (*layoutFuncKeyBar)(EditorInstance* instance);
  void (*invalidateFrame)(EditorInstance* instance);
  void (*rewrap)(EditorInstance* instance);                 // re-wrap and repaint after an edit
  void (*invalidateEditor)(EditorInstance* instance);       // every call (unless frozen)
  void (*relayoutCaret)(EditorInstance* instance);
  void (*reflowDocument)(EditorInstance* instance);         // the whole document laid out again
  void (*moveCaretToColumn)(EditorInstance* instance);      // the caret again at its row and column
  void (*reloadMenu)(EditorInstance* instance);
  void (*deleteClipHistFiles)(EditorInstance* instance);
  void (*updateTitle)(EditorInstance* instance);
  void (*rebuildHistoryMenus)(EditorInstance* instance);
  void (*redrawFrame)(EditorInstance* instance);
  void (*updateFontCodePage)(EditorInstance* instance);     // the view font's code page and drawing flags
  // Drops: the old way undone, the new one set up (on: the OLE drop target, else file drops).
  void (*switchDropTarget)(EditorInstance* instance, int on);
  void (*updateWindowIcon)(EditorInstance* instance);
  void (*resetToolbarSearchBox)(EditorInstance* instance);
  void (*invalidateHighlight)(EditorInstance* instance);
  void (*recomputeRowWidths)(EditorInstance* instance);     // row widths and scroll bars
  void (*updateHScrollBar)(EditorInstance* instance);
  void (*updateTabWindowIcon)(EditorInstance* instance);
  void (*refreshFindMarkers)(EditorInstance* instance);

  // --- the file-type configuration -------------------------------------------------------
  void (*selectTextRenderer)(EditorInstance* instance);     // every call, with the column separator
  void (*forgetColorRows)(EditorInstance* instance);        // every call: the rows' cached colours
  void (*recolorView)(EditorInstance* instance);            // the view's drawing made with new colours
  void (*endDividedView)(EditorInstance* instance);
  void (*recreateViewFonts)(EditorInstance* instance);
  void (*applyLayoutSettings)(EditorInstance* instance);    // every call: wrap column, tab, spacing
  void (*closeOutlinePane)(EditorInstance* instance);
  void (*openOutlinePane)(EditorInstance* instance, int refreshNow);
  void (*refreshOutlineList)(EditorInstance* instance, int refreshNow);
  void (*loadDefaultHilight)(EditorInstance* instance);
  void (*repaintCaretRows)(EditorInstance* instance);
  void (*clearSearchRange)(EditorInstance* instance);
  // The document's text converted between the code pages of two character sets; 1 when it
  // ran.
  int (*changeDocumentCharset)(EditorInstance* instance, int oldCharset, int newCharset);
  void (*selectKinsokuChars)(EditorInstance* instance);
  void (*updateLineNumberWidth)(EditorInstance* instance);
  void (*refreshViewState)(EditorInstance* instance);       // every call: scroll bars, drawing flags, buttons
  void (*reenterRangeEdit)(EditorInstance* instance);
  void (*updateConfigStatusItems)(EditorInstance* instance);
  void (*invalidateTabBar)(EditorInstance* instance);
};

// The steps a context applies with: its own (tests), else the program's; never null (a
// record of null steps when neither has any).
const ApplyOps* ApplyOpsOf(SettingsContext* context);

// mode APPLY_*; suppress: the tab groups are not reset and the toolbars not rebuilt, and the
// client area is laid out again.
void ApplyEnvironment(SettingsContext* context, int mode, int suppress);
// charsetConversion: a changed character set converts the document even outside a Unicode
// encoding; refreshNow: the outline now rather than scheduled; fromDialog: the line-break
// rules' change also drops the cached recent-file positions; keepOutlineList: the outline
// list is neither emptied nor refreshed. Returns 1.
int ApplyViewConfig(SettingsContext* context, int charsetConversion, int refreshNow, int fromDialog,
                    int keepOutlineList);
// The live values are what the window shows now (at its set-up, and after a path that
// applied them its own way).
void NoteSettingsApplied(SettingsContext* context);
// The window's fonts are those of the live values, though the fields differ from what it
// applied (the fonts' making writes back sizes in another form than the stored one): the
// font fields count as applied.
void NoteViewFontApplied(SettingsContext* context);

// A character set in its marked form (minus the set minus 100) unmarked; other values as
// they are.
int UnmarkCharset(int charset);
// The document converted from the code page of one character set to another's, the undo
// buffer emptied first. Both may be marked; other negative values, or equal sets, do
// nothing (0). 1 when a conversion ran.
int ChangeDocumentCharset(SettingsContext* context, int oldCharset, int newCharset);
