// The wizard's pages (the association list page lives in SetupAssocList.cpp). Values are
// taken when a page is left, so a page that is never left keeps its start values.
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>
#include <shlobj.h>
#include <initializer_list>
#include <stdio.h>
#include <string.h>

#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "setup/SetupFiles.h"
#include "setup/SetupIds.h"
#include "setup/SetupProcess.h"
#include "setup/SetupShell.h"
#include "setup/SetupState.h"
#include "setup/SetupWizard.h"
#include "standalone/SetupApi.h"
#include "standalone/SetupHelpers.h"

namespace {

// Cancel is not among these codes, so a cancelled page does not hand over its values. The casts
// are needed because the notification codes are negative numbers stored in an unsigned field.
bool IsLeaving(UINT code) { return code == (UINT)PSN_WIZNEXT || code == (UINT)PSN_WIZBACK || code == (UINT)PSN_WIZFINISH; }
bool Checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }
void Check(HWND page, int id, int on) { CheckDlgButton(page, id, on ? BST_CHECKED : BST_UNCHECKED); }
void Hide(HWND page, int id) { ShowWindow(GetDlgItem(page, id), SW_HIDE); }
// Changes one bit of g_Setup.skip and keeps the others, since several pages each own a bit of it.
void SetSkip(int bit, bool on) {
  if (on) g_Setup.skip |= bit;
  else g_Setup.skip &= ~bit;
}

// SHBrowseForFolder with a title; 1 and the folder (1040 bytes) when one was chosen. The
// desktop itself is no folder to install into.
int BrowseForFolderDialog(HWND owner, const char* title, char* folder) {
  WIDETEXT wideTitle;
  WCHAR display[MAX_PATH] = L"";
  BROWSEINFOW info = {};
  info.hwndOwner = owner;
  info.pszDisplayName = display;
  info.lpszTitle = WideTextOf(&wideTitle, title);
  // Limits the choice to folders of the file system, as other shell items have no path to install
  // into.
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  PIDLIST_ABSOLUTE list = SHBrowseForFolderW(&info);
  if (!list) return 0;
  int chosen = 0;
  // The desktop is the root of the shell's namespace, so its item list is empty and the first size
  // is 0.
  if (list->mkid.cb != 0) chosen = SHGetPathFromIDListText(list, folder) != 0;
  // The list belongs to the caller of SHBrowseForFolder and is freed whether or not it gave a
  // path.
  CoTaskMemFree(list);
  return chosen;
}

// --- the optimisation page's texts ------------------------------------------------------------

void ShowLevel(HWND page) {
  // The position is held within 0 to 4, the rows of OptimizeLevels, before it is used as an index.
  int position = (int)SendDlgItemMessageA(page, IDC_LEVEL_TRACKBAR, TBM_GETPOS, 0, 0);
  if (position < 0) position = 0;
  if (position > 4) position = 4;
  const OPTIMIZELEVEL& level = OptimizeLevels[position];
  // The level is stored as soon as it is shown, which is why the optimisation page needs no step
  // on leaving.
  g_Setup.options.level = level;
  char text[200];
  snprintf(text, sizeof text, "%dMB", level.cacheMaxMB);
  SetupApi.SetDlgItemText(page, IDC_LEVEL_CACHE, text);
  SetupApi.SetDlgItemText(page, IDC_LEVEL_LEAVETEMP, LoadResString(level.leaveTemp ? IDS_YES : IDS_NO));
  // A count of 0 is shown as No; a count of 3 gives "Yes ( Recycle = 3 )". The format comes from
  // the string table, so its placeholders must stay a text followed by a number.
  if (level.fastLaunchCount) snprintf(text, sizeof text, LoadResString(IDS_RECYCLE), LoadResString2(IDS_YES), level.fastLaunchCount);
  else CopyTextBounded(text, LoadResString2(IDS_NO), sizeof text);
  SetupApi.SetDlgItemText(page, IDC_LEVEL_FASTLAUNCH, text);
  // Both sizes are worded alike: 0 gives No and 512 gives "Yes ( 512KB )".
  const struct { int id; int32_t kb; } sizes[] = {{IDC_LEVEL_UNDO, level.undoBufferKB}, {IDC_LEVEL_CLIPHIST, level.clipHistKB}};
  for (const auto& s : sizes) {
    if (s.kb) snprintf(text, sizeof text, "%s ( %dKB )", LoadResString2(IDS_YES), s.kb);
    else CopyTextBounded(text, LoadResString2(IDS_NO), sizeof text);
    SetupApi.SetDlgItemText(page, s.id, text);
  }
}

