// Giving up the document: the save question, the close of the document (the window may
// stay with an empty untitled document) and the close of the whole window, which ends
// the process.
#include <stdio.h>
#include <string.h>

#include "shell/AppShell.h"
#include "app/Document.h"
#include "window/WindowParts.h"
#include "shell/EditorProcesses.h"
#include "platform/Messages.h"
#include "shell/ShellPaths.h"
#include "shell/SharedMemLink.h"
#include "app/StartDocument.h"
#include "config/CommandNames.h"
#include "config/SettingsRecord.h"
#include "platform/CheckedAlloc.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "edit/CaretPlace.h"
#include "window/TextWindowSetup.h"
#include "text/TextLoad.h"
#include "window/Dispatch.h"
#include "compare/FileCompare.h"
#include "window/MarkCommands.h"
#include "shell/TabGroups.h"
#include "window/TabSwitch.h"
#include "shell/WindowDoc.h"
#include "window/WindowServices.h"
#include "config/CommandNumbers.h"

bool IsEmptyUntitled(EditorInstance* instance) { return !instance->edit.docPath[0] && IsDocumentEmpty(instance); }

int QuerySaveChanges(EditorInstance* instance) {
  char text[1400];
  if (instance->edit.docPath[0]) lstrcpynA(text, instance->edit.docPath, 1040);
  else LoadStringInternal(IDS_UNTITLED, text, 1040);
  char tail[200];
  LoadStringInternal(IDS_SAVE_CHANGES, tail, sizeof tail);
  lstrcatA(text, tail);
  HWND top = instance->hwndTop;
  if (top) {
    if (IsIconic(top)) ShowWindow(top, SW_RESTORE);
    SetForegroundWindow(top);
  }
  if (instance->config.live.fields.env.TabEdit & 1) ShowEditorWindowNoActivate(instance);
  return ShowMessageEx(instance, text, nullptr, MB_YESNOCANCEL | MB_ICONWARNING);
}

namespace {

// Whether closing must ask: a modified document, unless it is an empty untitled one and
// the rule that asks even for those is off.
bool SaveQuestionNeeded(EditorInstance* instance, int exitAllRule) {
  if (!IsModifiedForClose(instance, 1)) return false;
  if (IsModifiedForClose(instance, 0)) return true;
  bool askEmpty = !(instance->config.live.fields.env.DeleteAtNull[0] & 2);
  if (exitAllRule) {
    const TarnwickShareMem2ex* view = instance->shared.link.view;
    askEmpty = view && ((view->macroErrorMode >> 12) & 0xF) == 1;
  }
  return askEmpty;
}

void StopLoading(EditorInstance* instance) {
  if (instance->pLoad && instance->pLoad->loading) {
    FreeStartDocument(instance);
    ClearDocumentView(instance, 0);
  }
}

}  // namespace

bool QueryCloseDocument(EditorInstance* instance, int exitAllRule, int skipWindowChecks) {
  if (instance->document.windowClosed) return true;
  if (!skipWindowChecks && instance->macroRun.modal) {
    MessageBeep(MB_ICONHAND);
    return false;
  }
  if (SaveQuestionNeeded(instance, exitAllRule)) {
    int answer = QuerySaveChanges(instance);
    if (answer == IDCANCEL || answer == 0) return false;
    if (answer == IDYES) {
      SaveCommand(instance, CMD_SAVE);
      if (instance->edit.modified) return false;
    }
  }
  StopLoading(instance);
  return true;
}

bool CloseDocument(EditorInstance* instance, int exitAllRule, int endWindow, int skipWindowChecks) {
  DocumentPart* document = &instance->document;
  // The close event macro may refuse the close (1) or close without the question (2).
  int answer = 0;
  if (!document->windowClosed && !instance->fStandby)
    RunDocumentEventMacro(instance, DOCUMENT_EVENT_CLOSE, 1, &answer);
  if (answer == 1) return false;
  if (answer == 2) StopLoading(instance);
  else if (!QueryCloseDocument(instance, exitAllRule, skipWindowChecks)) return false;
  StoreCaretInHistory(instance);
  if (endWindow) {
    TarnwickSharedMem* helper = instance->shared.link.helper;
    if (TabModeOn(instance) && !document->windowClosed && instance->nTabGroup >= 0) {
      // The group shows another of its windows, then forgets this one.
      if (!(helper && helper->exitAllState != 0) || CommonFramesOn(instance)) ActivateNextTab(instance, 0);
      TabGroupRemoveWindow(instance, instance->hwndFrame);
      HWND front = OwnFrontWindow(instance);
      if (front && front != instance->hwndFrame) PostMessageW(front, WMX_TABS_UPDATE, TABSUPD_REFRESHTEXTS, 0);
    }
    if (instance->hwndFrame) ShowWindow(instance->hwndFrame, SW_HIDE);
    if (!document->windowClosed && helper && helper->exitAllState == 2) helper->exitAllState = 0;
    document->windowClosed = 1;
  }
  return true;
}

