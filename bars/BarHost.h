// What the bars (the toolbar, the status bar, the tab bar, the function-key bar, the
// headline bar, the split window and the pane hosts) need of the editor window they stand
// in: its commands and keys, its layout, its painter and selection, its macro, its outline
// pane, its compare and colour markers. The window fills the record when the instance is
// made (window/WindowBars.h) and the instance keeps it as `bars`; every slot takes the
// instance as its context, so one record serves every window. The program leaves no slot
// null; a test may put a record of its own in the instance.
#pragma once
#include <windows.h>
#include <stdint.h>

struct EditorInstance;
struct MACRO_RUN_STATE;
struct ViewPosition;
struct SEARCH_STATE;

struct BarHost {
  // --- commands and keys --------------------------------------------------------------------
  // Runs a command as a menu item or a key runs it.
  void (*executeCommand)(EditorInstance* instance, uint16_t command);
  // The command the key assignment gives the key, 0 none; flags as the window's key
  // dispatch reads them (low 16 bits non-zero: Shift and Ctrl from the keyboard, else
  // KEYFLAG_SHIFT and KEYFLAG_CTRL of config/KeyTable.h; KEYFLAG_ALT either way).
  uint16_t (*keyToCommand)(EditorInstance* instance, UINT virtualKey, uint32_t flags);
  // The key text a menu item of the command shows (at most 127 bytes); 0 when none.
  int (*commandKeyText)(EditorInstance* instance, int command, char* out, int bytes);
  // The key macro being recorded withdraws the command the dispatcher just recorded (a
  // handler that records itself otherwise, or not at all).
  void (*unrecordCommand)(EditorInstance* instance);

  // --- the window's macro -----------------------------------------------------------------------
  // A macro runs in this window.
  bool (*macroRunning)(EditorInstance* instance);
  // The window's macro run state, made on first use; null when memory ran out.
  MACRO_RUN_STATE* (*macroRun)(EditorInstance* instance);

  // --- what the toolbar's buttons follow ------------------------------------------------------
  // Paste would take text: the document is writable and the clipboard holds text.
  int (*canPasteText)(EditorInstance* instance);
  // The window's scrolling is linked to another editor window's.
  int (*scrollLinked)(EditorInstance* instance);

  // --- the selection ----------------------------------------------------------------------------
  // The selection ends and its rows are painted again.
  void (*cancelSelection)(EditorInstance* instance);
  // After the selection was changed directly (a view swap gave back another place's
  // selection): the displays follow and its rows are painted again.
  void (*showSelectionChange)(EditorInstance* instance);

  // --- the frame's layout and the view ------------------------------------------------------
  // The frame's layout again, and a repaint (noUpdate: no UpdateWindow).
  void (*relayoutClient)(EditorInstance* instance, int noUpdate);
  // The line-number width and the text's left margin computed again; 1 when the width changed.
  int (*updateLineNumberMargin)(EditorInstance* instance);
  // A view switch changed the configuration: kept unsaved while a macro runs or the window
  // works with a temporary configuration, else saved.
  void (*keepOrSaveViewConfig)(EditorInstance* instance);
  // The document's icon shown again as the frame's (the toolbar's design file changed the
  // icon the window shows for a document without its own).
  void (*refreshDocumentIcon)(EditorInstance* instance);

  // The window's search state (made on first use); null when it cannot be made.
  SEARCH_STATE* (*windowSearch)(EditorInstance* instance);
  // The text window's view laid out again at width x height (a divided view's new size).
  void (*sizeWindowView)(EditorInstance* instance, int width, int height);
  // The view's font at tenths of a point (the status bar's zoom).
  void (*applyViewFontSize)(EditorInstance* instance, int tenths);

  // --- the text window's painter (the split pane and the divided view) ---------------------
  // The text background colour of the window's configuration.
  COLORREF (*textBackgroundColor)(EditorInstance* instance);
  // The text window's painter over area of dc as the view now stands, with the place's
  // selection marked instead of the live one.
  void (*paintTextAtPlace)(EditorInstance* instance, HDC dc, const ViewPosition* place, const RECT* area);
  // The rows from the place's top row painted into dc from its y 0 over width x height px
  // (margin included, no ruler, no caret row), with the place's selection; the view is put
  // back as it was.
  void (*paintTextPicture)(EditorInstance* instance, HDC dc, const ViewPosition* place, int width, int height);

  // --- the outline pane ---------------------------------------------------------------------------
  // The outline pane's menu of the bar menu kind (BAR_MENU_OUTLINE, BAR_MENU_OUTLINE_TITLE),
  // null without a pane; the caller destroys it.
  HMENU (*outlinePaneMenu)(EditorInstance* instance, int kind);
  // A choice of that menu carried out; nothing without a pane.
  void (*outlinePaneCommand)(EditorInstance* instance, int command);
  // The headline the caret is in; "" before the first heading of a built outline, null
  // while no outline is built.
  const char* (*outlineHeadline)(EditorInstance* instance);
  // The outline built again from the text, only while the pane shows (a pane's request).
  void (*refreshVisibleOutline)(EditorInstance* instance);

  // --- tabs ---------------------------------------------------------------------------------------
  // The window leaves its tab group for group target (TAB_TARGET_NEW: a group of its own),
  // placed at position (null: where it stands); noDialog: without the "Separate tab" dialog.
  void (*separateTab)(EditorInstance* instance, int target, const RECT* position, int keepBackground, int noDialog);

  // --- the compare and the colour markers of the headline bar ----------------------------
  // The window holds the marks of a compare.
  int (*compareResultShown)(const EditorInstance* instance);
  // The marks of the compare go, and the headline bar's compare section with them.
  void (*closeCompareDisplay)(EditorInstance* instance);
  // The caret to the next (forward) or previous colour marker of the identifier that
  // passes tests (text/MarkerWalk.h) in layer; the marker reached in *foundIdentifier.
  // 1 when the caret moved.
  int (*goColorMarker)(EditorInstance* instance, int forward, int tests, uint32_t identifier,
                       uint32_t* foundIdentifier, int layer);

  // --- the grep -------------------------------------------------------------------------------------
  // "Last grep status": the status lines of the window's last grep run, modal.
  void (*showLastGrepStatus)(EditorInstance* instance);

  // --- the search box's completion ---------------------------------------------------------------
  // attach 1: the box (a combo box) gets word completion, once; 0: its list closes.
  void (*boxCompletion)(EditorInstance* instance, HWND combo, int attach);
};