// --- the overwrite page's list ------------------------------------------------------------------

void DrawOverwriteItem(const DRAWITEMSTRUCT* item) {
  // An empty list that has the focus sends a draw request without an item.
  if (item->itemID == (UINT)-1) return;
  HDC dc = item->hDC;
  RECT r = item->rcItem;
  FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
  // The check box is a square taken from the row height. A row of 16 pixels gives an inset of 2, a
  // box from 2 to 14 and text from 18.
  int h = r.bottom - r.top;
  int inset = h / 8;
  RECT box = {r.left + inset, r.top + inset, r.left + h - inset, r.bottom - inset};
  HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_WINDOWTEXT));
  FrameRect(dc, &box, frame);
  DeleteObject(frame);
  // The selection is drawn as a check mark and not as a highlighted row, so selecting an item
  // looks like ticking it.
  if (item->itemState & ODS_SELECTED) {
    HBITMAP check = LoadBitmapA(nullptr, MAKEINTRESOURCEA(32760));  // OBM_CHECK
    if (check) {
      BITMAP bm;
      GetObjectA(check, sizeof bm, &bm);
      HDC memory = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(memory, check);
      int x = box.left + ((box.right - box.left) - bm.bmWidth) / 2;
      int y = box.top + ((box.bottom - box.top) - bm.bmHeight) / 2;
      // SRCAND lets the black mark through and leaves the background where the bitmap is white.
      BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, memory, 0, 0, SRCAND);
      // The bitmap must be out of the memory DC before it can be deleted.
      SelectObject(memory, old);
      DeleteDC(memory);
      DeleteObject(check);
    }
  }
  // The item data is the entry's index in SetupFiles, put there when the page was made. The range
  // is tested before the table is read.
  int index = (int)item->itemData;
  if (index >= 0 && index < SETUP_FILE_COUNT) {
    RECT text = {r.left + h + 2, r.top, r.right, r.bottom};
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    char name[260];
    CopyTextBounded(name, SetupFileName(&SetupFiles[index]), sizeof name);
    // DT_NOPREFIX keeps an ampersand in a file name visible and does not underline the next
    // letter.
    SetupApi.DrawText(dc, name, -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
}

}  // namespace

// --- pages ------------------------------------------------------------------------------------

namespace {

// What every page shares: WM_INITDIALOG makes the wizard frame known and runs init; a
// notification of leaving the page runs leave first; notifications go on to the common
// handling. Pages answer their own messages before they call it.
INT_PTR PageFrame(HWND page, UINT message, LPARAM lParam, void (*init)(HWND page), void (*leave)(HWND page, UINT code)) {
  // WizardPageInit runs first, so an init function can already rely on the wizard frame being
  // known.
  if (message == WM_INITDIALOG) {
    WizardPageInit(page);
    if (init) init(page);
    // Lets the dialog manager set the focus to the first control.
    return 1;
  }
  if (message != WM_NOTIFY) return 0;
  NMHDR* header = reinterpret_cast<NMHDR*>(lParam);
  // Runs before the common handling, so the page's values and skip bits are up to date when that
  // deals with the notification.
  if (leave && IsLeaving(header->code)) leave(page, header->code);
  return WizardPageNotify(page, header);
}

// Answers 0 for other messages, whose lParam is not a pointer to a notification header. Since 0 is
// none of the page codes, callers can compare without testing the message.
UINT NotifyCode(UINT message, LPARAM lParam) {
  return message == WM_NOTIFY ? reinterpret_cast<NMHDR*>(lParam)->code : 0;
}

}  // namespace

