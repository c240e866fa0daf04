// The environment dialog's pages of the "User interface", "Environment" and "Other" groups:
// User interface, Cursor operation, Print, Advanced Env, Reader, Other, Compare, Help, Tags
// file, Associate and 64bit, Character Drawing and Bookmark.
#include <stdio.h>
#include <string.h>

#include <initializer_list>

// Before the file dialog's header: both bring the common dialogs, and only this one with
// the OLE types the print dialog's newer form needs.
#include "platform/LateBound.h"

#include "config/MenuBarRecord.h"
#include "config/SettingsAccessors.h"
#include "config/SettingsRecord.h"
#include "config/SettingsStore.h"
#include "dialogs/ApplySettings.h"
#include "dialogs/DialogControls.h"
#include "dialogs/EnvDialogIds.h"
#include "dialogs/EnvPageKit.h"
#include "dialogs/EnvPages.h"
#include "dialogs/EnvironmentDialog.h"
#include "dialogs/PagedDialog.h"
#include "dialogs/SettingsContext.h"
#include "draw/TextRenderer.h"
#include "files/FileDialog.h"
#include "platform/Messages.h"
#include "platform/RegistryTable.h"
#include "platform/ShellServices.h"
#include "platform/StringIds.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "shell/AppShell.h"
#include "shell/DialogFont.h"
#include "shell/DialogRunners.h"
#include "shell/EditorInstance.h"
#include "shell/EditorProcesses.h"
#include "shell/ProgramHost.h"
#include "markers/ColourMarkers.h"
#include "print/PrintDialogs.h"
#include "shell/ShellPaths.h"
#include "shell/WindowWrappers.h"

#include <commctrl.h>

#ifndef BCM_SETSHIELD
// Supplied for SDK headers that leave this message out because they target a Windows version
// before Vista. It is the button message that puts the elevation shield on a push button;
// LoadAssociatePage sends it.
#define BCM_SETSHIELD 0x160C
#endif

namespace {


// --- Print: the add-in radio or one of the four ways of the system's printing -------------------
const int kPrintRadios[] = {1220, 1206, 1204, 1205, 1161, 0};

// PrintAddin outranks PrintType: with the add-in on, radio 1220 is the one checked and PrintType
// is not shown at all. Otherwise PrintType 3 selects 1206, 0 selects 1204, 2 selects 1161, and 1
// or an unknown value falls through to 1205. StorePrintPage holds the reverse mapping, so the two
// must change together.
void LoadPrintPage(SettingsContext* context, HWND page) {
  const EnvFields& env = LiveSettings(context)->fields.env;
  // SetChecked is applied to one control at a time, so all five radios are cleared first;
  // otherwise a reload could leave the former choice checked beside the new one. The 0 at the end
  // of the list stops the loop.
  for (const int* id = kPrintRadios; *id; ++id) SetChecked(page, *id, false);
  if (env.PrintAddin) SetChecked(page, 1220, true);
  else SetChecked(page, env.PrintType == 3 ? 1206 : env.PrintType == 0 ? 1204 : env.PrintType == 2 ? 1161 : 1205, true);
  EnableItem(page, 1206, true);
  ShowWindow(GetDlgItem(page, 1458), SW_HIDE);
  ShowWindow(GetDlgItem(page, 2086), SW_SHOW);
  // The preview component is another product's: its version shows only once it is registered.
  const bool registered = IsPreviewRegistered() != 0;
  for (int id : {1459, 1458, 2086}) EnableItem(page, id, registered);
}

// "Use &Quillmark": only with the component there (it is registered from beside the program
// when it is not yet); without it the system's newer dialog is chosen instead.
void CheckPreviewChoice(SettingsContext* context, HWND page) {
  // The command also arrives when the radio is not the chosen one, and then there is nothing to
  // verify.
  if (!IsChecked(page, 1220)) return;
  PreviewClient client = {context->instance, nullptr};
  // The component is created only to learn whether that works, and the client is released at once
  // whatever the outcome. PrintAddin is not touched here; it follows from the radio when the page
  // is stored.
  const bool found = CreatePreviewComponent(&client, 1) != 0;
  ReleasePreviewClient(&client);
  if (found) return;
  AppMessageBox(context->instance, page, LoadResText(IDS_PRINT_ADDIN_MISSING), nullptr, MB_OK | MB_ICONEXCLAMATION);
  // The radios are changed by hand, so both halves of the switch are needed: clearing 1220 alone
  // would leave the group without a choice, and StorePrintPage would then keep the old PrintType.
  SetChecked(page, 1220, false);
  SetChecked(page, 1206, true);
}

// "&Version...": the component's own About box over the page.
void ShowPreviewAbout(SettingsContext* context, HWND page) {
  // Creating the component can take a while, so the wait cursor stays up until the About box has
  // closed. The earlier cursor is put back on the failure path too, because both branches run on
  // to the same end.
  HCURSOR kept = SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)));
  PreviewClient client = {context->instance, nullptr};
  if (CreatePreviewComponent(&client, 0)) PreviewAbout(&client, page);
  else AppMessageBox(context->instance, page, "Twpv.dll not installed.", nullptr, MB_OK | MB_ICONINFORMATION);
  ReleasePreviewClient(&client);
  SetCursor(kept);
  RefreshMouseCursor();
}

bool PrintPageCommand(SettingsContext* context, HWND page, int id, int) {
  switch (id) {
    case 1220:
      CheckPreviewChoice(context, page);
      return true;
    case 2086:
      ShowPreviewAbout(context, page);
      return true;
    default:
      return false;
  }
}

// When the add-in radio is checked none of the other four is, so PrintType keeps its previous
// value and the last system printing choice survives a period with the add-in.
void StorePrintPage(SettingsContext* context, HWND page) {
  EnvFields& env = LiveSettings(context)->fields.env;
  env.PrintAddin = IsChecked(page, 1220);
  if (IsChecked(page, 1206)) env.PrintType = 3;
  else if (IsChecked(page, 1204)) env.PrintType = 0;
  else if (IsChecked(page, 1205)) env.PrintType = 1;
  else if (IsChecked(page, 1161)) env.PrintType = 2;
}

// --- Reader --------------------------------------------------------------------------------------
const ControlBinding kReaderPage[] = {
    BindCheck(2388, TW_FIELD(env.ExEnv2[76]), 0, 0),   // "Enable a&ccessibility"
    BindCheck(2389, TW_FIELD(env.ExEnv2[77]), 0, 0),   // "Text only &history menu"
    BindEnd(),
};

// Posts to the History page what a click on its control 1332 would send: the id in the low word,
// and 0, which is BN_CLICKED, in the high word. Being posted, it is handled after the current
// message is finished. The checks cover a frame without a page set, a set too short to hold that
// page, and a page whose window has not been created yet.
void TellHistoryPage(HWND page) {
  PageSetDescriptor* pages = PageSetOfFrame(GetParent(page));
  if (pages && pages->pageCount > ENV_PAGE_HISTORY && pages->slots[ENV_PAGE_HISTORY].window)
    PostMessageW(pages->slots[ENV_PAGE_HISTORY].window, WM_COMMAND, 1332, 0);
}