namespace {

// A window started in advance ("/!", "/-") may, when it closes, wait hidden for the next
// start instead of ending its process, while the resident process runs and the table of
// waiting editors has room.
bool MayBecomeStandby(EditorInstance* instance) {
  const EnvFields& env = instance->config.live.fields.env;
  TarnwickSharedMem* helper = instance->shared.link.helper;
  TarnwickShareMem2ex* view = instance->shared.link.view;
  if (!helper || !view || !instance->fTabStart || !env.Resident || !env.PreExecOn || (env.TabEdit & 1)) return false;
  HWND resident = reinterpret_cast<HWND>(static_cast<uintptr_t>(helper->residentWindow));
  if (!resident || !IsWindow(resident) || resident == instance->hwndFrame) return false;
  if (instance->nWindowMode == 1 || view->explorerPaneShown || view->outputPaneShown) return false;
  const int count = ShareStandbyCount(helper);
  return count < env.PreExecCount && count < STANDBY_TABLE_MAX && !instance->fStandby;
}

void BecomeStandby(EditorInstance* instance) {
  HWND frame = instance->hwndFrame;
  KillTimer(instance->hwndClient, TIMER_FILE_WATCH);
  ShowOwnedPopups(frame, FALSE);
  ShowWindow(frame, SW_HIDE);
  SetWindowPos(frame, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
  SetWindowLongPtrW(frame, GWL_STYLE, GetWindowLongPtrW(frame, GWL_STYLE) & ~static_cast<LONG_PTR>(WS_MAXIMIZE));
  // The document goes: a compare with it is over for the other window too.
  EndComparePartnership(instance, 1);
  ClearDocumentView(instance, 0);
  // The live settings go back to what the window started with.
  CopySettingsRecord(&instance->config.snapshot, &instance->config.live, &instance->config);
  EnterStandbyTable(instance);
  ResetCurrentDirectory();
  instance->fStandby = 1;
  instance->client.inactive = 1;
  // The old document is gone for good; the empty one in its place belongs to whatever
  // start takes the window over, and its close asks as any close does.
  instance->document.windowClosed = 0;
}

}  // namespace

bool CloseEditorWindow(EditorInstance* instance, int exitAllRule) {
  if (instance->document.windowClosed && !instance->hwndFrame) return true;
  if (instance->macroRun.running && instance->macroRun.runningHere) {
    MessageBeep(MB_ICONHAND);
    return false;
  }
  if (!CanCloseWindow(instance)) return false;
  if (!CloseDocument(instance, exitAllRule, 1, 0)) return false;
  if (MayBecomeStandby(instance)) {
    FreeStartDocument(instance);
    BecomeStandby(instance);
    return true;
  }
  // Starts wait for the first window to stand; a window that goes holds them off meanwhile.
  HANDLE mutex = CreateMutexW(nullptr, FALSE, L"TarnwickBeginV300");
  bool held = false;
  if (mutex) {
    DWORD wait = WaitForSingleObject(mutex, 5000);
    held = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
  }
  KeepDocumentSwapFile(instance);
  FreeStartDocument(instance);
  // The group's front window rebuilds its tabs once this window is gone.
  HWND front = TabModeOn(instance) ? OwnFrontWindow(instance) : nullptr;
  ReleaseTabGroupRef(instance);
  CloseEditorWindowNow(instance);
  if (mutex) {
    if (held) ReleaseMutex(mutex);
    CloseHandle(mutex);
  }
  if (front && IsWindow(front)) SendTabRequest(instance, front, TABSUPD_REFRESHTEXTS, 0);
  return true;
}

void ClearDocumentView(EditorInstance* instance, int keepEncoding) {
  EditPart* edit = &instance->edit;
  DocumentPart* document = &instance->document;
  if (instance->pLoad && instance->pLoad->loading) FreeStartDocument(instance);
  // The document's marks leave the window while its name still says whose they are.
  DetachWindowMarks(instance);
  // The document as its file stands keeps its swap file for the next open of the file
  // (while its name, time and state are still known).
  const bool kept = instance->doc.text.store && KeepDocumentSwapFile(instance);
  edit->docPath[0] = 0;
  edit->docKind = 1;
  SetWindowModified(instance, 0);
  document->autoSaveRequest = 0;
  edit->readOnly = 0;
  edit->selection = 0;
  document->partOfFile = 0;
  document->partStart = document->partLength = 0;
  document->partTruncated = 0;
  document->fileTime = FILETIME{0, 0};
  document->noMoreChecks = 0;
  instance->client.browseMode = 0;
  ForceFreeCursor(instance, 0);
  if (instance->doc.text.store && !kept) InitEmptyText(&instance->doc.text);
  ForgetDocumentCut(instance);
  if (!keepEncoding) {
    SetDefaultEncoding(instance);
    UpdateEncodingFlags(instance, 0xFF, edit->encodeByte & 0x3F, 1);
  }
  if (instance->caret.text) MoveCaretTo(&instance->caret, 0, 0, 0);
  UpdateWindowTitle(instance);
  if (instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, TRUE);
}

void ResetDocument(EditorInstance* instance) {
  FreeStartDocument(instance);
  ClearDocumentView(instance, 0);
}

int QuitWithoutSaving(EditorInstance* instance, int noQuestion) {
  if (!noQuestion && SaveQuestionNeeded(instance, 0)) {
    char text[1400];
    if (instance->edit.docPath[0]) lstrcpynA(text, instance->edit.docPath, 1040);
    else LoadStringInternal(IDS_UNTITLED, text, 1040);
    lstrcatA(text, " - Do you wish to quit without save changes?");
    if (instance->hwndTop) SetForegroundWindow(instance->hwndTop);
    int answer = ShowMessageEx(instance, text, nullptr, MB_ICONWARNING | MB_YESNO);
    if (answer != IDYES) return answer;
  }
  SetWindowModified(instance, 0);
  instance->document.autoSaveRequest = 0;
  return CloseEditorWindow(instance, 0) ? 1 : 0;
}

bool CloseAndNewDocument(EditorInstance* instance) {
  if (!CloseDocument(instance, 0, 0, 1)) return false;
  FreeStartDocument(instance);
  ClearDocumentView(instance, 1);
  return true;
}