// First page of a run from the installed folder. Next turns the choice into the wizard's mode,
// which decides what follows.
INT_PTR CALLBACK MaintenancePageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
  UINT code = NotifyCode(message, lParam);
  if (code == (UINT)PSN_SETACTIVE) {
    SetWizardNextOnly();
    return 0;
  }
  if (code == (UINT)PSN_WIZNEXT) {
    if (Checked(page, IDC_MAINT_REINSTALL)) {
      // Comes before the mode is changed: if the user refuses, the page stays and the mode is
      // still maintenance.
      if (!CloseMailProgram(0)) return WizardStay(page);
      g_Setup.mode = SETUPMODE_REINSTALL;
    } else if (Checked(page, IDC_MAINT_DELETE)) {
      g_Setup.mode = SETUPMODE_DELSETTINGS;
    }
    return WizardGoNext(page, 1);
  }
  return PageFrame(page, message, lParam, [](HWND p) {
    // Reinstalling is the preset choice. The template's other buttons are hidden, which leaves
    // reinstalling and deleting the settings.
    Check(p, IDC_MAINT_REINSTALL, 1);
    for (int id : {IDC_MAINT_OTHER2, IDC_MAINT_OTHER1, IDC_MAINT_OTHER3, IDC_MAINT_OTHER4}) Hide(p, id);
  }, nullptr);
}

INT_PTR CALLBACK WelcomePageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
  if (NotifyCode(message, lParam) == (UINT)PSN_SETACTIVE) {
    SetWizardNextOnly();
    return 0;
  }
  return PageFrame(page, message, lParam, nullptr, nullptr);
}

// Chooses between the easy and the custom installation. The choice is taken on Back as well as on
// Next, so the skip bit follows the buttons in both directions.
INT_PTR CALLBACK SetupTypePageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
  return PageFrame(page, message, lParam, [](HWND p) {
    Check(p, IDC_TYPE_EASY, 1);
    if (g_Setup.mode == SETUPMODE_MOVE) SetupApi.SetDlgItemText(p, IDC_TYPE_NOTE, "");
  }, [](HWND p, UINT) {
    g_Setup.easy = Checked(p, IDC_TYPE_EASY);
    SetSkip(WIZSKIP_EASY, g_Setup.easy != 0);
  });
}

