// The environment dialog's "Edit" and "Search" groups: Edit, Search and Mark.
#include <string.h>

#include <initializer_list>

#include "config/SettingsRecord.h"
#include "dialogs/DialogControls.h"
#include "dialogs/EnvDetailDialogs.h"
#include "dialogs/EnvDialogIds.h"
#include "dialogs/EnvPageKit.h"
#include "dialogs/EnvPages.h"
#include "dialogs/HistoryOps.h"
#include "dialogs/EnvironmentDialog.h"
#include "dialogs/PagedDialog.h"
#include "dialogs/SettingsContext.h"
#include "platform/Messages.h"
#include "platform/WideApi.h"
#include "shell/DialogRunners.h"

namespace {


// The IME page shows the same "&Enable IME undo" box; while its window exists the two follow
// each other.
HWND ImePage(HWND page) {
  PageSetDescriptor* pages = PageSetOfFrame(GetParent(page));
  return pages && pages->pageCount > ENV_PAGE_IME ? pages->slots[ENV_PAGE_IME].window : nullptr;
}

// --- Edit --------------------------------------------------------------------------------------
const int kPasteRadios[] = {131, 132, 0};   // PasteCursorFix 0 "Bottom", 1 "Top"
const ControlBinding kEditPage[] = {
    BindCheck(437, TW_FIELD(env.KKCUndo), 0, 0),                 // "&Enable IME undo"
    BindCombo(1860, TW_FIELD(env.ExEnv0), 2, 0),                 // "Re&place all :"
    BindCheck(1138, TW_FIELD(env.CopyClear), 0, 1),              // "Clear &selection after copy"
    BindRadio(kPasteRadios, TW_FIELD(env.PasteCursorFix), 0, 0), // "&Cursor position after paste:"
    BindCheck(1023, TW_FIELD(env.AutoJisPaste[0]), 0, 1),        // "Au&tomatic JIS code paste"
    BindCheck(1331, TW_FIELD(env.AutoJisPaste[1]), 0, 1),        // "U&nicode paste" (the record holds it inverted)
    BindCheck(1900, TW_FIELD(env.ExEnv2[75]), 0, 0),             // "Auto l&ine copy when selection is nothing"
    BindEnd(),
};

void LoadEditPage(SettingsContext* context, HWND page) {
  const EnvFields& env = LiveSettings(context)->fields.env;
  static const char* const kReplaceAll[] = {"confirm", "many action", "one action", nullptr};
  SendDlgItemMessageW(page, 1860, CB_RESETCONTENT, 0, 0);
  AddComboTexts(page, 1860, kReplaceAll);
  BindingsLoad(page, LiveSettings(context), kEditPage);
  if (HWND ime = ImePage(page)) SetChecked(page, 437, IsChecked(ime, 437));
  char mark[8] = "";
  memcpy(mark, env.RefMark, env.RefMarkLength < 4 ? env.RefMarkLength : 4);
  SendDlgItemMessageW(page, 258, EM_LIMITTEXT, 4, 0);
  SetDlgItemTextText(page, 258, mark);
  SetChecked(page, 1899, env.SenseReturn != 0);
}

void StoreEditPage(SettingsContext* context, HWND page) {
  EnvFields& env = LiveSettings(context)->fields.env;
  BindingsStore(page, LiveSettings(context), kEditPage);
  char mark[16] = "";
  GetDlgItemTextText(page, 258, mark, 5);
  memset(env.RefMark, 0, sizeof env.RefMark);
  const size_t n = strlen(mark);
  memcpy(env.RefMark, mark, n);
  env.RefMarkLength = static_cast<uint8_t>(n);
  // Both paste ways keep their own bits; the box stands for either.
  if (IsChecked(page, 1899) != (env.SenseReturn != 0)) env.SenseReturn = IsChecked(page, 1899) ? 3 : 0;
}

void ResetEditPage(HWND page) {
  BindingsReset(page, kEditPage);
  SetChecked(page, 1899, false);
  SetDlgItemTextText(page, 258, "> ");
  if (HWND ime = ImePage(page)) SetChecked(ime, 437, false);
}

// --- Search ------------------------------------------------------------------------------------
const int kFlushRadios[] = {200, 201, 0};
const ControlBinding kSearchPage[] = {
    BindRadio(kFlushRadios, TW_FIELD(env.SelectFound), 0, 0),    // "&How flush found text : "
    BindCheck(434, TW_FIELD(env.DynSrch), 0, 0),                 // "R&eal time search"
    BindCheck(1135, TW_FIELD(env.ShowSelectedArea), 0, 0),       // "&Mix color display when ..."
    BindCheck(1133, TW_FIELD(env.NumWord), 0, 1),                // ""abc" as single &word ..."
    BindCheck(2000, TW_FIELD(env.StrictWord), 0, 0),             // ""word:" as single w&ord ..."
    BindCheck(1134, TW_FIELD(env.SearchCursorNext), 0, 1),       // "Search from &next character of cursor"
    BindCheck(1675, TW_FIELD(env.SearchDetail[1]), 0, 0),        // "Real &time search" (toolbar box)
    BindCombo(1917, TW_FIELD(env.SearchDetail[3]), 1, 0),        // "&Key operation:"
    BindCheck(1676, TW_FIELD(env.SearchDetail[2]), 0, 0),        // "Bla&nk at begining"
    BindCheck(1331, TW_FIELD(env.SearchDetail[0]), 0, 0),        // "Always fast at &Replace all"
    BindEnd(),
};
// "At not &found :" lists None, Beep, Prompt; NotFoundPrompt holds 2, 0, 1.
const int kNotFoundValues[] = {2, 0, 1};

void LoadSearchPage(SettingsContext* context, HWND page) {
  const EnvFields& env = LiveSettings(context)->fields.env;
  static const char* const kCursor[] = {"Normal", "Fix", "Upper", "Center", nullptr};
  static const char* const kNotFound[] = {"None", "Beep", "Prompt", nullptr};
  static const char* const kKeys[] = {"Normal", "Enter to find", nullptr};
  for (int id : {1842, 1907, 1917}) SendDlgItemMessageW(page, id, CB_RESETCONTENT, 0, 0);
  AddComboTexts(page, 1842, kCursor);
  AddComboTexts(page, 1907, kNotFound);
  AddComboTexts(page, 1917, kKeys);
  const int cursor = env.FoundFix ? 1 : env.FoundFixMode == 1 ? 2 : env.FoundFixMode == 2 ? 3 : 0;
  SendDlgItemMessageW(page, 1842, CB_SETCURSEL, static_cast<WPARAM>(cursor), 0);
  const int notFound = env.NotFoundPrompt == 2 ? 0 : env.NotFoundPrompt == 1 ? 2 : 1;
  SendDlgItemMessageW(page, 1907, CB_SETCURSEL, static_cast<WPARAM>(notFound), 0);
  BindingsLoad(page, LiveSettings(context), kSearchPage);
}

void StoreSearchPage(SettingsContext* context, HWND page) {
  EnvFields& env = LiveSettings(context)->fields.env;
  BindingsStore(page, LiveSettings(context), kSearchPage);
  const LRESULT cursor = SendDlgItemMessageW(page, 1842, CB_GETCURSEL, 0, 0);
  env.FoundFix = cursor == 1 ? 1 : 0;
  env.FoundFixMode = cursor == 2 ? 1 : cursor == 3 ? 2 : 0;
  const LRESULT notFound = SendDlgItemMessageW(page, 1907, CB_GETCURSEL, 0, 0);
  if (notFound >= 0 && notFound < 3) env.NotFoundPrompt = static_cast<uint8_t>(kNotFoundValues[notFound]);
}

void ResetSearchPage(HWND page) {
  BindingsReset(page, kSearchPage);
  SendDlgItemMessageW(page, 1842, CB_SETCURSEL, 0, 0);
  SendDlgItemMessageW(page, 1907, CB_SETCURSEL, 1, 0);
}

// --- Mark --------------------------------------------------------------------------------------
const ControlBinding kMarkPage[] = {
    BindCheck(452, TW_FIELD(env.MarkClear), 0, 0),           // "&Clear marks when file closen"
    BindCheck(455, TW_FIELD(env.EnableMarkMessage), 0, 1),   // "Show message box at &mark limitation"
    BindEnd(),
};

}  // namespace

