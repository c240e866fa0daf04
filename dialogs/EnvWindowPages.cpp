// The environment dialog's "Window" group: the Window page, Arrangement and Advanced
// Window; and the pages of other groups whose settings are few: Environment (the line
// limit) and grep behavior, with the grep limit dialog.
#include <stdio.h>

#include <initializer_list>
#include <string.h>

// Before any header that brings the common dialogs in without the print dialog's interfaces.
#include "platform/LateBound.h"
#include "config/SettingsAccessors.h"
#include "config/SettingsRecord.h"
#include "dialogs/ApplySettings.h"
#include "dialogs/BarDetailDialogs.h"
#include "dialogs/DialogControls.h"
#include "dialogs/DialogIds.h"
#include "dialogs/EnvDetailDialogs.h"
#include "dialogs/EnvDialogIds.h"
#include "dialogs/EnvPageKit.h"
#include "dialogs/EnvPages.h"
#include "dialogs/EnvironmentDialog.h"
#include "dialogs/Help.h"
#include "dialogs/PagedDialog.h"
#include "dialogs/SettingsContext.h"
#include "dialogs/SettingsFileDialog.h"
#include "dialogs/TabModeDialog.h"
#include "dialogs/ToolbarCustomize.h"
#include "files/FileDialog.h"
#include "files/FileDialogIds.h"
#include "platform/InternalText.h"
#include "platform/Messages.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "search/SearchCompile.h"
#include "shell/DialogFont.h"
#include "shell/DialogRunners.h"
#include "shell/EditorInstance.h"
#include "shell/EditorProcesses.h"
#include "shell/ShellPaths.h"
#include "window/WindowLayout.h"