// Chooses the folder to install into. The buttons only fill the edit field; the folder is read
// from there when the page is left.
INT_PTR CALLBACK DestinationPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    char folder[1040];
    if (LOWORD(wParam) == IDC_DEST_DEFAULT) {
      DefaultInstallFolder(folder, sizeof folder);
      SetupApi.SetDlgItemText(page, IDC_DEST_EDIT, folder);
    } else if (LOWORD(wParam) == IDC_DEST_BROWSE && BrowseForFolderDialog(page, LoadResString(IDS_CHOOSE_FOLDER), folder)) {
      // A drive root gets the product's folder below it.
      if (strlen(folder) == 3 && folder[1] == ':' && folder[2] == '\\') {
        char root[1040];
        snprintf(root, sizeof root, "%s%s", folder, LoadResString(IDS_PRODUCT));
        CopyTextBounded(folder, root, sizeof folder);
      }
      SetupApi.SetDlgItemText(page, IDC_DEST_EDIT, folder);
    }
    // Commands end here; the notifications below are the ones that reach PageFrame.
    return 0;
  }
  UINT code = NotifyCode(message, lParam);
  if (IsLeaving(code)) {
    char folder[1040];
    SetupApi.GetDlgItemText(page, IDC_DEST_EDIT, folder, sizeof folder);
    // Taken on Back too, without a check. The checks below belong to Next, so the user can always
    // go back from a folder that would be refused.
    CopyTextBounded(g_Setup.installFolder, folder, sizeof g_Setup.installFolder);
    g_Setup.skip &= ~WIZSKIP_NOCOPY;
    if (code == (UINT)PSN_WIZNEXT) {
      int check = CheckDestinationFolder(folder);
      // A refusal is the id of the message to show; 0 means the folder has no fault that rules it
      // out.
      if (UINT refusal = DestinationRefusal(check)) {
        SetupMessageBox(page, LoadResString(refusal), nullptr, MB_OK | MB_ICONERROR);
        return WizardStay(page);
      }
      // A percent sign is allowed after a question. No is the preset button, and any answer but
      // Yes keeps the page.
      if (check == DEST_PERCENT &&
          SetupMessageBox(page, LoadResString(IDS_DEST_PERCENT), LoadResString2(IDS_CONFIRM_CAPTION),
                          MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return WizardStay(page);
      // Done after the checks, which look at the folder as it was typed. File names are joined to
      // the folder with a backslash of their own.
      CutTrailingBackslash(g_Setup.installFolder);
    }
    // The overwrite page is left out unless the folder already holds at least one user file. It is
    // worked out anew each time, because the user may come back and choose another folder.
    g_Setup.skip |= WIZSKIP_NOOVERWRITE;
    for (const SETUPFILE& file : SetupFiles) {
      // The 1 asks for the check only: nothing is copied, and the answer tells whether the target
      // exists.
      if (file.userFile && CopySetupFile(SetupFileName(&file), g_Setup.installFolder, 1, 0)) {
        g_Setup.skip &= ~WIZSKIP_NOOVERWRITE;
        break;
      }
    }
    DeleteHangLibrary(g_Setup.installFolder);
  }
  // The leaving code has already run above, so there is no leave function here; the call still
  // passes the notification on to the common handling.
  return PageFrame(page, message, lParam, [](HWND p) {
    char folder[1040];
    // An installation that was found is offered again, so an update goes over it unless the user
    // changes the folder.
    if (g_Setup.detectedFolder[0]) CopyTextBounded(folder, g_Setup.detectedFolder, sizeof folder);
    else DefaultInstallFolder(folder, sizeof folder);
    SendDlgItemMessageA(p, IDC_DEST_EDIT, EM_LIMITTEXT, 1039, 0);
    SetupApi.SetDlgItemText(p, IDC_DEST_EDIT, folder);
    SetupApi.SetDlgItemText(p, IDC_DEST_SOURCE, g_Setup.setupFolder);
    // The copy-less choice of the template stays hidden: the folder edit is always used.
    Check(p, IDC_DEST_SPECIFY, 1);
    for (int id : {IDC_DEST_SPECIFY, IDC_DEST_NOCOPY, IDC_DEST_SOURCE_LABEL, IDC_DEST_SOURCE}) Hide(p, id);
  }, nullptr);
}

// Without the resident program there is nothing for a hot key to start, so leaving this page also
// decides whether the hot-key page is shown.
INT_PTR CALLBACK ResidentPageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
  return PageFrame(page, message, lParam, [](HWND p) {
    Check(p, IDC_RESIDENT_USE, 1);
    g_Setup.skip &= ~WIZSKIP_NOHOTKEY;
  }, [](HWND p, UINT) {
    g_Setup.options.resident = Checked(p, IDC_RESIDENT_USE);
    SetSkip(WIZSKIP_NOHOTKEY, !g_Setup.options.resident);
  });
}

namespace {

// The label and the field change together, so that a disabled field does not keep an active label.
void EnableHotkey(HWND page, bool on) {
  EnableWindow(GetDlgItem(page, IDC_HOTKEY_LABEL), on);
  EnableWindow(GetDlgItem(page, IDC_HOTKEY_CONTROL), on);
}

}  // namespace

INT_PTR CALLBACK HotkeyPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    // Follows the box at once: while "none" is ticked the field cannot be used.
    if (LOWORD(wParam) == IDC_HOTKEY_NONE) EnableHotkey(page, !Checked(page, IDC_HOTKEY_NONE));
    return 0;
  }
  return PageFrame(page, message, lParam, [](HWND p) {
    // A key pressed alone, or with just one of Shift, Ctrl or Alt, is not accepted as it is; the
    // control puts Ctrl+Alt in place of that combination.
    SendDlgItemMessageA(p, IDC_HOTKEY_CONTROL, HKM_SETRULES, HKCOMB_NONE | HKCOMB_S | HKCOMB_C | HKCOMB_A,
                        MAKELPARAM(HOTKEYF_CONTROL | HOTKEYF_ALT, 0));
    SendDlgItemMessageA(p, IDC_HOTKEY_CONTROL, HKM_SETHOTKEY, (WPARAM)g_Setup.options.hotkey, 0);
    Check(p, IDC_HOTKEY_NONE, !g_Setup.options.useHotkey);
    EnableHotkey(p, g_Setup.options.useHotkey != 0);
  }, [](HWND p, UINT) {
    g_Setup.options.useHotkey = !Checked(p, IDC_HOTKEY_NONE);
    // The key code is in the low byte and the modifiers in the next, which is the form
    // HKM_SETHOTKEY takes back. The key is stored even when useHotkey is 0.
    g_Setup.options.hotkey = (int)(SendDlgItemMessageA(p, IDC_HOTKEY_CONTROL, HKM_GETHOTKEY, 0, 0) & 0xFFFF);
  });
}

