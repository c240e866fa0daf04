// The environment pages that hold history options: History, the grep dialog's look, Execute
// Program and Privacy. Their Delete buttons act at once, without waiting for OK (and Cancel cannot
// bring a deleted history back); each is enabled only while its history holds anything.
#include <string.h>

#include <initializer_list>

#include "config/EnvSettings.h"
#include "config/SettingsRecord.h"
#include "dialogs/ColorSwatch.h"
#include "dialogs/DialogControls.h"
#include "dialogs/EnvDialogIds.h"
#include "dialogs/EnvironmentDialog.h"
#include "dialogs/PageRoutines.h"
#include "dialogs/PagedDialog.h"
#include "dialogs/EnvPageKit.h"
#include "dialogs/EnvPages.h"
#include "dialogs/HistoryOps.h"
#include "dialogs/SettingsContext.h"
#include "platform/HelperBlock.h"
#include "platform/WideApi.h"
#include "shell/DialogRunners.h"
#include "shell/EditorInstance.h"
#include "shell/NetExClient.h"
#include "window/HistoryMenus.h"

namespace {


// --- History -------------------------------------------------------------------------------------
// The binding tables only look alike: each row binds one control of its page to its own setting.
const ControlBinding kHistoryPage[] = {
    BindNumber(290, TW_FIELD(env.FileHist), 0, 20, 3),                          // "File &history count:"
    BindCheckInverted(1831, TW_FIELD(env.FileHistShowingFlag), 0, 0),           // "Resident is over 10"
    BindCombo(1909, TW_FIELD(env.FileHistShowingNumber), 2, 0),                 // "&File name showing:"
    BindCheck(1332, TW_FIELD(env.HistDetailA), 0, 1),                           // "Show &Icon"
    BindCheck(1331, TW_FIELD(env.HistDetailB), 0, 1),                           // "Highlight &current folder"
    BindCheck(1566, TW_FIELD(env.HistDetailC), 0, 0),                           // "&Bold current file"
    BindCheckInverted(2293, TW_FIELD(env.SpecialFlags), 0x08000000, 0),         // "&Window menu showing same style"
    BindCheck(2294, TW_FIELD(env.SpecialFlags), 0x10000000, 0),                 // "(Full-&Path)"
    BindCheck(1352, TW_FIELD(env.HistOpenRecycleEncode[0]), 0, 0),              // "Use latest encoding &when ..."
    BindCheck(1353, TW_FIELD(env.HistOpenRecycleEncode[1]), 0, 1),              // "Show &message"
    BindCheck(1161, TW_FIELD(env.RecentDocs), 0, 1),                            // "Add to &Recent documents"
    BindEnd(),
};
// Rows that Reset leaves as they are.
const ControlBinding kHistoryKeptOnReset[] = {
    BindCheck(2101, TW_FIELD(env.ExEnv2[24]), 0, 1),   // "Use \"more\"" (the storage keeps the byte inverted)
    BindCheck(2133, TW_FIELD(env.HistDetailD), 0, 0),                           // "\"Resident on history\" icon"
    BindEnd(),
};

// "Text only &history menu" of the Reader page while that page stands, else as stored.
void HistoryEnabling(SettingsContext* context, HWND page) {
  bool textOnly = LiveSettings(context)->fields.env.ExEnv2[77] != 0;
  PageSetDescriptor* pages = PageSetOfFrame(GetParent(page));
  for (int i = 0; pages && i < pages->pageCount; ++i)
    if (pages->slots[i].templateId == IDD_ENV_READER && pages->slots[i].window)
      textOnly = IsChecked(pages->slots[i].window, 2389);
  for (int id : {1332, 2133, 1331, 1030, 1566, 2293}) EnableItem(page, id, !textOnly);
}

void ShowRecordingState(SettingsContext* context, HWND page) {
  ShowHistoryRecordButton(page, LiveSettings(context)->fields.env.ExEnv2[59] != 0);
}

void HistoryShown(SettingsContext* context, HWND page) {
  EnableItem(page, 1027, HasFileHistory(context));
  KeepFocusUsable(page);
}

void LoadHistoryPage(SettingsContext* context, HWND page) {
  const EnvFields& env = LiveSettings(context)->fields.env;
  SendDlgItemMessageW(page, 1909, CB_RESETCONTENT, 0, 0);
  for (const WCHAR* item : {L"Full path", L"Fullpath when different folder", L"File name only"})
    SendDlgItemMessageW(page, 1909, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  SetUpDownRangePos(page, 527, 0, 20, env.FileHist > 20 ? 20 : env.FileHist);
  BindingsLoad(page, LiveSettings(context), kHistoryPage);
  BindingsLoad(page, LiveSettings(context), kHistoryKeptOnReset);
  if (env.FileHistShowingNumber > 2) SendDlgItemMessageW(page, 1909, CB_SETCURSEL, 0, 0);
  SetDlgItemInt(page, 1030, EncodeSwatchValue(SWATCH_KIND_RGB, static_cast<uint32_t>(env.HistDetailColour) & 0xFFFFFF),
                FALSE);
  HistoryEnabling(context, page);
  ShowRecordingState(context, page);
  HistoryShown(context, page);
}

void StoreHistoryPage(SettingsContext* context, HWND page) {
  BindingsStore(page, LiveSettings(context), kHistoryPage);
  BindingsStore(page, LiveSettings(context), kHistoryKeptOnReset);
  LiveSettings(context)->fields.env.HistDetailColour =
      static_cast<int32_t>(DecodeSwatchValue(GetDlgItemInt(page, 1030, nullptr, FALSE)) & 0xFFFFFF);
  RebuildHistoryMenus(context->instance, 0, 0);
}

void ResetHistoryPage(SettingsContext* context, HWND page) {
  BindingsReset(page, kHistoryPage);
  SetDlgItemInt(page, 1030, EncodeSwatchValue(SWATCH_KIND_RGB, 0xFF0000), FALSE);
  InvalidateRect(GetDlgItem(page, 1030), nullptr, FALSE);
  HistoryEnabling(context, page);
}

bool HistoryCommand(SettingsContext* context, HWND page, int id, int) {
  switch (id) {
    case 1332:
      HistoryEnabling(context, page);
      return true;
    case 1030:
      SetDlgItemInt(page, 1030, ChooseColorDialog(context, page, 1030), FALSE);
      InvalidateRect(GetDlgItem(page, 1030), nullptr, FALSE);
      return true;
    case 1027:
      DeleteFileHistory(context, page, HISTORY_ASK);
      HistoryShown(context, page);
      return true;
    case 2330: {
      // Stopped or resumed at once: neither the dialog's OK nor its Cancel decides it.
      uint8_t& stopped = LiveSettings(context)->fields.env.ExEnv2[59];
      stopped = stopped ? 0 : 1;
      SnapshotSettings(context)->fields.env.ExEnv2[59] = stopped;
      SaveApplyBroadcastEnvNow(context);
      ShowRecordingState(context, page);
      return true;
    }
    default:
      return false;
  }
}

// --- grep dialog --------------------------------------------------------------------------------
const ControlBinding kGrepDialogPage[] = {
    BindCheck(2250, TW_FIELD(env.MemoryWord[2]), 0, 0),   // "Resume last f&older"
    BindCheck(2336, TW_FIELD(env.ExEnv2[61]), 0, 0),      // "Resume last en&coding"
    BindEnd(),
};

const WCHAR* const kFolderBrowsing[] = {L"like a Vista type", L"like a explorer", L"like a windows3.1 type"};

bool VistaOffered(SettingsContext* context) { return IsVistaOrLater(&context->settings->host) != 0; }

// The grep-progress flags are one word of the block every editor process shares.
uint32_t* GrepProgressFlags(SettingsContext* context) {
  TarnwickSharedMem* helper = context->instance->shared.link.helper;
  return helper ? &helper->grepProgressOptions : nullptr;
}

void GrepDialogEnabling(HWND page) {
  const bool newType = IsChecked(page, 1056);
  EnableItem(page, 1915, newType);
  EnableItem(page, 1916, newType);
  EnableItem(page, 2365, IsChecked(page, 2364));
}

void GrepDialogShown(SettingsContext* context, HWND page) {
  EnableItem(page, 1031, HasGrepFileHistory(context));
  KeepFocusUsable(page);
}

void FillFolderBrowsing(SettingsContext* context, HWND page, int kind) {
  const int first = VistaOffered(context) ? 0 : 1;
  SendDlgItemMessageW(page, 1916, CB_RESETCONTENT, 0, 0);
  for (int i = first; i < 3; ++i)
    SendDlgItemMessageW(page, 1916, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kFolderBrowsing[i]));
  // Kinds 3, 2, 1 are the entries from the top; without the first one a place higher.
  int index = 3 - kind - first;
  if (index < 0) index = 0;
  SendDlgItemMessageW(page, 1916, CB_SETCURSEL, index, 0);
}

void LoadGrepDialogPage(SettingsContext* context, HWND page) {
  const EnvFields& env = LiveSettings(context)->fields.env;
  SetChecked(page, 1055, env.GrepDlgKind == 0);
  SetChecked(page, 1056, env.GrepDlgKind != 0);
  FillFolderBrowsing(context, page, env.GrepDlgKind ? env.GrepDlgKind : 2);
  BindingsLoad(page, LiveSettings(context), kGrepDialogPage);
  const uint32_t* flags = GrepProgressFlags(context);
  SetChecked(page, 2364, flags && (*flags & 1));
  SetChecked(page, 2365, flags && (*flags & 2));
  GrepDialogEnabling(page);
  GrepDialogShown(context, page);
}

void StoreGrepDialogPage(SettingsContext* context, HWND page) {
  EnvFields& env = LiveSettings(context)->fields.env;
  if (IsChecked(page, 1055)) {
    env.GrepDlgKind = 0;
  } else {
    const int first = VistaOffered(context) ? 0 : 1;
    const int index = static_cast<int>(SendDlgItemMessageW(page, 1916, CB_GETCURSEL, 0, 0));
    env.GrepDlgKind = static_cast<uint8_t>(index >= 0 && index + first <= 2 ? 3 - (index + first) : 2);
  }
  BindingsStore(page, LiveSettings(context), kGrepDialogPage);
  if (uint32_t* flags = GrepProgressFlags(context)) {
    *flags = (*flags & ~3u) | (IsChecked(page, 2364) ? 1u : 0u) | (IsChecked(page, 2365) ? 2u : 0u);
  }
}

void ResetGrepDialogPage(SettingsContext* context, HWND page) {
  SetChecked(page, 1055, false);
  SetChecked(page, 1056, true);
  BindingsReset(page, kGrepDialogPage);
  SetChecked(page, 2364, false);
  SetChecked(page, 2365, false);
  FillFolderBrowsing(context, page, 2);
  GrepDialogEnabling(page);
}

bool GrepDialogCommand(SettingsContext* context, HWND page, int id, int) {
  switch (id) {
    case 1055:
    case 1056:
    case 2364:
      GrepDialogEnabling(page);
      return true;
    case 1031:
      DeleteGrepFileHistory(context, page, HISTORY_ASK);
      GrepDialogShown(context, page);
      return true;
    default:
      return false;
  }
}

// --- Execute Program ----------------------------------------------------------------------------
const ControlBinding kExecutePage[] = {
    BindCheck(453, TW_FIELD(env.OutputStderr), 0, 1),   // "&Output stderr at command of Execute program"
    BindEnd(),
};

void ExecuteShown(SettingsContext* context, HWND page) {
  EnableItem(page, 1030, HasExecProgramHistory(context));
  KeepFocusUsable(page);
}

void LoadExecutePage(SettingsContext* context, HWND page) {
  BindingsLoad(page, LiveSettings(context), kExecutePage);
  ExecuteShown(context, page);
}

bool ExecuteCommand(SettingsContext* context, HWND page, int id, int) {
  if (id != 1030) return false;
  DeleteExecProgramHistory(context);
  ExecuteShown(context, page);
  return true;
}

// --- Privacy ------------------------------------------------------------------------------------
// The check boxes say which histories "D&elete checks !" and the deletion at exit include.
const ControlBinding kPrivacyPage[] = {
    BindCheck(2091, TW_FIELD(env.ExEnv2[15]), 0x1, 0),   // "File/Folder"
    BindCheck(2102, TW_FIELD(env.ExEnv2[15]), 0x2, 0),   // "with favorite"
    BindCheck(2092, TW_FIELD(env.ExEnv2[16]), 0, 0),     // "Search"
    BindCheck(2093, TW_FIELD(env.ExEnv2[17]), 0, 0),     // "Replace"
    BindCheck(2094, TW_FIELD(env.ExEnv2[18]), 0, 0),     // "Grep file"
    BindCheck(2095, TW_FIELD(env.ExEnv2[19]), 0, 0),     // "Execute Program"
    BindCheck(2096, TW_FIELD(env.ExEnv2[20]), 0, 0),     // "Clipboard history"
    BindCheck(2097, TW_FIELD(env.ExEnv2[21]), 0, 0),     // "Leaving Temporary file"
    BindCheck(2098, TW_FIELD(env.ExEnv2[22]), 0, 0),     // "Mark"
    BindCheck(2099, TW_FIELD(env.ExEnv2[23]), 0, 0),     // "Desktop"
    BindCheck(2212, TW_FIELD(env.ExEnv2[39]), 0, 0),     // "Project" (Reset leaves it)
    BindCheck(2101, TW_FIELD(env.ExEnv2[14]), 0, 0),     // "Auto delete checks at all exit"
    BindEnd(),
};

void PrivacyShown(SettingsContext* context, HWND page) {
  EnableItem(page, 1027, HasFileHistory(context));
  EnableItem(page, 1028, HasSearchHistory(context));
  EnableItem(page, 1029, HasReplaceHistory(context));
  EnableItem(page, 1031, HasGrepFileHistory(context));
  EnableItem(page, 1030, HasExecProgramHistory(context));
  EnableItem(page, 1498, HasClipboardHistory(context));
  EnableItem(page, 1032, HasLeftTemporaryFiles(context));
  EnableItem(page, 1731, HasMarks(context));
  EnableItem(page, 2090, HasDesktopHistory(context));
  EnableItem(page, 2211, HasProjectHistory(context));
  KeepFocusUsable(page);
}

void LoadPrivacyPage(SettingsContext* context, HWND page) {
  const bool netEx = LiveSettings(context)->fields.env.UseTwnetex != 0;
  ShowWindow(GetDlgItem(page, 1773), netEx ? SW_SHOW : SW_HIDE);
  EnableItem(page, 1773, netEx);
  BindingsLoad(page, LiveSettings(context), kPrivacyPage);
  PrivacyShown(context, page);
}

void ResetPrivacyPage(SettingsContext*, HWND page) {
  const bool project = IsChecked(page, 2212);
  BindingsReset(page, kPrivacyPage);
  SetChecked(page, 2212, project);
}

// Every checked kind, in the order of the page.
void DeleteChecked(SettingsContext* context, HWND page) {
  const int mode = IsChecked(page, 2102) ? HISTORY_ALL : HISTORY_KEEP_PINNED;
  if (IsChecked(page, 2091)) DeleteFileHistory(context, page, mode);
  if (IsChecked(page, 2092)) DeleteSearchHistory(context, page, mode);
  if (IsChecked(page, 2093)) DeleteReplaceHistory(context, page, mode);
  if (IsChecked(page, 2094)) DeleteGrepFileHistory(context, page, mode);
  if (IsChecked(page, 2095)) DeleteExecProgramHistory(context);
  if (IsChecked(page, 2096)) ClearClipboardHistory(context, page, 1);
  if (IsChecked(page, 2097)) DeleteLeftoverTempFiles(context);
  if (IsChecked(page, 2098)) ClearMarks(context);
  if (IsChecked(page, 2099)) ClearDesktopHistory(context);
  if (IsChecked(page, 2212)) ClearProjectHistory(context);
}

// "Setting of &Skyvane Explorer ...": the add-in keeps histories of its own; its settings
// dialog, at the page of them, deletes those.
void ShowNetExPrivacySettings(SettingsContext* context, HWND page) {
  NetExClient client;
  InitNetExClient(&client);
  const bool shown = CreateNetExClient(&client, 0) && NetExShowSettings(&client, page, NETEX_SETTINGS_PRIVACY_PAGE);
  FreeNetExClient(&client);
  if (!shown)
    AppMessageBox(context->instance, page, "Skyvane Explorer call error.\nYou need Skyvane Explorer V4.00 beta 6 or later.",
                  nullptr, MB_OK | MB_ICONERROR);
}

bool PrivacyCommand(SettingsContext* context, HWND page, int id, int) {
  switch (id) {
    case 1027: DeleteFileHistory(context, page, HISTORY_ASK); break;
    case 1028: DeleteSearchHistory(context, page, HISTORY_ASK); break;
    case 1029: DeleteReplaceHistory(context, page, HISTORY_ASK); break;
    case 1031: DeleteGrepFileHistory(context, page, HISTORY_ASK); break;
    case 1030: DeleteExecProgramHistory(context); break;
    case 1498: ClearClipboardHistory(context, page, 0); break;
    case 1032: DeleteLeftoverTempFiles(context); break;
    case 1731: ClearMarks(context); break;
    case 2090: ClearDesktopHistory(context); break;
    case 2211: ClearProjectHistory(context); break;
    case 2100: DeleteChecked(context, page); break;
    case 1773: ShowNetExPrivacySettings(context, page); return true;
    default: return false;
  }
  PrivacyShown(context, page);
  return true;
}

const EnvPageRoutines kHistoryRoutines = {LoadHistoryPage, StoreHistoryPage, ResetHistoryPage,
                                          HistoryCommand,  nullptr,          nullptr,
                                          HistoryShown};
const EnvPageRoutines kGrepDialogRoutines = {LoadGrepDialogPage, StoreGrepDialogPage, ResetGrepDialogPage,
                                             GrepDialogCommand,  nullptr,             nullptr,
                                             GrepDialogShown};
const EnvPageRoutines kExecuteRoutines = {
    LoadExecutePage,
    [](SettingsContext* c, HWND w) { BindingsStore(w, LiveSettings(c), kExecutePage); },
    [](SettingsContext*, HWND w) { BindingsReset(w, kExecutePage); },
    ExecuteCommand,
    nullptr,
    nullptr,
    ExecuteShown};
const EnvPageRoutines kPrivacyRoutines = {
    LoadPrivacyPage,
    [](SettingsContext* c, HWND w) { BindingsStore(w, LiveSettings(c), kPrivacyPage); },
    ResetPrivacyPage,
    PrivacyCommand,
    nullptr,
    nullptr,
    PrivacyShown};

}  // namespace

INT_PTR HistoryPageProc(SettingsContext* c, HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_DRAWITEM && wp == 1030) {
    DrawColorButton(c, reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
    return TRUE;
  }
  return RunEnvPage(kHistoryRoutines, c, w, m, wp, lp);
}
INT_PTR GrepDialogPageProc(SettingsContext* c, HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return RunEnvPage(kGrepDialogRoutines, c, w, m, wp, lp);
}
INT_PTR ExecuteProgramPageProc(SettingsContext* c, HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return RunEnvPage(kExecuteRoutines, c, w, m, wp, lp);
}
INT_PTR PrivacyPageProc(SettingsContext* c, HWND w, UINT m, WPARAM wp, LPARAM lp) {
  return RunEnvPage(kPrivacyRoutines, c, w, m, wp, lp);
}
