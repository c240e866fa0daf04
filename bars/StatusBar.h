// The status bar along the bottom of an editor window: a "TW32STATUSBAR" container (child
// id 125) holding the common status control, one part per item the settings show, in
// their order, the message part taking what is left. The items follow the caret, the
// document and the window's modes; clicks on some of them run their command.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "shell/BarParts.h"

#include "bars/StatusBarText.h"

struct EditorInstance;

constexpr int STATUS_BAR_ID = 125;
constexpr int STATUS_BAR_PART_COUNT = 18;  // 17 item parts and the size grip's

int RegisterStatusBarClass(HINSTANCE module);
// What the character-code item reads of the caret's row (the page made resident); 0 when
// the window has no rows. codePage is CP_ACP unless the view has its own.
int CaretCodeFactsOf(EditorInstance* instance, CaretCodeFacts* facts);

// Makes the bar for the frame when the settings show it (0 when not shown or not made).
int StatusBarCreate(EditorInstance* instance, HWND parent);
void DestroyStatusBar(EditorInstance* instance);
// The bar should exist (and in which layout) as the settings now say: made, remade or
// destroyed to match. 1 when it exists afterwards.
int SyncStatusBar(EditorInstance* instance);
// Places the container at the bottom of the frame and sets the parts.
void LayoutStatusBarParts(EditorInstance* instance);
void SetStatusBarHeight(EditorInstance* instance, int height);

// Every item; counts that were interrupted are retried from timer 15.
void StatusBarUpdate(EditorInstance* instance);
// The items that follow the caret: position, character code, the selection's sizes.
void StatusBarCaretUpdate(EditorInstance* instance);
// One item's text, written only when its part shows a different one. 0 for a count that
// must be retried.
int StatusBarUpdateItem(EditorInstance* instance, int kind);
// The message part (null = empty). ownerDrawn: text is a run of zero-ended pieces ended by
// an empty one, drawn side by side by the container whenever the part is painted: the
// caller keeps them until the next text replaces them.
void SetStatusText(EditorInstance* instance, const char* text, int ownerDrawn);
// A message that goes after 20 s (timer 29), or null to clear it now.
void ShowStatusMessage(EditorInstance* instance, const char* text);
// The summary of a grep run, shown as a message; a click on it opens "Last grep status".
// Status lines another process sent for an earlier summary are forgotten.
void ShowGrepSummary(EditorInstance* instance, const char* text);
// The status lines of a grep another process ran for this window, bytes long (null or
// empty forgets them); kept until the summary that came with them leaves the message
// part. 0 when no memory was left for them.
int SetPaneStatusText(EditorInstance* instance, const char* text, size_t bytes);
// Those lines while the grep summary they came with is shown, else null.
const char* PaneStatusText(EditorInstance* instance);
// The part index showing a kind, -1 when the kind is not shown in the current layout.
int StatusBarPartOfKind(EditorInstance* instance, int kind);
// The bar's click on a part, as the status control reports it (tests send it too).
void StatusBarClick(EditorInstance* instance, int part, POINT screen);

// The font-size popup above the bar's font-size item: a slider that zooms the view font
// while it is moved and a "Reset" button that gives back the configured size. It closes
// on a key, when the focus leaves it, and after 5 s without a change; closing posts
// WMX_FONT_POPUP_CLOSED to the bar's container.
void OpenFontSizePopup(EditorInstance* instance);
void CloseFontSizePopup();
// The popup while it is open, else null.
HWND FontSizePopupWindow();
