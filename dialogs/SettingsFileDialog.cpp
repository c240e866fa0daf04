/*
 * Runs one dialog for several kinds of settings file, with context->settingsFileMode choosing the
 * pattern, extension, captions and the work done on OK. RunSettingsFileDialog saves the current
 * directory, the dialog procedure moves to the folder of the mode, and names are then opened
 * relative to it until the saved directory is put back. OK goes through TakeNamedFile, where false
 * keeps the dialog open for another try. Highlight files also exchange data with the open pages of
 * the configuration dialog: the live record serves as the carrier for that and is restored
 * afterwards. The saved folder and the last recorded file name are shared by the whole process.
 */
#include "dialogs/SettingsFileDialog.h"

#include <stdio.h>
#include <string.h>

#include <string>

#include "config/EnvSettings.h"
#include "config/HilightText.h"
#include "config/KeyFile.h"
#include "config/SettingsRecord.h"
#include "dialogs/ConfigDialog.h"
#include "dialogs/ConfigDialogIds.h"
#include "platform/StringIds.h"
#include "dialogs/DialogIds.h"
#include "dialogs/MacroRegistration.h"
#include "dialogs/PageRoutines.h"
#include "dialogs/PagedDialog.h"
#include "dialogs/SettingsContext.h"
#include "platform/HelperBlock.h"
#include "platform/InternalText.h"
#include "platform/Messages.h"
#include "platform/WideApi.h"
#include "platform/WindowUtil.h"
#include "shell/AppShell.h"
#include "shell/DialogRunners.h"
#include "shell/EditorInstance.h"

namespace {

// Ties a check box to its part bit and to the words that describe it. The ticks, the enabling, the
// flags and the description text are all driven by the table below, and its order is the order of
// the words in the description.
struct PartBox {
  int control;
  unsigned part;
  const char* description;
};
const PartBox kPartBoxes[] = {
    {IDC_SF_COLORS, HILIGHT_COLORS, "Color"},
    {IDC_SF_WORDS, HILIGHT_WORDS, "Highlight word"},
    {IDC_SF_MULTI, HILIGHT_MULTI, "Highlight word(multi)"},
    {IDC_SF_TREE, HILIGHT_TREE, "Tree definition"},
    {IDC_SF_IFDEF, HILIGHT_PREPROCESSOR, "#ifdef detail"},
};

bool HilightMode(int mode) { return mode == SETTINGS_FILE_SAVE_HILIGHT || mode == SETTINGS_FILE_LOAD_HILIGHT; }

const char* PatternOf(int mode) {
  // The numbers are SettingsFileMode values: 0, 1 and 4 are macros, 2 and 3 key assignments, 8 and
  // 9 highlights. The regular-expression library, 7, falls to the default.
  switch (mode) {
    case 0: case 1: case 4: return "*.MAC";
    case 2: case 3: return "*.KEY";
    case 8: case 9: return "*.hilight";
    default: return "*.dll";
  }
}
// Has to agree with PatternOf, or a name completed here would be missing from the list the next
// time.
const char* ExtensionOf(int mode) {
  switch (mode) {
    case 0: case 1: case 4: return ".MAC";
    case 2: case 3: return ".KEY";
    case 8: case 9: return ".hilight";
    default: return ".dll";
  }
}

int Ask(SettingsContext* context, HWND owner, const char* text, UINT flags) {
  return ShowMessageEx(context->instance, text, owner, flags);
}

// The name box's text with the mode's extension when it has no dot.
void TypedName(SettingsContext* context, HWND dialog, char* name, int capacity) {
  // The smaller of the two limits is used, and strncat gets the room left without the terminator.
  // With a buffer of 260 and mode 2, "abc" leaves 260 - 3 - 1 = 256 and becomes "abc.KEY";
  // "abc.txt" stays as typed.
  GetDlgItemTextText(dialog, IDC_SF_NAME, name, capacity < 260 ? capacity : 260);
  if (!strchr(name, '.')) strncat(name, ExtensionOf(context->settingsFileMode), capacity - strlen(name) - 1);
}

// Tests by opening the file for reading. Sharing both reading and writing lets the test succeed
// while another program has the file open for writing.
bool FileExists(const char* path) {
  HANDLE file = CreateFileText(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

bool ExportsJreOpen(const char* path) {
  WCHAR wide[MAX_PATH];
  InternalToWideN(wide, path, MAX_PATH);
  // Keeps Windows from showing its own error box for a broken or unreadable library. The old mode
  // is put back right after the load, since the setting belongs to the whole process.
  const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  // With this flag the library is mapped without its DllMain being run or its imports loaded,
  // which is enough for looking up an exported name.
  HMODULE module = LoadLibraryExW(wide, nullptr, DONT_RESOLVE_DLL_REFERENCES);
  SetErrorMode(oldMode);
  if (!module) return false;
  const bool ok = GetProcAddress(module, "Jre2Open") != nullptr;
  FreeLibrary(module);
  return ok;
}

void ListFiles(SettingsContext* context, HWND dialog) {
  const int mode = context->settingsFileMode;
  HWND box = GetDlgItem(dialog, IDC_SF_NAME);
  WCHAR pattern[16];
  // The pattern has no folder, so the search covers the current directory:
  // ChangeDirForSettingsFile must have run before. The longest pattern, "*.hilight", takes 10 of
  // the 16 characters with its terminator.
  InternalToWideN(pattern, PatternOf(mode), 16);
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(pattern, &found);
  int listed = 0;
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      // Left out of the list in upper or lower case alike.
      if (lstrcmpiW(found.cFileName, L"zerovu.dll") == 0) continue;
      // A library is listed when it passes two tests. The machine type is read first, so
      // ExportsJreOpen maps just the files of the right kind.
      if (mode == SETTINGS_FILE_REGEX_DLL) {
        char name[MAX_PATH];
        WideToInternalN(name, found.cFileName, MAX_PATH);
        // A 32-bit library may export the name too, but this process cannot load it.
        if (GetExeMachine(name) != 0x8664 || !ExportsJreOpen(name)) continue;
      }
      SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(found.cFileName));
      ++listed;
    } while (FindNextFileW(find, &found));
    FindClose(find);
  }
  // Nothing was added above, so the combo box is told to search with the same pattern by itself.
  if (!listed) SendMessageW(box, CB_DIR, DDL_READWRITE, reinterpret_cast<LPARAM>(pattern));
}

