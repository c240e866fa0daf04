// The pane's menu and commands, its settings under the key TwOutputPane, and the dialog
// "State of output pane".
#include <string.h>

#include <initializer_list>

#include "config/SettingsStore.h"
#include "platform/CommandSend.h"
#include "explorerpane/PaneSheet.h"
#include "outputpane/OutputPane.h"
#include "platform/CheckedAlloc.h"
#include "platform/CrossProcess.h"
#include "platform/InternalText.h"
#include "platform/Messages.h"
#include "platform/WindowUtil.h"
#include "platform/ModalDialog.h"

namespace {

constexpr const char* kSettingsKey = "TwOutputPane";
constexpr int IDC_STATE_FOLDER = 1013, IDC_STATE_BROWSE = 1014, IDC_STATE_SYNC = 1015, IDC_STATE_HELP = 339;
constexpr int kPaneFolderMax = 1039;

void PostToFrame(OUTPUTPANE_SV* pane, int command) {
  if (HWND frame = PaneEditorFrame(pane->paneWindow)) RunCommandIn(frame, command, COMMAND_QUEUED);
}

void CopyAll(HWND edit) {
  DWORD start = 0, end = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  SendMessageW(edit, EM_SETSEL, 0, -1);
  SendMessageW(edit, WM_COPY, 0, 0);
  SendMessageW(edit, EM_SETSEL, start, end);
}

INT_PTR CALLBACK StateDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* pane = reinterpret_cast<OUTPUTPANE_SV*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      pane = reinterpret_cast<OUTPUTPANE_SV*>(lParam);
      WCHAR wide[kPaneFolderMax + 1] = L"";
      if (pane->paneFolder) InternalToWideN(wide, pane->paneFolder, kPaneFolderMax + 1);
      SendDlgItemMessageW(dialog, IDC_STATE_FOLDER, EM_LIMITTEXT, kPaneFolderMax, 0);
      SetDlgItemTextW(dialog, IDC_STATE_FOLDER, wide);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: {
          WCHAR wide[kPaneFolderMax + 1];
          GetDlgItemTextW(dialog, IDC_STATE_FOLDER, wide, kPaneFolderMax + 1);
          char folder[kPaneFolderMax * 4 + 1];
          WideToInternalN(folder, wide, sizeof folder);
          SetPaneFolder(pane, folder);
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case IDC_STATE_BROWSE: {
          ITsrTarnwick* services = EnsureHostServices(&pane->links);
          if (!services) return TRUE;
          WCHAR wide[kPaneFolderMax + 1];
          GetDlgItemTextW(dialog, IDC_STATE_FOLDER, wide, kPaneFolderMax + 1);
          char folder[TSR_FOLDER_BYTES * 4];
          WideToInternalN(folder, wide, TSR_FOLDER_BYTES);
          if (services->BrowseFolder(dialog, folder)) {
            InternalToWideN(wide, folder, kPaneFolderMax + 1);
            SetDlgItemTextW(dialog, IDC_STATE_FOLDER, wide);
          }
          return TRUE;
        }
        case IDC_STATE_SYNC: {
          char folder[260];
          RequestEditorFolder(PaneEditorFrame(pane->paneWindow), folder, sizeof folder);
          WCHAR wide[260];
          InternalToWideN(wide, folder, 260);
          SetDlgItemTextW(dialog, IDC_STATE_FOLDER, wide);
          return TRUE;
        }
        case IDC_STATE_HELP:
          if (ITsrTarnwick* services = EnsureHostServices(&pane->links)) services->ShowHelp(OUTPUT_HELP_ID);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

// --- the settings sheet ---------------------------------------------------------------------------

// Only looks like the explorer pane's GeneralOf: another record, and no start folder.
PaneGeneralValues GeneralOf(const OUTPUTPANE_SV* pane) {
  PaneGeneralValues v = {};
  v.show = pane->showAtFirstLaunch;
  v.remember = pane->rememberShowState;
  v.font = pane->font;
  v.color = pane->color;
  return v;
}

// The General page of the explorer pane without its start folder.
INT_PTR OutputGeneralPageProc(void* object, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* pane = static_cast<OUTPUTPANE_SV*>(object);
  switch (message) {
    case WM_INITDIALOG: {
      for (int id : {GP_CUSTOM_FONT, GP_FONT_BUTTON, GP_CUSTOM_COLOR, GP_FONT_LABEL, GP_COLOR_LABEL, GP_TEXT_COLOR, GP_BACK_COLOR})
        ShowEnableDlgItem(page, id, TRUE);
      for (int id : {GP_START_FOLDER_BOX, GP_DESKTOP, GP_CURRENT_FOLDER}) ShowEnableDlgItem(page, id, FALSE);
      const PaneGeneralValues v = GeneralOf(pane);
      const LRESULT side = SendPaneRequest(pane->paneWindow, pane->links.paneIndex, PANEREQ_OUTHOST_GETDOCK, 0);
      GeneralPageLoad(page, &v, static_cast<int>(side));
      return 1;
    }
    case WM_DRAWITEM:
      SetWindowLongPtrW(page, DWLP_MSGRESULT, GeneralPageDrawItem(&pane->links, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)));
      return 1;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK && !lParam) {
        PaneGeneralValues after = GeneralOf(pane);
        int side = 0;
        const bool look = GeneralPageStore(page, &after, &side);
        pane->showAtFirstLaunch = after.show;
        pane->rememberShowState = after.remember;
        if (side >= 0 && side <= 3) OutputPaneCommand(pane, OUTCMD_DOCK_LEFT + side);
        pane->font = after.font;
        pane->color = after.color;
        if (look) {
          CreateOutputFont(pane, pane->metrics.dpi);
          RecreateOutputEdit(pane);
        }
        if (pane->editBrush) DeleteObject(pane->editBrush);
        pane->editBrush = nullptr;
        return 1;
      }
      if (LOWORD(wParam) == IDCANCEL && !lParam) return 1;
      return GeneralPageCommand(page, &pane->links, LOWORD(wParam), HIWORD(wParam));
  }
  return 0;
}