// --- Compare (Compfile: the record's [0] bit 1, [1] bit 3, [2] bit 6, [3] bit 2 cleared, [4] bit 5 cleared)
const ControlBinding kComparePage[] = {
    BindCheck(1331, TW_FIELD(env.CompfileFirst), 0, 1),   // "Show &dialog always at Compare File"
    BindCheck(1505, TW_FIELD(env.Compfile[0]), 0, 0),     // "Ignore &space and tab"
    BindCheck(1332, TW_FIELD(env.Compfile[3]), 0, 1),     // "&Case sensitive"
    BindCheck(1824, TW_FIELD(env.Compfile[1]), 0, 0),     // "Ignore &null line"
    BindCheck(2109, TW_FIELD(env.Compfile[4]), 0, 1),     // "Set c&olormarker at different text"
    BindCheck(2205, TW_FIELD(env.Compfile[2]), 0, 0),     // "Always compare from file &top"
    BindEnd(),
};

}  // namespace

namespace {

void ResetPrintPage(SettingsContext*, HWND page) {
  for (const int* id = kPrintRadios; *id; ++id) SetChecked(page, *id, false);
  SetChecked(page, 1206, true);
}

// The routines are given by position: load, store, reset, command, and two further slots that the
// tables in this file leave null. Load fills the controls from the live record, and store writes
// them back. The reset routines change controls only, so defaults reach the settings no sooner
// than the next store.
const EnvPageRoutines kPrintRoutines = {LoadPrintPage, StorePrintPage, ResetPrintPage, PrintPageCommand, nullptr,
                                        nullptr};

}  // namespace

INT_PTR PrintPageProc(SettingsContext* c, HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return RunEnvPage(kPrintRoutines, c, w, m, wp, lp);
}

// Adds to the bound page a message to the History page whenever "Text only history menu" may have
// changed. A click on 2389 is answered here and goes no further; the checkbox state itself is read
// when the page is stored.
INT_PTR ReaderPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (PageNotify(page, message, wParam, lParam)) return TRUE;
  if (message == WM_COMMAND && LOWORD(wParam) == 2389) {
    TellHistoryPage(page);
    return TRUE;
  }
  const INT_PTR result = BoundPageDefault(context, page, message, wParam, lParam, kReaderPage);
  // A reset sets the checkbox from code, which produces no click notification, so the History page
  // has to be told separately. It comes after BoundPageDefault so that the box already shows its
  // default.
  if (message == WMX_PAGE_RESET) TellHistoryPage(page);
  return result;
}

// This page has no settings of its own, hence the null binding table. Its hint depends on the
// Advanced checkbox of the parent frame, which is read once, when the page is created.
INT_PTR OtherPageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (PageNotify(page, message, wParam, lParam)) return TRUE;
  if (message == WM_INITDIALOG) {
    HWND frame = GetParent(page);
    const bool advanced = IsDlgButtonChecked(frame, IDC_ENV_ADVANCED) == BST_CHECKED;
    SetDlgItemTextText(page, IDC_ENV_OTHER_HINT,
                       advanced ? "Open tree to view Other environment." : "Check Advanced to view Other environment.");
  }
  return BoundPageDefault(context, page, message, wParam, lParam, nullptr);
}

// Marked differences need no blank-line or space rule of their own: those two boxes give
// way to the colour marker's settings.
void CompareEnabling(HWND page) {
  // Colour marking and the two ignore rules exclude each other: with 2109 checked the marker
  // settings button 2123 is enabled while 1824 and 1505 are greyed, and the reverse holds when it
  // is cleared.
  const bool marking = IsChecked(page, 2109);
  EnableItem(page, 2123, marking);
  EnableItem(page, 1824, !marking);
  EnableItem(page, 1505, !marking);
}

INT_PTR ComparePageProc(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (PageNotify(page, message, wParam, lParam)) return TRUE;
  if (message == WM_COMMAND && LOWORD(wParam) == 2109) {
    CompareEnabling(page);
    return TRUE;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == 2123) {
    if (context->instance) EditColorMarkerSettings(context->instance);
    return TRUE;
  }
  // The bindings must run first, since CompareEnabling reads the state of 2109 that they have just
  // set. It is called for the three messages that can set the box from code, because no click
  // arrives then.
  const INT_PTR result = BoundPageDefault(context, page, message, wParam, lParam, kComparePage);
  if (message == WM_INITDIALOG || message == WMX_PAGE_RELOAD || message == WMX_PAGE_RESET) CompareEnabling(page);
  return result;
}

// --- User interface -------------------------------------------------------------------------------
namespace {

// The two trackbars, 1043 and 1044, are missing here because the load, store and reset routines
// handle them by hand. For the combo, the entry index is the stored value of Half, with 10 as the
// largest, so the order in which LoadUserInterfacePage adds the entries matters.
const ControlBinding kUserInterfacePage[] = {
    BindCombo(1389, TW_FIELD(env.Half), 10, 0),                  // "&PageUp/PageDown scroll:"
    BindCheck(464, TW_FIELD(env.InactiveClick), 0, 0),           // "Cursor must &move at clicked position ..."
    BindCheck(1034, TW_FIELD(env.DontMoveCur), 0, 0),            // "&Don't move cursor when scrolling"
    BindCheck(1040, TW_FIELD(env.ExScroll), 0, 0),               // "&Smooth scroll"
    BindCheck(1050, TW_FIELD(env.SmoothScroll), 0, 0),           // "Custom level"
    BindCheck(1048, TW_FIELD(env.SmoothPage), 0, 1),             // "With PageUp/Down"
    BindCheck(1134, TW_FIELD(env.SmoothEdit[0]), 0, 0),          // "Smooth scroll at Insert/D&elete operations"
    BindCheck(1331, TW_FIELD(env.SmoothEdit[1]), 0, 0),          // "Smooth scroll at &Wheel auto scroll"
    BindCheck(485, TW_FIELD(env.FileCaseSense), 0, 0),           // "Display L&owercase at filename"
    BindEnd(),
};

// Works in two levels. Smooth scroll (1040) governs the boxes 1050 and 1048, and each of those
// governs its own group of three controls. A group needs both its box and 1040, so a box that is
// still checked under a cleared 1040 does not keep its trackbar enabled.
void UserInterfaceEnabling(HWND page) {
  const bool smooth = IsChecked(page, 1040);
  EnableItem(page, 1050, smooth);
  EnableItem(page, 1048, smooth);
  for (int id : {1043, 1046, 1047}) EnableItem(page, id, smooth && IsChecked(page, 1050));
  for (int id : {1044, 1049, 1051}) EnableItem(page, id, smooth && IsChecked(page, 1048));
}

// The PageUp/PageDown level is a 32-bit number kept in four bytes from ExEnv2[50]. It is copied
// with memcpy because the record has no int32_t member there to read; StoreUserInterfacePage
// writes it the same way.
int32_t PageSmoothLevel(const EnvFields& env) {
  int32_t level;
  memcpy(&level, &env.ExEnv2[50], 4);
  return level;
}

void LoadUserInterfacePage(SettingsContext* context, HWND page) {
  const EnvFields& env = LiveSettings(context)->fields.env;
  // The page can be loaded more than once, so the list is emptied first; otherwise the entries
  // would be doubled.
  SendDlgItemMessageW(page, 1389, CB_RESETCONTENT, 0, 0);
  SendDlgItemMessageW(page, 1389, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"1 page"));
  SendDlgItemMessageW(page, 1389, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"1/2 page"));
  // Starting at 2 makes the line count equal to the entry index: "1 page" is 0, "1/2 page" is 1,
  // and "Leave 2 lines" is 2, up to "Leave 10 lines" at 10. A stored Half of 5 therefore selects
  // "Leave 5 lines" without any conversion.
  for (int n = 2; n <= 10; ++n) {
    WCHAR text[32];
    wsprintfW(text, L"Leave %d lines", n);
    SendDlgItemMessageW(page, 1389, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  BindingsLoad(page, LiveSettings(context), kUserInterfacePage);
  // A value past the last entry has no text to show and falls back to "1 page". The entries have
  // to exist before this selection and the one made by BindingsLoad.
  if (env.Half > 10) SendDlgItemMessageW(page, 1389, CB_SETCURSEL, 0, 0);
  // A negative stored level is shown as position 0, here and for the page level below. The next
  // store then writes the position shown, so the negative value does not survive an OK.
  SetTrackBarRangePos(page, 1043, 10, 1, env.SmoothLevel < 0 ? 0 : env.SmoothLevel);
  const int32_t pageLevel = PageSmoothLevel(env);
  SetTrackBarRangePos(page, 1044, 11, 1, pageLevel < 0 ? 0 : pageLevel);
  UserInterfaceEnabling(page);
}

void StoreUserInterfacePage(SettingsContext* context, HWND page) {
  EnvFields& env = LiveSettings(context)->fields.env;
  BindingsStore(page, LiveSettings(context), kUserInterfacePage);
  env.SmoothLevel = static_cast<int32_t>(SendDlgItemMessageW(page, 1043, TBM_GETPOS, 0, 0));
  const int32_t pageLevel = static_cast<int32_t>(SendDlgItemMessageW(page, 1044, TBM_GETPOS, 0, 0));
  memcpy(&env.ExEnv2[50], &pageLevel, 4);
}

// The trackbars are outside the binding table, so their defaults, 5 for ordinary scrolling and 0
// for the page keys, are set here. The enabling comes last because it reads the boxes that
// BindingsReset has just changed.
void ResetUserInterfacePage(SettingsContext*, HWND page) {
  BindingsReset(page, kUserInterfacePage);
  SendDlgItemMessageW(page, 1043, TBM_SETPOS, TRUE, 5);
  SendDlgItemMessageW(page, 1044, TBM_SETPOS, TRUE, 0);
  UserInterfaceEnabling(page);
}

// Only the three boxes that UserInterfaceEnabling reads are handled; false tells the caller that
// any other command was not dealt with here.
bool UserInterfaceCommand(SettingsContext*, HWND page, int id, int) {
  if (id != 1040 && id != 1048 && id != 1050) return false;
  UserInterfaceEnabling(page);
  return true;
}

const EnvPageRoutines kUserInterfaceRoutines = {LoadUserInterfacePage, StoreUserInterfacePage, ResetUserInterfacePage,
                                                UserInterfaceCommand, nullptr, nullptr};

}  // namespace