// The parts of the named file in 1636; in load mode a part's box only when the file has it.
void DescribeNamedFile(SettingsContext* context, HWND dialog) {
  // The typed name is usually relative, so the folder has to be current before the file is probed.
  ChangeDirForSettingsFile(context, dialog, 0);
  char name[MAX_PATH];
  TypedName(context, dialog, name, sizeof name);
  // A missing file gives 0: the description then names no part, and in load mode the five part
  // boxes are disabled. In save mode they stay enabled whatever the file holds.
  const unsigned parts = ProbeHilightFile(context, name);
  char text[400];
  DescribeHilightParts(name, parts, text, sizeof text);
  SetDlgItemTextText(dialog, IDC_SF_DESCRIPTION, text);
  const bool load = context->settingsFileMode == SETTINGS_FILE_LOAD_HILIGHT;
  for (const PartBox& b : kPartBoxes) EnableWindow(GetDlgItem(dialog, b.control), !load || (parts & b.part));
}

void SendToConfigPage(SettingsContext* context, int index, UINT message, WPARAM wParam) {
  // A page without a window is skipped. SendMessageW returns after the page has handled the
  // message, so a save can rely on the controls being committed when it goes on.
  if (HWND page = ConfigPageWindow(context, index)) SendMessageW(page, message, wParam, 0);
}

