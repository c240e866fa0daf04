/*
 * Runs modal dialogs from a resource or a template in memory, through the wide or narrow API, and
 * keeps a table of modeless dialogs for the message loop. RunModalDialog chooses the path by its
 * flags and passes the program-font and narrow cases to the other two runners.
 * RepaintFrameAfterPopup is called once per dialog, by the function that made the system call.
 */
#include "platform/ModalDialog.h"

#include "platform/WideApi.h"
#include "platform/WindowUtil.h"

namespace {

HMODULE OrProgram(HMODULE module) { return module ? module : GetModuleHandleW(nullptr); }

}  // namespace

INT_PTR RunModalDialog(HMODULE module, const WCHAR* id, HWND owner, DLGPROC proc, LPARAM param, unsigned flags) {
  module = OrProgram(module);
  if (flags & MODAL_PROGRAM_FONT) {
    // The flags travel on with the loaded template, so MODAL_NARROW still selects the narrow
    // function there. The template is freed only after the modal call has returned.
    DLGTEMPLATE* dialog = LoadDialogTemplate(id, module);
    if (!dialog) return -1;
    INT_PTR result = RunModalDialogTemplate(module, dialog, owner, proc, param, flags);
    FreeDialogTemplate(dialog);
    return result;
  }
  if (flags & MODAL_NARROW) {
    // A name goes to the narrow function as the narrow text it stands for.
    if (IS_INTRESOURCE(id)) return RunModalDialogA(module, reinterpret_cast<const char*>(id), owner, proc, param);
    char name[256];
    // A name that does not fit 256 bytes with its terminator converts to 0, and the caller gets -1
    // without a dialog.
    if (!WideCharToMultiByte(CP_ACP, 0, id, -1, name, sizeof name, nullptr, nullptr)) return -1;
    return RunModalDialogA(module, name, owner, proc, param);
  }
  const INT_PTR result = DialogBoxParamW(module, id, owner, proc, param);
  RepaintFrameAfterPopup(owner);
  return result;
}

INT_PTR RunModalDialogA(HMODULE module, const char* id, HWND owner, DLGPROC proc, LPARAM param) {
  const INT_PTR result = ApiPointerTable.DialogBoxParamA(OrProgram(module), id, owner, proc, param);
  RepaintFrameAfterPopup(owner);
  return result;
}

INT_PTR RunModalDialogTemplate(HMODULE module, const DLGTEMPLATE* dialog, HWND owner, DLGPROC proc, LPARAM param,
                               unsigned flags) {
  module = OrProgram(module);
  const INT_PTR result = (flags & MODAL_NARROW) ? ApiPointerTable.DialogBoxIndirectParamA(module, dialog, owner, proc, param)
                                                : DialogBoxIndirectParamW(module, dialog, owner, proc, param);
  RepaintFrameAfterPopup(owner);
  return result;
}

namespace {
// A handful at most: the loop asks each in turn.
constexpr int kModelessDialogs = 8;
// One table per thread: a dialog must be noted on the thread whose loop asks for it.
thread_local HWND g_modeless[kModelessDialogs];
}  // namespace

void NoteModelessDialog(HWND dialog, bool open) {
  for (HWND& slot : g_modeless) {
    // Opening takes the first empty slot; with all eight taken the dialog stays unnoted.
    if (open ? slot == nullptr : slot == dialog) {
      slot = open ? dialog : nullptr;
      return;
    }
  }
}

int TakeModelessDialogMessage(MSG* msg) {
  for (HWND dialog : g_modeless)
    if (dialog && IsWindow(dialog) && IsDialogMessageW(dialog, msg)) return 1;
  return 0;
}
