#include "dialogs/EnvironmentDialog.h"

#include <string.h>

#include <initializer_list>

#include "config/EnvSettings.h"
#include "config/SettingsRecord.h"
#include "dialogs/ApplySettings.h"
#include "dialogs/DialogIds.h"
#include "dialogs/EnvDialogIds.h"
#include "dialogs/EnvPages.h"
#include "dialogs/Help.h"
#include "dialogs/PageRoutines.h"
#include "dialogs/SettingsContext.h"
#include "platform/Messages.h"
#include "platform/ModalDialog.h"
#include "platform/ShellServices.h"
#include "platform/WindowUtil.h"
#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "shell/DialogRunners.h"
#include "shell/EditorInstance.h"
#include "shell/EditorProcesses.h"
#include "shell/WindowWrappers.h"

namespace {

#define ID(n) MAKEINTRESOURCEA(n)

const PageTableEntry kEnvPages[ENV_PAGE_COUNT] = {
    {-2, ID(IDS_ENV_WINDOW), IDD_ENV_WINDOW, PageWrapper<WindowPageProc>, 49369, 0},
    {0, ID(IDS_ENV_ARRANGEMENT), IDD_ENV_ARRANGEMENT, PageWrapper<ArrangementPageProc>, 49400, 0},
    {0, ID(IDS_ENV_ADVANCED_WINDOW), IDD_ENV_ADVANCED_WINDOW, PageWrapper<AdvancedWindowPageProc>, 49354, 0},
    {0, ID(IDS_ENV_RESIDENT), IDD_ENV_RESIDENT, PageWrapper<ResidentPageProc>, 49370, 0},
    {-8, ID(IDS_ENV_FILE), IDD_ENV_FILE, PageWrapper<FilePageProc>, 49371, 0},
    {0, ID(IDS_ENV_OPEN), IDD_ENV_OPEN, PageWrapper<OpenPageProc>, 49372, 0},
    {0, ID(IDS_ENV_SAVE), IDD_ENV_SAVE, PageWrapper<SavePageProc>, 49373, 0},
    {0, ID(IDS_ENV_HISTORY), IDD_ENV_HISTORY, PageWrapper<HistoryPageProc>, 49374, 0},
    {0, ID(IDS_ENV_ENCODE1), IDD_ENV_ENCODE1, PageWrapper<EncodingPage1Proc>, 49375, 0},
    {0, ID(IDS_ENV_ENCODE2), IDD_ENV_ENCODE2, PageWrapper<Encode2PageProc>, 49376, 0},
    {0, ID(IDS_ENV_FAST_OPEN), IDD_ENV_FAST_OPEN, PageWrapper<FastOpenPageProc>, 49377, 0},
    {0, ID(IDS_ENV_AUTO_SAVE), IDD_ENV_AUTO_SAVE, PageWrapper<AutoSavePageProc>, 49378, 0},
    {0, ID(IDS_ENV_SHARING), IDD_ENV_SHARING, PageWrapper<SharingPageProc>, 49379, 0},
    {-7, ID(IDS_ENV_EDIT), IDD_ENV_EDIT, PageWrapper<EditPageProc>, 49380, 0},
    {0, ID(IDS_ENV_ADVANCED_EDIT1), IDD_ENV_ADVANCED_EDIT1, PageWrapper<AdvancedEdit1PageProc>, 49381, 0},
    {0, ID(IDS_ENV_ADVANCED_EDIT2), IDD_ENV_ADVANCED_EDIT2, PageWrapper<AdvancedEdit2PageProc>, 49382, 0},
    {0, "IME", IDD_ENV_IME, PageWrapper<ImePageProc>, 49435, 0},
    {0, ID(IDS_ENV_KINSOKU), IDD_ENV_KINSOKU, PageWrapper<KinsokuPageProc>, 49383, 0},
    {0, ID(IDS_ENV_CONVERT), IDD_ENV_CONVERT, PageWrapper<ConvertPageProc>, 49403, 0},
    {0, "Auto complete", IDD_ENV_AUTO_COMPLETE, PageWrapper<EnvCompletionPageProc>, 49425, 0},
    {0, "Multi select", IDD_ENV_MULTI_SELECT, PageWrapper<MultiSelectPageProc>, 49466, 0},
    {-5, ID(IDS_ENV_SEARCH), IDD_ENV_SEARCH, PageWrapper<SearchPageProc>, 49384, 0},
    {0, "search dialog", IDD_ENV_SEARCH_DIALOG, PageWrapper<SearchDialogPageProc>, 49385, 0},
    {0, "Find marker", IDD_ENV_FIND_MARKER, PageWrapper<FindMarkerPageProc>, 49467, 0},
    {0, "grep dialog", IDD_ENV_GREP_DIALOG, PageWrapper<GrepDialogPageProc>, 49426, 0},
    {0, "grep behavior", IDD_ENV_GREP_BEHAVIOR, PageWrapper<GrepBehaviorPageProc>, 49468, 0},
    {0, ID(IDS_ENV_MARK), IDD_ENV_MARK, PageWrapper<MarkPageProc>, 49386, 0},
    {-4, ID(IDS_ENV_USER_INTERFACE), IDD_ENV_USER_INTERFACE, PageWrapper<UserInterfacePageProc>, 49387, 0},
    {0, ID(IDS_ENV_CURSOR), IDD_ENV_CURSOR, PageWrapper<CursorOperationPageProc>, 49388, 0},
    {0, ID(IDS_ENV_DISPLAY), IDD_ENV_DISPLAY, PageWrapper<DisplayPageProc>, 49389, 0},
    {0, ID(IDS_ENV_LINK), IDD_ENV_LINK, PageWrapper<LinkPageProc>, 49390, 0},
    {0, ID(IDS_ENV_CHARACTER_DRAWING), IDD_ENV_CHARACTER_DRAWING, PageWrapper<CharacterDrawingPageProc>, 49452, 0},
    {0, "Bookmark", IDD_ENV_BOOKMARK, PageWrapper<BookmarkPageProc>, 49436, 0},
    {0, ID(IDS_ENV_PRINT), IDD_ENV_PRINT, PageWrapper<PrintPageProc>, 49341, 0},
    {-2, ID(IDS_ENV_ENVIRONMENT), IDD_ENV_ENVIRONMENT, PageWrapper<EnvironmentPageProc>, 49356, 0},
    {0, "Advanced Env", IDD_ENV_ADVANCED_ENV, PageWrapper<AdvancedEnvPageProc>, 49423, 0},
    {0, "Reader", IDD_ENV_READER, PageWrapper<ReaderPageProc>, 49469, 0},
    {-4, ID(IDS_ENV_OTHER), IDD_ENV_OTHER, PageWrapper<OtherPageProc>, 49391, 0},
    {0, ID(IDS_ENV_COMPARE), IDD_ENV_COMPARE, PageWrapper<ComparePageProc>, 49406, 0},
    {0, ID(IDS_ENV_HELP), IDD_ENV_HELP, PageWrapper<HelpPageProc>, 49392, 0},
    {0, ID(IDS_ENV_TAGS), IDD_ENV_TAGS, PageWrapper<TagsFilePageProc>, 49393, 0},
    {0, ID(IDS_ENV_EXECUTE), IDD_ENV_EXECUTE, PageWrapper<ExecuteProgramPageProc>, 49394, 0},
    {0, ID(IDS_ENV_PERFORMANCE), IDD_ENV_PERFORMANCE, PageWrapper<PerformancePageProc>, 49395, 0},
    {0, ID(IDS_ENV_DEBUG), IDD_ENV_DEBUG, PageWrapper<DebugPageProc>, 49365, 0},
    {0, ID(IDS_ENV_PRIVACY), IDD_ENV_PRIVACY, PageWrapper<PrivacyPageProc>, 49409, 0},
    {0, ID(IDS_ENV_ASSOCIATE), IDD_ENV_ASSOCIATE, PageWrapper<AssociatePageProc>, 49396, 0},
    {0, "64bit", IDD_ENV_64BIT, PageWrapper<X64PageProc>, 49433, 0},
};

#undef ID

// The file-manager add-in's library beside the program.
bool MossgateLibraryFound() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (!n || n >= MAX_PATH) return false;
  char* slash = strrchr(path, '\\');
  if (!slash || (slash - path) + 13 >= MAX_PATH) return false;
  strcpy(slash + 1, "Mossgate.dll");
  return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

void SetOtherHint(PageSetDescriptor* pages, int advanced) {
  HWND other = pages->slots[ENV_PAGE_OTHER].window;
  if (!other) return;
  SetDlgItemTextText(other, IDC_ENV_OTHER_HINT,
                     advanced ? "Open tree to view Other environment." : "Check Advanced to view Other environment.");
}

constexpr UINT kAdvancedEnvCommand = 1414;   // the frame's system menu: "Advanced Environment..."

// The "Advanced Env" page as a dialog of its own: Enter stores like the page's OK,
// Escape or closing leaves the record.
INT_PTR AdvancedEnvDialogProc(SettingsContext* context, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    if (LOWORD(wParam) == IDOK) AdvancedEnvPageProc(context, dialog, message, wParam, lParam);
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  return AdvancedEnvPageProc(context, dialog, message, wParam, lParam);
}

// The page's template made a popup with a caption, owned by the frame; the page of the
// frame shows what it stored.
void RunAdvancedEnvDialog(SettingsContext* context, HWND frame, PageSetDescriptor* pages) {
  DLGTEMPLATE* t = LoadDialogTemplate(MAKEINTRESOURCEW(IDD_ENV_ADVANCED_ENV), nullptr);
  if (!t) return;
  WORD* words = reinterpret_cast<WORD*>(t);
  const bool extended = words[0] == 1 && words[1] == 0xFFFF;
  DWORD* style = reinterpret_cast<DWORD*>(reinterpret_cast<BYTE*>(t) + (extended ? 12 : 0));
  *style = (*style & ~static_cast<DWORD>(WS_CHILD | DS_CONTROL)) | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  const INT_PTR ended = RunModalDialogTemplate(nullptr, t, frame, PageWrapper<AdvancedEnvDialogProc>,
                                               reinterpret_cast<LPARAM>(context->instance));
  FreeDialogTemplate(t);
  if (ended == IDOK && pages && pages->pageCount > ENV_PAGE_ADVANCED_ENV && pages->slots[ENV_PAGE_ADVANCED_ENV].window)
    SendMessageW(pages->slots[ENV_PAGE_ADVANCED_ENV].window, WMX_PAGE_RELOAD, 0, 0);
}

INT_PTR EnvFrameProc(SettingsContext* context, HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
  PageSetDescriptor* pages = context->envDialog;
  switch (message) {
    case WM_INITDIALOG: {
      if (CachedDlgFontSize()) SetBigIcon(frame);
      if (HMENU system = GetSystemMenu(frame, FALSE))
        AppendMenuW(system, MF_STRING, kAdvancedEnvCommand, L"Advanced Environment...");
      if (pages && pages->fixedStartPage) {
        CheckDlgButton(frame, IDC_ENV_ADVANCED, BST_CHECKED);
        EnableWindow(GetDlgItem(frame, IDC_ENV_ADVANCED), FALSE);
      } else {
        CheckDlgButton(frame, IDC_ENV_ADVANCED, LiveSettings(context)->fields.env.Maniac ? BST_CHECKED : BST_UNCHECKED);
      }
      HWND reset = GetDlgItem(frame, IDC_PAGE_RESET);
      ShowWindow(reset, SW_SHOW);
      EnableWindow(reset, TRUE);
      return FALSE;
    }
    case WM_SYSCOMMAND:
      if (LOWORD(wParam) != kAdvancedEnvCommand) return PagedFrameDefault(context, frame, message, wParam, lParam);
      RunAdvancedEnvDialog(context, frame, pages);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          if (pages && !pages->fixedStartPage) {
            // Stored in the live record, so that it is saved with the rest only on OK.
            LiveSettings(context)->fields.env.Maniac = IsDlgButtonChecked(frame, IDC_ENV_ADVANCED) == BST_CHECKED;
          }
          EndPagedDialog(frame, IDOK);
          return TRUE;
        case IDC_ENV_ADVANCED:
          if (pages) {
            const int on = IsDlgButtonChecked(frame, IDC_ENV_ADVANCED) == BST_CHECKED;
            BuildPageTree(pages, on, 1);
            if (pages->list) SetFocus(pages->list);
            SetOtherHint(pages, on);
          }
          return TRUE;
        default:
          PagedFrameDefault(context, frame, message, wParam, lParam);
          return TRUE;
      }
    default:
      return PagedFrameDefault(context, frame, message, wParam, lParam);
  }
}

}  // namespace