INT_PTR UserInterfacePageProc(SettingsContext* c, HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return RunEnvPage(kUserInterfaceRoutines, c, w, m, wp, lp);
}

// --- Cursor operation -------------------------------------------------------------------------------
namespace {

const int kFastScrollRadios[] = {114, 164, 165, 0};
const int kClickTargetRadios[] = {2207, 2205, 0};   // ExEnv2[38]: 0 the left, 1 the middle
const ControlBinding kCursorPage[] = {
    BindCheck(123, TW_FIELD(env.AccelCursor), 0, 0),            // "A&ccelerate cursor movement"
    BindRadio(kFastScrollRadios, TW_FIELD(env.FastScroll), 0, 1),
    BindCheck(1920, TW_FIELD(env.ExEnv2[0]), 0, 1),             // "Right-button key assign is button &up"
    BindCheck(2273, TW_FIELD(env.SpecialFlags), 0x100000, 0),   // "Cursor &move when Right-button click"
    BindRadio(kClickTargetRadios, TW_FIELD(env.ExEnv2[38]), 0, 1),
    BindEnd(),
};

// The repeat and delay times as their trackbars give them, in milliseconds.
int RepeatTimeAt(int position) { return 10 + 2 * position; }
// Position 20, the one ResetCursorPage sets on both bars, gives 300 here and 50 for the repeat
// time. LoadCursorPage applies both formulas in reverse, so a change here needs the same change
// there.
int RepeatDelayAt(int position) { return 100 + 10 * position; }

// The field holds 0 when no percentage is chosen, and otherwise ten times the percentage plus 1.
// The added 1 lets a chosen 0 percent, stored as 1, be told from no choice. As with
// PageSmoothLevel, the four bytes are copied out of ExEnv2.
int32_t CaretPercentField(const EnvFields& env) {
  int32_t field;
  memcpy(&field, &env.ExEnv2[28], 4);
  return field;
}

// Three independent groups: the repeat and delay controls follow the acceleration box 123, the
// line count follows radio 1731, and the percentage follows radio 1738.
void CursorEnabling(HWND page) {
  const bool accelerate = IsChecked(page, 123);
  for (int id : {1030, 532, 529, 1031, 1032, 531, 528, 1033}) EnableItem(page, id, accelerate);
  for (int id : {1732, 1733, 1734}) EnableItem(page, id, IsChecked(page, 1731));
  for (int id : {1735, 1736, 1737}) EnableItem(page, id, IsChecked(page, 1738));
}

// Sets all four scroll-start radios, so exactly the one named ends up checked. An id outside the
// list would clear them all, which StoreCursorPage treats as CaretKeeps 1 without a percentage.
void ChooseScrollStart(HWND page, int radio) {
  for (int id : {1380, 452, 1738, 1731}) SetChecked(page, id, id == radio);
}

void LoadCursorPage(SettingsContext* context, HWND page) {
  const EnvFields& env = LiveSettings(context)->fields.env;
  BindingsLoad(page, LiveSettings(context), kCursorPage);
  // Integer division picks the trackbar step at or below the stored time: 30 ms gives position 10,
  // while 35 ms gives 12 and is stored again as 34 on the next OK.
  SetTrackBarRangePos(page, 532, 40, 5, (env.RepeatTime - 10) / 2);
  SetTrackBarRangePos(page, 531, 40, 5, (env.RepeatDelay - 100) / 10);
  const int32_t percent = CaretPercentField(env);
  const int keeps = env.CaretKeeps;
  // CaretKeeps and the percentage field select the radio together. CaretKeeps 0 is 1380; 1 is 452,
  // or 1738 when the percentage field is not 0; anything above 1 is 1731, with the line count
  // stored one higher than it is shown.
  ChooseScrollStart(page, keeps == 0 ? 1380 : keeps == 1 ? (percent ? 1738 : 452) : 1731);
  // Undoes the encoding made by the store: a field of 251 shows 25. Without a stored percentage
  // the control offers 10, the same number that ResetCursorPage puts in.
  SetUpDownRangePos(page, 1736, 0, 50, percent ? (percent - 1) / 10 : 10);
  // A CaretKeeps of 4 shows 3 lines. For 0 and 1, which are not line counts, 1 is offered.
  SetUpDownRangePos(page, 1733, 1, 1000, keeps > 1 ? keeps - 1 : 1);
  // The click target means something only with the caret between characters.
  const bool between = !env.Arrow && env.DosCaretInv;
  for (int id : {2206, 2205, 2207}) EnableItem(page, id, between);
  CursorEnabling(page);
}

void StoreCursorPage(SettingsContext* context, HWND page) {
  EnvFields& env = LiveSettings(context)->fields.env;
  BindingsStore(page, LiveSettings(context), kCursorPage);
  const int repeat = RepeatTimeAt(static_cast<int>(SendDlgItemMessageW(page, 532, TBM_GETPOS, 0, 0)));
  const int delay = RepeatDelayAt(static_cast<int>(SendDlgItemMessageW(page, 531, TBM_GETPOS, 0, 0)));
  env.RepeatTime = repeat < 10 ? 10 : repeat;
  env.RepeatDelay = delay < 100 ? 100 : delay;
  // Stays 0 unless the percentage radio is chosen, and is written below in every case. A
  // percentage left from an earlier choice is thereby cleared; otherwise the next load would show
  // 1738 where 452 was meant.
  int32_t percent = 0;
  if (IsChecked(page, 1380)) {
    env.CaretKeeps = 0;
  } else if (IsChecked(page, 1738)) {
    int n = GetDlgItemNumber(page, 1735);
    // The edit accepts typed numbers, so the limits of the up-down control are applied again here:
    // 70 is stored as 50, which becomes 501 in the field.
    n = n < 0 ? 0 : n > 50 ? 50 : n;
    env.CaretKeeps = 1;
    percent = n * 10 + 1;
  } else if (IsChecked(page, 1731)) {
    int n = GetDlgItemNumber(page, 1732);
    n = n < 1 ? 1 : n > 1000 ? 1000 : n;
    // The line count is stored plus one because 0 and 1 already have meanings of their own: 1 line
    // becomes 2, and the largest count, 1000, becomes 1001, which fits the 16-bit field.
    env.CaretKeeps = static_cast<uint16_t>(n + 1);
  } else {
    env.CaretKeeps = 1;
  }
  memcpy(&env.ExEnv2[28], &percent, 4);
}

// The four scroll-start radios, their two numbers and the trackbars are not in the binding table
// and get their defaults here. 452 is the choice that is stored as CaretKeeps 1 with no
// percentage.
void ResetCursorPage(SettingsContext*, HWND page) {
  BindingsReset(page, kCursorPage);
  ChooseScrollStart(page, 452);
  SetDlgItemInt(page, 1732, 1, FALSE);
  SetDlgItemInt(page, 1735, 10, FALSE);
  for (int bar : {532, 531}) SetTrackBarRangePos(page, bar, 40, 5, 20);
  CursorEnabling(page);
}

bool CursorCommand(SettingsContext*, HWND page, int id, int) {
  switch (id) {
    case 123: case 1380: case 452: case 1738: case 1731:
      CursorEnabling(page);
      return true;
    default:
      return false;
  }
}

// Shows the time in milliseconds for the bar that moved, using the same formulas as the store, so
// the number displayed is the one that will be saved. Other trackbars are ignored.
void EchoTrackBar(HWND page, HWND bar) {
  const int position = static_cast<int>(SendMessageW(bar, TBM_GETPOS, 0, 0));
  const int id = GetDlgCtrlID(bar);
  if (id == 532) SetDlgItemInt(page, 529, RepeatTimeAt(position), FALSE);
  else if (id == 531) SetDlgItemInt(page, 528, RepeatDelayAt(position), FALSE);
}

const EnvPageRoutines kCursorRoutines = {LoadCursorPage, StoreCursorPage, ResetCursorPage, CursorCommand, nullptr,
                                         nullptr};

}  // namespace

