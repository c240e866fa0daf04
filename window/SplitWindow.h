// The split pane: a second view of the document beside the text window. The window has
// one live view (one caret, one scroll position); the pane shows a picture of the text as
// it stood at another place, painted by the text window's own painter. Clicking the pane
// or the switch command swaps the two: the picture's place becomes the live view's and
// the live view is frozen into the picture. Mode 1 puts the pane below or above the text
// window, mode 2 to its right or left; the frame's layout gives the text window the rest.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "app/BarParts.h"

struct EditorInstance;

// Commands 140 (Divide window), 406 (Divide window R-L) and 142 (Switch divided window).
void DivideWindowCommand(EditorInstance* instance);
void DivideWindowRightLeftCommand(EditorInstance* instance);
void SwitchDividedCommand(EditorInstance* instance);

// 0 when the pane could not be made (a text window too small for it).
int CreateSplitPane(EditorInstance* instance, int mode);
void EndSplitPane(EditorInstance* instance);
// The pane and its picture go with the text window, the layout left alone.
void FreeSplitPane(EditorInstance* instance);
void SwapSplitPane(EditorInstance* instance, int user);
// The picture painted again at the current sizes (after a change of the text's look).
void RefreshSplitPane(EditorInstance* instance);
// The frame's layout: the pane takes its part of the area left for the text window, which
// is reduced to the rest. Ends the split when the text window would be 8 px or smaller.
void LayoutSplitPane(EditorInstance* instance, RECT* area);

void CaptureViewPosition(EditorInstance* instance, ViewPosition* position);
void ApplyViewPosition(EditorInstance* instance, const ViewPosition* position);
// The remembered sizes of the last split of each mode (process-wide).
int RememberedSplitUpperHeight();
int RememberedSplitLeftWidth();
