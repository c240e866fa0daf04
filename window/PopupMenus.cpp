/*
 * Builds the user menus and the right-click menu from the menu records of the shared key block,
 * shows them, and acts on the text of a link. TrackEditorPopupMenu picks a builder, finds the
 * place, lets a quick key run an item before anything is drawn, and only then tracks the popup;
 * the item chosen reaches the frame as a WM_COMMAND. The builders hand their menu over to the
 * caller, who destroys it. OpenLinkText is a chain in fixed order: hand out or copy the text, open
 * it in an editor, keep it in the page window, start the user's own program, and at last ask the
 * shell.
 */
#include "window/PopupMenus.h"
#include "platform/CommandSend.h"
#include "platform/CrossProcess.h"

#include <stdio.h>
#include <string.h>

#include "shell/AppShell.h"
#include "shell/EditorInstance.h"
#include "shell/EditorProcesses.h"
#include "shell/ProgramHost.h"
#include "shell/ShellPaths.h"
#include "shell/WindowWrappers.h"
#include "config/CommandNames.h"
#include "config/CommandNumbers.h"
#include "config/KeyNames.h"
#include "config/KeyTable.h"
#include "config/Links.h"
#include "config/SettingsStore.h"
#include "files/FileDialog.h"
#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "platform/WindowUtil.h"
#include "window/MenuBar.h"
#include "window/MenuHelpers.h"
#include "window/MenuKeys.h"
#include "webpage/WebPage.h"
#include "shell/WindowDoc.h"