INT_PTR CursorOperationPageProc(SettingsContext* c, HWND w, UINT m, WPARAM wp, LPARAM lp) {
  // For this message lParam is the window of the control that sent it, and null for a window's own
  // scroll bar, so the test lets only trackbar movements through to EchoTrackBar.
  if (m == WM_HSCROLL && lp) {
    EchoTrackBar(w, reinterpret_cast<HWND>(lp));
    return TRUE;
  }
  return RunEnvPage(kCursorRoutines, c, w, m, wp, lp);
}

// --- Advanced Env ------------------------------------------------------------------------------------
namespace {

const int kMacroDialogRadios[] = {2267, 2268, 0};   // ExEnv2[42]: 0 the own dialog, 1 the browse dialog
const ControlBinding kAdvancedEnvPage[] = {
    BindCheck(1155, TW_FIELD(env.LimitationExe), 0, 0),               // "L&imit number of Vessa execution"
    BindNumber(1157, TW_FIELD(env.LimitationExeNum), 3, 10000, 30),   // "Limit to"
    BindRadio(kMacroDialogRadios, TW_FIELD(env.ExEnv2[42]), 0, 0),
    BindEnd(),
};

// Two independent groups: the controls of the execution limit follow 1155, and those of the dialog
// font, the Meiryo UI box 2265 among them, follow 1704.
void AdvancedEnvEnabling(HWND page) {
  for (int id : {1157, 1158, 1192, 1193}) EnableItem(page, id, IsChecked(page, 1155));
  for (int id : {1706, 1705, 2266, 1707, 2265}) EnableItem(page, id, IsChecked(page, 1704));
}

// Being called at all means that a font with the requested name exists. The flag is reached
// through the LPARAM that MeiryoInstalled passes.
int CALLBACK FindFaceProc(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  // Returning 0 ends the enumeration, as one match is enough.
  return 0;
}

// DEFAULT_CHARSET together with a face name asks for that face in whatever character sets it has,
// so the answer does not depend on the system's language. If nothing matches, the callback is not
// run and found stays false.
bool MeiryoInstalled() {
  LOGFONTW font = {};
  font.lfCharSet = DEFAULT_CHARSET;
  lstrcpyW(font.lfFaceName, L"Meiryo UI");
  bool found = false;
  HDC dc = GetDC(nullptr);
  EnumFontFamiliesExW(dc, &font, FindFaceProc, reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, dc);
  return found;
}

// Through the settings store, which in the program is the same Env key that the dialogs
// read their font from (platform/ShellServices.h), and in tests the tests' own.
DWORD StoredDlgFont() {
  HKEY key = OpenSettingsKey("Env", 0);
  const DWORD value = QuerySettingDword(key, "DlgFont", 0);
  CloseSettingsKey(key);
  return value;
}

void LoadAdvancedEnvPage(SettingsContext* context, HWND page) {
  int meiryo = 0;
  // A decoded size of 0 stands for no dialog font of its own: box 1704 is then cleared, and 9 is
  // offered as the size to start from. The store writes size 0 again when the box is cleared.
  const int size = DecodeDlgFont(StoredDlgFont(), &meiryo);
  SetChecked(page, 1704, size != 0);
  SetUpDownRangePos(page, 1705, 5, 32, size ? size : 9);
  SetChecked(page, 2265, meiryo != 0);
  // The range is set before BindingsLoad so that the stored limit is put in after the 30 given
  // here. The numbers 3, 10000 and 30 repeat those of the 1157 binding and must stay equal to
  // them.
  SetUpDownRangePos(page, 1158, 3, 10000, 30);
  BindingsLoad(page, LiveSettings(context), kAdvancedEnvPage);
  for (int id : {2269, 2267, 2268}) {
    ShowWindow(GetDlgItem(page, id), SW_SHOW);
    EnableWindow(GetDlgItem(page, id), TRUE);
  }
  AdvancedEnvEnabling(page);
}

void StoreAdvancedEnvPage(SettingsContext* context, HWND page) {
  BindingsStore(page, LiveSettings(context), kAdvancedEnvPage);
  // The dialog font lives outside the record: it is written here, and only when it moved.
  int size = 0;
  if (IsChecked(page, 1704)) {
    size = GetDlgItemNumber(page, 1706);
    // A 0 read from the edit becomes the usual 9 rather than the minimum; other values are brought
    // into 5 to 32, so 3 gives 5 and 40 gives 32. With 1704 cleared this is skipped, and the size
    // stays 0.
    size = size == 0 ? 9 : size < 5 ? 5 : size > 32 ? 32 : size;
  }
  const DWORD stored = StoredDlgFont();
  // The new value is built from the stored one, the size and the Meiryo UI box, and then compared
  // with the stored one. If they are equal, the key is not opened for writing.
  const DWORD value = EncodeDlgFont(stored, size, IsChecked(page, 2265));
  if (value == stored) return;
  HKEY key = OpenSettingsKey("Env", 1);
  WriteSettingDword(key, "DlgFont", value);
  CloseSettingsKey(key);
}

void ResetAdvancedEnvPage(SettingsContext*, HWND page) {
  BindingsReset(page, kAdvancedEnvPage);
  SetChecked(page, 1704, false);
  SetDlgItemInt(page, 1706, 9, FALSE);
  SetChecked(page, 2265, false);
  AdvancedEnvEnabling(page);
}

bool AdvancedEnvCommand(SettingsContext* context, HWND page, int id, int) {
  switch (id) {
    case 2265:
      // Availability is checked only when the box is being switched on. If the font is not there,
      // the box is cleared again, so the store does not record it.
      if (IsChecked(page, 2265) && !MeiryoInstalled()) {
        AppMessageBox(context->instance, page, "Not found font of Meiryo UI.", nullptr, MB_ICONERROR);
        SetChecked(page, 2265, false);
      }
      return true;
    case 1155: case 1704:
      AdvancedEnvEnabling(page);
      return true;
    default:
      return false;
  }
}

const EnvPageRoutines kAdvancedEnvRoutines = {LoadAdvancedEnvPage, StoreAdvancedEnvPage, ResetAdvancedEnvPage,
                                              AdvancedEnvCommand, nullptr, nullptr};

// --- Help: six help files, each an edit and its browse button ----------------------------------------
struct HelpFileRow {
  int edit, browse;
};
// The position in this list is the number passed to ReadHelpFileSetting and WriteHelpFileSetting.
// Reordering the rows would attach the stored paths to other edits.
const HelpFileRow kHelpFiles[6] = {{144, 332}, {350, 351}, {471, 472}, {2165, 2166}, {2162, 1773}, {2163, 2164}};

void LoadHelpPage(SettingsContext*, HWND page) {
  for (int i = 0; i < 6; ++i) {
    char path[260] = "";
    ReadHelpFileSetting(i, path, sizeof path);
    // 259 characters and the terminating null fill the 260-byte buffers that the load and store
    // routines use.
    SendDlgItemMessageW(page, kHelpFiles[i].edit, EM_LIMITTEXT, 259, 0);
    SetDlgItemTextText(page, kHelpFiles[i].edit, path);
  }
}

void StoreHelpPage(SettingsContext*, HWND page) {
  for (int i = 0; i < 6; ++i) {
    char path[260] = "", stored[260] = "";
    GetDlgItemTextText(page, kHelpFiles[i].edit, path, sizeof path);
    // Normalised before the comparison, so retyping a stored path with forward slashes does not
    // count as a change. Only paths that differ are written.
    SlashToBackslash(path);
    ReadHelpFileSetting(i, stored, sizeof stored);
    if (strcmp(path, stored) != 0) WriteHelpFileSetting(i, path);
  }
}

void ResetHelpPage(SettingsContext*, HWND page) {
  for (const HelpFileRow& row : kHelpFiles) SetDlgItemTextText(page, row.edit, "");
}

// Finds the row whose browse button was pressed. A cancelled file dialog leaves the edit as it
// was, but the command still counts as handled. The chosen path goes only into the edit, and
// StoreHelpPage saves it.
bool HelpCommand(SettingsContext* context, HWND page, int id, int) {
  for (const HelpFileRow& row : kHelpFiles) {
    if (row.browse != id) continue;
    char path[1040] = "";
    if (ChooseFileDialog(&context->instance->fileDialog, "*.HLP;*.CHM;*.COL", path, 0, nullptr, nullptr, page)) {
      SetDlgItemTextText(page, row.edit, path);
      SetFocus(GetDlgItem(page, row.edit));
    }
    return true;
  }
  return false;
}

const EnvPageRoutines kHelpRoutines = {LoadHelpPage, StoreHelpPage, ResetHelpPage, HelpCommand, nullptr, nullptr};

// --- Tags file ----------------------------------------------------------------------------------------
const ControlBinding kTagsPage[] = {
    BindCheck(1161, TW_FIELD(env.TagsSearchRoot), 0, 0),           // "&Search parent folder"
    BindCheck(1331, TW_FIELD(env.TagsCmode[0]), 0, 0),             // "&C language mode"
    BindCheckInverted(1332, TW_FIELD(env.TagsCmode[1]), 0, 1),     // "Case &sensitive"
    BindCheck(2347, TW_FIELD(env.ExEnv2[70]), 0, 0),               // "Always show &dialog"
    BindEnd(),
};

// The file name is kept apart from the settings record, so it is read and written by its own pair
// of functions while the four boxes go through the bindings. One of them, "Case sensitive", is
// bound inverted: checked means that TagsCmode[1] is off.
void LoadTagsPage(SettingsContext* context, HWND page) {
  char name[260];
  ReadTagsFileName(name, sizeof name);
  SendDlgItemMessageW(page, 435, EM_LIMITTEXT, 259, 0);
  SetDlgItemTextText(page, 435, name);
  BindingsLoad(page, LiveSettings(context), kTagsPage);
}

void StoreTagsPage(SettingsContext* context, HWND page) {
  BindingsStore(page, LiveSettings(context), kTagsPage);
  char name[260] = "", stored[260];
  GetDlgItemTextText(page, 435, name, sizeof name);
  SlashToBackslash(name);
  ReadTagsFileName(stored, sizeof stored);
  // The name is written only if it differs after its slashes have been converted; an unchanged
  // page leaves the stored name alone.
  if (strcmp(name, stored) != 0) WriteTagsFileName(name);
}

void ResetTagsPage(SettingsContext*, HWND page) {
  BindingsReset(page, kTagsPage);
  // "Tags" is the default name. It is only put into the edit here and is saved by the next store.
  SetDlgItemTextText(page, 435, "Tags");
}

const EnvPageRoutines kTagsRoutines = {LoadTagsPage, StoreTagsPage, ResetTagsPage, nullptr, nullptr, nullptr};

// --- Associate: buttons that start the setup program ------------------------------------------------
struct SetupSwitch {
  int button;
  const char* parameter;
};
const SetupSwitch kSetupSwitches[] = {{1498, "/A"}, {1499, "/L"}, {1500, "/M"}};

void LoadAssociatePage(SettingsContext*, HWND page) {
  if (g_fRegIni) {
    // Associations live in the system registry, which the INI mode must leave alone.
    DisableAllChildren(page);
    // DisableAllChildren has greyed the explanation as well, so its control is enabled again to
    // keep the text readable. The early return also skips the shields, since the buttons can no
    // longer be used.
    EnableWindow(GetDlgItem(page, 2228), TRUE);
    SetDlgItemTextText(page, 2228, "Can not change association at TAKEOUT mode.");
    return;
  }
  // A false flag can mean an older Windows or flags not yet determined, so they are determined
  // before the flag is relied on. The shield message is sent only from Vista on, where buttons
  // understand it.
  if (!g_fVistaOrLater) InitOsVersionFlags();
  if (g_fVistaOrLater)
    for (const SetupSwitch& s : kSetupSwitches) SendDlgItemMessageW(page, s.button, BCM_SETSHIELD, 0, TRUE);
}

bool AssociateCommand(SettingsContext* context, HWND page, int id, int) {
  for (const SetupSwitch& s : kSetupSwitches) {
    if (s.button != id) continue;
    // Repeats the load routine's rule at the point of action: in INI mode setup is not started,
    // even if the command arrives in spite of the disabled buttons.
    if (g_fRegIni) return true;
    // The current directory is changed only for the launch and put back before any message box
    // appears, whether or not the launch worked.
    ResetCurrentDirectory();
    const INT_PTR started =
        reinterpret_cast<INT_PTR>(ShellExecuteText(page, nullptr, "twsetup.exe", s.parameter, "", SW_SHOWNORMAL));
    RestoreCurrentDirectory(context->instance);
    // ShellExecute reports success with a value above 32; anything up to 32 is an error code.
    if (started <= 32) AppMessageBox(context->instance, page, "TwSetup.exe launch error", nullptr, MB_ICONERROR);
    return true;
  }
  return false;
}

// The page holds no settings, so store and reset are empty functions; all its work is in loading
// and in the button commands.
const EnvPageRoutines kAssociateRoutines = {LoadAssociatePage, [](SettingsContext*, HWND) {}, [](SettingsContext*, HWND) {},
                                            AssociateCommand, nullptr, nullptr};

// --- 64bit: the options of the 32-bit bridge ---------------------------------------------------------
const ControlBinding kX64Page[] = {
    BindCheck(1957, TW_FIELD(env.X64), 0x1, 0),   // "Enable load 32bit &DLL at loaddll macro"
    BindCheck(1958, TW_FIELD(env.X64), 0x2, 0),   // "Enable load 32bit &filter module(*.twf)"
    BindEnd(),
};

bool BridgeImageFound() {
  // The extra 32 characters leave room for the 14-character file name and its null. The name is
  // appended without a separator, so the folder text has to end with one.
  char path[MAX_PATH + 32];
  GetProgramFolder(path);
  strcat(path, "TwDll64x32.bin");
  return FileExists(path) != 0;
}

// The file is looked for at each load, so a bridge added later is noticed when the page is next
// loaded. In the found case the message text is cleared, because an earlier load may have set it.
void LoadX64Page(SettingsContext* context, HWND page) {
  if (BridgeImageFound()) {
    BindingsLoad(page, LiveSettings(context), kX64Page);
    SetDlgItemTextText(page, 1959, "");
    return;
  }
  // Without the bridge the options cannot work: OK stores them off.
  for (int id : {1957, 1958}) {
    SetChecked(page, id, false);
    EnableItem(page, id, false);
  }
  SetDlgItemTextText(page, 1959, "Error : Not found TwDll64x32.bin.");
}

void StoreX64Page(SettingsContext* context, HWND page) { BindingsStore(page, LiveSettings(context), kX64Page); }
// Both defaults are off, so a reset agrees with the cleared boxes of a page without the bridge.
void ResetX64Page(SettingsContext*, HWND page) { BindingsReset(page, kX64Page); }

const EnvPageRoutines kX64Routines = {LoadX64Page, StoreX64Page, ResetX64Page, nullptr, nullptr, nullptr};

}  // namespace

