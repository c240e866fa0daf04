#include "window/WindowParts.h"
#include "window/DragDocument.h"

#include <string.h>

#include "shell/AppShell.h"
#include "shell/ProgramHost.h"
#include "shell/EditorInstance.h"
#include "files/DragDrop.h"
#include "edit/CaretPlace.h"
#include "window/DispatchSelection.h"
#include "window/TextWindowSetup.h"
#include "window/FocusCaret.h"
#include "window/WindowInput.h"
#include "shell/LiveTimers.h"
#include "shell/EditorProcesses.h"
#include "shell/TabGroups.h"
#include "platform/TimerIds.h"

namespace {

constexpr UINT kDropScrollMs = 30;

EditorInstance* Of(DropHost* host) { return static_cast<EditorInstance*>(host->context); }

void Document(DropHost* host, FileDialogDocument* out) {
  EditorInstance* instance = Of(host);
  memset(out, 0, sizeof *out);
  out->name = instance->edit.docPath;
  out->state = instance->edit.docKind;
  out->pageTitle = "";
  EditState* e = EditingPart(instance);
  out->editable = e && !IsDocReadOnly(e);
}

int UseNetEx(DropHost* host) { return Of(host)->config.live.fields.env.UseTwnetex != 0; }

void DropFilesHere(DropHost* host, HDROP drop, int fromOle) { Of(host)->program->dropFiles(Of(host), drop, !fromOle); }

void DropTextHere(DropHost* host, const char* text, uint32_t bytes, int copy, int address) {
  Of(host)->program->dropText(Of(host), text, bytes, copy, address);
}

void TrackCaret(DropHost* host, POINT screen) {
  EditorInstance* instance = Of(host);
  if (!instance->hwndClient || !instance->caret.text) return;
  POINT client = screen;
  ScreenToClient(instance->hwndClient, &client);
  uint32_t row;
  int32_t col;
  TextPositionAtClientPoint(instance, client, &row, &col);
  MoveCaretTo(&instance->caret, row, col, PLACE_SCROLL);
  ShowWindowCaret(instance);
}

void SetScrollMargins(DropHost* host, int drag) {
  EditorInstance* instance = Of(host);
  if (instance->caret.text) UpdateScrollMargins(&instance->caret, drag);
}

void DragLeft(DropHost* host) {
  EditorInstance* instance = Of(host);
  RemoveWindowCaret(instance);
  if (instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, FALSE);
}

int OnOwnSelection(DropHost* host, POINT screen) {
  EditorInstance* instance = Of(host);
  uint32_t r0, r1, row;
  int32_t c0, c1, col;
  if (!instance->hwndClient || !SelectionEnds(instance, &r0, &c0, &r1, &c1)) return 0;
  if (r1 < r0 || (r1 == r0 && c1 < c0)) {
    uint32_t r = r0;
    int32_t c = c0;
    r0 = r1, c0 = c1, r1 = r, c1 = c;
  }
  POINT client = screen;
  ScreenToClient(instance->hwndClient, &client);
  TextPositionAtClientPoint(instance, client, &row, &col);
  bool afterStart = row > r0 || (row == r0 && col >= c0);
  bool beforeEnd = row < r1 || (row == r1 && col < c1);
  return afterStart && beforeEnd;
}

void DeleteSelectionHere(DropHost* host) {
  if (EditState* e = EditingPart(Of(host))) DeleteSelection(e);
  FinishEditRelayout(Of(host));
}

void CancelSelectionHere(DropHost* host) { CancelSelectionNow(Of(host)); }

void Activate(DropHost* host) {
  EditorInstance* instance = Of(host);
  HWND top = instance->hwndTop ? instance->hwndTop : instance->hwndFrame;
  if (top) SetForegroundWindow(top);
}

// The OLE drop target unless the environment asks for plain file drops.
bool OleDrops(EditorInstance* instance) { return instance->config.live.fields.env.DragDropClear[1] != 0; }

// The dragged-away file's watch: the text window's timer 6, once a second.
void StartWatch(DropHost* host) { StartEditorTimer(static_cast<EditorInstance*>(host->context), TIMER_FILE_WATCH, 1000); }
void StopWatch(DropHost* host) { StopEditorTimer(static_cast<EditorInstance*>(host->context), TIMER_FILE_WATCH); }

}  // namespace