INT_PTR CALLBACK KeyAssignPageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
  return PageFrame(page, message, lParam, [](HWND p) { Check(p, IDC_KEYS_STANDARD, 1); }, [](HWND p, UINT) {
    // 2 and 3 stand for their own buttons; 1 is the standard assignment and also the answer when
    // no button is ticked.
    g_Setup.options.keyAssign = Checked(p, IDC_KEYS_OLD) ? 2 : Checked(p, IDC_KEYS_VZ) ? 3 : 1;
  });
}

INT_PTR CALLBACK OptimizePageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
  // The trackbar reports its movement to the page as a vertical scroll message.
  if (message == WM_VSCROLL) {
    ShowLevel(page);
    return 0;
  }
  return PageFrame(page, message, lParam, [](HWND p) {
    SendDlgItemMessageA(p, IDC_LEVEL_TRACKBAR, TBM_SETRANGE, TRUE, MAKELPARAM(0, 4));
    SendDlgItemMessageA(p, IDC_LEVEL_TRACKBAR, TBM_SETTICFREQ, 1, 0);
    SendDlgItemMessageA(p, IDC_LEVEL_TRACKBAR, TBM_SETPOS, TRUE, 2);
    // Setting the position from code sends no scroll message, so one is sent by hand. Without it
    // the texts would stay empty and the level would not be stored until the user moved the
    // slider.
    SendMessageA(p, WM_VSCROLL, 0, (LPARAM)GetDlgItem(p, IDC_LEVEL_TRACKBAR));
  }, nullptr);
}

// Answering No sets the skip bit for the association list and clears the associate option; both
// are set together so that they agree.
INT_PTR CALLBACK AssociateChoicePageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
  return PageFrame(page, message, lParam, [](HWND p) {
    Check(p, IDC_ASSOC_YES, 1);
    g_Setup.skip &= ~WIZSKIP_NOASSOC;
  }, [](HWND p, UINT) {
    bool yes = Checked(p, IDC_ASSOC_YES);
    SetSkip(WIZSKIP_NOASSOC, !yes);
    g_Setup.options.associate = yes ? 1 : 0;
  });
}

INT_PTR CALLBACK ShortcutPageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
  // In this mode the page is the whole wizard, so it offers Finish instead of Back and Next.
  if (NotifyCode(message, lParam) == (UINT)PSN_SETACTIVE && g_Setup.mode == SETUPMODE_SHORTCUT) {
    SetWizardFinishOnly();
    return 0;
  }
  return PageFrame(page, message, lParam, [](HWND p) {
    SETUP_OPTIONS& o = g_Setup.options;
    // An existing installation gets texts that say "again", and its boxes start from the present
    // shortcuts and not from the preset options.
    if (g_Setup.mode != SETUPMODE_NEW) {
      SetupApi.SetDlgItemText(p, IDC_SHORT_STARTMENU, "&Register to Start menu, again");
      SetupApi.SetDlgItemText(p, IDC_SHORT_DESKTOP, "&Make a shortcut on Desktop, again");
      SetupApi.SetDlgItemText(p, IDC_SHORT_SENDTO, "Make a shortcut in \"send\" context-menu, again");
      ReadShortcutChoices(&o);
      DWORD version = GetSettingsVersion();
      // For settings versions 0x50200 to 0x507FF both boxes start ticked whatever was found, so
      // this must come after ReadShortcutChoices.
      if (version >= 0x50200 && version <= 0x507FF) o.startMenu = o.desktop = 1;
    }
    Check(p, IDC_SHORT_STARTMENU, o.startMenu);
    Check(p, IDC_SHORT_DESKTOP, o.desktop);
    Check(p, IDC_SHORT_SENDTO, o.sendTo);
    Check(p, IDC_SHORT_CONTEXT, o.contextMenu);
  }, [](HWND p, UINT) {
    // Takes all four boxes, on Back as well, so the options match the page whenever it has been
    // left.
    SETUP_OPTIONS& o = g_Setup.options;
    o.startMenu = Checked(p, IDC_SHORT_STARTMENU);
    o.desktop = Checked(p, IDC_SHORT_DESKTOP);
    o.sendTo = Checked(p, IDC_SHORT_SENDTO);
    o.contextMenu = Checked(p, IDC_SHORT_CONTEXT);
  });
}

