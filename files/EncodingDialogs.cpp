// The Auto sense dialog (candidates of a detection, with a preview) and the conversion
// report dialogs.
#include <windows.h>

#include "files/EncodingDialogs.h"

#include <stdio.h>
#include <string.h>

#include <initializer_list>

#include "config/SettingsStore.h"
#include "files/EncodingKinds.h"
#include "files/FileDialogIds.h"
#include "files/FileDialogInt.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "platform/WideApi.h"
#include "platform/WindowUtil.h"
#include "platform/ModalDialog.h"
#include "platform/TimerIds.h"

namespace {

constexpr int PREVIEW_FONT_HEIGHT = 14;
const char kStateProp[] = "TwAutoSenseState";

// Shared by the dialog procedure and its helpers through the window property kStateProp. It lives
// in the stack frame of RunAutoSenseDialog, which is enough because the dialog is modal.
struct AutoSenseState {
  EncodingDialogHost* host;
  // May be null; the list then stays empty and no candidate counts as current.
  const EncodingTally* tally;
  int current;
  int currentListed;              // the current encoding is a candidate
  uint32_t specialFlags;          // as the dialog opened
  // Owned here: deleted when the next selection replaces it and when the dialog is destroyed.
  HFONT font;
  FilePreview preview;
  // Nonzero only between a successful FilePreviewOpen and the matching close, so ClosePreview may
  // be called at any time, also twice.
  int previewOpen;
  // Set while a block is being added, so that a scroll notification sent by the edit control
  // meanwhile cannot start a second read.
  int filling;
};

// Null for messages that arrive before WM_INITDIALOG has set the property, and after WM_DESTROY
// has removed it.
AutoSenseState* StateOf(HWND dialog) { return static_cast<AutoSenseState*>(GetPropA(dialog, kStateProp)); }

// A host that supplies dialogBox runs the dialog its own way; otherwise, or with no host, the
// dialog runs modally from the program's resources.
INT_PTR RunDialog(EncodingDialogHost* host, int id, DLGPROC proc, LPARAM param) {
  if (host && host->dialogBox) return host->dialogBox(host, id, host->owner, proc, param);
  return RunModalDialog(ProgramModule, MAKEINTRESOURCEW(id), host ? host->owner : nullptr, proc, param);
}

// The item data holds the kind in the low 8 bits and the matched flag in bit 8. Kind 4 with a
// match is stored as 4 | 256 = 260; the mask gives back 4.
int ItemKind(HWND list, int index) { return (int)(SendMessageW(list, LB_GETITEMDATA, index, 0) & 0xFF); }

// 0 when nothing is selected, which callers treat as no kind.
int SelectedKind(HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_SENSE_LIST);
  int i = (int)SendMessageW(list, LB_GETCURSEL, 0, 0);
  return i < 0 ? 0 : ItemKind(list, i);
}

void ClosePreview(AutoSenseState* s) {
  if (s->previewOpen) FilePreviewClose(&s->preview);
  s->previewOpen = 0;
}