// A window that keeps its tab bar in its own frame has the bar between the caption and the
// text: a text drag that goes up over the bar would never reach the text's top edge to
// scroll. Timer 122 moves the caret up while the pointer stands there.
void BeginTextDrag(DropHost* host) {
  EditorInstance* instance = Of(host);
  if (!instance->hwndClient || !TabModeOn(instance) || CommonFramesOn(instance)) return;
  if (instance->config.live.fields.config.Tategaki[0]) return;
  StartEditorTimer(instance, TIMER_DROP_SCROLL, kDropScrollMs);
}

void EndTextDrag(DropHost* host) { StopEditorTimer(Of(host), TIMER_DROP_SCROLL); }

void FillDropHost(EditorInstance* instance, DropHost* host) {
  memset(host, 0, sizeof *host);
  host->context = instance;
  host->frame = instance->hwndFrame;
  host->topWindow = instance->hwndTop ? instance->hwndTop : instance->hwndFrame;
  host->textWindow = instance->hwndClient;
  host->refuseDrops = &instance->drop.refuseDrops;
  host->dragTrackingMode = &instance->drop.trackingMode;
  host->ownDrag = &instance->drop.ownDrag;
  host->draggedAway = &instance->drop.draggedAway;
  host->watchCountdown = &instance->drop.watchCountdown;
  host->startWatch = StartWatch;
  host->stopWatch = StopWatch;
  host->currentDirectory = instance->currentDirectory;
  host->document = Document;
  host->useNetEx = UseNetEx;
  host->dropFiles = DropFilesHere;
  host->dropText = DropTextHere;
  host->trackCaret = TrackCaret;
  host->setScrollMargins = SetScrollMargins;
  host->dragLeft = DragLeft;
  host->onOwnSelection = OnOwnSelection;
  host->deleteSelection = DeleteSelectionHere;
  host->cancelSelection = CancelSelectionHere;
  host->activate = Activate;
  host->beginTextDrag = BeginTextDrag;
  host->endTextDrag = EndTextDrag;
}

void ApplyDropMode(EditorInstance* instance, int on) {
  HWND frame = instance->hwndFrame;
  if (!frame) return;
  if (instance->drop.oleTarget) {
    RegisterDropTarget(&instance->drop.host, frame, 0);
    instance->drop.oleTarget = 0;
  }
  AcceptDroppedFiles(frame, 0);
  if (!on) return;
  FillDropHost(instance, &instance->drop.host);
  // Without OLE on the thread (or when the system refuses the target) plain file drops
  // still open files.
  if (OleDrops(instance) && g_fOleInitialized && RegisterDropTarget(&instance->drop.host, frame, 1))
    instance->drop.oleTarget = 1;
  else
    AcceptDroppedFiles(frame, 1);
}

void ApplyDropModeOnceOleStands(EditorInstance* instance) {
  HWND frame = instance->hwndFrame;
  if (!frame || instance->drop.oleTarget || !g_fOleInitialized || !OleDrops(instance)) return;
  // Drops off (no plain file drops either) stay off.
  if (!(GetWindowLongPtrW(frame, GWL_EXSTYLE) & WS_EX_ACCEPTFILES)) return;
  ApplyDropMode(instance, 1);
}

int DragDocumentOut(EditorInstance* instance) {
  HWND frame = instance->hwndFrame;
  if (!frame || !instance->edit.docPath[0]) return 0;
  const bool ole = instance->drop.oleTarget != 0;
  const bool files = (GetWindowLongPtrW(frame, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) != 0;
  if (ole) {
    RegisterDropTarget(&instance->drop.host, frame, 0);
    instance->drop.oleTarget = 0;
  } else if (files) {
    AcceptDroppedFiles(frame, 0);
  }
  const int dropped = DragOutFile(&instance->drop.host);
  if (ole) {
    if (RegisterDropTarget(&instance->drop.host, frame, 1)) instance->drop.oleTarget = 1;
    else AcceptDroppedFiles(frame, 1);
  } else if (files) {
    AcceptDroppedFiles(frame, 1);
  }
  return dropped;
}
