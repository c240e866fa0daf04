/*
 * Runs the paged configuration dialog for a document's file type, and the list and name dialogs
 * that manage named configurations. OpenConfigDialog owns the page set and a result on its stack;
 * the frame's OK writes the chosen name into that result, and the live record is saved under it
 * once the dialog has ended. Another configuration is viewed, copied or renamed by loading it into
 * the live record between StashLiveRecord and RestoreLiveRecord, so the two calls must stay
 * paired. The frame, list and name dialogs share one ConfigListState, which lives from the frame's
 * WM_INITDIALOG to its WM_DESTROY.
 */
#include "dialogs/ConfigDialog.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "config/DefaultConfigs.h"
#include "config/FileTypeConfig.h"
#include "config/SettingsRecord.h"
#include "config/SettingsStore.h"
#include "config/EnvSettings.h"
#include "dialogs/ApplySettings.h"
#include "dialogs/ConfigDialogIds.h"
#include "dialogs/ConfigPages.h"
#include "dialogs/DialogIds.h"
#include "dialogs/EnvPageKit.h"
#include "dialogs/Help.h"
#include "draw/FontSet.h"
#include "dialogs/SettingsContext.h"
#include "files/HistoryCombo.h"
#include "platform/InternalText.h"
#include "platform/Messages.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "search/SearchState.h"
#include "shell/AppShell.h"
#include "shell/DialogRunners.h"
#include "shell/EditorInstance.h"
#include "shell/EditorProcesses.h"
#include "shell/WindowDoc.h"
#include "shell/WindowWrappers.h"
#include "window/WindowLayout.h"

namespace {

#define ID(n) MAKEINTRESOURCEA(n)

// A row's position is the page index that PreSelect remembers, so inserting or moving a row
// changes which page a stored value opens. Titles are either literal text or a string resource
// number packed into the pointer, and must be told apart before they are read as text. The comment
// page has no help number, which makes the frame pass the Help command to the page itself.
const PageTableEntry kConfigPages[CONFIG_PAGE_COUNT] = {
    {-1, ID(IDS_CONFIG_FONT), IDD_CONFIG_FONT, PageWrapper<FontPageProc>, 49347, 0},
    {0, ID(IDS_CONFIG_INTERNATIONAL), IDD_CONFIG_INTERNATIONAL, PageWrapper<InternationalPageProc>, 49348, 0},
    {3, "Form", IDD_CONFIG_FORM, PageWrapper<FormPageProc>, 49366, 0},
    {0, ID(IDS_CONFIG_MORE), IDD_CONFIG_MORE, PageWrapper<MorePageProc>, 49367, 0},
    {0, "Tab", IDD_CONFIG_TAB, PageWrapper<TabPageProc>, 49434, 0},
    {0, ID(IDS_CONFIG_INDENT), IDD_CONFIG_INDENT, PageWrapper<IndentPageProc>, 49368, 0},
    {3, "Design", IDD_CONFIG_DESIGN, PageWrapper<DesignPageProc>, 49349, 0},
    {0, "Showing", IDD_CONFIG_SHOWING, PageWrapper<ShowingPageProc>, 49431, 0},
    {0, ID(IDS_CONFIG_COMMENT), IDD_CONFIG_COMMENT, PageWrapper<MultiLineCommentPageProc>, 0, 0},
    {0, ID(IDS_CONFIG_HILIGHT), IDD_CONFIG_HILIGHT, PageWrapper<HilightPageProc>, 49175, 1},
    {3, ID(IDS_CONFIG_OUTLINE), IDD_CONFIG_OUTLINE, PageWrapper<OutlinePageProc>, 49411, 0},
    {0, "List", IDD_CONFIG_LIST, PageWrapper<ListPageProc>, 49412, 0},
    {0, ID(IDS_CONFIG_RANGE_EDIT), IDD_CONFIG_RANGE_EDIT, PageWrapper<RangeEditPageProc>, 49413, 0},
    {0, ID(IDS_CONFIG_FOLDING), IDD_CONFIG_FOLDING, PageWrapper<FoldingPageProc>, 49414, 0},
    {2, ID(IDS_CONFIG_OTHER), IDD_CONFIG_OTHER, PageWrapper<ConfigOtherPageProc>, 49351, 0},
    {0, "Auto complete", IDD_CONFIG_AUTO_COMPLETE, PageWrapper<ConfigCompletionPageProc>, 49424, 0},
    {0, ID(IDS_CONFIG_SAVE), IDD_CONFIG_SAVE, PageWrapper<ConfigSavePageProc>, 49350, 0},
};

#undef ID

bool Temporary(SettingsContext* context) { return context->instance && context->instance->client.tempConfig; }

// The document's kind code and extension as the configuration choice sees them.
int DocumentCode(SettingsContext* context, const char** extension) {
  return DocumentConfigCode(context->settings, extension);
}
// A plain document without an extension (or without a name): its choice is recorded
// nowhere, and its values go to the common configuration.
bool PlainWithoutExtension(SettingsContext* context) {
  const char* ext = "";
  const int code = DocumentCode(context, &ext);
  // A lone dot counts as no extension: code 0 with "" or "." gives true, while code 0 with "txt"
  // or a code other than 0 gives false.
  return code == 0 && (!ext[0] || strcmp(ext, ".") == 0);
}

// Inserting at row 0 ignores a sort style of the combo, while adding lets a sorted combo choose
// the place. The fixed rows rely on this to stay above the names.
void AddComboText(HWND combo, const char* text, bool atTop) {
  WCHAR wide[300];
  InternalToWideN(wide, text, 300);
  SendMessageW(combo, atTop ? CB_INSERTSTRING : CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide));
}