INT_PTR SheetFrameProc(void* object, HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
  return SettingsSheetFrameProc(&static_cast<OUTPUTPANE_SV*>(object)->links, frame, message, wParam, lParam);
}
INT_PTR CALLBACK FrameWrapper(HWND w, UINT m, WPARAM wp, LPARAM lp) { return PaneDialogWrapper(SheetFrameProc, w, m, wp, lp); }
INT_PTR CALLBACK GeneralWrapper(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return PaneDialogWrapper(OutputGeneralPageProc, w, m, wp, lp);
}

const PageTableEntry kPages[] = {{0, "General", OUTPUT_SHEET_GENERAL, GeneralWrapper, OUTPUT_HELP_ID}};

}  // namespace

void ShowOutputSettingsSheet(OUTPUTPANE_SV* pane) {
  PageSetDescriptor* set = MakePageSet(kPages, 1, pane, g_outputPaneModule);
  if (!set) return;
  if (ShowPagedDialog(set, PANE_SHEET_FRAME, FrameWrapper, GetTopLevelWindow(pane->paneWindow), set, 1) == IDOK)
    SaveOutputPaneSettings(pane);
  FreePageSet(set);
  if (pane->currentEdit) SetFocus(pane->currentEdit);
}

void OutputPaneContextMenu(OUTPUTPANE_SV* pane, bool atCursor) {
  HWND window = pane->paneWindow;
  if (!window) return;
  if (pane->currentEdit && GetWindowThreadProcessId(GetFocus(), nullptr) != GetWindowThreadProcessId(pane->currentEdit, nullptr))
    SetFocus(pane->currentEdit);
  POINT at;
  if (atCursor) {
    GetCursorPos(&at);
  } else {
    RECT r;
    GetWindowRect(window, &r);
    at = {r.right - 2, r.top + pane->metrics.buttonSize};
  }
  HMENU menu = CreatePopupMenu();
  if (!menu) return;
  if (pane->busy) {
    AppendMenuW(menu, MF_STRING, OUTCMD_STOP, L"&Stop!");
  } else {
    AppendMenuW(menu, MF_STRING, OUTCMD_GREP, L"&grep...");
    AppendMenuW(menu, MF_STRING, OUTCMD_EXECUTE, L"E&xecute program...");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, OUTCMD_NEXT_RESULT, L"&Next result\tF4");
    AppendMenuW(menu, MF_STRING, OUTCMD_PREVIOUS_RESULT, L"&Previous result\tShift+F4");
    AppendMenuW(menu, MF_STRING, OUTCMD_TAG_JUMP, L"Tag jump\tEnter");
    AppendMenuW(menu, MF_STRING, OUTCMD_CLEAR, L"Cl&ear");
    AppendMenuW(menu, MF_STRING, OUTCMD_FIND, L"&Find...");
    AppendMenuW(menu, MF_STRING, OUTCMD_COPY_ALL, L"C&opy all");
    AppendMenuW(menu, MF_STRING, OUTCMD_STATE, L"S&tate...");
    AppendMenuW(menu, MF_STRING, OUTCMD_DETAIL, L"&Detail...");
  }
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  HMENU position = CreatePopupMenu();
  if (position) {
    AppendMenuW(position, MF_STRING, OUTCMD_DOCK_LEFT, L"&Left");
    AppendMenuW(position, MF_STRING, OUTCMD_DOCK_LEFT + 1, L"&Right");
    AppendMenuW(position, MF_STRING, OUTCMD_DOCK_LEFT + 2, L"&Top");
    AppendMenuW(position, MF_STRING, OUTCMD_DOCK_LEFT + 3, L"&Bottom");
    LRESULT side = SendPaneRequest(window, pane->links.paneIndex, PANEREQ_OUTHOST_GETDOCK, 0);
    if (side >= 0 && side <= 3)
      CheckMenuRadioItem(position, OUTCMD_DOCK_LEFT, OUTCMD_DOCK_LEFT + 3, OUTCMD_DOCK_LEFT + static_cast<int>(side),
                         MF_BYCOMMAND);
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(position), L"Pos&ition");
  }
  AppendMenuW(menu, MF_STRING, OUTCMD_CLOSE, L"&Close pane");
  int command = TrackPopupMenu(menu, TPM_RIGHTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x, at.y, 0, window, nullptr);
  DestroyMenu(menu);
  if (command) OutputPaneCommand(pane, command);
}