namespace {

constexpr UINT kShellCallNotice = 1571;
  // to the frame around a shell call: wParam 1 before, 0 after

const TarnwickSharedMem* KeyBlock(EditorInstance* instance) { return instance->shared.link.helper; }

bool IsBoxConversion(int command) {
  static const int kConversions[] = {108, 126, 127, 128, 129, 137, 138, 166, 167};
  for (int c : kConversions)
    if (c == command) return true;
  return false;
}

// An empty menu stays empty and a menu that ends in a separator stays as it is, so two separator
// records in a row, or two whose items between were skipped, give one line.
void AppendNoDoubleSeparator(HMENU menu) {
  const int count = GetMenuItemCount(menu);
  if (count > 0 && !IsSeparatorAt(menu, count - 1)) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
}

// GetMenuState gives -1 for a command that is not in the menu; the search by command goes into
// submenus too.
bool MenuHas(HMENU menu, int command) { return GetMenuState(menu, (UINT)command, MF_BYCOMMAND) != (UINT)-1; }

// Appends the record's items as the user-menu rules say.
void AppendRecordItems(EditorInstance* instance, HMENU menu, int index, int byMouse, int showKeys, int selection) {
  const TarnwickSharedMem* block = KeyBlock(instance);
  const int count = MenuRecordItemCount(block, index);
  const int shortForm = (MenuOptionBits(block) & MENUOPT_NO_MACRO_PREFIX) ? 1 : 0;
  // The menu being built is marked before its items are read, and the marks go along to
  // BuildUserMenuPopup for each nested menu. An index of 8 or more has no slot and is left
  // unmarked.
  uint8_t opened[8] = {};
  if (index < 8) opened[index] = 1;
  for (int i = 0; i < count; ++i) {
    const int accel = MenuRecordAccel(block, index, i) & 0xFF;
    const int command = MenuRecordCommand(block, index, i);
    if (accel == MENU_ACCEL_SEPARATOR) {
      AppendNoDoubleSeparator(menu);
      continue;
    }
    // Only a selection of kind 2 leaves the listed conversions out; the skipped item leaves no gap
    // or separator of its own.
    if (selection == 2 && IsBoxConversion(command)) continue;
    const char* name = CommandNameText(block, command, shortForm);
    char text[300];
    // An accelerator of a space or less means the item has no key. For the name Copy and the key C
    // the mouse form is "Copy(&C)", or plain "Copy" when keys are not shown; the keyboard form is
    // "&C", a tab and "Copy". Without a key a space stands before the tab, so that all names stay
    // in one column.
    const bool hasKey = accel > ' ';
    if (byMouse) {
      if (hasKey && showKeys) snprintf(text, sizeof text, "%s(&%c)", name, accel);
      else snprintf(text, sizeof text, "%s", name);
    } else if (hasKey) {
      snprintf(text, sizeof text, "&%c\t%s", accel, name);
    } else {
      snprintf(text, sizeof text, " \t%s", name);
    }
    // A nested user menu becomes a submenu under the same text; when none was built the entry is
    // left out.
    if (IsUserMenuCommand(command)) {
      HMENU nested = BuildUserMenuPopup(instance, command, opened, byMouse);
      if (nested) AppendMenuText(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(nested), text);
      continue;
    }
    AppendMenuText(menu, MF_STRING, (UINT_PTR)command, text);
  }
  // Separators go in before it is known whether an item follows, so one can be left over at the
  // end.
  RemoveTrailingSeparator(menu);
  if (GetMenuItemCount(menu) > 0 && IsSeparatorAt(menu, 0)) DeleteMenu(menu, 0, MF_BYPOSITION);
}

// The height of the items above "&Copy" (40) in menu, or 0 when it has none.
int CopyOffset(HMENU menu) {
  // Separators count as half a row: with a menu row of 20 pixels, two items and a separator above
  // Copy give 50. Copy as the first item also gives 0, which PopupMenuPosition treats like a menu
  // without it: no shift.
  const int items = GetMenuItemCount(menu);
  int height = 0;
  for (int i = 0; i < items; ++i) {
    if (GetMenuItemID(menu, i) == 40) return height;
    height += IsSeparatorAt(menu, i) ? GetSystemMetrics(SM_CYMENU) / 2 : GetSystemMetrics(SM_CYMENU);
  }
  return 0;
}

int MenuHeight(HMENU menu) {
  // Separators count as full rows here, unlike in CopyOffset, so the estimate leans to the tall
  // side when the fit on the monitor is tested.
  const int items = GetMenuItemCount(menu);
  return items * GetSystemMetrics(SM_CYMENU);
}

// The items for the link under the caret, behind a separator that goes again when none
// was added.
void AppendLinkItems(EditorInstance* instance, HMENU menu) {
  int fileName = 0;
  char link[4207];
  if (!CaretLinkKind(instance, &fileName, link, sizeof link)) return;
  // The count before and after tells whether this call really added the separator. One that
  // already ended the menu belongs to the items above and must not be deleted below.
  const int before = GetMenuItemCount(menu);
  AppendNoDoubleSeparator(menu);
  const int separated = GetMenuItemCount(menu) > before;
  int added = 0;
  auto add = [&](int command, const char* text) {
    // A command the user's own record already holds is not offered twice.
    if (MenuHas(menu, command)) return;
    AppendMenuText(menu, MF_STRING, (UINT_PTR)command, text);
    ++added;
  };
  add(CMD_OPEN_IT, "Open it(&J)");
  if (fileName) add(CMD_OPEN_IT_IN_EDITOR, "Open it by &Vessa Editor");
  add(CMD_COPY_IT, "Copy it(&Z)");
  if (IsNetworkAddinAvailable(instance) && IsUrl(link) && _strnicmp(link, "ftp:", 4) != 0) {
    add(CMD_WEB_OPEN_BY_BROWSER, "Open by browser");
    add(CMD_WEB_SAVE_AS_LINK, "Sa&ve as link...");
  }
  if (!added && separated) DeleteMenu(menu, GetMenuItemCount(menu) - 1, MF_BYPOSITION);
}

}  // namespace

HMENU BuildRightClickMenu(EditorInstance* instance, int selection, int showKeys) {
  HMENU menu = CreatePopupMenu();
  // Built in the mouse form even when the Apps key asked for it. The menu may come back empty; the
  // caller tests for that.
  if (menu) AppendRecordItems(instance, menu, RIGHT_CLICK_MENU, 1, showKeys, selection);
  return menu;
}

