// What WindowTextProbe.dll and the mouse test that loads it into an editor share: the
// named block the probe writes the window's selection, live timers, own-drawn caret and
// the headline bar's text, the state of items of a shown popup menu and a window's caption
// look into.
#pragma once
#include <windows.h>
#include <imm.h>

#include "edit/CaretLayer.h"
#include "window/ImeInline.h"

constexpr const WCHAR* kTextProbeBlockName = L"TwTextProbeBlock";

struct TextProbeBlock {
  LONG selectionUnits;   // -1: no one-line selection
  WCHAR selection[512];
  LONG timerCount;
  UINT timers[64];
  LONG ownCaretMode;     // ReadOwnCaret: the editor draws its caret itself
  OwnCaretInfo ownCaret;
  RECT phaseRect;        // WaitForCaretPhase: the caret layer's rectangle (client px) ...
  LONG phaseInverted;    // ... is waited for (up to 5 s) to stand inverted (1) or not (0) ...
  LONG phaseSeen;        // ... and was seen so (1) or not (0)
  LONG headlineUnits;    // ReadHeadline: what the headline bar paints as the caret's headline
  WCHAR headline[300];
  LONG imeRead;          // ReadIme: the text window's composition window was read (1) or not (0:
                         // no context, or none placed yet) into imeForm; also read: ...
  LONG imeOpen;          // ... its open state ...
  COMPOSITIONFORM imeForm;
  LONG imeCompositionBytes;  // ... and its composition string (bytes, -1 none)
  WCHAR imeComposition[64];
  UINT menuIds[8];       // ReadShownMenu: the items asked for (0 ends) ...
  LONG menuStates[8];    // ... their state in the editor's shown popup menu or a submenu of
                         // it (MFS_ bits, 0x10000000 for a radio item), -1 when absent
  LONG imeOp;            // ImeOnWindowThread: what the window's own thread does to its input
                         // context (ImeProbeOp) ...
  LONG imeOpDone;        // ... done (1), refused by the input method (0), or not run (-1)
  ImeInlineInfo inlineInfo;   // ReadImeInline: the program's inline composition
  HWND captionWindow;    // ReadCaption: the window, as its frame stands drawn ...
  LONG captionActive;    // ... pixels of its caption's top rows in the active caption colours ...
  LONG captionInactive;  // ... and in the inactive ones (-1 both: not read)
  WCHAR imeReading[64];       // AnswerResultReading: the reading of the input method's result the
                              // program reads from now on (empty: the input method's own answer)
};

// What ImeOnWindowThread asks of the input context: imeComposition becomes the composition
// string (SCS_SETSTR), the composition is completed into a result string, or cancelled.
enum ImeProbeOp { IME_PROBE_SET = 1, IME_PROBE_COMPLETE = 2, IME_PROBE_CANCEL = 3 };