void ComboText(HWND combo, int index, char* out, int capacity) {
  out[0] = 0;
  WCHAR wide[300] = L"";
  const LRESULT n = SendMessageW(combo, CB_GETLBTEXTLEN, index, 0);
  // CB_ERR is -1, so a bad row ends here with out already empty. The buffer holds 299 characters
  // and the terminator; a text of 300 or more is treated as empty rather than cut, since a
  // shortened name would be a different configuration.
  if (index < 0 || n < 0 || n >= 300) return;
  SendMessageW(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(wide));
  WideToInternalN(out, wide, capacity);
}

int Ask(SettingsContext* context, HWND owner, const char* text, UINT flags) {
  return ShowMessageEx(context->instance, text, owner, flags);
}

void ReloadAllPages(PageSetDescriptor* pages, WPARAM wParam) {
  if (!pages) return;
  // A slot whose window is null is passed over. SendMessage returns after the page has handled the
  // reload, which lets SwitchPagesToCombo put the live record back straight afterwards.
  for (int i = 0; i < pages->pageCount; ++i)
    if (pages->slots[i].window) SendMessageW(pages->slots[i].window, WMX_PAGE_RELOAD, wParam, 0);
}

// Moves the default button along with the label: for the common configuration Enter means OK, for
// a named one Enter means Apply and OK reads "Force save", matching the question
// ConfirmConfigChoice asks in that case.
void SetOkForCommon(HWND frame, bool common) {
  SetDlgItemTextText(frame, IDOK, common ? "OK" : "Force save");
  SendMessageW(frame, DM_SETDEFID, common ? IDOK : IDC_PAGE_APPLY, 0);
}

// A stored face that is not installed here would show as no face at all on the Font page:
// the face the font search settles on for the configuration's size and set is shown
// instead, or the window's own face when nothing fits.
void ResolveLoadedFace(SettingsContext* context) {
  EditorInstance* instance = context->instance;
  ConfigFields& c = LiveSettings(context)->fields.config;
  HWND window = instance->hwndClient ? instance->hwndClient : instance->hwndFrame;
  HDC dc = GetDC(window);
  if (!dc) return;
  int proportional = 1;
  HFONT font = CreateMatchingFont(&instance->fontSet, dc, c.FontFace, c.more.FontHeight,
                                  UnmarkCharset(c.more.FontCharset), 1, &proportional, 0, 0);
  ReleaseDC(window, dc);
  // The font set's fallback font means that nothing fitted, so its face is not taken. The made
  // font's real face name has to be read before the font is deleted below. With neither a fitting
  // font nor a window face, the stored name stays as it is.
  LOGFONTW made = {};
  if (font && font != instance->fontSet.fallbackFont && GetObjectW(font, sizeof made, &made) && made.lfFaceName[0])
    WideToInternalN(c.FontFace, made.lfFaceName, sizeof c.FontFace);
  else if (instance->fontSet.faceName[0])
    snprintf(c.FontFace, sizeof c.FontFace, "%s", instance->fontSet.faceName);
  // The fallback font belongs to the font set and must survive this call; any other font was made
  // for this lookup and is released here.
  if (font && font != instance->fontSet.fallbackFont) DeleteObject(font);
}

// The configuration's face and set in line with the document's encoding, when a font of
// the encoding's set is installed at all: where none is (a system without Japanese fonts)
// the switch would only undo the face the user chose, so the choice stays. The fonts are
// made again by the apply when the face or set changed here.
void KeepFontInLineWithEncoding(SettingsContext* context) {
  EditorInstance* instance = context->instance;
  ConfigFields& c = LiveSettings(context)->fields.config;
  // SyncFontCharsetToEncoding changes the configuration in place, so the four values it may touch
  // are kept first for the way back at the end.
  char face[sizeof c.FontFace];
  memcpy(face, c.FontFace, sizeof face);
  const int charset = c.more.FontCharset, fromFont2 = c.more.FontFromFont2, faceCharset = c.FontFaceCharset;
  if (!SyncFontCharsetToEncoding(&c, DocumentEncodingKindOf(instance))) return;
  HWND window = instance->hwndClient ? instance->hwndClient : instance->hwndFrame;
  HDC dc = GetDC(window);
  int proportional = 1;
  // A trial font for the new set. Without a device context there is no font, which counts as not
  // installed and leads to the old values being put back.
  HFONT font = dc ? CreateMatchingFont(&instance->fontSet, dc, c.FontFace, c.more.FontHeight, c.more.FontCharset, 0,
                                       &proportional, 0, 0)
                  : nullptr;
  if (dc) ReleaseDC(window, dc);
  const bool installed = font && font != instance->fontSet.fallbackFont;
  // The trial font has answered the question and is not used for drawing.
  if (installed) DeleteObject(font);
  if (installed) return;
  // All four values go back together; a face left with the other set's charset would not describe
  // one font.
  memcpy(c.FontFace, face, sizeof face);
  c.more.FontCharset = charset;
  c.more.FontFromFont2 = static_cast<decltype(c.more.FontFromFont2)>(fromFont2);
  c.FontFaceCharset = faceCharset;
}