HMENU BuildTrackedUserMenu(EditorInstance* instance, int index, int byMouse) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return nullptr;
  const TarnwickSharedMem* block = KeyBlock(instance);
  if (MenuOptionBits(block) & MENUOPT_SHOW_TITLE) {
    char title[17];
    UserMenuTitle(block, index, title);
    char text[40];
    // A menu without a title of its own takes the resource string for its index. In the keyboard
    // form the leading tab puts the title into the column of the names.
    const char* shown = title[0] ? title : LoadResTextShort(IDS_MENU1 + index);
    snprintf(text, sizeof text, "%s%s", byMouse ? "" : "\t", shown);
    // The title is an ordinary item with command 0, not one of the record's commands.
    AppendMenuText(menu, MF_STRING, 0, text);
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  }
  AppendRecordItems(instance, menu, index, byMouse, 1, 0);
  return menu;
}

int RunQuickKeyWait(EditorInstance* instance, int index) {
  const TarnwickSharedMem* block = KeyBlock(instance);
  const int wait = MenuQuickWait(block, index);
  // The wait is in tenths of a second, so 5 waits 500 ms; 0 and 255 do not wait at all. The result
  // is 0 when the menu should open, 1 when an item was run and 2 when the wait was broken off.
  if (!wait || wait == 255) return 0;
  BYTE keys[256];
  GetKeyboardState(keys);
  BYTE withoutCtrl[256];
  memcpy(withoutCtrl, keys, sizeof keys);
  // The caller comes here with Ctrl held. It is cleared in this thread's key state for the length
  // of the wait, and the saved state is put back after the loop.
  withoutCtrl[VK_CONTROL] = withoutCtrl[VK_LCONTROL] = withoutCtrl[VK_RCONTROL] = 0;
  SetKeyboardState(withoutCtrl);
  const DWORD start = GetTickCount();
  int result = 0;
  auto runAccelerator = [&](int c) {
    // Both sides are folded to capitals, so c finds an item with the key C. The first matching
    // item wins, and items without a key or separators never match.
    if (c >= 'a' && c <= 'z') c -= 32;
    const int count = MenuRecordItemCount(block, index);
    for (int i = 0; i < count; ++i) {
      int accel = MenuRecordAccel(block, index, i) & 0xFF;
      if (accel >= 'a' && accel <= 'z') accel -= 32;
      if (accel > ' ' && accel != MENU_ACCEL_SEPARATOR && accel == c) {
        RunCommandIn(instance->hwndFrame, MenuRecordCommand(block, index, i), COMMAND_QUEUED);
        return true;
      }
    }
    return false;
  };
  // The unsigned difference stays right when the tick count wraps round to 0.
  while (!result && GetTickCount() - start < (DWORD)wait * 100) {
    MSG msg;
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // Sleeps until input comes or 10 ms pass, so the loop neither spins nor misses the end of
      // the wait by much.
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      continue;
    }
    if (msg.message == WM_QUIT) {
      // The quit message has been taken off the queue here, so it is posted again for the outer
      // message loop; 2 keeps the menu from opening.
      PostQuitMessage((int)msg.wParam);
      result = 2;
      break;
    }
    if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
      if (msg.wParam == VK_ESCAPE) {
        result = 2;
        break;
      }
      // The held Ctrl repeats its key-down message, and that must not count as a choice.
      if (msg.wParam == VK_CONTROL || msg.wParam == VK_SHIFT) continue;
      if (runAccelerator(QuickKeyChar((UINT)msg.wParam))) result = 1;
      // A key that matches nothing is swallowed and the wait goes on. As it is not translated, it
      // makes no character message and types nothing into the text.
      continue;
    }
    if (msg.message == WM_CHAR || msg.message == WM_SYSCHAR) {
      if (msg.wParam == 27) result = 2;
      else if (runAccelerator((int)msg.wParam)) result = 1;
      continue;
    }
    // Everything else is dispatched, so the windows go on painting during the wait.
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // Each way out of the loop, the quit message included, passes here, so the saved key state is
  // always restored.
  SetKeyboardState(keys);
  return result;
}

