#include "window/FocusCaret.h"

#include "shell/EditorInstance.h"
#include "edit/Caret.h"
#include "edit/CaretCommands.h"
#include "edit/CaretLayer.h"
#include "edit/CaretPlace.h"
#include "shell/WindowDoc.h"

void ShowWindowCaret(EditorInstance* instance) {
  if (!instance->hwndClient || instance->client.browseMode == CARET_BROWSE_CARETLESS) return;
  CaretOnSetFocus(&instance->caret);
}

void EndLocatorCaret(EditorInstance* instance, DWORD tickTime) {
  TextView* v = &instance->caret;
  if (!v->nCaretKind || !v->text) return;
  // The locator stands a whole blink: a tick due sooner (the system's blink timer runs on
  // from before the locator came) is not its end.
  if (static_cast<int32_t>(tickTime - instance->client.locatorSince) < static_cast<int32_t>(GetCaretBlinkTime())) return;
  v->nCaretKind = 0;
  HideViewCaret(v);
  // The caret kept the locator's size: it is made anew at the normal one.
  v->fCaretCreated = 0;
  UpdateCaret(v, 0);
}

void RemoveWindowCaret(EditorInstance* instance) {
  if (!instance->hwndClient) return;
  CaretOnKillFocus(&instance->caret);
  instance->caret.fFocus = 0;
}

int64_t WindowCaretRow(EditorInstance* instance) {
  if (DocumentRowCount(instance) <= 0) return -1;
  // A caret not bound to a view yet stands at the top.
  return instance->caret.text ? static_cast<int64_t>(instance->caret.nRow) : 0;
}

void MoveWindowCaretTo(EditorInstance* instance, uint32_t row, int column) {
  int64_t rows = DocumentRowCount(instance);
  if (rows <= 0 || !instance->caret.text) return;
  if (static_cast<int64_t>(row) >= rows) row = static_cast<uint32_t>(rows - 1);
  MoveCaretTo(&instance->caret, row, column < 0 ? 0 : column, PLACE_SCROLL);
}

// What the own-drawn caret layer holds, for a test library loaded into a running editor;
// the mode (0 the system caret) is the result.
extern "C" int EditorOwnCaret(OwnCaretInfo* out) {
  if (out) GetOwnCaretInfo(out);
  return GetOwnCaretMode();
}
