#include "app/PartOfFileDialog.h"

#include <windows.h>
#include <commctrl.h>

#include "app/Document.h"
#include "app/DocumentIds.h"
#include "app/OpenOptions.h"
#include "bars/CharCountDialog.h"
#include "files/EncodingKinds.h"
#include "files/FileMan.h"
#include "platform/InternalText.h"
#include "platform/StringIds.h"
#include "shell/AppShell.h"
#include "shell/DialogRunners.h"
#include "shell/EditorInstance.h"
#include "shell/EditorProcesses.h"
#include "shell/WindowDoc.h"

namespace {

constexpr int kScale = 10000;           // the track bar's range
constexpr DWORD kPartHelpTopic = 49454;
// The flags the dialog chooses; the rest of the stored word is not the dialog's.
constexpr uint32_t kDialogFlags = PART_NO_RANGE | PART_BYTES | PART_PLAIN_VIEW | PART_NO_WRAP | PART_READ_ONLY;

struct PartDialogState {
  EditorInstance* instance;
  PartOfFileRequest* request;
  int64_t size;
  bool quiet;   // the edits are being set: their change notes are ours
};

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

void SetNumberQuietly(PartDialogState* s, HWND dialog, int id, int64_t value) {
  s->quiet = true;
  SetDlgItemNumber(dialog, id, value, 1);
  s->quiet = false;
}

void SetSelection(HWND track, int from, int to) {
  SendMessageW(track, TBM_SETSEL, TRUE, MAKELPARAM(from, to));
}

// The track bar from the edits: the selection spans the range, the thumb at its start or end.
void TrackFromEdits(PartDialogState* s, HWND dialog, bool atEnd) {
  if (s->size <= 0) return;
  const int64_t start = GetDlgItemDigits(dialog, IDC_PART_START), length = GetDlgItemDigits(dialog, IDC_PART_LENGTH);
  const int from = PartPositionOf(start, s->size), to = PartPositionOf(start + length, s->size);
  HWND track = GetDlgItem(dialog, IDC_PART_TRACK);
  SetSelection(track, from, to);
  SendMessageW(track, TBM_SETPOS, TRUE, atEnd ? to : from);
}

void ShowTarget(PartDialogState* s, HWND dialog) {
  const bool target = Checked(dialog, IDC_PART_TARGET);
  static const int kRangeControls[] = {IDC_PART_TRACK,        IDC_PART_BY_START,  IDC_PART_BY_LENGTH, IDC_PART_START,
                                       IDC_PART_LENGTH,       IDC_PART_START_BYTES, IDC_PART_LENGTH_BYTES,
                                       IDC_PART_ALIGN};
  for (int id : kRangeControls) EnableWindow(GetDlgItem(dialog, id), target);
  if (target) TrackFromEdits(s, dialog, Checked(dialog, IDC_PART_BY_LENGTH));
  else SetSelection(GetDlgItem(dialog, IDC_PART_TRACK), 0, kScale);
}

void ThumbMoved(PartDialogState* s, HWND dialog) {
  HWND track = GetDlgItem(dialog, IDC_PART_TRACK);
  int thumb = static_cast<int>(SendMessageW(track, TBM_GETPOS, 0, 0));
  const int from = static_cast<int>(SendMessageW(track, TBM_GETSELSTART, 0, 0));
  const int to = static_cast<int>(SendMessageW(track, TBM_GETSELEND, 0, 0));
  if (Checked(dialog, IDC_PART_BY_LENGTH)) {
    // The end cannot be dragged before the start.
    if (thumb < from) {
      thumb = from;
      SendMessageW(track, TBM_SETPOS, TRUE, thumb);
    }
    SetSelection(track, from, thumb);
    int64_t length = PartBytesAt(thumb, s->size) - GetDlgItemDigits(dialog, IDC_PART_START);
    SetNumberQuietly(s, dialog, IDC_PART_LENGTH, length < 0 ? 0 : length);
  } else {
    const int width = to - from;
    if (thumb > kScale - width) {
      thumb = kScale - width;
      SendMessageW(track, TBM_SETPOS, TRUE, thumb);
    }
    SetSelection(track, thumb, thumb + width);
    SetNumberQuietly(s, dialog, IDC_PART_START, PartBytesAt(thumb, s->size));
  }
}

void InitPartDialog(PartDialogState* s, HWND dialog) {
  PartOfFileRequest* r = s->request;
  WCHAR wide[1100];
  InternalToWideN(wide, r->name ? r->name : "", 1100);
  SetDlgItemTextW(dialog, IDC_PART_NAME, wide);
  s->size = r->name ? GetFileSizeByName(r->name) : 0;
  if (s->size < 0) s->size = 0;
  SetDlgItemNumber(dialog, IDC_PART_SIZE, s->size, 1);
  HWND track = GetDlgItem(dialog, IDC_PART_TRACK);
  SendMessageW(track, TBM_SETRANGE, FALSE, MAKELPARAM(0, kScale));
  SendMessageW(track, TBM_SETPAGESIZE, 0, kScale / 10);
  SetSelection(track, 0, kScale / 10);
  const bool previous = (r->flags & PART_PREVIOUS_RANGE) != 0;
  SetNumberQuietly(s, dialog, IDC_PART_START, previous ? r->start : 0);
  SetNumberQuietly(s, dialog, IDC_PART_LENGTH, previous ? r->length : s->size / 10);
  if (previous && s->size > 0) {
    SendMessageW(track, TBM_SETPOS, TRUE, PartPositionOf(r->start, s->size));
    SetSelection(track, PartPositionOf(r->start, s->size), PartPositionOf(r->start + r->length, s->size));
  }
  CheckRadioButton(dialog, IDC_PART_BY_START, IDC_PART_BY_LENGTH, IDC_PART_BY_START);
  CheckDlgButton(dialog, IDC_PART_TARGET, (r->flags & PART_NO_RANGE) ? BST_UNCHECKED : BST_CHECKED);
  CheckDlgButton(dialog, IDC_PART_ALIGN, (r->flags & PART_BYTES) ? BST_UNCHECKED : BST_CHECKED);
  CheckDlgButton(dialog, IDC_PART_PLAIN, (r->flags & PART_PLAIN_VIEW) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_PART_NO_WRAP, (r->flags & PART_NO_WRAP) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_PART_READ_ONLY, BST_CHECKED);
  ShowTarget(s, dialog);
}

// OK: false while the user keeps the dialog open (the unaligned-range question said No).
bool TakePartChoice(PartDialogState* s, HWND dialog) {
  const bool target = Checked(dialog, IDC_PART_TARGET), align = Checked(dialog, IDC_PART_ALIGN);
  if (target && !align && !Checked(dialog, IDC_PART_READ_ONLY)) {
    char text[300], caption[100];
    LoadStringInternal(IDS_PART_NO_ALIGN_QUESTION, text, sizeof text);
    LoadStringInternal(IDS_PART_OF_FILE_TITLE, caption, sizeof caption);
    if (AppMessageBox(s->instance, dialog, text, caption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return false;
  }
  PartOfFileRequest* r = s->request;
  r->start = GetDlgItemDigits(dialog, IDC_PART_START);
  r->length = GetDlgItemDigits(dialog, IDC_PART_LENGTH);
  uint32_t flags = align ? (target ? 0 : PART_NO_RANGE) : (target ? PART_BYTES : PART_NO_RANGE | PART_BYTES);
  if (Checked(dialog, IDC_PART_PLAIN)) flags |= PART_PLAIN_VIEW;
  if (Checked(dialog, IDC_PART_NO_WRAP)) flags |= PART_NO_WRAP;
  if (Checked(dialog, IDC_PART_READ_ONLY)) flags |= PART_READ_ONLY;
  r->flags = flags;
  return true;
}

INT_PTR CALLBACK PartOfFileDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  PartDialogState* s = reinterpret_cast<PartDialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      s = reinterpret_cast<PartDialogState*>(lParam);
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      InitPartDialog(s, dialog);
      return TRUE;
    case WM_HSCROLL:
      if (s && reinterpret_cast<HWND>(lParam) == GetDlgItem(dialog, IDC_PART_TRACK)) ThumbMoved(s, dialog);
      return TRUE;
    case WM_COMMAND:
      if (!s) return FALSE;
      switch (LOWORD(wParam)) {
        case IDC_PART_TARGET:
        case IDC_PART_ALIGN:
          if (HIWORD(wParam) == BN_CLICKED) ShowTarget(s, dialog);
          return TRUE;
        case IDC_PART_START:
        case IDC_PART_LENGTH: {
          const bool length = LOWORD(wParam) == IDC_PART_LENGTH;
          if (HIWORD(wParam) == EN_CHANGE && !s->quiet) TrackFromEdits(s, dialog, length);
          if (HIWORD(wParam) == EN_SETFOCUS)
            CheckRadioButton(dialog, IDC_PART_BY_START, IDC_PART_BY_LENGTH, length ? IDC_PART_BY_LENGTH : IDC_PART_BY_START);
          return TRUE;
        }
        case IDC_PART_BY_START:
        case IDC_PART_BY_LENGTH: {
          HWND track = GetDlgItem(dialog, IDC_PART_TRACK);
          const UINT which = LOWORD(wParam) == IDC_PART_BY_START ? TBM_GETSELSTART : TBM_GETSELEND;
          SendMessageW(track, TBM_SETPOS, TRUE, SendMessageW(track, which, 0, 0));
          return TRUE;
        }
        case IDOK:
          if (TakePartChoice(s, dialog)) EndDialog(dialog, 1);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, 2);
          return TRUE;
        case IDC_PART_HELP:
          OpenProgramHelpTopic(dialog, kPartHelpTopic);
          return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

}  // namespace

int64_t PartBytesAt(int position, int64_t size) { return size * position / kScale; }

int PartPositionOf(int64_t bytes, int64_t size) {
  if (size <= 0 || bytes <= 0) return 0;
  if (bytes >= size) return kScale;
  return static_cast<int>(bytes * kScale / size);
}

int ChoosePartOfFile(EditorInstance* instance, const char* name, int reuseRange) {
  EnvFields& env = instance->config.live.fields.env;
  const uint32_t stored = static_cast<uint32_t>(env.AutoBigRest) & kDialogFlags;
  PartOfFileRequest request = {name, stored, 0, 0, instance->hwndFrame};
  if (reuseRange) {
    request.flags |= PART_PREVIOUS_RANGE;
    request.start = instance->document.partStart;
    request.length = instance->document.partLength;
  }
  PartDialogState state = {instance, &request, 0, false};
  if (AppDialogBoxParam(instance, IDD_PART_OF_FILE, PartOfFileDialogProc, reinterpret_cast<LPARAM>(&state)) != 1)
    return 0;
  if (request.flags != stored) {
    env.AutoBigRest = static_cast<int32_t>((static_cast<uint32_t>(env.AutoBigRest) & ~kDialogFlags) | request.flags);
    SaveApplyBroadcastEnv(instance);
  }
  FileDialogContext* fd = &instance->fileDialog;
  fd->partFlags = static_cast<int32_t>(request.flags);
  fd->partStart = request.start;
  fd->partLength = request.length;
  return 1;
}

bool ChangeFilePartRange(EditorInstance* instance) {
  if (IsDocumentLoading(instance) || !instance->edit.docPath[0]) return false;
  if (!QueryCloseDocument(instance, 0, 0)) return false;
  if (!ChoosePartOfFile(instance, instance->edit.docPath, 1)) return false;
  const FileDialogContext* fd = &instance->fileDialog;
  OpenRequest* request = &instance->document.request;
  request->encoding = instance->edit.encodeByte & ENCODE_KIND_MASK;
  request->partial = 1;
  request->partStart = fd->partStart;
  request->partLength = fd->partLength;
  request->partMode = fd->partFlags;
  request->readOnly = (fd->partFlags & PART_READ_ONLY) != 0;
  // The range is read afresh: the window's read-only state follows the dialog's choice.
  instance->edit.readOnly = 0;
  const int opened = OpenNamedFile(instance, 0, 0);
  if (opened == 2) ClearDocumentView(instance, 0);
  return opened == 1;
}