// The combo's choice shown on every page: the chosen configuration is loaded into the
// live record for the pages to read, and the window's own is put back at once.
void SwitchPagesToCombo(SettingsContext* context, HWND frame) {
  SettingsPart* part = context->settings;
  char name[CONFIG_NAME_BYTES];
  bool temporary = false;
  if (!ComboConfigName(context, frame, name, &temporary)) return;
  SettingsRecord* scratch = nullptr;
  // The temporary configuration is already what the live record holds, so its row needs no loading
  // and no stash; the pages just read the record again.
  if (!temporary) {
    scratch = StashLiveRecord(part);
    if (!scratch) return;
    const char* ext = "";
    const int code = DocumentCode(context, &ext);
    // This overwrites the live record, and from here to RestoreLiveRecord it is not the window's
    // own. The face is resolved after the load and before the reload, so that the Font page reads
    // the corrected name.
    LoadFileTypeConfig(part, code, name, 0, 1);
    ResolveLoadedFace(context);
  }
  // The page set found through the frame is preferred; the context's pointer serves when the frame
  // does not give one.
  ReloadAllPages(PageSetOfFrame(frame) ? PageSetOfFrame(frame) : context->configDialog, 0);
  if (scratch) RestoreLiveRecord(part, scratch);
  // An empty name is the common configuration, the one place where a plain document without an
  // extension can save.
  if (PlainWithoutExtension(context) && !Temporary(context)) SetOkForCommon(frame, !name[0]);
}