const PageTableEntry* EnvPageTable() { return kEnvPages; }

// Values the environment's saver leaves to savers of their own (the grep dialog's and the
// tab mode's, which other commands also call): written when the pages changed them.
void SaveEnvironmentChanges(SettingsPart* part) {
  const EnvFields& live = part->live.fields.env;
  const EnvFields& before = part->snapshot.fields.env;
  if (memcmp(live.GrepDlgFlags, before.GrepDlgFlags, sizeof live.GrepDlgFlags) != 0 ||
      live.GrepDlgKind != before.GrepDlgKind || strcmp(live.GrepSkipExt, before.GrepSkipExt) != 0)
    SaveGrepEnv(part);
  // The tab-mode values are one saver's: a change of any of them stores them all.
  if (live.TabEdit != before.TabEdit || live.TabEditEx2 != before.TabEditEx2 ||
      live.TabEditExWord != before.TabEditExWord || live.TabEditExColour != before.TabEditExColour ||
      memcmp(live.TabEditMouse, before.TabEditMouse, sizeof live.TabEditMouse) != 0 ||
      live.TabEditFontSize != before.TabEditFontSize || strcmp(live.TabEditFontFace, before.TabEditFontFace) != 0)
    SaveTabEditSettings(part);
  SaveEnvSettings(part);
}