namespace {

bool EditCommand(SettingsContext*, HWND page, int id, int code) {
  if (id != 437 || code != BN_CLICKED) return false;
  if (HWND ime = ImePage(page)) SetChecked(ime, 437, IsChecked(page, 437));
  return true;
}

const EnvPageRoutines kEditRoutines = {LoadEditPage, StoreEditPage,
                                       [](SettingsContext*, HWND page) { ResetEditPage(page); }, EditCommand, nullptr,
                                       nullptr};
const EnvPageRoutines kSearchRoutines = {LoadSearchPage, StoreSearchPage,
                                         [](SettingsContext*, HWND page) { ResetSearchPage(page); }, nullptr, nullptr,
                                         nullptr};

}  // namespace

INT_PTR EditPageProc(SettingsContext* c, HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return RunEnvPage(kEditRoutines, c, w, m, wp, lp);
}
INT_PTR SearchPageProc(SettingsContext* c, HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return RunEnvPage(kSearchRoutines, c, w, m, wp, lp);
}

INT_PTR MarkPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (PageNotify(page, message, wParam, lParam)) return TRUE;
  return BoundPageDefault(context, page, message, wParam, lParam, kMarkPage);
}

// --- IME, search dialog, Find marker -------------------------------------------------------------
namespace {

const int kInputModeRadios[] = {1967, 1968, 1969, 0};
// "&Enable IME undo" is written here only while the Edit page has no window (else it writes it).
const ControlBinding kImePage[] = {
    BindCheck(1903, TW_FIELD(env.ExEnv1), 0, 1),                     // "Enable document &feedback"
    BindRadio(kInputModeRadios, TW_FIELD(env.ExEnv2[2]), 0, 0),     // "Input &mode"
    BindEnd(),
};
const ControlBinding kImeUndo[] = {
    BindCheck(437, TW_FIELD(env.KKCUndo), 0, 0),
    BindEnd(),
};

HWND EditPage(HWND page) {
  PageSetDescriptor* pages = PageSetOfFrame(GetParent(page));
  return pages && pages->pageCount > ENV_PAGE_EDIT ? pages->slots[ENV_PAGE_EDIT].window : nullptr;
}

const ControlBinding kSearchDialogPage[] = {
    BindCheck(1331, TW_FIELD(env.SearchFollowActive), 0, 1),   // "&Follow to active Vessa Editor"
    BindCheck(1136, TW_FIELD(env.MemoryWord[0]), 0, 1),        // "Mem&ory word only"
    BindCheck(1900, TW_FIELD(env.MemoryWord[1]), 0, 0),        // "&Memory addotional rule"
    BindCombo(2189, TW_FIELD(env.ExEnv2[35]), 3, 0),           // "Default &state of 'Limit selected area'"
    BindCombo(2161, TW_FIELD(env.ExEnv2[32]), 3, 0),           // "Default stat&e of 'Limit selected area'"
    BindCombo(2337, TW_FIELD(env.ExEnv2[68]), 2, 0),           // "Type of as&k replace :"
    BindEnd(),
};

const int kMarkerColourRadios[] = {2358, 2357, 2356, 0};
// The record holds bytes 71 and 72 the right way round; the storage inverts them.
const ControlBinding kFindMarkerPage[] = {
    BindCheck(2352, TW_FIELD(env.ExEnv2[71]), 0, 1),           // "Show color information in Headline bar(&U)"
    BindCheck(2353, TW_FIELD(env.ExEnv2[72]), 0, 1),           // "Clear by &Esc key"
    BindRadio(kMarkerColourRadios, TW_FIELD(env.ExEnv2[74]), 0, 0),   // "&Color method"
    BindEnd(),
};

}  // namespace