// A highlight file saved or loaded with the checked parts. False keeps the dialog open.
bool HilightFile(SettingsContext* context, HWND dialog, const char* name) {
  unsigned flags = 0;
  for (const PartBox& b : kPartBoxes)
    if (IsDlgButtonChecked(dialog, b.control) == BST_CHECKED) flags |= b.part;
  SettingsPart* part = context->settings;
  // The live record is the exchange area between file and pages in both directions, so its present
  // content is set aside first. Each path below has to give it back exactly once, or the settings
  // in use would keep the values of the file or of uncommitted pages.
  SettingsRecord* scratch = StashLiveRecord(part);
  if (!scratch) return false;
  bool ok = true;
  if (context->settingsFileMode == SETTINGS_FILE_SAVE_HILIGHT) {
    // The open pages of the parts being saved commit their controls first.
    if (flags & HILIGHT_WORDS) SendToConfigPage(context, CONFIG_PAGE_HILIGHT, WM_COMMAND, IDC_PAGE_APPLY);
    if (flags & HILIGHT_COLORS) SendToConfigPage(context, CONFIG_PAGE_DESIGN, WM_COMMAND, IDC_PAGE_APPLY);
    // One page holds both of these parts, so either bit makes it commit.
    if (flags & (HILIGHT_MULTI | HILIGHT_PREPROCESSOR)) SendToConfigPage(context, CONFIG_PAGE_COMMENT, WM_COMMAND, IDC_PAGE_APPLY);
    if (flags & HILIGHT_TREE) SendToConfigPage(context, CONFIG_PAGE_LIST, WM_COMMAND, IDC_PAGE_APPLY);
    const unsigned held = ProbeHilightFile(context, name);
    // Asks when the file holds a part that is not being saved now. A file with colours and words
    // raises the question when just colours are saved; a file with colours alone does not when
    // colours and words are saved. A missing file gives 0 and is written without a question.
    if (held && (held & ~flags) &&
        Ask(context, dialog, "May I overwrite though the preserved content and the content of an existing file differ?",
            MB_YESNO | MB_ICONQUESTION) != IDYES) {
      ok = false;
    } else {
      ok = WriteHilightText(part, name, flags) != 0;
      // Reloaded while the live record still holds what was committed and written, before the
      // restore at the end.
      if (ok && (flags & HILIGHT_WORDS)) SendToConfigPage(context, CONFIG_PAGE_HILIGHT, WMX_PAGE_RELOAD, 0);
    }
  } else {
    HANDLE file = CreateFileText(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    unsigned read = 0;
    int result = 0;
    if (file != INVALID_HANDLE_VALUE) {
      // The mask keeps the parts that were asked for; what else the reader has to report, such as
      // a full list, arrives in result.
      read = ReadHilightText(part, file, name, nullptr, 0, flags, &result, 0) & flags;
      CloseHandle(file);
    }
    // The pages take what was read; the live record goes back to what it was below, so
    // the loaded values stay in the pages' controls until OK.
    if (read & HILIGHT_WORDS) {
      SendToConfigPage(context, CONFIG_PAGE_HILIGHT, WMX_PAGE_RELOAD, 0);
      if (HWND page = ConfigPageWindow(context, CONFIG_PAGE_HILIGHT)) {
        // CheckDlgButton does not notify the page, so the three buttons are set one by one and the
        // command is then sent by hand, as a click would, for the page to act on the new choice.
        CheckDlgButton(page, 2113, BST_CHECKED);
        CheckDlgButton(page, 2112, BST_UNCHECKED);
        CheckDlgButton(page, 2114, BST_UNCHECKED);
        SendMessageW(page, WM_COMMAND, 2113, 0);
      }
      if (result & HILIGHT_LIST_FULL) Ask(context, dialog, "Highlight or tree items too many.", MB_OK | MB_ICONEXCLAMATION);
    }
    if (read & HILIGHT_COLORS) SendToConfigPage(context, CONFIG_PAGE_DESIGN, WMX_PAGE_RELOAD, 0);
    if (read & (HILIGHT_MULTI | HILIGHT_PREPROCESSOR)) {
      SendToConfigPage(context, CONFIG_PAGE_COMMENT, WMX_PAGE_RELOAD, 0);
      // The buttons are switched over just when the multi part was read. If the file gave the
      // preprocessor part alone, the page is reloaded and the choice made there stays.
      if (HWND page = ConfigPageWindow(context, CONFIG_PAGE_COMMENT); page && (read & HILIGHT_MULTI)) {
        CheckDlgButton(page, 1549, BST_CHECKED);
        CheckDlgButton(page, 1500, BST_UNCHECKED);
        CheckDlgButton(page, 1548, BST_UNCHECKED);
        SendMessageW(page, WM_COMMAND, 1549, 0);
      }
    }
    if (read & HILIGHT_TREE) SendToConfigPage(context, CONFIG_PAGE_LIST, WMX_PAGE_RELOAD, 1);
    // Has to follow the reloads, because the pages take the loaded values from the live record.
    // Clearing the pointer keeps the shared restore below from running a second time.
    RestoreLiveRecord(part, scratch);
    scratch = nullptr;
    // Covers both a file that could not be opened and one that holds none of the checked parts.
    if (!read) Ask(context, dialog, "Nothing was read.", MB_OK | MB_ICONINFORMATION);
  }
  // The save path ends here, whether the file was written, failed, or the overwrite was declined.
  if (scratch) RestoreLiveRecord(part, scratch);
  return ok;
}

KeyFileState KeysOf(SettingsContext* context) {
  // The helper block is shared memory and may be null; both users of this state test keys.block
  // before they touch a file.
  KeyFileState state = {context->settings, context->instance->shared.link.helper, 0};
  return state;
}

// The file Save record last wrote in this process: the only name Save record proposes (the
// macro last run or loaded may be one written by hand, which a recording would replace).
char s_recordFile[MAX_PATH];

void RememberMacroName(SettingsContext* context, const char* name) {
  // Load record and Execute macro propose this name the next time. Without the helper block
  // nothing is remembered, and they fall back to "A.MAC".
  if (TarnwickSharedMem* helper = context->instance->shared.link.helper)
    snprintf(helper->lastMacroPath, sizeof helper->lastMacroPath, "%s", name);
}

// OK: the named file loaded or saved by mode. False keeps the dialog open.
bool TakeNamedFile(SettingsContext* context, HWND dialog) {
  const int mode = context->settingsFileMode;
  char name[MAX_PATH];
  TypedName(context, dialog, name, sizeof name);
  if (!name[0]) return false;
  // Must come before the first use of the name, as the existence test and the loads and saves
  // below open it relative to this folder.
  ChangeDirForSettingsFile(context, dialog, 0);
  // Stored before the work is done, and it stays there when the work fails. A caller therefore has
  // to look at the dialog's result before it uses the name.
  snprintf(context->settingsFileName, sizeof context->settingsFileName, "%s", name);
  // The save modes ask before they replace a file, with No as the default button. Saving
  // highlights, mode 8, is not among them because HilightFile asks its own question about the
  // parts.
  if ((mode == 0 || mode == 2 || mode == 5) && FileExists(name)) {
    char tail[80], text[400];
    LoadStringInternal(IDS_FILE_OVERWRITE, tail, sizeof tail);
    snprintf(text, sizeof text, "%s%s", name, tail);
    if (Ask(context, dialog, text, MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) != IDYES) return false;
  }
  switch (mode) {
    case SETTINGS_FILE_SAVE_RECORD:
      if (!SaveKeyMacroFile(context, dialog, name)) return false;
      RememberMacroName(context, name);
      // Reached after a successful save, so a failed one does not change the name proposed next
      // time.
      snprintf(s_recordFile, sizeof s_recordFile, "%s", name);
      return true;
    case SETTINGS_FILE_LOAD_RECORD: {
      HANDLE file = CreateFileText(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
      if (file == INVALID_HANDLE_VALUE) {
        ShowFileError(context->instance, name, 0, 0);
        return false;
      }
      // The handle is opened and closed here, and the loader just reads from it. The name is
      // remembered when the load succeeded.
      const bool ok = LoadKeyMacroFile(context, dialog, name, file);
      CloseHandle(file);
      if (ok) RememberMacroName(context, name);
      return ok;
    }
    case SETTINGS_FILE_SAVE_KEYS: {
      char question[120];
      LoadStringInternal(IDS_SAVE_MACRO_REGISTRATION, question, sizeof question);
      // The answer decides whether the macro registration goes into the file too; No still saves
      // the keys.
      const bool macros = Ask(context, dialog, question, MB_YESNO | MB_ICONQUESTION) == IDYES;
      KeyFileState keys = KeysOf(context);
      return keys.block && WriteKeyFile(&keys, name, macros ? 1 : 0);
    }
    case SETTINGS_FILE_LOAD_KEYS: {
      KeyFileState keys = KeysOf(context);
      return keys.block && ReadKeyFile(&keys, name);
    }
    case SETTINGS_FILE_EXECUTE_MACRO:
      // The macro is not run here: ChooseMacroFile resolves the name and hands it to its caller.
      RememberMacroName(context, name);
      return true;
    case SETTINGS_FILE_SAVE_HILIGHT:
    case SETTINGS_FILE_LOAD_HILIGHT:
      return HilightFile(context, dialog, name);
    default:
      // The library modes come here. A typed name has not been through the filter of ListFiles, so
      // the export is tested again, and a library without it leaves the dialog open after a
      // message.
      if (ExportsJreOpen(name)) return true;
      {
        char tail[80], text[400];
        LoadStringInternal(IDS_REGEX_DLL_FAILED, tail, sizeof tail);
        snprintf(text, sizeof text, "%s%s", name, tail);
        Ask(context, dialog, text, MB_OK | MB_ICONEXCLAMATION);
      }
      return false;
  }
}

struct FolderKeeper {
  char folder[MAX_PATH * 2] = "";
};
FolderKeeper g_folder;   // the folder to go back to; one settings-file dialog runs at a time

INT_PTR SettingsFileProc(SettingsContext* context, HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  const int mode = context->settingsFileMode;
  switch (message) {
    case WM_INITDIALOG: {
      // Comes before the folder is shown and the files are listed, since both go by the current
      // directory.
      ChangeDirForSettingsFile(context, dialog, 1);
      char folder[MAX_PATH * 2] = "";
      GetCurrentDirectoryText(sizeof folder, folder);
      SetDlgItemTextText(dialog, IDC_SF_FOLDER, folder);
      SubclassWrapCombo(GetDlgItem(dialog, IDC_SF_NAME));
      // 259 characters and the terminator fill the 260 that TypedName reads.
      SendDlgItemMessageW(dialog, IDC_SF_NAME, CB_LIMITTEXT, 259, 0);
      if (mode == 0 || mode == 1 || mode == 4) {
        ShowWindow(GetDlgItem(dialog, IDC_SF_EDIT), SW_SHOW);
        EnableWindow(GetDlgItem(dialog, IDC_SF_EDIT), TRUE);
      }
      if (HilightMode(mode))
        for (const PartBox& b : kPartBoxes)
          CheckDlgButton(dialog, b.control, (context->settingsFileParts & b.part) ? BST_CHECKED : BST_UNCHECKED);
      if (mode >= 5 && mode <= 7) ShowWindow(GetDlgItem(dialog, IDC_SF_BROWSE), SW_HIDE);
      ListFiles(context, dialog);
      // The proposals follow ListFiles and go into the edit field of the box, so the name need not
      // be one of those listed.
      if (mode == SETTINGS_FILE_SAVE_RECORD) {
        SetDlgItemTextText(dialog, IDC_SF_NAME, s_recordFile[0] ? s_recordFile : "A.MAC");
      } else if (mode == 1 || mode == 4) {
        const TarnwickSharedMem* helper = context->instance->shared.link.helper;
        SetDlgItemTextText(dialog, IDC_SF_NAME, helper && helper->lastMacroPath[0] ? helper->lastMacroPath : "A.MAC");
      } else if (mode == SETTINGS_FILE_REGEX_DLL) {
        SetDlgItemTextText(dialog, IDC_SF_NAME, LiveSettings(context)->fields.env.JreDll64);
      }
      // Left at 0 for modes that keep the caption of the template, such as saving a record. The
      // library and highlight loading get theirs from the literals further down.
      UINT title = 0;
      switch (mode) {
        case 1: title = IDS_LOAD_RECORD; break;
        case 2: title = IDS_SAVE_KEY_ASSIGN; break;
        case 3: title = IDS_LOAD_KEY_ASSIGN; break;
        case 4: title = IDS_EXECUTE_MACRO; break;
        default: break;
      }
      if (title) {
        char text[80];
        LoadStringInternal(title, text, sizeof text);
        SetWindowTextText(dialog, text);
      }
      if (mode == SETTINGS_FILE_REGEX_DLL) SetWindowTextText(dialog, "Regular expression DLL");
      if (mode == SETTINGS_FILE_LOAD_HILIGHT) {
        SetWindowTextText(dialog, "Load highlights");
        SetDlgItemTextText(dialog, IDC_SF_TARGET_LABEL, "Target of load");
      }
      if (HilightMode(mode)) DescribeNamedFile(context, dialog);
      return TRUE;
    }
    case WMX_PAGE_RELOAD:
      // Arrives as a posted message after the name has changed; modes without part boxes have
      // nothing to describe.
      if (mode != 2 && mode != 3 && HilightMode(mode)) DescribeNamedFile(context, dialog);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_SF_NAME:
          if (HIWORD(wParam) == CBN_DBLCLK) {
            SendMessageW(dialog, WM_COMMAND, IDOK, 0);
          } else if (HilightMode(mode) && (HIWORD(wParam) == CBN_SELCHANGE || HIWORD(wParam) == CBN_EDITCHANGE)) {
            if (HIWORD(wParam) == CBN_SELCHANGE) {
              // At CBN_SELCHANGE the edit field still has the old text, while TypedName reads the
              // edit field. The selected line is therefore copied into it first.
              const LRESULT at = SendDlgItemMessageW(dialog, IDC_SF_NAME, CB_GETCURSEL, 0, 0);
              WCHAR text[260] = L"";
              // CB_GETLBTEXT takes no buffer size, so the length is checked beforehand: 259
              // characters fit with the terminator, 260 do not.
              if (at >= 0 && SendDlgItemMessageW(dialog, IDC_SF_NAME, CB_GETLBTEXTLEN, at, 0) < 260) {
                SendDlgItemMessageW(dialog, IDC_SF_NAME, CB_GETLBTEXT, at, reinterpret_cast<LPARAM>(text));
                SetDlgItemTextW(dialog, IDC_SF_NAME, text);
              }
            }
            // Posted, not sent, so the file is probed after the combo box has finished with this
            // notification.
            PostMessageW(dialog, WMX_PAGE_RELOAD, 0, 0);
          }
          return TRUE;
        case IDC_SF_BROWSE: {
          const bool save = mode == 0 || mode == 2 || mode == 5 || mode == SETTINGS_FILE_SAVE_HILIGHT;
          BrowseIntoCombo(context, dialog, IDC_SF_NAME, PatternOf(mode), save ? 1 : 0);
          PostMessageW(dialog, WMX_PAGE_RELOAD, 0, 0);
          return TRUE;
        }
        case IDC_SF_EDIT:
          if (mode == 0 || mode == 1 || mode == 4) EditRegisteredMacro(context, dialog, IDC_SF_NAME);
          return TRUE;
        case IDC_SF_ALL:
          for (const PartBox& b : kPartBoxes) CheckDlgButton(dialog, b.control, BST_CHECKED);
          return TRUE;
        case IDOK:
          if (TakeNamedFile(context, dialog)) {
            // Done before the dialog ends. RunSettingsFileDialog restores the folder again, which
            // also covers a dialog that could not be created.
            SetCurrentDirectoryText(g_folder.folder);
            EndDialog(dialog, 1);
          }
          return TRUE;
        case IDCANCEL:
          SetCurrentDirectoryText(g_folder.folder);
          EndDialog(dialog, 2);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

}  // namespace

unsigned ProbeHilightFile(SettingsContext* context, const char* path) {
  HANDLE file = CreateFileText(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  int result = 0;
  // HILIGHT_CHECK_ONLY goes along with the part bits to ask what the file contains; the mask on
  // return leaves nothing but part bits for the callers to compare.
  const unsigned parts = ReadHilightText(context->settings, file, path, nullptr, 0, HILIGHT_ALL | HILIGHT_CHECK_ONLY,
                                         &result, 0);
  CloseHandle(file);
  return parts & HILIGHT_ALL;
}

void DescribeHilightParts(const char* name, unsigned parts, char* out, int capacity) {
  // For a.hilight with colours and tree the text is "a.hilight" file includes Color, Tree
  // definition. With no part it ends after "includes " and gets no full stop. A text longer than
  // the caller's buffer is cut by snprintf.
  std::string text = "\"";
  text += name;
  text += "\" file includes ";
  bool first = true;
  for (const PartBox& b : kPartBoxes) {
    if (!(parts & b.part)) continue;
    if (!first) text += ", ";
    text += b.description;
    first = false;
  }
  if (!first) text += ".";
  snprintf(out, capacity, "%s", text.c_str());
}

INT_PTR RunSettingsFileDialog(SettingsContext* context, HWND owner) {
  // Without a context the answer is the same as for Cancel, so callers need no separate case.
  if (!context || !context->instance) return 2;
  GetCurrentDirectoryText(sizeof g_folder.folder, g_folder.folder);
  // Clears the name of an earlier run, so that a cancelled dialog does not hand it out again.
  context->settingsFileName[0] = 0;
  const int id = HilightMode(context->settingsFileMode) ? IDD_SETTINGS_FILE_HILIGHT : IDD_SETTINGS_FILE;
  const INT_PTR result = AppDialogBoxOwner(context->instance, id, owner ? owner : context->instance->hwndFrame,
                                           PageWrapper<SettingsFileProc>);
  SetCurrentDirectoryText(g_folder.folder);
  return result;
}