void PopupMenuPosition(EditorInstance* instance, int atCursor, POINT* out, int copyOffset, int menuHeight) {
  if (atCursor) {
    GetCursorPos(out);
    if (copyOffset) {
      RECT monitor, work;
      GetMonitorRects(MonitorFromPoint(*out, MONITOR_DEFAULTTONEAREST), &monitor, &work);
      const int lineHalf = GetSystemMetrics(SM_CYMENU) / 2;
      // Puts the middle of the Copy item under the mouse. With a row of 20, an offset of 50 and
      // the mouse at 400 the top is 340, and Copy covers 390 to 410. The shift is made only when
      // the whole menu fits the monitor's work area.
      const int top = out->y - copyOffset - lineHalf;
      if (top >= work.top && top + menuHeight <= work.bottom) out->y = top;
    }
    return;
  }
  out->x = out->y = 0;
  // A minimised frame has no useful place on the screen, so the point stays 0, 0.
  if (IsIconic(instance->hwndFrame)) return;
  RECT frame;
  GetWindowRect(instance->hwndFrame, &frame);
  // Below and right of the caret's character, kept clear of the right edge.
  const int cw = instance->fontSet.charWidth, pitch = instance->fontSet.rowPitch;
  if (instance->hwndClient && instance->caret.text && cw > 0 && pitch > 0) {
    int column = instance->caret.nScreenCol + 1;
    // With 80 visible columns the limit is 65, so a caret in column 70 places the menu at 65
    // instead of 71. A window of 15 columns or fewer gives column 0.
    const int limit = instance->view.geometry.visibleColumns - 15;
    if (column > limit) column = limit > 0 ? limit : 0;
    POINT p = {column * cw + instance->view.leftMargin, (instance->caret.nScreenRow + 1) * pitch + instance->client.rulerHeight};
    ClientToScreen(instance->hwndClient, &p);
    if (PtInRect(&frame, p)) {
      *out = p;
      return;
    }
  }
  // No caret in the frame: one third across and in the middle.
  out->x = frame.left + (frame.right - frame.left) / 3;
  out->y = frame.top + (frame.bottom - frame.top - menuHeight) / 2;
}