INT_PTR ImePageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (PageNotify(page, message, wParam, lParam)) return TRUE;
  switch (message) {
    case WM_INITDIALOG:
    case WMX_PAGE_RELOAD:
      if (message == WM_INITDIALOG) BeginMsgFilterHook();
      BindingsLoad(page, LiveSettings(context), kImePage);
      if (HWND edit = EditPage(page)) SetChecked(page, 437, IsChecked(edit, 437));
      else BindingsLoad(page, LiveSettings(context), kImeUndo);
      return TRUE;
    case WMX_PAGE_RESET:
      BindingsReset(page, kImePage);
      BindingsReset(page, kImeUndo);
      if (HWND edit = EditPage(page)) SetChecked(edit, 437, false);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        BindingsStore(page, LiveSettings(context), kImePage);
        if (!EditPage(page)) BindingsStore(page, LiveSettings(context), kImeUndo);
        return TRUE;
      }
      if (LOWORD(wParam) == 437) {
        if (HWND edit = EditPage(page)) SetChecked(edit, 437, IsChecked(page, 437));
        return TRUE;
      }
      return FALSE;
    default:
      return BoundPageDefault(context, page, message, wParam, lParam, nullptr);
  }
}

namespace {

// The delete buttons stand enabled while their history holds anything.
void SearchDialogPageShown(SettingsContext* context, HWND page) {
  EnableItem(page, 1028, HasSearchHistory(context));
  EnableItem(page, 1029, HasReplaceHistory(context));
  KeepFocusUsable(page);
}

}  // namespace