namespace {


// --- Window ----------------------------------------------------------------------------------
const int kPosTypeRadios[] = {251, 252, 0};
const ControlBinding kWindowPage[] = {
    BindCheck(211, TW_FIELD(env.Smart), 0, 1),                 // "Show &Tool bar" (toggled by the page)
    BindCheck(360, TW_FIELD(env.Float), 0, 0),                 // "Fl&oat toolbar"
    BindCheck(1331, TW_FIELD(env.TabEdit), 0x1, 0),            // "Ta&b mode"
    BindCheck(130, TW_FIELD(env.HorzScrollWanted), 0, 0),      // "&Horizontal Scroll-bar"
    BindCheck(2198, TW_FIELD(env.HorzScroll2), 0, 0),
    BindCheck(2274, TW_FIELD(env.SpecialFlags), 0x200000, 0),  // "Auto ON/O&FF"
    BindCheck(2332, TW_FIELD(env.ExEnv2[60]), 0, 0),
    BindCheck(209, TW_FIELD(env.VertScroll), 0, 1),            // "&Vertical Scroll-bar"
    BindCheck(1702, TW_FIELD(env.ShowCaps[1]), 0, 1),          // "Right tip of &menu bar" (shown)
    BindCheck(352, TW_FIELD(env.ShowCaps[0]), 0, 0),           // "Show &CapsLock"
    BindCheck(2233, TW_FIELD(env.ShowCaps[2]), 0, 0),
    BindRadio(kPosTypeRadios, TW_FIELD(env.PosType), 0, 0),    // "Y:X" / "X:Y"
    BindCheck(1268, TW_FIELD(env.StatusBar), 0, 1),            // "Status ba&r"
    BindCheck(1394, TW_FIELD(env.DockingStatusBar), 0, 1),     // "Doc&king function key and status bar"
    BindEnd(),
};

void WindowPageEnabling(HWND page) {
  const bool toolbar = IsChecked(page, 211);
  EnableItem(page, 302, toolbar);
  EnableItem(page, 360, toolbar);
  EnableItem(page, 1240, toolbar);
  EnableItem(page, 2197, IsChecked(page, 130));
  EnableItem(page, 2274, IsChecked(page, 130));
  EnableItem(page, 303, IsChecked(page, 1331));
  EnableItem(page, 1773, IsChecked(page, 1702));
  EnableItem(page, 1708, IsChecked(page, 335));
  EnableItem(page, 1394, IsChecked(page, 335) && IsChecked(page, 1268));
  EnableItem(page, 1498, IsChecked(page, 1268));
}

void LoadWindowPage(SettingsContext* context, HWND page) {
  const EnvFields& env = LiveSettings(context)->fields.env;
  BindingsLoad(page, LiveSettings(context), kWindowPage);
  if (LateIsThemeActive()) SetChecked(page, 210, env.XPStyle != 0);
  else EnableItem(page, 210, false);
  SetChecked(page, 335, env.ShowF != 0);
  SetChecked(page, 336, env.ShowF == 8);
  SetChecked(page, 337, env.ShowF == 10);
  SetChecked(page, 338, env.ShowF != 8 && env.ShowF != 10);
  WindowPageEnabling(page);
}

void StoreWindowPage(SettingsContext* context, HWND page) {
  SettingsRecord* live = LiveSettings(context);
  EnvFields& env = live->fields.env;
  BindingsStore(page, live, kWindowPage);
  if (IsWindowEnabled(GetDlgItem(page, 210))) env.XPStyle = IsChecked(page, 210);
  env.ShowF = !IsChecked(page, 335) ? 0 : IsChecked(page, 336) ? 8 : IsChecked(page, 337) ? 10 : 12;
  // The choice is stored; a TSV document keeps its bar in this window whatever it is.
  env.HorzScrollShown = env.HorzScrollWanted;
  if (!env.HorzScrollWanted && live->fields.config.TabMode == 1) {
    env.HorzScrollShown = 1;
    AppMessageBox(context->instance, page, "Horizontal scrollbar shows at TSV/CSV mode.", nullptr, MB_OK | MB_ICONINFORMATION);
  }
}

void ResetWindowPage(HWND page) {
  BindingsReset(page, kWindowPage);
  SetChecked(page, 210, true);
  SetChecked(page, 335, true);
  SetChecked(page, 336, false);
  SetChecked(page, 337, false);
  SetChecked(page, 338, true);
  WindowPageEnabling(page);
}

// --- Arrangement -----------------------------------------------------------------------------
const int kTabOrderRadios[] = {2181, 2182, 0};
const int kListOrderRadios[] = {2106, 2105, 0};
const int kCtrlTabRadios[] = {2108, 2110, 0};
// What the page keeps as it is; position, size and unit follow rules of their own.
const ControlBinding kArrangementPage[] = {
    BindCheck(1331, TW_FIELD(env.LastWinPos), 0x1, 0),          // "Resume last window position"
    BindCheck(334, TW_FIELD(env.AutoSaveDesktop[0]), 0, 0),     // "&Save Desktop when exit all"
    BindCheck(335, TW_FIELD(env.AutoSaveDesktop[1]), 0, 0),     // "Auto &Restore Desktop"
    BindRadio(kTabOrderRadios, TW_FIELD(env.ExEnv2[34]), 0, 0),
    BindRadio(kListOrderRadios, TW_FIELD(env.ExEnv2[25]), 0, 0),
    BindRadio(kCtrlTabRadios, TW_FIELD(env.ExEnv2[26]), 0, 0),
    BindEnd(),
};
constexpr int kMaximised = 10000;

struct Metrics {
  int cw, lh, fh;
};
Metrics WindowMetrics(SettingsContext* context) {
  const EditorInstance* instance = context->instance;
  Metrics m{instance->fontSet.charWidth, instance->fontSet.rowHeight, instance->funcKeys.height};
  if (m.cw <= 0) m.cw = 8;
  if (m.lh <= 0) m.lh = 16;
  if (m.fh < 0) m.fh = 0;
  return m;
}

int HostValue(HWND page) {
  PageSetDescriptor* pages = PageSetOfFrame(GetParent(page));
  return pages && pages->openerValue ? 1 : 0;
}

int UnitSelection(HWND page) {
  LRESULT unit = SendDlgItemMessageW(page, 1551, CB_GETCURSEL, 0, 0);
  if (unit == CB_ERR) unit = 0;
  // The combo without "chars" (a host value): its entries are the units 1 and 2.
  return HostValue(page) ? static_cast<int>(unit) + 1 : static_cast<int>(unit);
}

void ArrangementEnabling(HWND page) {
  const bool resume = IsChecked(page, 1331);
  EnableItem(page, 1532, resume);
  EnableItem(page, 562, !resume);
  const bool position = !resume && IsChecked(page, 562);
  for (int id : {1011, 559, 1012, 1013, 560, 1014}) EnableItem(page, id, position);
  EnableItem(page, 561, !resume);
  const bool size = !resume && IsChecked(page, 561);
  EnableItem(page, 153, size);
  const bool sizes = size && !IsChecked(page, 153);
  for (int id : {1015, 151, 1016, 1017, 152, 1018}) EnableItem(page, id, sizes);
  const bool unit = !HostValue(page) && (position || sizes);
  EnableItem(page, 1551, unit);
  EnableItem(page, 1552, unit);
}

void ShowArrangementValues(SettingsContext* context, HWND page, bool setMaximise) {
  const EnvFields& env = LiveSettings(context)->fields.env;
  int w = env.WindowSizeX, h = env.WindowSizeY;
  bool maximised;
  if (w && h) {
    maximised = w >= kMaximised && h >= kMaximised;
    if (maximised) w = h = 0;
  } else {
    maximised = context->instance->hwndFrame && IsZoomed(context->instance->hwndFrame);
    RECT r;
    if (!HostValue(page) && context->instance->hwndFrame && GetWindowRect(context->instance->hwndFrame, &r)) {
      w = r.right - r.left;
      h = r.bottom - r.top;
    }
  }
  if (setMaximise) SetChecked(page, 153, maximised);
  int x = env.WindowPosX, y = env.WindowPosY;
  const bool chars = !HostValue(page) && UnitSelection(page) == 0;
  const char* unit = chars ? "chars" : "dots";
  for (int id : {1012, 1014, 1016, 1018}) SetDlgItemTextText(page, id, unit);
  if (chars) {
    const Metrics m = WindowMetrics(context);
    x /= m.cw;
    y /= m.lh;
    if (!maximised) {
      w = (w ? w - 1 : 0) / m.cw;
      h = (h - m.fh) / m.lh;
      if (h < 0) h = 0;
    }
  }
  SetDlgItemInt(page, 559, static_cast<UINT>(x), TRUE);
  SetDlgItemInt(page, 560, static_cast<UINT>(y), TRUE);
  SetDlgItemInt(page, 151, static_cast<UINT>(w), TRUE);
  SetDlgItemInt(page, 152, static_cast<UINT>(h), TRUE);
}

void LoadArrangementOrders(SettingsContext* context, HWND page) {
  const EnvFields& env = LiveSettings(context)->fields.env;
  BindingsLoad(page, LiveSettings(context), kArrangementPage + 3);
  const bool tabMode = (env.TabEdit & 1) != 0;
  for (int id : {2181, 2182, 2106, 2105}) EnableItem(page, id, tabMode);
  // A macro or a search forced the fixed tab order: "..." ends that.
  const TarnwickShareMem2ex* shared = context->instance ? context->instance->shared.link.view : nullptr;
  if (shared && shared->fixedSwitchOrder) {
    EnableItem(page, 2181, false);
    EnableItem(page, 2182, false);
    ShowWindow(GetDlgItem(page, 2199), SW_SHOW);
    EnableItem(page, 2199, true);
  }
}

void EndForcedFixOrder(SettingsContext* context, HWND page) {
  if (AppMessageBox(context->instance, page, "Tab mode order is force to 'Fix' by macro or search.\nCancel this mode?",
                    nullptr, MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  if (TarnwickShareMem2ex* shared = context->instance ? context->instance->shared.link.view : nullptr)
    shared->fixedSwitchOrder = 0;
  EnableItem(page, 2181, true);
  EnableItem(page, 2182, true);
  ShowWindow(GetDlgItem(page, 2199), SW_HIDE);
  EnableItem(page, 2199, false);
}

void LoadArrangementPage(SettingsContext* context, HWND page) {
  const EnvFields& env = LiveSettings(context)->fields.env;
  HWND combo = GetDlgItem(page, 1551);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  if (!HostValue(page)) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"chars"));
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"dots (internal)"));
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"dots (external)"));
  int unit = env.StartPosMode > 2 ? 0 : env.StartPosMode;
  if (HostValue(page)) unit = unit == 2 ? 1 : 0;
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(unit), 0);
  BindingsLoad(page, LiveSettings(context), kArrangementPage);
  SetChecked(page, 1532, (env.LastWinPos & 2) != 0);
  SetChecked(page, 562, env.EnableWinPos != 0);
  SetChecked(page, 561, env.WindowSizeX != 0 && env.WindowSizeY != 0);
  ShowArrangementValues(context, page, true);
  ArrangementEnabling(page);
  LoadArrangementOrders(context, page);
}