// The document's type and the label's own text; the combo and the list button moved
// right of the text when it is wider than the label.
void LayoutConfigLabel(SettingsContext* context, HWND frame) {
  // Puts the document's title in front of the label's present text, so it must run once per
  // dialog: a second run would add the title again.
  char title[80] = "", name[CONFIG_NAME_BYTES] = "";
  DocumentConfigTitle(context->settings, title, name);
  char own[64] = "";
  GetDlgItemTextText(frame, IDC_CONFIG_LABEL, own, sizeof own);
  char text[160];
  snprintf(text, sizeof text, "%s%s", title, own);
  HWND label = GetDlgItem(frame, IDC_CONFIG_LABEL);
  SetWindowTextText(label, text);
  WCHAR wide[160];
  InternalToWideN(wide, text, 160);
  HDC dc = GetDC(label);
  // A fresh device context has the system font selected; the dialog's font is needed to get the
  // width the label really draws. The old font goes back before the context is released.
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(frame, WM_GETFONT, 0, 0)));
  SIZE extent = {};
  GetTextExtentPoint32W(dc, wide, lstrlenW(wide), &extent);
  SelectObject(dc, old);
  ReleaseDC(label, dc);
  RECT r;
  GetWindowRect(label, &r);
  MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&r), 2);
  // The label is widened when the text needs it and is not made narrower.
  if (extent.cx > r.right - r.left) SetWindowPos(label, nullptr, 0, 0, extent.cx, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
  HWND combo = GetDlgItem(frame, IDC_CONFIG_COMBO), button = GetDlgItem(frame, IDC_CONFIG_LIST_BUTTON);
  RECT c, b;
  GetWindowRect(combo, &c);
  GetWindowRect(button, &b);
  MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&c), 2);
  MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&b), 2);
  const int comboWidth = c.right - c.left;
  // The combo starts where the text ends, whatever the label's width. The button follows after a
  // gap of a twentieth of the combo's width: a combo 200 wide gives a gap of 10.
  SetWindowPos(combo, nullptr, r.left + extent.cx, c.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  SetWindowPos(button, nullptr, r.left + extent.cx + comboWidth + comboWidth / 20, b.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// OK: the choice is confirmed where it needs asking, recorded for the document's type and
// handed to the opener. False keeps the dialog open.
bool ConfirmConfigChoice(SettingsContext* context, HWND frame) {
  HWND combo = GetDlgItem(frame, IDC_CONFIG_COMBO);
  // Closing the list sends CBN_CLOSEUP to the frame, which shows a still pending choice on the
  // pages before the choice is read and confirmed below.
  SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
  // Points at the result on OpenConfigDialog's stack, valid because that function waits until the
  // dialog has ended.
  auto* result = reinterpret_cast<ConfigDialogResult*>(context->configDialog->openerValue);
  char name[CONFIG_NAME_BYTES];
  bool temporary = false;
  if (!ComboConfigName(context, frame, name, &temporary)) name[0] = 0;
  if (temporary) {
    if (Ask(context, frame, "Current mode is (temporary) mode.\nAre you sure to force save?", MB_OKCANCEL) != IDOK)
      return false;
    result->name[0] = 0;   // the opener saves under the document's own configuration
    return EndPagedDialog(frame, IDOK) != 0;
  }
  // Such a document has no type to tie a name to, so its values can go just to the common
  // configuration. Declining keeps the dialog open; accepting empties the name.
  if (name[0] && PlainWithoutExtension(context)) {
    char question[400];
    snprintf(question, sizeof question, "Are you sure to force save to 'common'?\n(not save to '%s')", name);
    if (Ask(context, frame, question, MB_OKCANCEL) != IDOK) return false;
    name[0] = 0;
  }
  const char* ext = "";
  const int code = DocumentCode(context, &ext);
  // A negative code is recorded by the code itself, any other document by its extension: code 0
  // with "txt" ties "txt" to the name. With neither, nothing is recorded and the empty name makes
  // the opener save to the common configuration.
  if (code < 0) WriteAssociation(context->settings, code, nullptr, name);
  else if (ext[0] && strcmp(ext, ".") != 0) WriteAssociation(context->settings, 0, ext, name);
  else name[0] = 0;
  snprintf(result->name, sizeof result->name, "%s", name);
  return EndPagedDialog(frame, IDOK) != 0;
}

void RunListFromFrame(SettingsContext* context, HWND frame) {
  ConfigListState* state = context->configList;
  if (!state) return;
  bool temporary = false;
  // The name buffer carries the choice both ways: the combo's name goes in, and the name the list
  // dialogs leave there is selected afterwards. The temporary row and a combo without a selection
  // go in as empty.
  if (!ComboConfigName(context, frame, state->selected, &temporary) || temporary) state->selected[0] = 0;
  RunConfigListDialog(context, frame);
  if (!FillConfigCombo(context, frame, state->selected) && state->selected[0]) SwitchPagesToCombo(context, frame);
  if (state->changedStored) {
    // The list's changes are in the store already and neither button could take them back, so both
    // are switched off for the rest of this dialog.
    EnableWindow(GetDlgItem(frame, IDCANCEL), FALSE);
    EnableWindow(GetDlgItem(frame, IDC_PAGE_APPLY), FALSE);
  }
}

INT_PTR ConfigFrameProc(SettingsContext* context, HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
  ConfigListState* state = context->configList;
  switch (message) {
    case WM_INITDIALOG: {
      HWND around = GetDlgItem(frame, IDC_PAGE_FRAME);
      // The pages are siblings lying over this frame control; clipping keeps it from painting
      // across them.
      if (around) SetWindowLongPtrW(around, GWL_STYLE, GetWindowLongPtrW(around, GWL_STYLE) | WS_CLIPSIBLINGS);
      HWND reset = GetDlgItem(frame, IDC_PAGE_RESET);
      ShowWindow(reset, SW_SHOW);
      EnableWindow(reset, TRUE);
      // Zero-filled, so no change is recorded and no selection is pending. The allocation may
      // fail: the handlers test state before use, and the list dialogs then do not open.
      state = static_cast<ConfigListState*>(calloc(1, sizeof(ConfigListState)));
      context->configList = state;
      LayoutConfigLabel(context, frame);
      char name[CONFIG_NAME_BYTES] = "";
      // In temporary mode name stays empty, which leaves the combo on its first row, the temporary
      // one, and Enter applies instead of saving.
      if (Temporary(context)) {
        SendMessageW(frame, DM_SETDEFID, IDC_PAGE_APPLY, 0);
        SetDlgItemTextText(frame, IDOK, "Force save");
      } else {
        DocumentConfigName(context->settings, name);
      }
      FillConfigCombo(context, frame, name);
      SubclassDlgCombo(frame, IDC_CONFIG_COMBO);
      // The name at opening, kept so that the list dialogs can tell when the document's own
      // configuration is removed or overwritten.
      if (state) snprintf(state->current, sizeof state->current, "%s", name);
      if (PlainWithoutExtension(context) && !Temporary(context)) SetOkForCommon(frame, !name[0]);
      return FALSE;
    }
    case WM_DESTROY:
      free(state);
      // RunConfigListDialog and RunConfigNameDialog take a null pointer here as the sign that no
      // frame is standing.
      context->configList = nullptr;
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: {
          // Enter on a colour swatch presses the swatch.
          HWND focus = GetFocus();
          WCHAR cls[16] = L"";
          if (focus) GetClassNameW(focus, cls, 16);
          // Button types are numbers within the type bits and not single flags, so the masked
          // value is compared as a whole. The click goes to the swatch's parent, which is the page
          // and not this frame.
          if (focus && IsWindowVisible(focus) && lstrcmpiW(cls, L"Button") == 0 &&
              (GetWindowLongW(focus, GWL_STYLE) & BS_TYPEMASK) == BS_OWNERDRAW) {
            SendMessageW(GetParent(focus), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(focus), BN_CLICKED),
                         reinterpret_cast<LPARAM>(focus));
            return TRUE;
          }
          ConfirmConfigChoice(context, frame);
          return TRUE;
        }
        case IDCANCEL:
          // The command can arrive without a click on the button, so the button's enabled state
          // decides here. After a stored change in the list this refuses to cancel.
          if (IsWindowEnabled(GetDlgItem(frame, IDCANCEL))) EndPagedDialog(frame, IDCANCEL);
          else ErrorBeep(context->instance);
          return TRUE;
        case IDC_PAGE_APPLY:
          if (IsWindowEnabled(GetDlgItem(frame, IDC_PAGE_APPLY))) EndPagedDialog(frame, IDC_PAGE_APPLY);
          else ErrorBeep(context->instance);
          return TRUE;
        case IDC_PAGE_HELP: {
          PageSetDescriptor* pages = PageSetOfFrame(frame);
          // A page without a help number answers the Help command itself; for the others the
          // frame's default does it.
          if (pages && pages->currentIndex >= 0 && pages->currentIndex < pages->pageCount &&
              pages->slots[pages->currentIndex].helpId == 0) {
            if (pages->currentPage) SendMessageW(pages->currentPage, WM_COMMAND, IDC_PAGE_HELP, 0);
            return TRUE;
          }
          PagedFrameDefault(context, frame, message, wParam, lParam);
          return TRUE;
        }
        // Pages switch when a choice is final, not at each row passed in the open list. With the
        // list open, CBN_SELCHANGE just marks the choice and CBN_CLOSEUP switches. Windows may
        // send the two the other way round: CBN_CLOSEUP then finds nothing pending, and
        // CBN_SELCHANGE, seeing the list closed, switches at once.
        case IDC_CONFIG_COMBO: {
          HWND combo = reinterpret_cast<HWND>(lParam);
          switch (HIWORD(wParam)) {
            case CBN_DROPDOWN:
              if (state) state->pendingSelection = 0;
              return TRUE;
            case CBN_SELCHANGE:
              if (state) state->pendingSelection = 1;
              if (SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0)) return TRUE;
              break;
            case CBN_CLOSEUP:
              if (!state || !state->pendingSelection) return TRUE;
              break;
            default:
              return TRUE;
          }
          if (state) state->pendingSelection = 0;
          SwitchPagesToCombo(context, frame);
          return TRUE;
        }
        case IDC_CONFIG_LIST_BUTTON:
          RunListFromFrame(context, frame);
          return TRUE;
        default:
          PagedFrameDefault(context, frame, message, wParam, lParam);
          return TRUE;
      }
    default:
      return PagedFrameDefault(context, frame, message, wParam, lParam);
  }
}

