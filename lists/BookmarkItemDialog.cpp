#include "lists/BookmarkItemDialog.h"
#include "platform/ModalDialog.h"

#include <string.h>

#include <initializer_list>

#include "config/SettingsStore.h"
#include "lists/BookmarkDialogIds.h"
#include "platform/InternalText.h"
#include "platform/TextUtil.h"

namespace {

constexpr int kTextUnits = 1040;

const char* PathLabel(int kind) {
  if (kind == BOOKMARK_FOLDER_LIST) return "Wildcard of &full path :  (ex. C:\\Folder\\*.txt";
  if (kind == BOOKMARK_GROUP) return "&File name : (option)";
  return "&File name :";
}

void SetText(HWND dialog, int id, const char* text) {
  WIDETEXT w;
  SetDlgItemTextW(dialog, id, WideTextOf(&w, text));
}

void GetText(HWND dialog, int id, char* out, int bytes) {
  WCHAR wide[kTextUnits] = L"";
  GetDlgItemTextW(dialog, id, wide, kTextUnits);
  WideToInternalN(out, wide, bytes);
}

int CheckedKind(HWND dialog) {
  if (IsDlgButtonChecked(dialog, IDC_BOOKMARK_KIND_GROUP) == BST_CHECKED) return BOOKMARK_GROUP;
  if (IsDlgButtonChecked(dialog, IDC_BOOKMARK_KIND_FOLDER) == BST_CHECKED) return BOOKMARK_FOLDER_LIST;
  if (IsDlgButtonChecked(dialog, IDC_BOOKMARK_KIND_SEPARATOR) == BST_CHECKED) return BOOKMARK_SEPARATOR;
  return BOOKMARK_FILE;
}

// A kind clicked in "Add": what the fields offer for it, and its starting name.
void KindClicked(HWND dialog, int kind, bool setDefaults) {
  const bool separator = kind == BOOKMARK_SEPARATOR;
  EnableWindow(GetDlgItem(dialog, IDC_BOOKMARK_NAME_LABEL), !separator);
  EnableWindow(GetDlgItem(dialog, IDC_BOOKMARK_NAME), !separator);
  for (int id : {IDC_BOOKMARK_PATH_LABEL, IDC_BOOKMARK_PATH, IDC_BOOKMARK_BROWSE})
    EnableWindow(GetDlgItem(dialog, id), !separator);
  SetText(dialog, IDC_BOOKMARK_PATH_LABEL, PathLabel(kind));
  if (!setDefaults || separator) return;
  SetText(dialog, IDC_BOOKMARK_NAME,
          kind == BOOKMARK_GROUP ? "New group" : kind == BOOKMARK_FOLDER_LIST ? "New file list" : "New item");
  SetText(dialog, IDC_BOOKMARK_PATH, "");
}

void Browse(HWND dialog, BookmarkDlgParam* p) {
  char chosen[BOOKMARK_PATH_BYTES] = "";
  GetText(dialog, IDC_BOOKMARK_PATH, chosen, sizeof chosen);
  const BookmarkDialogHost* host = p->host;
  int ok = 0;
  if (p->adding && CheckedKind(dialog) == BOOKMARK_FOLDER_LIST) ok = host->chooseFolder && host->chooseFolder(host->context, dialog, chosen);
  else ok = host->chooseFile && host->chooseFile(host->context, dialog, chosen);
  if (!ok || !chosen[0]) return;
  SetText(dialog, IDC_BOOKMARK_PATH, chosen);
  char trimmed[BOOKMARK_PATH_BYTES];
  CopyTextBounded(trimmed, chosen, sizeof trimmed);
  size_t n = strlen(trimmed);
  while (n > 3 && trimmed[n - 1] == '\\') trimmed[--n] = 0;
  const char* slash = StrRChrText(trimmed, '\\');
  SetText(dialog, IDC_BOOKMARK_NAME, slash ? slash + 1 : trimmed);
  SetFocus(GetDlgItem(dialog, IDC_BOOKMARK_PATH));
}

void LoadPropSize(const BookmarkDialogHost* host, DLGLAYOUT* layout) {
  HKEY key = host->openSizeKey ? host->openSizeKey(host->context, 0) : nullptr;
  layout->width = static_cast<int32_t>(QuerySettingDword(key, "cx", 0));
  layout->height = 0;
  CloseSettingsKey(key);
}

void SavePropSize(const BookmarkDialogHost* host, const DLGLAYOUT* layout) {
  HKEY key = host->openSizeKey ? host->openSizeKey(host->context, 1) : nullptr;
  WriteSettingDword(key, "cx", static_cast<DWORD>(layout->width));
  WriteSettingDword(key, "cy", static_cast<DWORD>(layout->height));
  CloseSettingsKey(key);
}

void LayoutProp(HWND dialog, BookmarkDlgParam* p) {
  DLGLAYOUT* l = &p->layout;
  DlgLayoutGrowWidth(l, dialog, GetDlgItem(dialog, IDC_BOOKMARK_NAME));
  DlgLayoutGrowWidth(l, dialog, GetDlgItem(dialog, IDC_BOOKMARK_PATH));
  for (int id : {IDC_BOOKMARK_BROWSE, IDOK, IDCANCEL}) DlgLayoutAnchorRight(l, dialog, GetDlgItem(dialog, id));
  if (l->sizeGrip) DlgLayoutAnchorBottomRight(l, dialog, l->sizeGrip);
  DlgLayoutSaveClient(l, dialog);
  InvalidateRect(dialog, nullptr, TRUE);
}

INT_PTR CALLBACK BookmarkPropDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  BookmarkDlgParam* p = reinterpret_cast<BookmarkDlgParam*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      p = reinterpret_cast<BookmarkDlgParam*>(lParam);
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      LoadPropSize(p->host, &p->layout);
      DlgLayoutInit(&p->layout, dialog, 1);
      if (p->bookmarkAdd) {
        SetWindowTextW(dialog, L"Add bookmark");
      } else if (!p->adding) {
        SetWindowTextW(dialog, p->kind == BOOKMARK_GROUP         ? L"Property of group"
                               : p->kind == BOOKMARK_FOLDER_LIST ? L"Property of file list item"
                                                                 : L"Property");
        SetText(dialog, IDC_BOOKMARK_PATH_LABEL, PathLabel(p->kind));
      }
      if (p->adding && !p->bookmarkAdd) {
        CheckRadioButton(dialog, IDC_BOOKMARK_KIND_FILE, IDC_BOOKMARK_KIND_SEPARATOR, IDC_BOOKMARK_KIND_FILE);
        CheckDlgButton(dialog, IDC_BOOKMARK_KIND_FILE, BST_CHECKED);
        KindClicked(dialog, BOOKMARK_FILE, !p->name[0]);
        if (!p->name[0]) return TRUE;
      }
      SetText(dialog, IDC_BOOKMARK_NAME, p->name);
      SetText(dialog, IDC_BOOKMARK_PATH, p->path);
      return TRUE;
    }
    case WM_COMMAND:
      if (!p) return FALSE;
      switch (LOWORD(wParam)) {
        case IDC_BOOKMARK_KIND_FILE:
        case IDC_BOOKMARK_KIND_GROUP:
        case IDC_BOOKMARK_KIND_FOLDER:
        case IDC_BOOKMARK_KIND_SEPARATOR:
          if (HIWORD(wParam) == BN_CLICKED) KindClicked(dialog, CheckedKind(dialog), true);
          return TRUE;
        case IDC_BOOKMARK_BROWSE:
          Browse(dialog, p);
          return TRUE;
        case IDOK: {
          GetText(dialog, IDC_BOOKMARK_NAME, p->name, sizeof p->name);
          GetText(dialog, IDC_BOOKMARK_PATH, p->path, sizeof p->path);
          if (p->adding && !p->bookmarkAdd) p->kind = CheckedKind(dialog);
          if (strchr(p->name, '"') || strchr(p->path, '"')) {
            if (p->host->message) p->host->message(p->host->context, dialog, "Don't include double quotation.(\")", MB_ICONERROR);
            return TRUE;
          }
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        default:
          return FALSE;
      }
    case WM_NCHITTEST:
      return DlgLayoutHitTestHorizontal(dialog, lParam);
    case WM_GETMINMAXINFO:
      if (p) DlgLayoutMinMaxInfo(&p->layout, reinterpret_cast<MINMAXINFO*>(lParam), 1);
      return TRUE;
    case WM_SIZE:
      if (p) {
        DlgLayoutOnSize(&p->layout, dialog);
        LayoutProp(dialog, p);
      }
      return TRUE;
    case WM_MOVE:
      if (p) DlgLayoutOnMove(&p->layout, dialog);
      return TRUE;
    case WM_DESTROY:
      if (p) SavePropSize(p->host, &p->layout);
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

int RunBookmarkItemDialog(const BookmarkDialogHost* host, HWND owner, int templateId, BookmarkDlgParam* p) {
  p->host = host;
  const INT_PTR result = RunModalDialog(host->module, MAKEINTRESOURCEW(templateId), owner, BookmarkPropDlgProc,
                                        reinterpret_cast<LPARAM>(p));
  return result == IDOK;
}