void StoreArrangementPage(SettingsContext* context, HWND page) {
  SettingsRecord* live = LiveSettings(context);
  EnvFields& env = live->fields.env;
  BindingsStore(page, live, kArrangementPage);
  if (IsChecked(page, 1331) && IsChecked(page, 1532)) env.LastWinPos |= 2;
  else env.LastWinPos &= ~2;
  if (IsChecked(page, 562)) {
    env.EnableWinPos = 1;
    env.WindowPosX = GetDlgItemNumber(page, 559);
    env.WindowPosY = GetDlgItemNumber(page, 560);
  } else {
    env.EnableWinPos = 0;
    env.WindowPosX = env.WindowPosY = 0;
  }
  const bool maximised = IsChecked(page, 561) && IsChecked(page, 153);
  if (!IsChecked(page, 561)) {
    env.WindowSizeX = env.WindowSizeY = 0;
  } else if (maximised) {
    env.WindowSizeX = env.WindowSizeY = kMaximised;
  } else {
    env.WindowSizeX = GetDlgItemNumber(page, 151);
    env.WindowSizeY = GetDlgItemNumber(page, 152);
  }
  if (!HostValue(page)) {
    const int unit = UnitSelection(page);
    if (unit == 0) {
      const Metrics m = WindowMetrics(context);
      env.WindowPosX *= m.cw;
      env.WindowPosY *= m.lh;
      if (!maximised && IsChecked(page, 561)) {
        env.WindowSizeX *= m.cw;
        if (env.WindowSizeX) env.WindowSizeX += 1;
        env.WindowSizeY = env.WindowSizeY * m.lh + m.fh;
      }
    }
    env.StartPosMode = static_cast<uint8_t>(unit);
  }
}

void ResetArrangementPage(SettingsContext* context, HWND page) {
  (void)context;
  for (int id : {1331, 1532, 562, 561, 153, 334, 335}) SetChecked(page, id, false);
  ArrangementEnabling(page);
  CheckRadioByIndex(page, 0, kTabOrderRadios);
  CheckRadioByIndex(page, 0, kListOrderRadios);
  CheckRadioByIndex(page, 0, kCtrlTabRadios);
}