// --- the configuration list and name dialogs ------------------------------------------------

void ListText(HWND list, int index, char* out, int capacity) {
  // Follows the limits of ComboText: LB_ERR and texts of 300 or more characters give an empty
  // result.
  out[0] = 0;
  WCHAR wide[300] = L"";
  const LRESULT n = SendMessageW(list, LB_GETTEXTLEN, index, 0);
  if (index < 0 || n < 0 || n >= 300) return;
  SendMessageW(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(wide));
  WideToInternalN(out, wide, capacity);
}

void AddListText(HWND list, const char* text, bool atTop) {
  WCHAR wide[300];
  InternalToWideN(wide, text, 300);
  SendMessageW(list, atTop ? LB_INSERTSTRING : LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide));
}

void EnableListButtons(HWND dialog) {
  const LRESULT index = SendDlgItemMessageW(dialog, IDC_CONFIGS, LB_GETCURSEL, 0, 0);
  // Row 0 is the common configuration, which can be neither removed nor renamed. LB_ERR is -1, so
  // having no selection disables both buttons too.
  const BOOL named = index > 0;
  EnableWindow(GetDlgItem(dialog, IDC_CONFIGLIST_REMOVE), named);
  EnableWindow(GetDlgItem(dialog, IDC_CONFIG_RENAME), named);
}

void FillConfigList(SettingsContext* context, HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_CONFIGS);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  char name[CONFIG_NAME_BYTES];
  // The names go in first and the common row is then inserted above them, so it is row 0 even in a
  // sorted list. The other methods here depend on that position.
  for (int i = 0; EnumConfiguration(context->settings, i, name, sizeof name); ++i) AddListText(list, name, false);
  char common[64];
  LoadStringInternal(IDS_CONFIG_COMMON, common, sizeof common);
  AddListText(list, common, true);
  // Refilling selects the common row; a caller that wants another row must select it again and
  // refresh the buttons.
  SendMessageW(list, LB_SETCURSEL, 0, 0);
  EnableListButtons(dialog);
}