// The dialog takes the size of the frame control of the layout (its right and bottom edges).
void ApplyPreviewLayout(HWND dialog, int on) {
  ShowDlgItem(dialog, IDC_SENSE_PREVIEW_LABEL, on);
  ShowDlgItem(dialog, IDC_SENSE_PREVIEW, on);
  HWND frame = GetDlgItem(dialog, on ? IDC_SENSE_FRAME_LARGE : IDC_SENSE_FRAME_SMALL);
  if (!frame) return;
  RECT f, w, c;
  GetWindowRect(frame, &f);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&f), 2);
  GetWindowRect(dialog, &w);
  GetClientRect(dialog, &c);
  // The frame gives the wanted client size, and the difference between window and client size adds
  // borders and caption. With a frame right edge of 300, a window 416 wide and a client area 400
  // wide, the new width is 300 + 16 = 316.
  int cx = f.right + (w.right - w.left - c.right), cy = f.bottom + (w.bottom - w.top - c.bottom);
  SetWindowPos(dialog, nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void PreviewMessage(HWND dialog, int id) {
  char text[200];
  FileDialogString(id, text, sizeof text);
  SetDlgItemTextText(dialog, IDC_SENSE_PREVIEW, text);
}

// Starts the preview again for the selected kind. The old text and the old open preview go first,
// so each early return below leaves an empty box or a message, never text of the previous kind.
void RefreshPreview(HWND dialog, AutoSenseState* s) {
  SetDlgItemTextW(dialog, IDC_SENSE_PREVIEW, L"");
  ClosePreview(s);
  if (IsDlgButtonChecked(dialog, IDC_SENSE_PREVIEW_CHECK) != BST_CHECKED) return;
  int kind = SelectedKind(dialog);
  if (!kind) return;
  int charset = EncodingKindToCharset(kind);
  HFONT font = s->host && s->host->previewFont ? s->host->previewFont(s->host, charset, PREVIEW_FONT_HEIGHT) : nullptr;
  if (!font) {
    PreviewMessage(dialog, IDS_PREVIEW_NO_FONT);
    return;
  }
  // The control gets the new font before the old one is deleted, so it does not keep a deleted
  // font handle.
  SendDlgItemMessageW(dialog, IDC_SENSE_PREVIEW, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  if (s->font) DeleteObject(s->font);
  s->font = font;
  UINT codePage = CharsetToCodePage(charset, nullptr);
  const char* path = s->host ? s->host->documentPath : nullptr;
  if (path && IsUrl(path)) {
    PreviewMessage(dialog, IDS_PREVIEW_NOT_POSSIBLE);
    return;
  }
  // The binary kind and a document without a path leave the box empty, with no message. A non-null
  // path also implies a non-null host, which the next call relies on.
  if (kind == ENC_BINARY || !path || !path[0]) return;
  if (!FilePreviewOpen(&s->preview, path, MakeEncodeByte(kind, 0), s->host->senseBom, codePage)) return;
  s->previewOpen = 1;
  // Shows the first block at once; the timer and scrolling to the end bring the following ones.
  FillEncodingPreview(dialog, IDC_SENSE_PREVIEW);
}

bool ScrolledToBottom(HWND edit) {
  SCROLLINFO info = {};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  if (!GetScrollInfo(edit, SB_VERT, &info)) return false;
  // True from one line before the very end. With nMax 99 and a page of 20 the last position is 80,
  // and the test already holds at 79 (79 + 20 >= 99).
  return info.nPos + (int)info.nPage >= info.nMax;
}

void InitAutoSense(HWND dialog, AutoSenseState* s) {
  HWND list = GetDlgItem(dialog, IDC_SENSE_LIST);
  const EncodingTally* t = s->tally;
  int selected = -1;
  for (int i = 0; t && i < t->count; i++) {
    char name[100];
    GetEncodingName(name, sizeof name, t->kinds[i]);
    int index = (int)ListBoxAddText(list, name);
    if (index < 0) continue;
    // In select mode no entry is marked as matched, so none is drawn bold; the note about bold
    // entries is removed below for the same reason.
    int matched = !t->selectMode && t->matched[i];
    SendMessageW(list, LB_SETITEMDATA, index, (LPARAM)(t->kinds[i] | (matched << 8)));
    if (t->kinds[i] == s->current && selected < 0) selected = index;
  }
  s->currentListed = selected >= 0;
  char name[100] = "";
  if (s->currentListed) {
    SendMessageW(list, LB_SETCURSEL, selected, 0);
    GetEncodingName(name, sizeof name, s->current);
  } else {
    FileDialogString(IDS_SENSE_NONE, name, sizeof name);
    // With the current encoding not among the candidates there is nothing to go back to, so Cancel
    // is disabled. The dialog procedure also ignores IDCANCEL then, because Escape and the close
    // box send it too.
    EnableDlgItem(dialog, IDCANCEL, FALSE);
  }
  SetDlgItemTextText(dialog, IDC_SENSE_CANCEL_NAME, name);
  if (t && t->selectMode) {
    char prompt[200];
    FileDialogString(IDS_SENSE_SELECT, prompt, sizeof prompt);
    SetDlgItemTextText(dialog, IDC_SENSE_PROMPT, prompt);
    if (HWND note = GetDlgItem(dialog, IDC_SENSE_BOLD_NOTE)) DestroyWindow(note);
  }
  int preview = ReadPreviewOption();
  // The check box must be set before RefreshPreview, which reads it to decide whether to show
  // anything.
  CheckDlgButton(dialog, IDC_SENSE_PREVIEW_CHECK, preview ? BST_CHECKED : BST_UNCHECKED);
  ApplyPreviewLayout(dialog, preview);
  RefreshPreview(dialog, s);
  SetTimer(dialog, ENCODING_TIMER_PREVIEW, 100, nullptr);
  SetFocus(list);
}

void DrawCandidate(const DRAWITEMSTRUCT* d) {
  // An empty list box sends item -1 when only its focus is to be drawn; there is no text to fetch.
  if (d->itemID == (UINT)-1) return;
  bool selected = (d->itemState & ODS_SELECTED) != 0;
  FillRect(d->hDC, &d->rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  SetBkMode(d->hDC, TRANSPARENT);
  SetTextColor(d->hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  int length = (int)SendMessageW(d->hwndItem, LB_GETTEXTLEN, d->itemID, 0);
  // Leaves room for the terminating null in text, and also drops the negative result of a failed
  // length query.
  if (length > 0 && length < 200) {
    WCHAR text[200];
    SendMessageW(d->hwndItem, LB_GETTEXT, d->itemID, reinterpret_cast<LPARAM>(text));
    RECT r = d->rcItem;
    r.left += 2;
    DrawTextW(d->hDC, text, length, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    // A matched candidate is drawn a second time one pixel to the right, which makes it look bold
    // without a second font. The background is transparent, so the second pass does not erase the
    // first.
    if ((d->itemData >> 8) & 1) {
      OffsetRect(&r, 1, 0);
      DrawTextW(d->hDC, text, length, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
  }
  if (d->itemState & ODS_FOCUS) DrawFocusRect(d->hDC, &d->rcItem);
}

// --- the reports ---------------------------------------------------------------------------------

struct ReportState {
  const ConversionReportPlan* plan;
};

void SetIcon(HWND dialog, int id, int icon) {
  // Icons loaded with a null instance are shared system icons, so nobody has to destroy them. Any
  // value other than the warning one gives the information icon.
  HICON h = LoadIconW(nullptr, icon == REPORT_ICON_WARNING ? IDI_WARNING : IDI_INFORMATION);
  SendDlgItemMessageW(dialog, id, STM_SETICON, reinterpret_cast<WPARAM>(h), 0);
}

// In client coordinates of the dialog; all zeros when the control does not exist. Hidden controls
// still have a rectangle, which the band arithmetic depends on.
RECT ItemRect(HWND dialog, int id) {
  RECT r = {};
  if (HWND w = GetDlgItem(dialog, id)) {
    GetWindowRect(w, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  }
  return r;
}

// The full report's three sections: the controls of each and where its band begins.
struct SectionLayout {
  int icon, text, note, line;     // line: the separator above the section (0 none)
  int buttons[2];
};
// From top to bottom as they stand in the dialog; a 0 means the section has no such control. The
// first button also identifies the section for SectionIndexOf, so it must differ between entries.
const SectionLayout kSections[3] = {
    {IDC_REPORT_ICON1, IDC_REPORT_TEXT1, 0, 0, {REPORT_SPECIFY_ENCODING, REPORT_JUMP_ILLEGAL_FULL}},
    {IDC_REPORT_ICON2, IDC_REPORT_TEXT2, 0, IDC_REPORT_LINE1, {REPORT_JUMP_CONVERTED, 0}},
    {IDC_REPORT_ICON3, IDC_REPORT_TEXT3, IDC_REPORT_NOTE3, IDC_REPORT_LINE2, {REPORT_JUMP_MIXED, 0}},
};

// A section's band begins at the line above it; the first section has none, so its band
// begins as far above its icon as the second's line is above the second's icon. Bands of
// one height make a section moved up stand exactly where the one it replaces stood.
int BandTop(HWND dialog, int section) {
  // Index 3 stands for the end of the last band, which is the top of the Cancel button.
  if (section >= 3) return ItemRect(dialog, IDCANCEL).top;
  const SectionLayout& s = kSections[section];
  if (s.line) return ItemRect(dialog, s.line).top;
  const SectionLayout& next = kSections[section + 1];
  // With the first icon at 14, the second at 70 and the line above it at 60, the first band begins
  // at 14 - (70 - 60) = 4.
  return ItemRect(dialog, s.icon).top - (ItemRect(dialog, next.icon).top - ItemRect(dialog, next.line).top);
}

void HideSection(HWND dialog, int section) {
  const SectionLayout& s = kSections[section];
  for (int id : {s.icon, s.text, s.note, s.line, s.buttons[0], s.buttons[1]})
    if (id) ShowDlgItem(dialog, id, 0);
}

// Controls whose top is at or below `from` move up by `by` pixels.
struct MoveUp {
  int from, by;
};

BOOL CALLBACK MoveChildUp(HWND child, LPARAM lParam) {
  const MoveUp* m = reinterpret_cast<const MoveUp*>(lParam);
  HWND dialog = GetParent(child);
  RECT r;
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  if (r.top >= m->from) SetWindowPos(child, nullptr, r.left, r.top - m->by, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

// Matches a planned section to its place in the dialog by its first button; -1 when no place has
// it, and the caller then skips it.
int SectionIndexOf(const ReportSection& s) {
  for (int i = 0; i < 3; i++)
    if (kSections[i].buttons[0] == s.buttons[0]) return i;
  return -1;
}

// Fills the planned sections, then closes the gap of each absent one by moving up everything below
// it and shrinking the window by the same amount.
void LayOutFullReport(HWND dialog, const ConversionReportPlan* plan) {
  int shown[3] = {0, 0, 0};
  for (int i = 0; i < plan->sectionCount; i++) {
    int at = SectionIndexOf(plan->sections[i]);
    if (at < 0) continue;
    shown[at] = 1;
    const SectionLayout& l = kSections[at];
    SetIcon(dialog, l.icon, plan->sections[i].icon);
    SetDlgItemTextText(dialog, l.text, plan->sections[i].text);
    if (l.note) ShowDlgItem(dialog, l.note, plan->sections[i].showNote);
  }
  int removed = 0;
  // With bands at 4, 60 and 116 and Cancel at 172, and only the first section shown: removing the
  // third moves Cancel to 116, removing the second moves it to 60, and removed ends at 112. The
  // hidden line of the third section still marks where the second band ends.
  for (int at = 2; at >= 0; at--) {
    if (shown[at]) continue;
    int top = BandTop(dialog, at), bottom = BandTop(dialog, at + 1);
    HideSection(dialog, at);
    MoveUp m = {bottom, bottom - top};
    EnumChildWindows(dialog, MoveChildUp, reinterpret_cast<LPARAM>(&m));
    removed += bottom - top;
  }
  // The topmost visible section has nothing above it to be separated from, so its line goes.
  for (int at = 0; at < 3; at++)
    if (shown[at]) {
      if (kSections[at].line) ShowDlgItem(dialog, kSections[at].line, 0);
      break;
    }
  if (!plan->separators) {
    ShowDlgItem(dialog, IDC_REPORT_LINE1, 0);
    ShowDlgItem(dialog, IDC_REPORT_LINE2, 0);
  }
  if (removed) {
    RECT w;
    GetWindowRect(dialog, &w);
    SetWindowPos(dialog, nullptr, 0, 0, w.right - w.left, w.bottom - w.top - removed, SWP_NOMOVE | SWP_NOZORDER);
  }
  if (plan->caption) SetWindowTextText(dialog, plan->caption);
}

INT_PTR CALLBACK ReportProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    const ConversionReportPlan* plan = reinterpret_cast<const ConversionReportPlan*>(lParam);
    // The plan belongs to ShowConversionReport and outlives the modal dialog; only the pointer is
    // kept here.
    SetPropA(dialog, kStateProp, reinterpret_cast<HANDLE>(lParam));
    if (plan->dialogId == REPORT_DIALOG_FULL) {
      LayOutFullReport(dialog, plan);
    } else {
      SetDlgItemTextText(dialog, IDC_REPORT_TEXT, plan->text);
      SetIcon(dialog, IDC_REPORT_ICON, REPORT_ICON_WARNING);
    }
    // Enter presses the plan's default button, and the focus starts there. Returning FALSE below
    // keeps the dialog manager from moving the focus to the first control.
    SendMessageW(dialog, DM_SETDEFID, (WPARAM)plan->defaultButton, 0);
    if (HWND button = GetDlgItem(dialog, plan->defaultButton)) SetFocus(button);
    MessageBeep(MB_ICONEXCLAMATION);
    return FALSE;
  }
  // BN_CLICKED is 0, so Enter and Escape, which arrive as IDOK or IDCANCEL with a zero high word,
  // pass through here as well.
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    const ConversionReportPlan* plan = static_cast<const ConversionReportPlan*>(GetPropA(dialog, kStateProp));
    int id = LOWORD(wParam);
    // Only an answer the plan accepts closes the report; other clicks are swallowed.
    if (plan && IsConversionReportAnswer(plan, id)) EndDialog(dialog, id);
    return TRUE;
  }
  if (message == WM_DESTROY) RemovePropA(dialog, kStateProp);
  return FALSE;
}

}  // namespace

// --- the Auto sense dialog --------------------------------------------------------------------------

int ReadPreviewOption() {
  HKEY key = OpenSettingsKey("EncodeListDlg", 0);
  if (!key) return 0;
  int value = ReadSettingDword(key, "Preview", 0) ? 1 : 0;
  CloseSettingsKey(key);
  return value;
}

void WritePreviewOption(int value) {
  if (HKEY key = OpenSettingsKey("EncodeListDlg", 1)) {
    WriteSettingDword(key, "Preview", value ? 1 : 0);
    CloseSettingsKey(key);
  }
}

// Adds the next block of the open preview to the control and returns 1, or closes the preview and
// returns 0 at the end of the data, on a read error or when memory runs out. After that, further
// timer ticks return at the first test.
int FillEncodingPreview(HWND dialog, int control) {
  AutoSenseState* s = StateOf(dialog);
  if (!s || !s->previewOpen || s->filling) return 0;
  s->filling = 1;
  char* bytes = static_cast<char*>(TW_ALLOC(LMEM_FIXED, 4 * FILE_PREVIEW_BLOCK + 64));
  // As many units as the byte buffer has bytes.
  WCHAR* wide = static_cast<WCHAR*>(TW_ALLOC(LMEM_FIXED, (4 * FILE_PREVIEW_BLOCK + 64) * sizeof(WCHAR)));
  int n = bytes && wide ? FilePreviewRead(&s->preview, bytes) : 0;
  if (n > 0) {
    int escape = 0;
    int units = DecodeInternalCp(s->preview.codePage, wide, bytes, n, &escape);
    wide[units] = 0;
    HWND edit = GetDlgItem(dialog, control);
    DWORD start = 0, end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // A scrolling edit box collects the blocks one after another; a control without a scroll bar
    // shows just the latest block.
    if (GetWindowLongW(edit, GWL_STYLE) & WS_VSCROLL) {
      int length = GetWindowTextLengthW(edit);
      // EM_REPLACESEL inserts at the selection, so the caret is put at the end to append. The
      // user's own selection was saved above and is restored afterwards.
      SendMessageW(edit, EM_SETSEL, length, length);
      SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(wide));
    } else {
      SetWindowTextW(edit, wide);
    }
    SendMessageW(edit, EM_SETSEL, start, end);
    SendMessageW(edit, EM_SCROLLCARET, 0, 0);
    SendMessageW(edit, WM_VSCROLL, SB_BOTTOM, 0);
  } else {
    ClosePreview(s);
  }
  if (bytes) TW_FREE(bytes);
  if (wide) TW_FREE(wide);
  s->filling = 0;
  return n > 0;
}

INT_PTR CALLBACK AutoSenseDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  AutoSenseState* s = StateOf(dialog);
  switch (message) {
    case WM_INITDIALOG:
      s = reinterpret_cast<AutoSenseState*>(lParam);
      SetPropA(dialog, kStateProp, s);
      InitAutoSense(dialog, s);
      // InitAutoSense has already put the focus on the list; TRUE would let the dialog manager
      // choose another control.
      return FALSE;
    case WM_DRAWITEM:
      if (wParam == IDC_SENSE_LIST) {
        DrawCandidate(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
      }
      return FALSE;
    case WM_TIMER:
      if (wParam == ENCODING_TIMER_PREVIEW) FillEncodingPreview(dialog, IDC_SENSE_PREVIEW);
      return TRUE;
    case WM_COMMAND: {
      if (!s) return FALSE;
      int id = LOWORD(wParam), code = HIWORD(wParam);
      if (id == IDOK || (id == IDC_SENSE_LIST && code == LBN_DBLCLK)) {
        // The result is the selected kind, or 0 with no selection, which the caller sees just like
        // Cancel.
        EndDialog(dialog, SelectedKind(dialog));
        return TRUE;
      }
      if (id == IDCANCEL) {
        if (s->currentListed) EndDialog(dialog, 0);
        return TRUE;
      }
      if (id == IDC_SENSE_PREVIEW_CHECK && code == BN_CLICKED) {
        ApplyPreviewLayout(dialog, IsDlgButtonChecked(dialog, IDC_SENSE_PREVIEW_CHECK) == BST_CHECKED);
        RefreshPreview(dialog, s);
        return TRUE;
      }
      if (id == IDC_SENSE_LIST && code == LBN_SELCHANGE) {
        RefreshPreview(dialog, s);
        return TRUE;
      }
      if (id == IDC_SENSE_PREVIEW && code == EN_VSCROLL) {
        // Reading on when the user reaches the end brings the next block without waiting for the
        // timer.
        if (ScrolledToBottom(GetDlgItem(dialog, IDC_SENSE_PREVIEW))) FillEncodingPreview(dialog, IDC_SENSE_PREVIEW);
        return TRUE;
      }
      return FALSE;
    }
    case WM_DESTROY:
      // The child controls still exist during WM_DESTROY, so the check box can be read and saved
      // here, however the dialog was closed.
      if (s) {
        KillTimer(dialog, ENCODING_TIMER_PREVIEW);
        WritePreviewOption(IsDlgButtonChecked(dialog, IDC_SENSE_PREVIEW_CHECK) == BST_CHECKED);
        ClosePreview(s);
        if (s->font) DeleteObject(s->font);
        s->font = nullptr;
        // Uses the flags copied when the dialog opened, so a later change in the host makes no
        // difference.
        if (s->specialFlags & SPECIAL_ENCODE_DUMP) DeleteEncodeDump();
        RemovePropA(dialog, kStateProp);
      }
      return FALSE;
  }
  return FALSE;
}

int RunAutoSenseDialog(EncodingDialogHost* host, const EncodingTally* tally, int currentEncoding) {
  AutoSenseState s = {};
  s.host = host;
  s.tally = tally;
  s.current = currentEncoding;
  s.specialFlags = host ? host->specialFlags : 0;
  INT_PTR r = RunDialog(host, IDD_AUTO_SENSE, AutoSenseDialogProc, reinterpret_cast<LPARAM>(&s));
  // 0 covers Cancel, no selection and a dialog that could not be created (-1).
  return r > 0 ? (int)r : 0;
}

int ShowConversionReport(EncodingDialogHost* host, const ConversionReportRequest* request) {
  ConversionReportPlan plan;
  PlanConversionReport(request, host ? host->nullCharConv : 0, host ? host->lineEndsShown : 0, &plan);
  // Called before the report appears, after the plan has been made from the host's settings.
  if (host && host->showWindow) host->showWindow(host);
  INT_PTR r = RunDialog(host, plan.dialogId, ReportProc, reinterpret_cast<LPARAM>(&plan));
  // A report that could not be shown counts as cancelled.
  return r > 0 ? (int)r : REPORT_CANCEL;
}