void OutputPaneCommand(OUTPUTPANE_SV* pane, int command) {
  HWND edit = pane->currentEdit;
  switch (command) {
    case OUTCMD_DETAIL:
      ShowOutputSettingsSheet(pane);
      break;
    case OUTCMD_CLOSE:
      CloseOutputPane(pane);
      break;
    case OUTCMD_STOP:
      SendMessageW(pane->paneWindow, WMX_OUTPANE_COMMAND, OUTPANE_STOP, 0);
      break;
    case OUTCMD_GREP: PostToFrame(pane, 59); break;
    case OUTCMD_EXECUTE: PostToFrame(pane, 113); break;
    case OUTCMD_FIND: {
      ITsrTarnwick* services = EnsureHostServices(&pane->links);
      int answer = services ? services->ShowFindDialog(pane->paneWindow) : 0;
      if (edit) SetFocus(edit);
      if (answer == 1) FindInOutput(pane, false);
      else if (answer == 2) FindInOutput(pane, true);
      break;
    }
    case OUTCMD_NEXT_RESULT: PostToFrame(pane, 466); break;
    case OUTCMD_PREVIOUS_RESULT: PostToFrame(pane, 467); break;
    case OUTCMD_TAG_JUMP: PostToFrame(pane, 476); break;
    case OUTCMD_CLEAR:
      if (edit) SetWindowTextW(edit, L"");
      break;
    case OUTCMD_FIND_NEXT: FindInOutput(pane, false); break;
    case OUTCMD_FIND_PREVIOUS: FindInOutput(pane, true); break;
    case OUTCMD_STATE:
      RunModalDialog(g_outputPaneModule, MAKEINTRESOURCEW(OUTPUT_STATE_DIALOG), GetTopLevelWindow(pane->paneWindow),
                     StateDialogProc, reinterpret_cast<LPARAM>(pane));
      if (pane->currentEdit) SetFocus(pane->currentEdit);
      break;
    case OUTCMD_COPY_ALL:
      if (edit) CopyAll(edit);
      break;
    case OUTCMD_RELOAD_SETTINGS:
      if (pane->editBrush) DeleteObject(pane->editBrush);
      pane->editBrush = nullptr;
      LoadOutputPaneSettings(pane);
      CreateOutputFont(pane, pane->metrics.dpi);
      RecreateOutputEdit(pane);
      break;
    default:
      if (command >= OUTCMD_DOCK_LEFT && command <= OUTCMD_DOCK_LEFT + 3)
        SendPaneRequest(pane->paneWindow, pane->links.paneIndex, PANEREQ_OUTHOST_DOCKLEFT + (command - OUTCMD_DOCK_LEFT), 0);
      break;
  }
}

void LoadOutputPaneSettings(OUTPUTPANE_SV* pane) {
  HKEY key = OpenSettingsKey(kSettingsKey, 0);
  DWORD show = ReadSettingDword(key, "Show", 0);
  pane->showAtFirstLaunch = (show & 1) ? 1 : 0;
  pane->rememberShowState = (show & 2) ? 1 : 0;
  char text[300] = "";
  GetSettingString(key, "Font", text, sizeof text);
  ParsePaneFont(text, &pane->font);
  text[0] = 0;
  GetSettingString(key, "Color", text, sizeof text);
  ParsePaneColor(text, &pane->color);
  CloseSettingsKey(key);
}

void SaveOutputPaneSettings(OUTPUTPANE_SV* pane) {
  HKEY key = OpenSettingsKey(kSettingsKey, 1);
  WriteSettingDword(key, "Show", (pane->showAtFirstLaunch ? 1 : 0) + (pane->rememberShowState ? 2 : 0));
  char text[64];
  FormatPaneFont(&pane->font, text, sizeof text);
  WriteSettingString(key, "Font", text);
  FormatPaneColor(&pane->color, text, sizeof text);
  WriteSettingString(key, "Color", text);
  CloseSettingsKey(key);
  if (pane->links.view) pane->links.view->outputPaneShown = pane->showAtFirstLaunch;
}