// --- Advanced Window ---------------------------------------------------------------------------
const ControlBinding kAdvancedWindowPage[] = {
    BindCheck(487, TW_FIELD(env.ShrinkPathName), 0, 0),          // "Sh&rink when long"
    BindCheck(189, TW_FIELD(env.AutoShrink), 0, 0),              // "Aut&o shrink if column width ..."
    BindCheck(454, TW_FIELD(env.SuperMax), 0, 0),                // "Enable Super Maximi&ze"
    BindCheck(1331, TW_FIELD(env.LeftMarginFlags[1]), 0, 1),     // "Auto size by l&ine number showing state"
    BindCheck(2083, TW_FIELD(env.LeftMarginFlags[3]), 0, 0),     // "Mi&nimum line number width"
    BindNumber(2084, TW_FIELD(env.LeftMarginNumber), 4, 7, 4),
    BindCheck(166, TW_FIELD(env.LeftMarginFlags[0]), 0, 1),      // "Set &Margin in window-left"
    BindNumber(1415, TW_FIELD(env.LeftMarginDot), 1, 100, 8),
    BindCheck(1925, TW_FIELD(env.LeftMarginFlags[2]), 0, 0),     // "Set &Margin in window-&top"
    BindNumber(1420, TW_FIELD(env.TopMarginDot), 1, 100, 8),
    BindEnd(),
};
// The entries of the encoding combo carry these types.
const int kTitleCodeTypes[] = {0, 0, 2, 3};

void AdvancedWindowEnabling(HWND page) {
  for (int id : {1415, 1417, 1418, 1416}) EnableItem(page, id, IsChecked(page, 166));
  for (int id : {1420, 1419, 1422, 1421}) EnableItem(page, id, IsChecked(page, 1925));
  for (int id : {2084, 1996}) EnableItem(page, id, IsChecked(page, 2083));
}

void FillStringCombo(HWND page, int combo, const int* ids, int count) {
  SendDlgItemMessageW(page, combo, CB_RESETCONTENT, 0, 0);
  for (int i = 0; i < count; ++i) {
    const char* text = LoadResText(static_cast<UINT>(ids[i]));
    WIDETEXT wide;
  WideTextOf(&wide, text);
    SendDlgItemMessageW(page, combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.text));
  }
}

void LoadAdvancedWindowPage(SettingsContext* context, HWND page) {
  const EnvFields& env = LiveSettings(context)->fields.env;
  static const int kNames[] = {IDS_TITLE_FULL_PATH, IDS_TITLE_FULL_NOT_MINIMIZED, IDS_TITLE_FULL_NOT_INACTIVE,
                               IDS_TITLE_FILE_NAME};
  FillStringCombo(page, 1155, kNames, 4);
  SendDlgItemMessageW(page, 1155, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"File name + Full path"));
  int name = 3;
  if (env.FullPath == 2) name = 4;
  else if (env.FullPath == 1) name = env.IconBasenameOnly ? 1 : env.InactiveBasenameOnly ? 2 : 0;
  SendDlgItemMessageW(page, 1155, CB_SETCURSEL, static_cast<WPARAM>(name), 0);
  static const int kCodes[] = {IDS_TITLE_CODE_NONE, IDS_TITLE_CODE_EXCEPT, IDS_TITLE_CODE_ALL, IDS_TITLE_CODE_ALL_RETURN};
  FillStringCombo(page, 1156, kCodes, 4);
  int code = 0;
  if (env.ShowCharCode)
    for (int i = 1; i < 4; ++i)
      if (kTitleCodeTypes[i] == env.ShowCharCodeType) {
        code = i;
        break;
      }
  SendDlgItemMessageW(page, 1156, CB_SETCURSEL, static_cast<WPARAM>(code), 0);
  SetUpDownRangePos(page, 1996, 4, 7, env.LeftMarginNumber);
  SetUpDownRangePos(page, 1416, 1, 100, env.LeftMarginDot);
  SetUpDownRangePos(page, 1421, 1, 100, env.TopMarginDot);
  BindingsLoad(page, LiveSettings(context), kAdvancedWindowPage);
  AdvancedWindowEnabling(page);
}

void StoreAdvancedWindowPage(SettingsContext* context, HWND page) {
  SettingsRecord* live = LiveSettings(context);
  EnvFields& env = live->fields.env;
  BindingsStore(page, live, kAdvancedWindowPage);
  const LRESULT name = SendDlgItemMessageW(page, 1155, CB_GETCURSEL, 0, 0);
  env.FullPath = env.IconBasenameOnly = env.InactiveBasenameOnly = 0;
  switch (name) {
    case 0: env.FullPath = 1; break;
    case 1: env.FullPath = 1; env.IconBasenameOnly = 1; break;
    case 2: env.FullPath = 1; env.InactiveBasenameOnly = 1; break;
    case 4: env.FullPath = 2; break;
    default: break;
  }
  const LRESULT code = SendDlgItemMessageW(page, 1156, CB_GETCURSEL, 0, 0);
  if (code <= 0 || code > 3) {
    env.ShowCharCode = 0;
  } else {
    env.ShowCharCode = 1;
    env.ShowCharCodeType = static_cast<uint8_t>(kTitleCodeTypes[code]);
  }
  if (context->instance->hwndFrame) UpdateRulerHeight(context->instance);
}