void TrackEditorPopupMenu(EditorInstance* instance, int command, const POINT* point) {
  if (!IsUserMenuCommandNumber(command) || !KeyBlock(instance)) return;
  ReclaimFocus(instance);
  const int index = command - CMD_MENU1;
  const int count = MenuRecordItemCount(KeyBlock(instance), index);
  // The right button's release runs the menu command after the button went up: the text
  // window's context-menu flag says the mouse asked.
  bool byMouse = (GetKeyState(VK_RBUTTON) & 0x8000) != 0 || instance->client.contextMenu;
  const bool byApps = (GetKeyState(VK_APPS) & 0x8000) != 0;
  const int selection = instance->edit.selection;
  // Shift+F10 with a selection counts as the mouse for the eighth menu, which leads to the
  // right-click menu below.
  if (command == CMD_MENU1 + 7 && selection && (GetKeyState(VK_SHIFT) & 0x8000) && (GetKeyState(VK_F10) & 0x8000))
    byMouse = true;
  if (count == 0 && !byMouse && !byApps) {
    ErrorBeep(instance);
    return;
  }
  HMENU menu = nullptr;
  // An empty user menu opened by the mouse or the Apps key gives the right-click menu, so
  // that a right click always shows the editor's menu.
  if ((selection || count == 0) && (byMouse || byApps)) {
    // A selection gives the right-click menu even when the user menu has items. Its kind goes
    // along, as some conversions depend on it.
    menu = BuildRightClickMenu(instance, selection, ReadShowKeyRightMenu());
  } else {
    menu = BuildTrackedUserMenu(instance, index, byMouse);
    if (menu && byMouse) AppendLinkItems(instance, menu);
    if (menu && byMouse && instance->edit.docKind == 4 && !MenuHas(menu, CMD_WEB_OPEN_PAGE_SOURCE)) {
      AppendNoDoubleSeparator(menu);
      AppendMenuText(menu, MF_STRING, CMD_WEB_OPEN_PAGE_SOURCE, "O&pen source of this page");
    }
  }
  if (!menu) return;
  if (GetMenuItemCount(menu) == 0) {
    DestroyMenu(menu);
    return;
  }
  POINT at;
  if (point) {
    at = *point;
  } else if (byMouse) {
    const int offset = (MenuOptionBits(KeyBlock(instance)) & MENUOPT_NO_COPY_PLACEMENT) ? 0 : CopyOffset(menu);
    PopupMenuPosition(instance, 1, &at, offset, MenuHeight(menu));
  } else {
    // Opened from the keyboard, the menu goes to the caret; with the left button down it goes to
    // the mouse.
    PopupMenuPosition(instance, (GetKeyState(VK_LBUTTON) & 0x8000) != 0, &at, 0, MenuHeight(menu));
  }
  // Quick keys count only while Ctrl is still held. The menu is already built by then, so leaving
  // here has to destroy it.
  if (!byMouse && !byApps && (GetKeyState(VK_CONTROL) & 0x8000)) {
    const int quick = RunQuickKeyWait(instance, index);
    // Messages were dispatched during the wait, so another window may have come to the front; the
    // menu is then dropped rather than opened over it.
    if (quick || GetForegroundWindow() != (instance->hwndTop ? instance->hwndTop : instance->hwndFrame)) {
      DestroyMenu(menu);
      return;
    }
  }
  BeginMenuKeyHook(instance);
  instance->menus.keyboardMenu = byMouse ? 0 : 1;
  instance->menus.menuOpen = 1;
  // Returns only when the menu has closed, so the hook and the two flags hold exactly while it is
  // open.
  TrackPopupMenu(menu, byMouse ? TPM_RIGHTBUTTON : TPM_LEFTBUTTON, at.x, at.y, 0, instance->hwndFrame, nullptr);
  instance->menus.menuOpen = 0;
  instance->menus.keyboardMenu = 0;
  EndMenuKeyHook(instance);
  // Destroys the nested submenus along with it.
  DestroyMenu(menu);
}

int ReadShowKeyRightMenu() {
  // Read from the settings each time a right-click menu is built, so a value just written counts
  // from the next menu on; a missing value is 0.
  HKEY key = OpenSettingsKey("Tarnwick.dat", 0);
  const int value = (int)QuerySettingDword(key, "ShowKeyRightMenu", 0);
  CloseSettingsKey(key);
  return value;
}

void WriteShowKeyRightMenu(int value) {
  HKEY key = OpenSettingsKey("Tarnwick.dat", 1);
  WriteSettingDword(key, "ShowKeyRightMenu", (DWORD)value);
  CloseSettingsKey(key);
}

namespace {

void ShowLinkMessage(EditorInstance* instance, const char* text, int quiet) {
  if (!quiet) ShowMessage(instance, text);
}

int CopyLinkToClipboard(EditorInstance* instance, const char* link) {
  const size_t n = strlen(link) + 1;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, n);
  if (!block) return 0;
  memcpy(GlobalLock(block), link, n);
  GlobalUnlock(block);
  if (!OpenClipboard2(instance->hwndFrame, 0)) {
    GlobalFree(block);
    return 0;
  }
  EmptyClipboard();
  // Once the clipboard accepts the block the system owns it and it must not be freed; only a
  // refused block is still ours.
  if (!SetClipboardData(CF_TEXT, block)) GlobalFree(block);
  CloseClipboard();
  return 1;
}