void RemoveSelectedConfig(SettingsContext* context, HWND dialog) {
  ConfigListState* state = context->configList;
  HWND list = GetDlgItem(dialog, IDC_CONFIGS);
  const int index = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
  if (index <= 0) return;
  char name[CONFIG_NAME_BYTES], ask[80], caption[64], text[400];
  ListText(list, index, name, sizeof name);
  LoadStringInternal(IDS_CONFIG_DELETE_ASK, ask, sizeof ask);
  LoadStringInternal(IDS_CONFIG_DELETE, caption, sizeof caption);
  snprintf(text, sizeof text, "%s%s", name, ask);
  (void)caption;   // the box wrapper gives every box the product's caption
  if (Ask(context, dialog, text, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  // The null stands where overwriting and renaming pass the name that takes over; a plain removal
  // has none.
  RemoveConfiguration(context->settings, name, nullptr);
  if (state) {
    state->changedStored = 1;
    if (lstrcmpiA(name, state->current) == 0) state->currentReplaced = 1;
    if (lstrcmpiA(name, state->second) == 0) state->second[0] = 0;
  }
  FillConfigList(context, dialog);
  const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  // The row below moves up into the selection, and removing the last row selects the one above.
  // With 4 rows, removing row 1 leaves row 1 selected, and removing row 3 leaves 3 rows and
  // selects row 2. The common row remains, so the count is at least 1.
  SendMessageW(list, LB_SETCURSEL, index < count ? index : count - 1, 0);
  EnableListButtons(dialog);
}

// Modes are 0 for new, 1 for copy and 2 for rename. The source name and the mode travel to the
// name dialog in the shared state, and on OK the state's selected holds the new name.
void RunNameFromList(SettingsContext* context, HWND dialog, int mode) {
  ConfigListState* state = context->configList;
  if (!state) return;
  HWND list = GetDlgItem(dialog, IDC_CONFIGS);
  const int index = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
  if (mode == 2 && index <= 0) return;
  if (mode == 0) state->selected[0] = 0;
  else if (index == 0) state->selected[0] = 0;   // a copy of "common"
  else ListText(list, index, state->selected, sizeof state->selected);
  state->mode = mode;
  if (RunConfigNameDialog(context, dialog) == IDOK) {
    state->changedStored = 1;
    SendMessageW(dialog, WMX_CONFIG_LIST_FILL, 1, 0);
  }
}

INT_PTR ConfigListProc(SettingsContext* context, HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      // The hook started here is ended in WM_DESTROY; the two calls must stay paired.
      BeginMsgFilterHook();
      SendMessageW(dialog, WMX_CONFIG_LIST_FILL, 0, 0);
      return TRUE;
    case WM_DESTROY:
      EndMsgFilterHook();
      return FALSE;
    case WMX_CONFIG_LIST_FILL:
      FillConfigList(context, dialog);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_CONFIGS:
          if (HIWORD(wParam) == LBN_SELCHANGE) EnableListButtons(dialog);
          if (HIWORD(wParam) == LBN_DBLCLK && SendDlgItemMessageW(dialog, IDC_CONFIGS, LB_GETCURSEL, 0, 0) > 0)
            RunNameFromList(context, dialog, 2);
          return TRUE;
        case IDC_CONFIG_NEW: RunNameFromList(context, dialog, 0); return TRUE;
        case IDC_CONFIG_COPY: RunNameFromList(context, dialog, 1); return TRUE;
        case IDC_CONFIG_RENAME: RunNameFromList(context, dialog, 2); return TRUE;
        case IDC_CONFIGLIST_REMOVE: RemoveSelectedConfig(context, dialog); return TRUE;
        case IDC_PAGE_HELP: ShowHelp(context, 49336); return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        default: return FALSE;
      }
    default:
      return FALSE;
  }
}

// The name dialog's OK: the new configuration made (defaults, a copy, or the old one under
// the new name) without changing the window's own record.
bool StoreNamedConfig(SettingsContext* context, HWND dialog) {
  ConfigListState* state = context->configList;
  SettingsPart* part = context->settings;
  char name[CONFIG_NAME_BYTES] = "";
  GetDlgItemTextText(dialog, IDC_CONFIG_NAME, name, sizeof name);
  // An empty name already means the common configuration, and a backslash separates levels in a
  // registry key path, so neither can name a configuration.
  if (!name[0] || strchr(name, '\\')) {
    char text[80];
    LoadStringInternal(IDS_CONFIG_NAME_INVALID, text, sizeof text);
    Ask(context, dialog, text, MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  // Keeping the source's own name is no clash when renaming, even with other capitals: "Perl" to
  // "perl" passes without a question. A copy is checked in any case, and so is a new
  // configuration, whose source name is empty.
  if (state->mode == 1 || lstrcmpiA(name, state->selected) != 0) {
    // The existing names are read from the list box of the dialog that owns this one, so the name
    // dialog has to be opened from the list dialog. Row 0, the common configuration, is skipped.
    HWND list = GetDlgItem(GetWindow(dialog, GW_OWNER), IDC_CONFIGS);
    const int count = list ? static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0)) : 0;
    for (int i = 1; i < count; ++i) {
      char listed[CONFIG_NAME_BYTES];
      ListText(list, i, listed, sizeof listed);
      if (lstrcmpiA(listed, name) != 0) continue;
      if (Ask(context, dialog, "Already exist same name.\nOverwrite?", MB_YESNO | MB_DEFBUTTON2 | MB_ICONINFORMATION) != IDYES)
        return false;
      // Removes under the spelling found in the list, which may differ from the typed name in its
      // capitals.
      RemoveConfiguration(part, listed, name);
      if (lstrcmpiA(listed, state->current) == 0) state->currentReplaced = 1;
      break;
    }
  }
  // From here until RestoreLiveRecord the live record is a work area, so no return may be placed
  // in between.
  SettingsRecord* scratch = StashLiveRecord(part);
  if (!scratch) return false;
  const char* ext = "";
  const int code = DocumentCode(context, &ext);
  if (state->mode == 0) {
    LoadFileTypeConfig(part, code, nullptr, 0, 1);
  } else {
    // The source must be in the live record before a rename removes it from the store. Renaming A
    // to B loads A, removes A, and then saves the live record as B.
    LoadFileTypeConfig(part, code, state->selected, 0, 1);
    if (state->mode == 2) {
      RemoveConfiguration(part, state->selected, name);
      if (lstrcmpiA(state->second, state->selected) == 0) snprintf(state->second, sizeof state->second, "%s", name);
    }
  }
  SaveFileTypeConfig(part, name, 0);
  RestoreLiveRecord(part, scratch);
  // Leaves the new name for the frame, which selects it in the combo when the list closes.
  snprintf(state->selected, sizeof state->selected, "%s", name);
  return true;
}