INT_PTR AdvancedEnvPageProc(SettingsContext* c, HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return RunEnvPage(kAdvancedEnvRoutines, c, w, m, wp, lp);
}
INT_PTR HelpPageProc(SettingsContext* c, HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return RunEnvPage(kHelpRoutines, c, w, m, wp, lp);
}
INT_PTR TagsFilePageProc(SettingsContext* c, HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return RunEnvPage(kTagsRoutines, c, w, m, wp, lp);
}
INT_PTR AssociatePageProc(SettingsContext* c, HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return RunEnvPage(kAssociateRoutines, c, w, m, wp, lp);
}
INT_PTR X64PageProc(SettingsContext* c, HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return RunEnvPage(kX64Routines, c, w, m, wp, lp);
}

// --- Character Drawing -------------------------------------------------------------------------------
// The rendering options are one field, DWrite: 0x40 accelerated drawing, bits 1-3 the
// antialias type, 8-11 the contrast and 12-15 the ClearType level (0 standard, else the
// entry), 0x80 flicker-less drawing, 16-23 the proportional pitch extension in percent.
// The accelerated renderer's support library (TwDWrite.dll beside the program) is another
// product's: checking the option tries to load it and tells its version, or that it could
// not be loaded; without it the option is saved off. The preview is drawn with GDI.
namespace {

const ControlBinding kCharacterDrawingPage[] = {
    BindCombo(2303, TW_FIELD(env.ExEnv2[48]), 1, 0),   // "Tab-character &Minimum width (if Proportional):"
    BindEnd(),
};
const int kPitchExtensions[] = {0, 1, 2, 3, 4, 6, 8, 10, 15, 20, 25, 30, 40, 50};
const int kAcceleratedControls[] = {2252, 2253, 2254, 2255, 2261, 2256, 2257, 2262, 2263, 2264, 2277, 0};

// Adds an optional first entry and then the percentages from one bound to the other, both
// included. For the contrast this makes "(Standard)" plus 0% to 140% in tens, 16 entries, exactly
// what a 4-bit index can hold; a longer list would not fit the DWrite field.
void AddPercentEntries(HWND page, int combo, const char* first, int from, int to, int step) {
  if (first) SendDlgItemMessageA(page, combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(first));
  for (int n = from; n <= to; n += step) {
    char text[16];
    wsprintfA(text, "%u%%", n);
    SendDlgItemMessageA(page, combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
}

int Selected(HWND page, int combo) { return static_cast<int>(SendDlgItemMessageW(page, combo, CB_GETCURSEL, 0, 0)); }

// Begins with the stored value and replaces only the bits the page controls, so the remaining
// ones, such as bit 0 and bits 24 to 31, are carried over. Starting from 0, with acceleration on,
// type 4, contrast entry 3, level entry 2, no flicker-less drawing and pitch entry 5 (4 percent),
// the result is 0x42348.
uint32_t ComposeDWrite(HWND page, uint32_t stored) {
  uint32_t v = stored;
  v = IsChecked(page, 2252) ? v | 0x40 : v & ~0x40u;
  const int type = Selected(page, 2254);
  if (type >= 0) {
    v = (v & ~0xEu) | (static_cast<uint32_t>(type & 7) << 1);
    v = (v & ~0xF00u) | (static_cast<uint32_t>(Selected(page, 2261) & 0xF) << 8);
  } else {
    // No type is selected when the combo is empty, as LoadCharacterDrawingPage leaves it before
    // Vista. The stored type bits are then kept, and all four contrast bits are set.
    v |= 0xF00;
  }
  const int level = Selected(page, 2257);
  v = (v & ~0xF000u) | (static_cast<uint32_t>(level < 0 ? 0 : level & 0xF) << 12);
  v = IsChecked(page, 2258) ? v | 0x80 : v & ~0x80u;
  const int pitch = Selected(page, 2264);
  // The combo gives an index, but the field holds the percentage itself: index 7 is stored as 10.
  // No selection is stored as 0, which also keeps -1 from being used as an index.
  v = (v & ~0xFF0000u) | (static_cast<uint32_t>(pitch < 0 ? 0 : kPitchExtensions[pitch]) << 16);
  return v;
}

ViewDrawState* ViewOf(SettingsContext* context) { return context->instance ? &context->instance->view : nullptr; }

// The support library, tried again at every ask (it may have been put beside the program
// since the last).
bool RendererLibraryLoaded(SettingsContext* context) { return LoadTextRendererLibrary(ViewOf(context), 1) != 0; }

// Enables the renderer's controls according to 2252 and reports in 2260 whether its library could
// be loaded. Before Vista it does nothing, as the load routine has already disabled everything the
// renderer needs. It reads the checkbox, so callers must set that first.
void CharacterDrawingEnabling(SettingsContext* context, HWND page) {
  if (!g_fVistaOrLater) return;
  const bool accelerated = IsChecked(page, 2252);
  // Starts at the second id to leave out 2252 itself; if that were disabled along with the others,
  // acceleration could not be switched on again.
  for (const int* id = kAcceleratedControls + 1; *id; ++id) EnableItem(page, *id, accelerated);
  if (!accelerated) {
    SetDlgItemTextText(page, 2260, "");
    return;
  }
  if (RendererLibraryLoaded(context)) {
    char status[128];
    snprintf(status, sizeof status, "TwDWrite Version %s", TextRendererVersionText());
    SetDlgItemTextText(page, 2260, status);
  } else {
    SetDlgItemTextText(page, 2260, "(Cannot load DirectWrite library)");
  }
}

// "Chec&k Speed..." and "Deta&il...": a renderer of the library set up as the page's choices
// stand runs its own dialog over the page; the detail dialog's answer is the renderer's
// configuration.
void RunRendererDialog(SettingsContext* context, HWND page, int button) {
  if (!RendererLibraryLoaded(context)) {
    ShowMessageEx(context->instance, "Cannot load DirectWrite library.", page, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // Creating a renderer can fail even with the library loaded; the command then ends quietly. Once
  // created, the renderer has one path out, through the release at the end.
  TextRenderer* renderer = CreateLibraryRenderer();
  if (!renderer) return;
  EnvFields& env = LiveSettings(context)->fields.env;
  // The value is composed from the controls as they stand and used only to set up this renderer;
  // it is not written to DWrite, which is left to the store routine.
  const uint32_t v = ComposeDWrite(page, static_cast<uint32_t>(env.DWrite));
  const TextRendererTable* t = renderer->table;
  HWND text = context->instance ? context->instance->view.textWindow : nullptr;
  // Contrast and level are passed one lower than their combo index, so "(Standard)", index 0,
  // becomes -1, the 0% entry becomes 0, and the 100% entry, index 11, becomes 10. The type is
  // passed unchanged.
  t->initialise(renderer, text, static_cast<int>((v >> 1) & 7), static_cast<int>((v >> 8) & 15) - 1,
                static_cast<int>((v >> 12) & 15) - 1);
  t->setOption(renderer, static_cast<uint8_t>(v >> 16));
  t->start(renderer, 1);
  if (button == 2262) {
    // The table may lack either dialog, so each pointer is tested before its call, and a missing
    // one simply shows nothing.
    if (t->speedCheckDialog) t->speedCheckDialog(renderer, page);
  } else if (t->detailDialog) {
    // The detail answer goes into the record as soon as its dialog returns, unlike the page's
    // other choices, which wait for StoreCharacterDrawingPage.
    env.DWriteConfig = static_cast<int32_t>(t->detailDialog(renderer, page, static_cast<uint32_t>(env.DWriteConfig)));
  }
  t->release(renderer);
}

void LoadCharacterDrawingPage(SettingsContext* context, HWND page) {
  if (!g_fVistaOrLater) InitOsVersionFlags();
  const uint32_t v = static_cast<uint32_t>(LiveSettings(context)->fields.env.DWrite);
  SetChecked(page, 2252, (v & 0x40) != 0);
  SetChecked(page, 2258, (v & 0x80) != 0);
  // All five lists are emptied on each load, since the entries are added again below.
  for (int combo : {2254, 2261, 2257, 2264, 2303}) SendDlgItemMessageW(page, combo, CB_RESETCONTENT, 0, 0);
  static const char* const kTypes[] = {"Standard", "No-Antialias", "GDI CLASSIC", "GDI NATURAL", "ClearType Standard",
                                       "ClearType Symmetric", "Outline", nullptr};
  if (g_fVistaOrLater) {
    AddComboTexts(page, 2254, kTypes);
    AddPercentEntries(page, 2261, "(Standard)", 0, 140, 10);
    AddPercentEntries(page, 2257, "(Standard)", 0, 100, 10);
    SendDlgItemMessageW(page, 2254, CB_SETCURSEL, (v >> 1) & 7, 0);
    SendDlgItemMessageW(page, 2261, CB_SETCURSEL, (v >> 8) & 0xF, 0);
    SendDlgItemMessageW(page, 2257, CB_SETCURSEL, (v >> 12) & 0xF, 0);
  } else {
    // Before Vista this disables the whole list including the 2252 checkbox, and the three
    // renderer combos stay empty. ComposeDWrite relies on that emptiness to recognise the case.
    for (const int* id = kAcceleratedControls; *id; ++id) EnableItem(page, *id, false);
  }
  int pitchIndex = 0;
  for (int i = 0; i < static_cast<int>(sizeof kPitchExtensions / sizeof *kPitchExtensions); ++i) {
    char text[16];
    wsprintfA(text, "%u%%", kPitchExtensions[i]);
    SendDlgItemMessageA(page, 2264, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    // A stored percentage that is not among the fourteen offered, 12 for example, finds no match
    // and leaves index 0, so 0% is shown and would be stored by the next OK.
    if (static_cast<uint32_t>(kPitchExtensions[i]) == ((v >> 16) & 0xFF)) pitchIndex = i;
  }
  SendDlgItemMessageW(page, 2264, CB_SETCURSEL, pitchIndex, 0);
  static const char* const kTabWidths[] = {"1-pixel", "1-space", nullptr};
  AddComboTexts(page, 2303, kTabWidths);
  BindingsLoad(page, LiveSettings(context), kCharacterDrawingPage);
  CharacterDrawingEnabling(context, page);
}

void StoreCharacterDrawingPage(SettingsContext* context, HWND page) {
  EnvFields& env = LiveSettings(context)->fields.env;
  uint32_t v = ComposeDWrite(page, static_cast<uint32_t>(env.DWrite));
  if ((v & 0x41) && !RendererLibraryLoaded(context)) {
    ShowMessageEx(context->instance, "Cannot load DirectWrite library.", page, MB_OK | MB_ICONEXCLAMATION);
    // Clears just the acceleration bit; the antialias type, contrast and level stay stored for a
    // time when the library can be loaded.
    v &= ~0x40u;
  }
  env.DWrite = static_cast<int32_t>(v);
  BindingsStore(page, LiveSettings(context), kCharacterDrawingPage);
}

void ResetCharacterDrawingPage(SettingsContext* context, HWND page) {
  if (g_fVistaOrLater) {
    SetChecked(page, 2252, false);
    for (int combo : {2254, 2261, 2257}) SendDlgItemMessageW(page, combo, CB_SETCURSEL, 0, 0);
    // Has to follow the clearing of 2252, because it decides from that box what to enable and
    // empties the status text.
    CharacterDrawingEnabling(context, page);
  }
  SetChecked(page, 2258, false);
  BindingsReset(page, kCharacterDrawingPage);
}

bool CharacterDrawingCommand(SettingsContext* context, HWND page, int id, int) {
  if (id == 2252) CharacterDrawingEnabling(context, page);
  if (id == 2262 || id == 2277) RunRendererDialog(context, page, id);
  // The preview is redrawn after each command of the page, including those for which false is
  // returned. No background erase is asked for, because DrawCharacterPreview paints the item's
  // whole area.
  InvalidateRect(GetDlgItem(page, 2259), nullptr, FALSE);
  return id == 2252 || id == 2262 || id == 2277;
}

// "AaWw123" in the window's font and colours, once at full size and, below it, its
// top-left quarter four times larger, so that the antialiasing can be seen.
void DrawCharacterPreview(SettingsContext* context, const DRAWITEMSTRUCT* item) {
  const RECT& r = item->rcItem;
  // Rounded up to a multiple of 4, so that a quarter of the width is a whole number of pixels: 101
  // becomes 104, and 26 source columns are stretched over it.
  const int width = ((r.right - r.left) + 3) & ~3;
  HFONT font = context->instance->fontSet.viewFont ? context->instance->fontSet.viewFont
                                                   : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  HDC memory = CreateCompatibleDC(item->hDC);
  if (!memory) return;
  HFONT oldFont = static_cast<HFONT>(SelectObject(memory, font));
  TEXTMETRICW metrics = {};
  GetTextMetricsW(memory, &metrics);
  const int quarter = ((r.bottom - r.top) + 3) / 4;
  // The strip is at least a quarter of the item's height and at least one text line high. In an
  // item 120 high a 16-pixel font gives 30, and a 40-pixel font gives 40.
  const int height = metrics.tmHeight > quarter ? metrics.tmHeight : quarter;
  // Made compatible with the item's DC, not the memory DC: a new memory DC holds a one-pixel
  // monochrome bitmap, and a bitmap compatible with that would have no colours.
  HBITMAP bitmap = CreateCompatibleBitmap(item->hDC, width, height);
  if (bitmap) {
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    const ColorEntry& normal = LiveSettings(context)->fields.config.Colors[0];
    // Only the low three bytes are the colour, so the top byte is masked off here and for the
    // text. If no brush can be made, the stock white one fills the strip; only a brush created
    // here is deleted.
    HBRUSH back = CreateSolidBrush(normal.back & 0xFFFFFF);
    RECT all = {0, 0, width, height};
    FillRect(memory, &all, back ? back : static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    if (back) DeleteObject(back);
    SetBkMode(memory, TRANSPARENT);
    SetTextColor(memory, normal.text & 0xFFFFFF);
    TextOutW(memory, 0, 0, L"AaWw123", 7);
    FillRect(item->hDC, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    BitBlt(item->hDC, r.left, r.top, width, height, memory, 0, 0, SRCCOPY);
    // The left quarter of the strip's width is drawn across the full width below the first copy,
    // with the height limited to the room left there. In the example of 120 with a strip of 30,
    // the 30 rows are spread over the remaining 90.
    StretchBlt(item->hDC, r.left, r.top + height, width, height * 4 > r.bottom - r.top - height ? r.bottom - r.top - height : height * 4,
               memory, 0, 0, width / 4, height, SRCCOPY);
    // GDI objects must not be deleted while selected into a DC, so the old bitmap goes back before
    // this one is deleted. The old font is likewise restored before the DC goes; the font drawn
    // with is not owned here and is not deleted.
    SelectObject(memory, oldBitmap);
    DeleteObject(bitmap);
  }
  SelectObject(memory, oldFont);
  DeleteDC(memory);
}

const EnvPageRoutines kCharacterDrawingRoutines = {LoadCharacterDrawingPage, StoreCharacterDrawingPage,
                                                   ResetCharacterDrawingPage, CharacterDrawingCommand, nullptr, nullptr};

}  // namespace

INT_PTR CharacterDrawingPageProc(SettingsContext* c, HWND w, UINT m, WPARAM wp, LPARAM lp) {
  // For an owner-drawn control wParam is its id, and 2259 is the preview. The drawing is answered
  // here before the common page handling sees the message.
  if (m == WM_DRAWITEM && wp == 2259) {
    DrawCharacterPreview(c, reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
    return TRUE;
  }
  return RunEnvPage(kCharacterDrawingRoutines, c, w, m, wp, lp);
}

// --- Bookmark: the menu bar's "&Bookmark" in the shared menu-bar record -----------------------------
namespace {

// Returns null when there is no editor instance or its shared view is not mapped. The callers take
// that as a menu bar without Bookmark that cannot be changed.
MENUBAR_RECORD* SharedMenuBar(SettingsContext* context) {
  TarnwickShareMem2ex* view = context->instance ? context->instance->shared.link.view : nullptr;
  return view ? &view->menuBar : nullptr;
}

// A record that is not customised counts as not showing Bookmark, whatever its contents, because
// the built-in bar is in use then.
bool BookmarkMenuShown(const MENUBAR_RECORD* record) {
  return record && record->customised && IsMenuBarItemShown(record, MENU_BAR, MENU_BOOKMARK);
}

void LoadBookmarkPage(SettingsContext* context, HWND page) {
  SetChecked(page, 2145, BookmarkMenuShown(SharedMenuBar(context)));
  EnableItem(page, 2146, context->instance && context->instance->program);
}

// "&Edit bookmark...": the program's bookmark editor over the page; it stores on its own OK.
bool BookmarkCommand(SettingsContext* context, HWND page, int id, int) {
  if (id != 2146) return false;
  if (context->instance && context->instance->program) context->instance->program->editBookmarks(context->instance, page);
  return true;
}

void StoreBookmarkPage(SettingsContext* context, HWND page) {
  MENUBAR_RECORD* record = SharedMenuBar(context);
  const bool wanted = IsChecked(page, 2145);
  // Nothing is written or broadcast when the box agrees with the present state. Past this line,
  // switching off implies a customised record, since BookmarkMenuShown is false for any other.
  if (!record || wanted == BookmarkMenuShown(record)) return;
  if (wanted && !record->customised) {
    // The built-in bar as a record of its own, which then can show one more popup.
    ResetMenuBarRecord(record, 0);
    // The order matters: the reset fills the record, the clipboard history setting is then
    // mirrored into it, and only after that does the customised mark declare it valid. The mark
    // stays when Bookmark is later switched off.
    SetMirroredMenuItems(record, LiveSettings(context)->fields.env.ClipHistOn);
    record->customised = 1;
  }
  // The search returns a pointer to const, although the record itself is writable, hence the cast.
  // Byte 2 of the item is its shown flag; if the item is not found, the record is left as it is.
  uint8_t* item = const_cast<uint8_t*>(FindMenuBarItem(FindMenuBarEntry(record, MENU_BAR), MENU_BOOKMARK));
  if (item) item[2] = wanted ? 1 : 0;
  // The record is shared between the editors, so after the change this instance reloads its menu,
  // if the host supplies a routine for that, and the others are told by broadcast. Both must come
  // after the flag has been written, or the old bar would be read.
  if (const auto reload = ApplyOpsOf(context)->reloadMenu) reload(context->instance);
  BroadcastToEditors(context->instance, WMX_MENU_CHANGED, 0);
}

void ResetBookmarkPage(SettingsContext*, HWND page) { SetChecked(page, 2145, false); }

const EnvPageRoutines kBookmarkRoutines = {LoadBookmarkPage, StoreBookmarkPage, ResetBookmarkPage, BookmarkCommand,
                                           nullptr, nullptr};

}  // namespace

INT_PTR BookmarkPageProc(SettingsContext* c, HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return RunEnvPage(kBookmarkRoutines, c, w, m, wp, lp);
}
