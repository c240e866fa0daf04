#include "window/FocusCaret.h"

#include "app/EditorInstance.h"
#include "window/WindowDoc.h"

namespace {

void PlaceCaret(EditorInstance* instance) {
  const ViewDrawState& view = instance->view;
  int rows = static_cast<int>(instance->client.caretRow) - static_cast<int>(view.topRow);
  SetCaretPos(view.leftMargin, instance->client.rulerHeight + rows * instance->fontSet.rowPitch);
}

}  // namespace

void CaretOnSetFocus(EditorInstance* instance) {
  HWND window = instance->hwndClient;
  if (!window || instance->client.browseMode) return;
  int height = instance->fontSet.rowHeight > 0 ? instance->fontSet.rowHeight : 16;
  if (!CreateCaret(window, nullptr, 2, height)) return;
  PlaceCaret(instance);
  ShowCaret(window);
}

void CaretOnKillFocus(EditorInstance* instance) {
  if (instance->hwndClient) DestroyCaret();
}

int64_t WindowCaretRow(EditorInstance* instance) {
  return DocumentRowCount(instance) > 0 ? static_cast<int64_t>(instance->client.caretRow) : -1;
}

void MoveWindowCaretTo(EditorInstance* instance, uint32_t row, int column) {
  (void)column;
  int64_t rows = DocumentRowCount(instance);
  if (rows <= 0) return;
  instance->client.caretRow = static_cast<int64_t>(row) < rows ? row : static_cast<uint32_t>(rows - 1);
  if (instance->client.focus && !instance->client.browseMode) PlaceCaret(instance);
}