int OpenEnvironmentDialog(SettingsContext* context, HWND owner, int startPage, uint64_t hostValue) {
  if (!context || !context->settings || context->envDialog) return 0;
  EditorInstance* instance = context->instance;
  SettingsPart* part = context->settings;
  CopySettingsRecord(&part->live, &part->snapshot, part);

  PageSetDescriptor* pages = static_cast<PageSetDescriptor*>(calloc(1, sizeof(PageSetDescriptor)));
  if (!pages) return 0;
  pages->useTree = 1;
  FillPageSet(pages, kEnvPages, ENV_PAGE_COUNT);
  pages->showChildPages = part->live.fields.env.Maniac;
  if (MossgateLibraryFound()) pages->slots[ENV_PAGE_FILE].templateId = IDD_ENV_FILE_ADDIN;
  SetFrameMnemonics(pages, "LA");
  pages->openerValue = hostValue;
  pages->initParameter = instance;
  if (startPage == ENV_PAGE_LAST_SHOWN) {
    pages->currentIndex = ReadEnvPreSelect();
  } else {
    pages->currentIndex = startPage;
    pages->showChildPages = 1;
    pages->fixedStartPage = 1;
  }
  context->envDialog = pages;
  HWND top = owner;
  if (top && GetLastActivePopup(top)) top = GetLastActivePopup(top);
  const int result = RunPagedDialog(context, IDD_ENV_FRAME, PageWrapper<EnvFrameProc>, top, pages, 0);
  if (startPage == ENV_PAGE_LAST_SHOWN) WriteEnvPreSelect(pages->currentIndex);
  context->envDialog = nullptr;
  free(pages);

  if (result == IDOK) {
    ShowHiddenCursor(instance);
    SaveEnvironmentChanges(part);
    ApplyEnvironment(context, APPLY_PROCESS_WIDE, 0);
    if (owner) AppSetForegroundWindow(owner);
    BroadcastToEditors(instance, WMX_ENV_CHANGED, 0);
    RefreshMouseCursor();
  }
  return result;
}

void SaveApplyBroadcastEnvNow(SettingsContext* context) {
  SaveEnvironmentChanges(context->settings);
  ApplyEnvironment(context, APPLY_PLAIN, 0);
  BroadcastToEditors(context->instance, WMX_ENV_CHANGED, 0);
}