INT_PTR SearchDialogPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (PageNotify(page, message, wParam, lParam)) return TRUE;
  switch (message) {
    case WM_INITDIALOG: {
      static const char* const kLimit[] = {"Auto", "Memory", "Always ON", "Always OFF", nullptr};
      static const char* const kAsk[] = {"Default", "Type 2", "Type 3", nullptr};
      AddComboTexts(page, 2189, kLimit);
      AddComboTexts(page, 2161, kLimit);
      AddComboTexts(page, 2337, kAsk);
      break;
    }
    case WMX_PAGE_SHOWN:
      SearchDialogPageShown(context, page);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case 1028:   // "Delete &Search history !"
          DeleteSearchHistory(context, page, HISTORY_ALL);
          SearchDialogPageShown(context, page);
          return TRUE;
        case 1029:   // "Delete &Replace history !"
          DeleteReplaceHistory(context, page, HISTORY_ALL);
          SearchDialogPageShown(context, page);
          return TRUE;
        case 1804:   // "Au&to complete..."
          OpenCompleteAnyDialog(context, page);
          return TRUE;
      }
      break;
  }
  return BoundPageDefault(context, page, message, wParam, lParam, kSearchDialogPage);
}

INT_PTR FindMarkerPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (PageNotify(page, message, wParam, lParam)) return TRUE;
  if (message == WM_COMMAND && LOWORD(wParam) == 2359) {
    OpenFindMarkerColorsDialog(context, page);
    return TRUE;
  }
  if (message == WM_COMMAND && (LOWORD(wParam) == 2358 || LOWORD(wParam) == 2357 || LOWORD(wParam) == 2356)) {
    EnableWindow(GetDlgItem(page, 2359), IsChecked(page, 2358));
    return TRUE;
  }
  const INT_PTR result = BoundPageDefault(context, page, message, wParam, lParam, kFindMarkerPage);
  if (message == WM_INITDIALOG || message == WMX_PAGE_RELOAD || message == WMX_PAGE_RESET) {
    ShowWindow(GetDlgItem(page, 2354), SW_HIDE);
    EnableWindow(GetDlgItem(page, 2354), FALSE);
    EnableWindow(GetDlgItem(page, 2359), IsChecked(page, 2358));
  }
  return result;
}

// --- Auto complete ---------------------------------------------------------------------------------
namespace {

// AutocompEnv: a u16 size, then bytes 6-7 the delay (ms), 8 the start count, 9 the tool-tip
// items, 13 the action without a list; AutocompEnv2 byte 0 the 1-9 key.
const ControlBinding kAutoCompletePage[] = {
    BindNumber(1778, TW_FIELD_OFFSET(env.AutocompEnv[6]), 2, 10, 2000, 500),   // "&Delay time :"
    BindNumber(1830, TW_FIELD(env.AutocompEnv[8]), 1, 255, 1),                // "Start &char count :"
    BindNumber(1835, TW_FIELD(env.AutocompEnv[9]), 1, 9, 3),                  // "Max items of t&ool tip :"
    BindCombo(1853, TW_FIELD(env.AutocompEnv[13]), 4, 0),                     // action without a list
    BindCombo(2216, TW_FIELD(env.AutocompEnv2), 2, 0),                        // "S&elect 1-9 key :"
    BindEnd(),
};

void FillAutoCompleteCombos(HWND page) {
  for (int id : {1778, 1830, 1835, 1853, 2216}) SendDlgItemMessageW(page, id, CB_RESETCONTENT, 0, 0);
  SendDlgItemMessageW(page, 1778, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"10"));
  for (int ms = 50; ms <= 1000; ms += 50) {
    WCHAR text[8];
    wsprintfW(text, L"%d", ms);
    SendDlgItemMessageW(page, 1778, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  static const char* const kStart[] = {"1", "2", "3", nullptr};
  static const char* const kTips[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", nullptr};
  static const char* const kAction[] = {"Default", "Show list", "Select list in hidden", "Search up/down",
                                        "Search up/down and any", nullptr};
  AddComboTexts(page, 1830, kStart);
  AddComboTexts(page, 1835, kTips);
  AddComboTexts(page, 1853, kAction);
  static const WCHAR* const kKeys[] = {L"Alt+1-9 (Enable key assign)", L"Alt+1-9 (Disable key assign)",
                                       L"1\x301C" L"9 (Disable inset number)"};
  for (const WCHAR* text : kKeys) SendDlgItemMessageW(page, 2216, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}

}  // namespace

INT_PTR EnvCompletionPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (PageNotify(page, message, wParam, lParam)) return TRUE;
  if (message == WM_INITDIALOG) FillAutoCompleteCombos(page);
  if (message == WM_COMMAND && LOWORD(wParam) == 1007) {   // the hidden "&Reset"
    BindingsReset(page, kAutoCompletePage);
    return TRUE;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == 1855) {   // "Complete at any dialogs..."
    OpenCompleteAnyDialog(context, page);
    return TRUE;
  }
  return BoundPageDefault(context, page, message, wParam, lParam, kAutoCompletePage);
}