int OpenInEditor(EditorInstance* instance, const char* link, int quiet) {
  char name[1040];
  snprintf(name, sizeof name, "%s", link);
  if (!(IsUrl(name) && IsNetworkAddinAvailable(instance)))
    for (char* p = name; *p; ++p) {
      // A double-byte character is passed over as a pair, so only whole characters are compared.
      // "docs/a.txt" becomes "docs\a.txt".
      if (IsDBCSLeadByte((BYTE)*p) && p[1]) ++p;
      else if (*p == '/') *p = '\\';
    }
  if (!IsUrl(name) && GetFileAttributesText(name) == INVALID_FILE_ATTRIBUTES) {
    // A bare name may stand in one of the file search folders; the open request carries it
    // there and back, and is put back as it was.
    FileDialogContext* fd = &instance->fileDialog;
    char kept[FD_PATH_BYTES];
    memcpy(kept, fd->path, sizeof kept);
    const uint32_t keptMode = fd->mode;
    snprintf(fd->path, sizeof fd->path, "%s", name);
    fd->mode = FDMODE_OPEN;
    // The folders are the window's settings, also before the first file dialog of the
    // window has filled the rest of its host.
    if (fd->host && !fd->host->settings) fd->host->settings = &instance->config;
    const int found = FindInSearchPath(fd, nullptr);
    // With 6 the name found stands in fd->path and must be copied out before the kept path is put
    // back. With 2 the function ends without a message, but only after the restore.
    if (found == 6) snprintf(name, sizeof name, "%s", fd->path);
    memcpy(fd->path, kept, sizeof kept);
    fd->mode = keptMode;
    if (found == 2) return 0;
  }
  // Tested again because the search may have replaced the name; one that is still missing is
  // reported.
  if (!IsUrl(name) && GetFileAttributesText(name) == INVALID_FILE_ATTRIBUTES) {
    char text[1400];
    snprintf(text, sizeof text, "%s%s", name, LoadResTextShort(IDS_IS_NOT_FOUND));
    ShowLinkMessage(instance, text, quiet);
    return 0;
  }
  char program[MAX_PATH * 2];
  GetModulePathName(nullptr, program, sizeof program);
  char line[2400];
  // Both parts are quoted, so blanks in the paths do not split them into several arguments.
  snprintf(line, sizeof line, "\"%s\" \"%s\"", program, name);
  return StartEditorProcess(instance, line, SW_SHOWNORMAL, 1) == 32 ? 1 : 0;
}

}  // namespace