void ResetAdvancedWindowPage(HWND page) {
  SendDlgItemMessageW(page, 1155, CB_SETCURSEL, 2, 0);
  SendDlgItemMessageW(page, 1156, CB_SETCURSEL, 0, 0);
  BindingsReset(page, kAdvancedWindowPage);
  AdvancedWindowEnabling(page);
}

// --- Environment: the folders, the regular-expression library, the line limit, the macro store ----
constexpr int kLineUnit = 10000;
const ControlBinding kEnvironmentPage[] = {
    // "Ma&cro variables max :" MB, bytes 43-46 of ExEnv2
    BindNumber(1088, TW_FIELD_OFFSET(env.ExEnv2[43]), 4, 1, 64, 1),
    BindEnd(),
};
// Hidden check boxes that carry the page's state: the default library chosen by Reset, and
// a folder field that still holds its default folder.
constexpr int kDefaultLibrary = 2046, kDefaultMacroFolder = 2047, kDefaultSettingFolder = 2048;
constexpr const char* kNullNotRecommended = "Null not recommended";
struct FolderField {
  int edit, browse, defaultFlag, indicator;
  int (*defaultFolder)(char* path, int create);
};
const FolderField kFolderFields[2] = {{479, 333, kDefaultMacroFolder, 1499, AppDataMacroFolder},
                                      {1696, 1498, kDefaultSettingFolder, 1500, AppDataSettingFolder}};

// Slashes as backslashes, no trailing backslash but a root's.
void NormalisedFolder(HWND page, int edit, char* out, int size) {
  GetDlgItemTextText(page, edit, out, size);
  for (char* c = out; *c; ++c)
    if (*c == '/') *c = '\\';
  const size_t n = strlen(out);
  if (n > 1 && out[n - 1] == '\\' && !(n == 3 && out[1] == ':')) out[n - 1] = 0;
}

void ShowLibraryVersion(SettingsContext* context, HWND page) {
  EditorInstance* instance = context->instance;
  if (instance->search && ShowRegexVersion(instance->search, page, 1)) return;
  const char* name = LiveSettings(context)->fields.env.JreDll64;
  SetDlgItemTextText(page, 349, name[0] ? name : "TWJRE.DLL");
}

// The program installed where the system's folders are write-protected: an empty folder
// field would leave the macros and settings files nowhere a user may write.
bool InProtectedProgramFolder() {
  if (!g_fVistaOrLater) return false;
  WCHAR path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (!n || n >= MAX_PATH) return false;
  if (WCHAR* slash = wcsrchr(path, L'\\')) slash[1] = 0;
  return lstrcmpiW(path, L"C:\\Program Files\\Tarnwick\\") == 0 ||
         lstrcmpiW(path, L"C:\\Program Files (x86)\\Tarnwick\\") == 0;
}

void CheckEmptyFolders(HWND page) {
  const bool protectedFolder = InProtectedProgramFolder();
  for (const FolderField& f : kFolderFields) {
    const bool empty = GetWindowTextLengthW(GetDlgItem(page, f.edit)) == 0;
    ShowWindow(GetDlgItem(page, f.indicator), protectedFolder && empty ? SW_SHOW : SW_HIDE);
  }
}

void LoadEnvironmentPage(SettingsContext* context, HWND page) {
  const EnvFields& env = LiveSettings(context)->fields.env;
  for (const FolderField& f : kFolderFields) {
    SendDlgItemMessageW(page, f.edit, EM_LIMITTEXT, 259, 0);
    SetDlgItemTextText(page, f.indicator, kNullNotRecommended);
  }
  SetDlgItemTextText(page, 479, env.MacroPath);
  char settingPath[MAX_PATH] = "";
  ReadSettingPath(settingPath, sizeof settingPath);
  SetDlgItemTextText(page, 1696, settingPath);
  for (int id : {kDefaultLibrary, kDefaultMacroFolder, kDefaultSettingFolder}) SetChecked(page, id, false);
  SetUpDownRangePos(page, 1087, 10, 10000, env.MaxLine / kLineUnit);
  SetDlgItemInt(page, 1086, static_cast<UINT>(env.MaxLine / kLineUnit), FALSE);
  SetDlgItemTextText(page, 1965, "0,000 lines(100,000 - 100,000,000)");
  SetUpDownRangePos(page, 1089, 1, 64, 1);
  BindingsLoad(page, LiveSettings(context), kEnvironmentPage);
  ShowLibraryVersion(context, page);
  PostMessageW(page, WMX_PAGE_CHECK_FOLDERS, 0, 0);
}

// Cleared by the regular-expression library's change as well as by a Reset: the
// highlighter's compiled patterns and the bound library go with the diff of the apply.
void ApplyLibraryNow(SettingsContext* context) {
  SaveJreDll64(context->settings);
  ApplyEnvironment(context, APPLY_PLAIN, 0);
  BroadcastToEditors(context->instance, WMX_ENV_CHANGED, 0);
}

