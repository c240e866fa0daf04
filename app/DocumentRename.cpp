// Renaming the document: only inside the editor (it is saved under the new name), or
// the file on disk as well.
#include <stdio.h>
#include <string.h>

#include "shell/AppShell.h"
#include "app/Document.h"
#include "window/DocumentConfig.h"
#include "window/Ime.h"
#include "app/DocumentIds.h"
#include "window/WindowParts.h"
#include "app/StartDocument.h"
#include "config/CommandNames.h"
#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"

namespace {

EditorInstance* DialogInstance(HWND dialog) {
  return reinterpret_cast<EditorInstance*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

void OnOk(HWND dialog, EditorInstance* instance) {
  if (IsUrlName(instance->edit.docPath)) {
    EndDialog(dialog, IDOK);
    return;
  }
  WCHAR wide[1040];
  GetDlgItemTextW(dialog, IDC_RENAME_NEW, wide, 1040);
  char name[1040 * 2];
  WideToInternalN(name, wide, sizeof name);
  name[1039] = 0;
  for (char* p = name; *p; ++p)
    if (*p == '/') *p = '\\';
  if (!name[0]) return;
  if (HasInvalidFileNameChars(name)) {
    ShowMessageId(instance, IDS_INVALID_FILE_NAME);
    return;
  }
  bool real = IsWindowEnabled(GetDlgItem(dialog, IDC_RENAME_REAL)) &&
              IsDlgButtonChecked(dialog, IDC_RENAME_REAL) == BST_CHECKED;
  if (RenameDocumentFile(instance, name, real, 0)) EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK RenameDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  EditorInstance* instance = DialogInstance(dialog);
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      instance = reinterpret_cast<EditorInstance*>(lParam);
      const EditPart& edit = instance->edit;
      WIDETEXT w;
      char untitled[64];
      const char* current = edit.docPath[0] ? edit.docPath : LoadStringInternal(IDS_UNTITLED, untitled, sizeof untitled);
      SetDlgItemTextW(dialog, IDC_RENAME_CURRENT, WideTextOf(&w, current));
      HWND box = GetDlgItem(dialog, IDC_RENAME_NEW);
      SendMessageW(box, EM_LIMITTEXT, 1039, 0);
      SetDlgItemTextW(dialog, IDC_RENAME_NEW, WideTextOf(&w, edit.docPath));
      if (IsUrlName(edit.docPath)) {
        SendMessageW(box, EM_SETREADONLY, TRUE, 0);
        EnableWindow(GetDlgItem(dialog, IDC_RENAME_REAL), FALSE);
      }
      if (edit.docKind == 1) EnableWindow(GetDlgItem(dialog, IDC_RENAME_REAL), FALSE);
      if (instance->document.partOfFile) {
        EnableWindow(box, FALSE);
        EnableWindow(GetDlgItem(dialog, IDC_RENAME_REAL), FALSE);
        EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
      }
      const char* name = LastPathSeparator(edit.docPath);
      if (edit.docPath[0] && name) {
        int start = static_cast<int>(MultiByteToWideChar(CP_ACP, 0, edit.docPath, static_cast<int>(name + 1 - edit.docPath),
                                                         nullptr, 0));
        SetFocus(box);
        SendMessageW(box, EM_SETSEL, start, -1);
        return FALSE;
      }
      return TRUE;
    }
    case WM_COMMAND:
      if (!instance) break;
      switch (LOWORD(wParam)) {
        case IDOK:
          OnOk(dialog, instance);
          return TRUE;
        case IDCANCEL:
          instance->macroRun.lastResult = 0;
          EndDialog(dialog, IDCANCEL);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

// The input method is closed while the dialog asks, and left as it was afterwards.
void RenameCommand(EditorInstance* instance) {
  SaveImeStateAndClose(instance);
  AppDialogBoxW(instance, IDD_RENAME, RenameDialogProc);
  RestoreImeState(instance);
}

bool RenameDocumentFile(EditorInstance* instance, const char* newName, int renameRealFile, int fromSaveDialog) {
  EditPart* edit = &instance->edit;
  DocumentPart* document = &instance->document;
  if (document->partOfFile) {
    instance->macroRun.lastResult = 0;
    return false;
  }
  char full[1040];
  if (!GetFullPathNameText(newName, sizeof full, full, nullptr) || HasInvalidFileNameChars(newName)) {
    ShowMessageId(instance, IDS_INVALID_FILE_NAME);
    return false;
  }
  if (!DocumentPathUsable(instance, full)) return false;
  char oldPath[sizeof edit->docPath], oldFolder[sizeof instance->currentDirectory];
  lstrcpynA(oldPath, edit->docPath, sizeof oldPath);
  lstrcpynA(oldFolder, instance->currentDirectory, sizeof oldFolder);
  if (!instance->macroRun.running && !fromSaveDialog && _stricmp(full, oldPath) != 0 && FileExists(full) &&
      !IsNulDeviceName(full)) {
    if (renameRealFile) {
      ShowMessageEx(instance, "This file is already existing.\nCan not change filename of real file.", nullptr,
                    MB_ICONERROR | MB_OK);
      return false;
    }
    if (ShowMessageEx(instance, "This file is already existing.\nAre you sure?\n\nOK to continue.", nullptr,
                      MB_ICONWARNING | MB_OKCANCEL) != IDOK)
      return false;
  }
  // The file reader lets go of the old file, which may be moved now.
  FreeStartDocument(instance);
  document->fileTime = FILETIME{0, 0};
  document->noMoreChecks = 0;
  auto takeName = [&](const char* path) {
    lstrcpynA(edit->docPath, path, sizeof edit->docPath);
    lstrcpynA(instance->currentDirectory, path, sizeof instance->currentDirectory);
    char* last = LastPathSeparator(instance->currentDirectory);
    if (last) *last = 0;
  };
  if (renameRealFile) {
    WIDETEXT from, to;
    if (!MoveFileW(WideTextOf(&from, oldPath), WideTextOf(&to, full))) {
      lstrcpynA(edit->docPath, oldPath, sizeof edit->docPath);
      lstrcpynA(instance->currentDirectory, oldFolder, sizeof instance->currentDirectory);
      if (oldFolder[0]) SetCurrentDirectoryText(oldFolder);
      ShowMessage(instance, "Error at change filename of real file.");
      return false;
    }
    takeName(full);
    ReapplyFileTypeConfig(instance);
    RememberFileTime(instance);
    UpdateWindowTitle(instance);
    return true;
  }
  takeName(full);
  ReapplyFileTypeConfig(instance);
  edit->readOnly = 0;
  edit->docKind = FileExists(full) ? 0 : 1;
  SetWindowModified(instance, 1);  // saved under the new name by the next save
  UpdateWindowTitle(instance);
  return true;
}