// The boxes start from the two AtStart fields and are stored in two others, so the state at the
// start remains readable after the page is left.
INT_PTR CALLBACK BrowserPageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
  if (NotifyCode(message, lParam) == (UINT)PSN_SETACTIVE && g_Setup.mode == SETUPMODE_BROWSER) {
    SetWizardFinishOnly();
    return 0;
  }
  return PageFrame(page, message, lParam, [](HWND p) {
    Check(p, IDC_BROWSER_SOURCE, g_Setup.options.sourceViewerAtStart);
    Check(p, IDC_BROWSER_HTMLEDIT, g_Setup.options.htmlEditorListAtStart);
  }, [](HWND p, UINT) {
    g_Setup.options.sourceViewer = Checked(p, IDC_BROWSER_SOURCE);
    g_Setup.options.htmlEditorList = Checked(p, IDC_BROWSER_HTMLEDIT);
  });
}

// Lets the user pick which of his own files are replaced. The list is owner-drawn, and a selected
// row means that the file is copied.
INT_PTR CALLBACK OverwriteCheckPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DRAWITEM) {
    if (wParam != IDC_OVER_LIST) return 0;
    DrawOverwriteItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    return 1;
  }
  if (message == WM_COMMAND) {
    // Item -1 means all rows; the button pressed decides whether they are selected or released.
    if (LOWORD(wParam) == IDC_OVER_SELECT_ALL || LOWORD(wParam) == IDC_OVER_RELEASE_ALL)
      SendDlgItemMessageA(page, IDC_OVER_LIST, LB_SETSEL, LOWORD(wParam) == IDC_OVER_SELECT_ALL, -1);
    return 0;
  }
  return PageFrame(page, message, lParam, [](HWND p) {
    HWND list = GetDlgItem(p, IDC_OVER_LIST);
    // The number handed over in place of a text becomes the item data, which DrawOverwriteItem and
    // the leaving step read back as the table index.
    for (int i = 0; i < SETUP_FILE_COUNT; ++i)
      if (SetupFiles[i].userFile) SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)i);
    SendMessageA(list, LB_SETSEL, TRUE, -1);
    bool known = g_Setup.settingFolder[0] != 0;
    // Without a known setting folder there is nowhere to copy to, so the box is disabled and
    // unticked.
    EnableWindow(GetDlgItem(p, IDC_OVER_SETTING_FOLDER), known);
    Check(p, IDC_OVER_SETTING_FOLDER, known && g_Setup.options.copyToSettingFolder);
  }, [](HWND p, UINT code) {
    // Back changes nothing in the table; the copy states are written when the user goes on.
    if (code != (UINT)PSN_WIZNEXT) return;
    HWND list = GetDlgItem(p, IDC_OVER_LIST);
    int count = (int)SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (int item = 0; item < count; ++item) {
      // The row number is not the table index, because the list holds just the user files of the
      // table.
      int index = (int)SendMessageA(list, LB_GETITEMDATA, (WPARAM)item, 0);
      if (index < 0 || index >= SETUP_FILE_COUNT) continue;
      // LB_GETSEL answers a negative number on failure, so the comparison with 0 counts that as
      // not selected.
      SetupFiles[index].copyState = SendMessageA(list, LB_GETSEL, (WPARAM)item, 0) > 0 ? SETUPCOPY_YES : SETUPCOPY_NO;
    }
    g_Setup.options.copyToSettingFolder = Checked(p, IDC_OVER_SETTING_FOLDER);
  });
}