void StoreEnvironmentPage(SettingsContext* context, HWND page) {
  SettingsRecord* live = LiveSettings(context);
  char folder[MAX_PATH];
  NormalisedFolder(page, 479, folder, sizeof folder);
  WriteMacroPath(context->settings, folder);
  NormalisedFolder(page, 1696, folder, sizeof folder);
  WriteSettingPathValue(context->settings, folder);
  int lines = GetDlgItemNumber(page, 1086);
  if (lines < 10) lines = 10;
  if (lines > 10000) lines = 10000;
  live->fields.env.MaxLine = lines * kLineUnit;
  if (live->fields.env.MaxLine != SnapshotSettings(context)->fields.env.MaxLine) {
    AppMessageBox(context->instance, page, LoadResText(IDS_ENV_RESTART_EDITORS), nullptr, MB_OK | MB_ICONINFORMATION);
  }
  BindingsStore(page, live, kEnvironmentPage);
  if (IsChecked(page, kDefaultLibrary) && live->fields.env.JreDll64[0]) {
    SetJreDll64(context->settings, "");
    SaveJreDll64(context->settings);
  }
}

// A default folder that is not there yet is offered for creation; Cancel keeps the dialog.
bool EnvironmentVeto(SettingsContext* context, HWND page) {
  for (const FolderField& f : kFolderFields) {
    if (!IsChecked(page, f.defaultFlag)) continue;
    char typed[MAX_PATH], folder[MAX_PATH];
    NormalisedFolder(page, f.edit, typed, sizeof typed);
    if (!f.defaultFolder(folder, 0) || lstrcmpiA(typed, folder) != 0) continue;
    if (GetFileAttributesText(folder) != INVALID_FILE_ATTRIBUTES) continue;
    char text[MAX_PATH + 80];
    snprintf(text, sizeof text, "%s%s", folder, LoadResText(IDS_CREATE_ASK));
    const int answer = AppMessageBox(context->instance, page, text, nullptr, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) return true;
    if (answer == IDYES) f.defaultFolder(folder, 1);
  }
  return false;
}

void ResetEnvironmentPage(SettingsContext*, HWND page) {
  SetDlgItemInt(page, 1086, 100, FALSE);
  BindingsReset(page, kEnvironmentPage);
  for (const FolderField& f : kFolderFields) {
    char folder[MAX_PATH] = "";
    if (!g_fVistaOrLater || !f.defaultFolder(folder, 0)) folder[0] = 0;
    SetDlgItemTextText(page, f.edit, folder);
    SetChecked(page, f.defaultFlag, folder[0] != 0);
  }
  SetChecked(page, kDefaultLibrary, true);
  SetDlgItemTextText(page, 349, "TWJRE.DLL");
  PostMessageW(page, WMX_PAGE_CHECK_FOLDERS, 0, 0);
}

void BrowseFolderField(SettingsContext* context, HWND page, const FolderField& f) {
  WCHAR before[MAX_PATH];
  const DWORD had = GetCurrentDirectoryW(MAX_PATH, before);
  char start[MAX_PATH];
  NormalisedFolder(page, f.edit, start, sizeof start);
  if (!start[0] || !SetCurrentDirectoryText(start)) ResetCurrentDirectory();
  char chosen[1040] = "";
  if (BrowseForFolder(&context->instance->fileDialog, page, chosen) && chosen[0]) {
    SetDlgItemTextText(page, f.edit, chosen);
    SetChecked(page, f.defaultFlag, false);
    SetFocus(GetDlgItem(page, f.edit));
  }
  if (had) SetCurrentDirectoryW(before);
}

// Taken at once and kept whatever the dialog's ending: the library is the process's.
void ChangeRegexLibrary(SettingsContext* context, HWND page) {
  context->settingsFileMode = SETTINGS_FILE_REGEX_DLL;
  if (RunSettingsFileDialog(context, page) != 1) return;
  SetChecked(page, kDefaultLibrary, false);
  SetJreDll64(context->settings, context->settingsFileName);
  ApplyLibraryNow(context);
  ShowLibraryVersion(context, page);
}

// --- grep behavior -------------------------------------------------------------------------------
// The GrepDlg bits as the record holds them: [0] bit 4, [1] bit 7, [2] bit 9, [3] bit 10 (no
// limit), [4] bit 5 cleared, [5] bit 6 cleared, [6] bit 8 cleared.
const ControlBinding kGrepBehaviorPage[] = {
    BindCheck(1844, TW_FIELD(env.GrepDlgFlags[0]), 0, 0),        // "&Strict extention and 8.3-name check"
    BindCheck(1843, TW_FIELD(env.GrepDlgFlags[4]), 0, 1),        // "Strict filename check &message ..."
    BindCheck(1845, TW_FIELD(env.GrepDlgFlags[5]), 0, 1),        // "Prompt at start "grep &replace""
    BindCheck(1855, TW_FIELD(env.GrepDlgFlags[1]), 0, 0),        // "Skip &hidden files"
    BindCheck(1923, TW_FIELD(env.GrepDlgFlags[6]), 0, 1),        // "Tagjump by &double-click"
    BindCheck(2081, TW_FIELD(env.GrepDlgFlags[2]), 0, 0),        // "Skip &extention"
    BindText(2082, TW_FIELD(env.GrepSkipExt)),
    BindCheck(2286, TW_FIELD(env.SpecialFlags), 0x2000000, 0),   // "Skip bi&nary-files"
    BindEnd(),
};

