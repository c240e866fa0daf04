// Changes another program made to the document's file: the window compares the file's
// last-write time with the one it remembered at the open or its last save, when it is
// activated and before every save.
#include <string.h>

#include "shell/AppShell.h"
#include "app/Document.h"
#include "app/DocumentIds.h"
#include "platform/CrossProcess.h"
#include "platform/TextUtil.h"
#include "platform/InternalText.h"
#include "platform/WideApi.h"

namespace {

// The time on disk; a slow share holds the window at most 3 s. 0 when unreadable.
FILETIME FileTimeOnDisk(EditorInstance* instance, const char* path) {
  DWORD low = 0, high = 0;
  const char* name = LastPathSeparator(path);
  if (instance->currentDirectory[0]) SetCurrentDirectoryText(instance->currentDirectory);
  GetFileTimeAsync(instance->currentDirectory, name ? name + 1 : path, &low, &high, nullptr);
  return FILETIME{low, high};
}

struct QuestionArgs {
  const char* name;
  int noMore;
};

INT_PTR CALLBACK TimeStampDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* args = reinterpret_cast<QuestionArgs*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      args = reinterpret_cast<QuestionArgs*>(lParam);
      WIDETEXT w;
      SetDlgItemTextW(dialog, IDC_TIMESTAMP_NAME, WideTextOf(&w, args->name));
      MessageBeep(MB_ICONQUESTION);
      return TRUE;
    }
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      if (id == IDYES || id == IDNO || id == IDCANCEL) {
        if (args) args->noMore = IsDlgButtonChecked(dialog, IDC_TIMESTAMP_NO_MORE) == BST_CHECKED;
        EndDialog(dialog, id);
        return TRUE;
      }
      break;
    }
  }
  return FALSE;
}

}  // namespace

int CheckFileChangedOutside(EditorInstance* instance, int beforeSave) {
  const EnvFields& env = instance->config.live.fields.env;
  DocumentPart* document = &instance->document;
  const EditPart& edit = instance->edit;
  TarnwickSharedMem* helper = instance->shared.link.helper;
  if (env.Timestamp == 0 || env.SharingMode != 0) return OUTSIDE_NOTHING;
  if (!document->fileTime.dwLowDateTime && !document->fileTime.dwHighDateTime) return OUTSIDE_NOTHING;
  if (!edit.docPath[0] || IsUrlName(edit.docPath) || edit.docKind != 0) return OUTSIDE_NOTHING;
  if (!beforeSave && helper && helper->exitAllState != 0) return OUTSIDE_NOTHING;
  if (instance->macroRun.running || document->noMoreChecks || document->inQuestion) return OUTSIDE_NOTHING;
  // The window's own save or open rewrote the time a moment ago.
  if (GetTickCount() - g_dwLastOwnFileTick < 1000) return OUTSIDE_NOTHING;
  FILETIME now = FileTimeOnDisk(instance, edit.docPath);
  if (!now.dwLowDateTime && !now.dwHighDateTime) return OUTSIDE_NOTHING;
  if (CompareFileTime(&now, &document->fileTime) == 0) return OUTSIDE_NOTHING;

  if (GetCapture() == instance->hwndClient) ReleaseCapture();
  QuestionArgs args = {edit.docPath, 0};
  document->inQuestion = 1;
  if (beforeSave) {
    INT_PTR answer = AppDialogBoxParam(instance, IDD_TIMESTAMP_SAVE, TimeStampDialogProc, reinterpret_cast<LPARAM>(&args));
    document->inQuestion = 0;
    if (args.noMore) document->noMoreChecks = 1;
    return answer == IDYES ? OUTSIDE_GO_ON : OUTSIDE_CANCELLED;
  }
  INT_PTR answer = IDYES;
  if (env.Timestamp == 1 || edit.modified)
    answer = AppDialogBoxParam(instance, IDD_TIMESTAMP_RELOAD, TimeStampDialogProc, reinterpret_cast<LPARAM>(&args));
  document->inQuestion = 0;
  if (args.noMore) document->noMoreChecks = 1;
  if (answer != IDYES && answer != IDNO) return OUTSIDE_CANCELLED;  // asked again at the next activation
  document->fileTime = now;
  if (answer == IDNO) return OUTSIDE_NOTHING;
  uint8_t readOnly = instance->edit.readOnly;
  ReloadDocumentInPlace(instance, 0);
  instance->edit.readOnly = readOnly;
  UpdateWindowTitle(instance);
  return OUTSIDE_RELOADED;
}