// Builds the list of shortcuts an easy update will make and sets the options to match. It stays
// empty for a new installation and for a custom one, whose shortcuts were chosen on their own
// page.
void ReadyPageText(char* text, int size) {
  text[0] = 0;
  SETUP_OPTIONS& o = g_Setup.options;
  if (!g_Setup.easy || g_Setup.mode == SETUPMODE_NEW) return;
  DWORD version = GetSettingsVersion();
  if (version >= 0x50200 && version <= 0x507FF) {
    o.startMenu = o.desktop = 1;
  } else if (version >= 0x50000 && version <= 0x501FF &&
             !ShortcutOperation(SHELLFOLDER_PROGRAMS, SHORTCUT_EXISTS) &&
             !ShortcutOperation(SHELLFOLDER_COMMON_PROGRAMS, SHORTCUT_EXISTS) &&
             !ShortcutOperation(SHELLFOLDER_DESKTOP, SHORTCUT_EXISTS) &&
             !ShortcutOperation(SHELLFOLDER_COMMON_DESKTOP, SHORTCUT_EXISTS)) {
    // Reached for settings versions 0x50000 to 0x501FF when no shortcut is found in any of the
    // four folders. The user is asked because they may have been removed on purpose.
    int answer = SetupMessageBox(nullptr,
                                 "Short cuts are not in neither the Start menu or Desktop.\nTo restore it, may I make the "
                                 "short cut because maybe trouble of V5.00-V5.06.\n(This message is displayed only at the "
                                 "upgrade from V5.00-V5.06.)",
                                 "", MB_YESNO | MB_ICONQUESTION);
    o.startMenu = o.desktop = answer == IDYES;
    if (answer != IDYES) return;
  }
  // Each line appears only when its option is set, so other versions show whatever the options
  // already hold.
  snprintf(text, (size_t)size, "%s%s", o.startMenu ? "\n- Create a shortcut on Start menu.\n" : "",
           o.desktop ? "\n- Create a shortcut on Desktop.\n" : "");
}

INT_PTR CALLBACK ReadyPageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
  UINT code = NotifyCode(message, lParam);
  if (code == (UINT)PSN_SETACTIVE) {
    // Built each time the page is shown and not once at its creation, since the earlier pages may
    // have been changed in between.
    char text[200];
    ReadyPageText(text, sizeof text);
    SetupApi.SetDlgItemText(page, IDC_READY_TEXT, text);
  } else if (code == (UINT)PSN_WIZNEXT) {
    // Next ends the wizard here: the press is posted so the sheet finishes after this
    // notification has returned.
    SetWizardBackFinish();
    PostMessageA(g_Setup.wizardFrame, PSM_PRESSBUTTON, PSBTN_FINISH, 0);
    return WizardStay(page);
  }
  return PageFrame(page, message, lParam, nullptr, nullptr);
}

// Last page before the settings are deleted; the wizard does not finish from here without a Yes.
INT_PTR CALLBACK DeleteSettingsPageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
  UINT code = NotifyCode(message, lParam);
  if (code == (UINT)PSN_SETACTIVE) {
    SetWizardBackFinish();
    return 0;
  }
  if (code == (UINT)PSN_WIZFINISH || code == (UINT)PSN_WIZNEXT) {
    // Next (Enter on a page without Next) finishes through a posted Finish, which must
    // not ask a second time.
    static bool confirmed = false;
    // The posted Finish arrives here after a confirmed Next and is let through without another
    // question.
    if (confirmed && code == (UINT)PSN_WIZFINISH) return 0;
    if (SetupMessageBox(page, LoadResString(IDS_REALLY), "", MB_YESNO | MB_ICONQUESTION) != IDYES) return WizardStay(page);
    // A Finish pressed directly has just been confirmed, and 0 lets the sheet close at once.
    if (code == (UINT)PSN_WIZFINISH) return 0;
    confirmed = true;
    // Posted and not sent, so this Next is answered first and the page stays until the Finish
    // arrives as a message of its own.
    PostMessageA(g_Setup.wizardFrame, PSM_PRESSBUTTON, PSBTN_FINISH, 0);
    return WizardStay(page);
  }
  return PageFrame(page, message, lParam, nullptr, nullptr);
}