INT_PTR ConfigNameProc(SettingsContext* context, HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  ConfigListState* state = context->configList;
  switch (message) {
    case WM_INITDIALOG:
      SendDlgItemMessageW(dialog, IDC_CONFIG_NAME, EM_LIMITTEXT, 128, 0);
      if (state) {
        // A new configuration starts with an empty field, a copy or a rename with the source's
        // name. The template's caption stays for a new one.
        SetDlgItemTextText(dialog, IDC_CONFIG_NAME, state->selected);
        if (state->mode == 1 || state->mode == 2) {
          char caption[64];
          LoadStringInternal(state->mode == 1 ? IDS_CONFIG_COPY : IDS_CONFIG_RENAME, caption, sizeof caption);
          SetWindowTextText(dialog, caption);
        }
      }
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        // A refused name or a declined overwrite leaves the dialog open for another try.
        if (state && StoreNamedConfig(context, dialog)) EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

const PageTableEntry* ConfigPageTable() { return kConfigPages; }

int GetConfigPreSelect() {
  HKEY key = OpenSettingsKey("Config", 0);
  // A missing key or value gives 0, the first page of the table.
  if (!key) return 0;
  const int page = static_cast<int>(QuerySettingDword(key, "PreSelect", 0));
  CloseSettingsKey(key);
  return page;
}

void SetConfigPreSelect(int index) {
  HKEY key = OpenSettingsKey("Config", 1);
  if (!key) return;
  WriteSettingDword(key, "PreSelect", static_cast<DWORD>(index));
  CloseSettingsKey(key);
}

bool FillConfigCombo(SettingsContext* context, HWND dialog, const char* name) {
  HWND combo = GetDlgItem(dialog, IDC_CONFIG_COMBO);
  if (!combo) return false;
  SendMessageW(combo, WM_SETREDRAW, FALSE, 0);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  char entry[CONFIG_NAME_BYTES];
  for (int i = 0; EnumConfiguration(context->settings, i, entry, sizeof entry); ++i) AddComboText(combo, entry, false);
  int fixed = 1;
  LoadStringInternal(IDS_CONFIG_COMMON, entry, sizeof entry);
  AddComboText(combo, entry, true);
  // The temporary row goes above the common one, which gives two layouts: temporary 0, common 1
  // and names from 2, or common 0 and names from 1. ComboConfigName depends on the same order.
  if (Temporary(context)) {
    LoadStringInternal(IDS_CONFIG_TEMPORARY, entry, sizeof entry);
    AddComboText(combo, entry, true);
    fixed = 2;
  }
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  bool found = false;
  const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  // The search starts below the fixed rows, so a name that equals the text of a fixed row does not
  // select that row. An empty or unknown name leaves row 0 selected and returns false.
  for (int i = fixed; name && name[0] && i < count; ++i) {
    ComboText(combo, i, entry, sizeof entry);
    if (lstrcmpiA(entry, name) == 0) {
      SendMessageW(combo, CB_SETCURSEL, i, 0);
      found = true;
    }
  }
  SendMessageW(combo, CB_SETMINVISIBLE, 30, 0);
  SendMessageW(combo, WM_SETREDRAW, TRUE, 0);
  // Turning redraw on again does not paint what changed meanwhile, so the combo is invalidated.
  InvalidateRect(combo, nullptr, TRUE);
  return found;
}

// Returns false when nothing is selected. The common row returns true with an empty name, so
// callers must look at the result as well as the name.
bool ComboConfigName(SettingsContext* context, HWND dialog, char* name, bool* temporary) {
  name[0] = 0;
  *temporary = false;
  HWND combo = GetDlgItem(dialog, IDC_CONFIG_COMBO);
  int index = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
  if (index < 0) return false;
  if (Temporary(context)) {
    if (index == 0) {
      *temporary = true;
      return true;
    }
    // Takes the temporary row out of the count, so that 0 means common in both layouts. In
    // temporary mode row 1 becomes 0, the common one; row 3 becomes 2 and is read as row 3 again
    // below.
    --index;
  }
  if (index > 0) ComboText(combo, Temporary(context) ? index + 1 : index, name, CONFIG_NAME_BYTES);
  return true;
}

// The caller owns the copy and hands it to RestoreLiveRecord, which frees it. On null nothing was
// copied and the live record must not be overwritten.
SettingsRecord* StashLiveRecord(SettingsPart* part) {
  auto* scratch = static_cast<SettingsRecord*>(calloc(1, sizeof(SettingsRecord)));
  if (!scratch) return nullptr;
  CopySettingsRecord(&part->live, scratch, part);
  return scratch;
}

void RestoreLiveRecord(SettingsPart* part, SettingsRecord* scratch) {
  if (!scratch) return;
  CopySettingsRecord(scratch, &part->live, part);
  // The scratch's compiled patterns and then its other contents are released before the block that
  // holds them. The pointer is dead for the caller afterwards.
  FreeCompiledPatterns(scratch, &part->host);
  FreeSettingsRecord(scratch);
  free(scratch);
}

INT_PTR RunConfigListDialog(SettingsContext* context, HWND owner) {
  if (!context || !context->configList) return 0;
  return AppDialogBoxOwner(context->instance, IDD_CONFIG_LIST_DIALOG, owner, PageWrapper<ConfigListProc>);
}

INT_PTR RunConfigNameDialog(SettingsContext* context, HWND owner) {
  if (!context || !context->configList) return 0;
  return AppDialogBoxOwner(context->instance, IDD_CONFIG_NAME, owner, PageWrapper<ConfigNameProc>);
}

INT_PTR RunConfigPage(const EnvPageRoutines& routines, SettingsContext* context, HWND page, UINT message,
                      WPARAM wParam, LPARAM lParam) {
  // Pages store their controls on Apply just as on OK, so their routines need to know one command.
  // A command with an lParam comes from a control of the page and passes unchanged.
  if (message == WM_COMMAND && LOWORD(wParam) == IDC_PAGE_APPLY && !lParam) wParam = IDOK;
  return RunEnvPage(routines, context, page, message, wParam, lParam);
}

// Gives null without a standing dialog, for an index out of range, and for a slot that has no
// window.
HWND ConfigPageWindow(SettingsContext* context, int index) {
  if (!context || !context->configDialog || index < 0 || index >= context->configDialog->pageCount) return nullptr;
  return context->configDialog->slots[index].window;
}

namespace {
bool g_lineTabDrawingRequested;

// The environment's tab drawing "Line", stored, applied and told to every editor.
void TakeLineTabDrawingRequest(SettingsContext* context) {
  // Runs after the dialog whatever its ending, Cancel included. The flag is cleared first, so one
  // request is carried out once.
  if (!g_lineTabDrawingRequested) return;
  g_lineTabDrawingRequested = false;
  EnvFields& env = context->settings->live.fields.env;
  // Replaces the low byte and keeps the bits above it: 0x1204 becomes 0x1201.
  env.TabEditExWord = (env.TabEditExWord & ~0xFFu) | 1;
  // Stored before the broadcast, so an editor that reads the settings on the message finds the new
  // value.
  SaveTabEditSettings(context->settings);
  ApplyEnvironment(context, APPLY_PROCESS_WIDE, 0);
  BroadcastToEditors(context->instance, WMX_ENV_CHANGED, 0);
}
}  // namespace

// Just leaves a note; nothing is stored or redrawn until OpenConfigDialog's dialog has ended.
void RequestLineTabDrawing() { g_lineTabDrawingRequested = true; }

int OpenConfigDialog(SettingsContext* context, HWND owner, int startPage) {
  // A page set in the context means that a configuration dialog is standing, and a second one
  // would replace its pointer. A running search dialog loop refuses the call as well.
  if (!context || !context->settings || context->configDialog) return 0;
  EditorInstance* instance = context->instance;
  if (instance->search && instance->search->dialogLoop) return 0;
  SettingsPart* part = context->settings;

  auto* pages = static_cast<PageSetDescriptor*>(calloc(1, sizeof(PageSetDescriptor)));
  if (!pages) return 0;
  ConfigDialogResult result = {};
  pages->useTree = 1;
  pages->groupJumps = 1;
  pages->showChildPages = 1;
  FillPageSet(pages, kConfigPages, CONFIG_PAGE_COUNT);
  SetFrameMnemonics(pages, "CTAL");
  // The address of a local: the frame writes through it while RunPagedDialog runs, and it is read
  // below after the return.
  pages->openerValue = reinterpret_cast<uint64_t>(&result);
  pages->initParameter = instance;
  pages->currentIndex = startPage == CONFIG_PAGE_LAST_SHOWN ? GetConfigPreSelect() : startPage;
  context->configDialog = pages;
  const int ending = RunPagedDialog(context, IDD_CONFIG_FRAME, PageWrapper<ConfigFrameProc>,
                                    owner ? owner : instance->hwndFrame, pages, 1);
  // The page is remembered just for openings that asked for the last one; a caller that names a
  // page does not change the memory.
  if (startPage == CONFIG_PAGE_LAST_SHOWN) SetConfigPreSelect(pages->currentIndex);
  // Cleared before the block is freed, since ConfigPageWindow and the check at the top go by this
  // pointer.
  context->configDialog = nullptr;
  free(pages);
  TakeLineTabDrawingRequest(context);

  if (ending == IDOK) {
    char name[CONFIG_NAME_BYTES];
    // tempConfig still tells the mode the dialog was opened in, so this must come before it is set
    // below. An empty name means the document's own configuration in temporary mode and the common
    // one otherwise.
    if (instance->client.tempConfig && !result.name[0]) DocumentConfigName(part, name);
    else snprintf(name, sizeof name, "%s", result.name);
    SaveFileTypeConfig(part, name, 0);
  }
  if (ending == IDOK || ending == IDC_PAGE_APPLY) {
    // Apply leaves the window with values that no configuration holds, the temporary mode; OK has
    // just saved them and ends that mode.
    instance->client.tempConfig = ending == IDC_PAGE_APPLY;
    // Comes after the save, so a face switched here for the document's encoding stays out of the
    // stored configuration, and before the apply, which makes the fonts from it.
    KeepFontInLineWithEncoding(context);
    ApplyViewConfig(context, 0, 0, 1, 0);
    // The margins left of the text (line numbers, the folding margin) laid out once every
    // page has stored and the fonts are made again, as the other editors do when told.
    if (instance->hwndFrame) FollowConfigLayout(instance);
    // After Apply nothing new is stored for the file type, so the other editors are not told.
    if (ending == IDOK) BroadcastToEditors(instance, WMX_CONFIG_CHANGED, static_cast<WPARAM>(result.changeFlags));
    return 1;
  }
  // A page may have shown a preview in the window (the folding margin's width).
  if (instance->hwndFrame) UpdateLineNumberMargin(instance);
  return 0;
}