void GrepBehaviorEnabling(HWND page) {
  EnableItem(page, 1843, !IsChecked(page, 1844));
  EnableItem(page, 2082, IsChecked(page, 2081));
  EnableItem(page, 2083, IsChecked(page, 2081));
}

void LoadGrepBehaviorPage(SettingsContext* context, HWND page) {
  SetDlgItemTextText(page, 1844, "&Strict extention and 8.3-name check");
  SetDlgItemTextText(page, 1843, "Strict filename check &message at \"grep replace\"");
  for (int id : {2081, 2082, 2083}) {
    ShowWindow(GetDlgItem(page, id), SW_SHOW);
    EnableItem(page, id, true);
  }
  BindingsLoad(page, LiveSettings(context), kGrepBehaviorPage);
  GrepBehaviorEnabling(page);
}

// --- grep limit characters ----------------------------------------------------------------------
// "No limit" is GrepDlg bit 10 (GrepDlgFlags[3]); large or small ExEnv2 byte 56; the warning
// ExEnv2 byte 57 (the record holds it the right way round: the storage inverts it).
const int kGrepLimitRadios[] = {2324, 2325, 2326, 0};

INT_PTR GrepLimitProc(SettingsContext* context, HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  EnvFields& env = LiveSettings(context)->fields.env;
  switch (message) {
    case WM_INITDIALOG:
      BeginMsgFilterHook();
      CheckRadioByIndex(dialog, env.GrepDlgFlags[3] ? 2 : env.ExEnv2[56] ? 1 : 0, kGrepLimitRadios);
      SetChecked(dialog, 2327, env.ExEnv2[57] != 0);
      EnableItem(dialog, 2327, !IsChecked(dialog, 2326));
      return TRUE;
    case WM_DESTROY:
      EndMsgFilterHook();
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case 2324:
        case 2325:
        case 2326:
          EnableItem(dialog, 2327, !IsChecked(dialog, 2326));
          return TRUE;
        case IDC_PAGE_HELP:
          ShowHelp(context, 49462);
          return TRUE;
        case IDOK: {
          const int choice = RadioIndexChecked(dialog, kGrepLimitRadios);
          env.GrepDlgFlags[3] = choice == 2;
          env.ExEnv2[56] = choice == 1;
          env.ExEnv2[57] = IsChecked(dialog, 2327);
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

// --- page procedures ---------------------------------------------------------------------------
namespace {

// The tab-mode dialog stores the three window orders the Arrangement page shows.
void OpenTabModeFromWindowPage(SettingsContext* context, HWND page) {
  const EnvFields& env = LiveSettings(context)->fields.env;
  const uint8_t before[3] = {env.ExEnv2[34], env.ExEnv2[25], env.ExEnv2[26]};
  OpenTabModeDialog(context, page);
  const uint8_t after[3] = {env.ExEnv2[34], env.ExEnv2[25], env.ExEnv2[26]};
  PageSetDescriptor* pages = PageSetOfFrame(GetParent(page));
  if (memcmp(before, after, sizeof before) != 0 && pages && pages->pageCount > ENV_PAGE_ARRANGEMENT &&
      pages->slots[ENV_PAGE_ARRANGEMENT].window)
    SendMessageW(pages->slots[ENV_PAGE_ARRANGEMENT].window, WMX_PAGE_RELOAD, 0, 0);
}

bool WindowCommand(SettingsContext* context, HWND page, int id, int code) {
  switch (id) {
    case 302:
    case 1240:
      OpenToolbarCustomize(context, page, id == 1240 ? 1 : 0);
      SetChecked(page, 360, LiveSettings(context)->fields.env.Float != 0);
      return true;
    case 303:
      OpenTabModeFromWindowPage(context, page);
      return true;
    case 1708:
      OpenFunctionKeyDetail(context, page, 0);
      return true;
    case 1498:
      OpenStatusBarDetail(context, page, 0);
      return true;
    case 2197:
      OpenHorzScrollDetailDialog(context, page);
      return true;
    case 1773:
      OpenMenuTipDetailDialog(context, page);
      return true;
    case 211:   // a plain check box: the page toggles it
      if (code == BN_CLICKED) SetChecked(page, 211, !IsChecked(page, 211));
      WindowPageEnabling(page);
      return true;
    case 130: case 1331: case 1702: case 335: case 1268:
      WindowPageEnabling(page);
      return true;
    default:
      return false;
  }
}

bool ArrangementCommand(SettingsContext* context, HWND page, int id, int code) {
  switch (id) {
    case 1551:
      if (code == CBN_SELCHANGE) ShowArrangementValues(context, page, false);
      return true;
    case 1331: case 562: case 561: case 153:
      ArrangementEnabling(page);
      return true;
    case 2199:
      EndForcedFixOrder(context, page);
      return true;
    default:
      return false;
  }
}

bool AdvancedWindowCommand(SettingsContext*, HWND page, int id, int) {
  if (id != 166 && id != 1925 && id != 2083) return false;
  AdvancedWindowEnabling(page);
  return true;
}

bool EnvironmentCommand(SettingsContext* context, HWND page, int id, int code) {
  for (const FolderField& f : kFolderFields) {
    if (id == f.browse) {
      BrowseFolderField(context, page, f);
      return true;
    }
    if (id == f.edit) {
      if (code == EN_CHANGE && GetFocus() == GetDlgItem(page, f.edit)) SetChecked(page, f.defaultFlag, false);
      if (code == EN_CHANGE) PostMessageW(page, WMX_PAGE_CHECK_FOLDERS, 0, 0);
      return true;
    }
  }
  if (id == 1322) {
    ChangeRegexLibrary(context, page);
    return true;
  }
  return false;
}

void StoreGrepBehaviorPage(SettingsContext* context, HWND page) {
  BindingsStore(page, LiveSettings(context), kGrepBehaviorPage);
}

void ResetGrepBehaviorPage(SettingsContext*, HWND page) {
  BindingsReset(page, kGrepBehaviorPage);
  SetDlgItemTextText(page, 2082, "");
  GrepBehaviorEnabling(page);
}

bool GrepBehaviorCommand(SettingsContext* context, HWND page, int id, int) {
  switch (id) {
    case 1844: case 2081:
      GrepBehaviorEnabling(page);
      return true;
    case 2083: {
      static const WCHAR* const kSkips[] = {L"&1 Program files", L"exe dll", L"&2 (by wildcard", L"*.exe;*.dll",
                                            nullptr};
      ChooseTextIntoEdit(page, 2083, 2082, kSkips);
      return true;
    }
    case 2328:
      OpenGrepLimitDialog(context, page);
      return true;
    default:
      return false;
  }
}

const EnvPageRoutines kWindowRoutines = {LoadWindowPage, StoreWindowPage,
                                         [](SettingsContext*, HWND page) { ResetWindowPage(page); }, WindowCommand,
                                         nullptr, nullptr};
const EnvPageRoutines kArrangementRoutines = {LoadArrangementPage, StoreArrangementPage, ResetArrangementPage,
                                              ArrangementCommand, nullptr, LoadArrangementOrders};
const EnvPageRoutines kAdvancedWindowRoutines = {LoadAdvancedWindowPage, StoreAdvancedWindowPage,
                                                 [](SettingsContext*, HWND page) { ResetAdvancedWindowPage(page); },
                                                 AdvancedWindowCommand, nullptr, nullptr};
const EnvPageRoutines kEnvironmentRoutines = {LoadEnvironmentPage, StoreEnvironmentPage, ResetEnvironmentPage,
                                              EnvironmentCommand, EnvironmentVeto, nullptr};
const EnvPageRoutines kGrepBehaviorRoutines = {LoadGrepBehaviorPage, StoreGrepBehaviorPage, ResetGrepBehaviorPage,
                                               GrepBehaviorCommand, nullptr, nullptr};

}  // namespace

INT_PTR WindowPageProc(SettingsContext* c, HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return RunEnvPage(kWindowRoutines, c, w, m, wp, lp);
}
INT_PTR ArrangementPageProc(SettingsContext* c, HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return RunEnvPage(kArrangementRoutines, c, w, m, wp, lp);
}
INT_PTR AdvancedWindowPageProc(SettingsContext* c, HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return RunEnvPage(kAdvancedWindowRoutines, c, w, m, wp, lp);
}
INT_PTR EnvironmentPageProc(SettingsContext* c, HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WMX_PAGE_CHECK_FOLDERS) {
    CheckEmptyFolders(w);
    return TRUE;
  }
  if (m == WM_DRAWITEM && (wp == 1499 || wp == 1500)) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
    FillRect(item->hDC, &item->rcItem, GetSysColorBrush(COLOR_BTNFACE));
    SetBkMode(item->hDC, TRANSPARENT);
    SetTextColor(item->hDC, 0x008000);
    RECT r = item->rcItem;
    DrawTextA(item->hDC, kNullNotRecommended, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    return TRUE;
  }
  return RunEnvPage(kEnvironmentRoutines, c, w, m, wp, lp);
}
INT_PTR GrepBehaviorPageProc(SettingsContext* c, HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return RunEnvPage(kGrepBehaviorRoutines, c, w, m, wp, lp);
}

INT_PTR OpenGrepLimitDialog(SettingsContext* context, HWND owner) {
  if (!context) return 0;
  return AppDialogBoxOwner(context->instance, IDD_GREP_LIMIT, owner, PageWrapper<GrepLimitProc>);
}