int OpenLinkText(EditorInstance* instance, int mode, const char* link, int quiet, HGLOBAL* block) {
  if (!link || !link[0]) return 0;
  // 1039 bytes and the closing zero just fill the 1040-byte buffers used further on, so no link is
  // cut short there.
  if (strlen(link) > 1039) return 0;
  if (mode == 7) {
    const size_t n = strlen(link) + 1;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, n);
    if (!memory) return 0;
    memcpy(GlobalLock(memory), link, n);
    GlobalUnlock(memory);
    // The block passes to the caller, who then owns it; without a place to put it, it is freed at
    // once.
    if (block) *block = memory;
    else GlobalFree(memory);
    return 1;
  }
  if (mode == 6) return CopyLinkToClipboard(instance, link);
  // The mouse gestures arrive as modes up to 3, and Ctrl held at that moment turns them into
  // opening in an editor.
  if (mode == 5 || (mode <= 3 && (GetKeyState(VK_CONTROL) & 0x8000))) return OpenInEditor(instance, link, quiet);

  const EnvFields& env = instance->config.live.fields.env;
  const bool mail = _strnicmp(link, "mailto:", 7) == 0;
  // A "file:" link does not count as an address here, so it goes to the shell and not to the
  // user's browser.
  const bool url = IsUrl(link) && _strnicmp(link, "file:", 5) != 0;
  // A browsed page keeps its links in the window: its anchors, its forms, the addresses
  // and the local pages it links to.
  if (IsWebPageDocument(instance) && !mail) {
    if (link[0] == '#') return JumpToUrlFragment(instance, link);
    if (_strnicmp(link, "javascript:", 11) == 0) {
      if (!quiet) ShowMessageEx(instance, "The link of JavaScript cannot be used.", nullptr, MB_ICONERROR);
      return 0;
    }
    const char* dot = strrchr(link, '.');
    // The last dot must stand in the last part of the path: for "site.old/readme" the rest holds a
    // slash, so there is no extension.
    const bool page = dot && !strpbrk(dot, "\\/") && IsWebPageExtension(dot);
    // A leading "<" marks a form's line, as FindLinkAtCursor builds it, and is opened with 3;
    // other links use 2.
    if (url || link[0] == '<' || page) return instance->program->openWebPage(instance, link, link[0] == '<' ? 3 : 2);
  }
  const char* program = nullptr;
  if (mail && env.Mymailer && env.MymailerPath[0]) program = env.MymailerPath;
  if (url && env.Mybrowser && env.MybrowserPath[0]) program = env.MybrowserPath;
  if (program) {
    char line[4200];
    // The mail program gets the bare address, without the seven bytes of "mailto:".
    if (!BuildLinkCommandLine(program, mail ? link + 7 : link, line, sizeof line)) {
      ShowLinkMessage(instance, LoadResTextShort(IDS_INVALID_FILE_NAME), quiet);
      return 0;
    }
    // StartEditorProcess reports success as exactly 32, while the shell call below succeeds only
    // above 32.
    if (StartEditorProcess(instance, line, SW_SHOWNORMAL, 0) != 32) {
      ShowLinkMessage(instance, LoadResTextShort(IDS_FILE_NAME_NOT_FOUND), quiet);
      return 0;
    }
    return 1;
  }

  // the shell
  char text[1040];
  // Blanks and control bytes are trimmed at both ends. The unsigned comparison keeps bytes above
  // 127 from looking negative and being trimmed as well.
  const char* from = link;
  while (*from && (uint8_t)*from < '!') from++;
  snprintf(text, sizeof text, "%s", from);
  int n = (int)strlen(text);
  while (n > 0 && (uint8_t)text[n - 1] < '!') text[--n] = 0;
  // "file:notes.txt" becomes "notes.txt", while a "file:/" form is left whole for the shell. The
  // length moved includes the closing zero.
  if (_strnicmp(text, "file:", 5) == 0 && text[5] != '/') memmove(text, text + 5, strlen(text + 5) + 1);
  // Done before the attribute test and the shell call, since both take a relative name from the
  // current directory.
  RestoreCurrentDirectory(instance);
  const bool dotted = strchr(text, '.') != nullptr || _strnicmp(link, "file:", 5) == 0 || IsUrl(text) || mail;
  // A plain word without a dot is opened only when it names an existing folder; otherwise the
  // shell might start a program of that name.
  if (!dotted) {
    const DWORD attributes = GetFileAttributesText(text);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return 0;
  }
  HWND frame = instance->hwndFrame;
  // A share is logged on to and a mapped drive reconnected first; a logon that failed
  // has said so.
  if (!IsUrl(text) && !mail && !EnsureNetworkPath(frame, text)) return 0;
  SendMessageW(frame, kShellCallNotice, 1, 0);
  // The shell call can let messages through while it runs, so the frame takes no input until it
  // returns. It is enabled again before the closing notice.
  EnableWindow(frame, FALSE);
  HINSTANCE result = ShellExecuteText(frame, nullptr, text, nullptr, nullptr, SW_SHOWNORMAL);
  EnableWindow(frame, TRUE);
  SendMessageW(frame, kShellCallNotice, 0, 0);
  if ((INT_PTR)result <= 32) {
    char message[1400];
    snprintf(message, sizeof message, "%s%s", text, LoadResTextShort(IDS_CANNOT_EXECUTE));
    ShowLinkMessage(instance, message, quiet);
    return 0;
  }
  return 1;
}
