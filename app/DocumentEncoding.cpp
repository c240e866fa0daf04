// The Encoding submenu: reload the file in another encoding, or keep the text and change
// only the encoding it will be saved in; binary mode; the line-end kind; the byte-order mark.
#include "shell/AppShell.h"
#include "app/Document.h"
#include "edit/Undo.h"
#include "app/DocumentIds.h"
#include "window/WindowParts.h"
#include "window/WindowView.h"
#include "config/CommandNumbers.h"
#include "files/EncodingKinds.h"

namespace {

INT_PTR CALLBACK EncodingChangedProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      if (lParam) SetDlgItemTextW(dialog, IDC_ENCODING_RELOAD, L"&Force change");
      MessageBeep(MB_ICONINFORMATION);
      return TRUE;
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      if (id == IDC_ENCODING_RELOAD || id == IDC_ENCODING_KEEP || id == IDCANCEL) {
        EndDialog(dialog, id);
        return TRUE;
      }
      break;
    }
  }
  return FALSE;
}

bool IsUnicodeKind(int kind) {
  return kind == ENC_UTF16LE || kind == ENC_UTF7 || kind == ENC_UTF8 || kind == ENC_UTF16BE || kind == ENC_UTF32LE ||
         kind == ENC_UTF32BE;
}

int KindOfCommand(uint16_t command) {
  if (command >= CMD_RELOAD_AUTO && command <= CMD_BINARY_MODE) return command - CMD_RELOAD_AUTO;
  if (command == CMD_ENC_UTF32) return ENC_UTF32LE;
  if (command == CMD_ENC_UTF32BE) return ENC_UTF32BE;
  return -1;
}

void Relabel(EditorInstance* instance, uint8_t byte) {
  EditPart* edit = &instance->edit;
  int oldKind = edit->encodeByte & ENCODE_KIND_MASK;
  edit->encodeByte = byte;
  instance->doc.text.encoding = byte;
  UpdateEncodingFlags(instance, oldKind, byte & ENCODE_KIND_MASK, 0);
  WindowViewFollowEncoding(instance, &instance->doc.text, byte & ENCODE_KIND_MASK);
}

}  // namespace

void ReloadWithEncoding(EditorInstance* instance, uint16_t command, int noQuestion, int keepText) {
  EditPart* edit = &instance->edit;
  DocumentPart* document = &instance->document;
  int kind = edit->encodeByte & ENCODE_KIND_MASK;
  if (command == CMD_BOM) {
    if (kind == ENC_BINARY || !IsUnicodeKind(kind) || (document->partOfFile && document->partStart > 0)) return;
    edit->bom = edit->bom ? 0 : 1;
    instance->doc.text.hasBom = edit->bom;
    SetWindowModified(instance, 1);
    UpdateWindowTitle(instance);
    return;
  }
  bool lineEnd = command == CMD_RETURN_CRLF || command == CMD_RETURN_CR || command == CMD_RETURN_LF;
  int newKind = KindOfCommand(command);
  // The user has just picked this encoding for the file: the reload is not asked again.
  if (!lineEnd && newKind > 0 && newKind == document->reloadChosenKind) {
    noQuestion = 1;
    keepText = 0;
  }
  document->reloadChosenKind = 0;
  if (!lineEnd && newKind < 0) return;
  bool fromFile = edit->docKind == 0 || edit->docKind == 4;
  bool wasModified = edit->modified != 0;
  if (kind == ENC_BINARY) {
    if (lineEnd) return;
    if (newKind == ENC_BINARY) newKind = 0;  // leaving binary mode: detect again
    uint8_t byte = MakeEncodeByte(newKind, edit->encodeByte);
    if (fromFile) ReloadCommand(instance, 1, byte);
    else Relabel(instance, byte);
    UpdateWindowTitle(instance);
    return;
  }
  if (lineEnd) {
    uint8_t bits = command == CMD_RETURN_CRLF ? LINEEND_CRLF : command == CMD_RETURN_CR ? LINEEND_CR : LINEEND_LF;
    int current = edit->encodeByte & 0xC0;
    bool sameKind = current == bits || (bits == LINEEND_CRLF && current == 0);
    if (!sameKind) SetWindowModified(instance, 1);
    edit->encodeByte = MakeEncodeByte(kind, bits);
    instance->doc.text.encoding = edit->encodeByte;
    UpdateWindowTitle(instance);
    return;
  }
  if (newKind == kind) return;
  uint8_t byte = MakeEncodeByte(newKind, edit->encodeByte);
  int choice;
  if (noQuestion) {
    choice = keepText ? IDC_ENCODING_KEEP : IDC_ENCODING_RELOAD;
  } else if (newKind != 0 && !IsEmptyUntitled(instance)) {
    choice = static_cast<int>(AppDialogBoxParam(instance, IDD_ENCODING_CHANGED, EncodingChangedProc, fromFile ? 0 : 1));
  } else {
    choice = IDC_ENCODING_RELOAD;
  }
  if (choice == IDCANCEL || choice <= 0) return;
  if (choice == IDC_ENCODING_KEEP || !fromFile) {
    // The text stays; only the encoding it is saved in changes. What the undo history
    // holds was recorded in the old encoding's terms and no undo step leads back to the
    // saved file any more.
    if (newKind != 0) Relabel(instance, byte);
    UndoClear(&instance->undo);
    SetWindowModified(instance, 1);
    instance->undo.savedReachable = 0;
  } else {
    ReloadCommand(instance, 1, byte);
  }
  (void)wasModified;
  UpdateWindowTitle(instance);
}
