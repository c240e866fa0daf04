// Links under the caret or the mouse: the colouring marks them (RUN_LINK and its kinds),
// so finding one is reading the marked run around a position, across the rows of its
// logical line; opening one is OpenLinkText's work.
#include "window/PopupMenus.h"

#include <stdio.h>
#include <string.h>

#include <string>

#include "shell/AppShell.h"
#include "shell/EditorInstance.h"
#include "shell/WindowWrappers.h"
#include "config/CommandNames.h"
#include "config/CommandNumbers.h"
#include "config/Links.h"
#include "highlight/ColorEngine.h"
#include "platform/TextUtil.h"
#include "edit/CaretPlace.h"
#include "text/Rows.h"
#include "text/TextStore.h"
#include "window/DispatchSelection.h"
#include "shell/WindowDoc.h"

namespace {

constexpr int kLinkBytes = 4207;
constexpr int kSelectionLinkBytes = 4006;
constexpr int kMailtoBytes = 7;

bool LinkKindsColoured(EditorInstance* instance) {
  const SettingsRecord& live = instance->config.live;
  const FileTypeFields& m = live.fields.config.more;
  return m.ColorUrl || m.ColorEmail || m.ColorFN || live.fields.config.HilightType == 23;
}

// The row and run of the link's first byte and of the byte after its last, at row/column.
struct LinkRun {
  uint32_t firstRow, lastRow;
  int32_t firstCol, lastCol;
  uint32_t attribute;
};

}  // namespace

int ReferenceNumberOf(const char* link, char* ref, int size, int* form) {
  ref[0] = 0;
  if (form) *form = 0;
  const size_t n = strlen(link);
  if (n < 3 || link[n - 1] != ']') return 0;
  size_t open = n - 1;
  while (open > 0 && link[open - 1] >= '0' && link[open - 1] <= '9') --open;
  if (open == n - 1 || open == 0) return 0;
  // A form's reference is "[form" and its number.
  const bool isForm = open >= 5 && _strnicmp(link + open - 5, "[form", 5) == 0;
  if (isForm) open -= 5;
  else if (link[open - 1] == '[') --open;
  else return 0;
  if (n - open >= static_cast<size_t>(size)) return 0;
  memcpy(ref, link + open, n - open);
  ref[n - open] = 0;
  if (form) *form = isForm ? 1 : 0;
  return 1;
}

int ReferenceLineTarget(const char* ref, const char* line, int length, char* out, int size) {
  const int r = static_cast<int>(strlen(ref));
  if (length <= r || memcmp(line, ref, static_cast<size_t>(r)) != 0 || line[r] != ':') return 0;
  int from = r + 1;
  while (from < length && (line[from] == ' ' || line[from] == '\t')) ++from;
  int to = length;
  while (to > from && (line[to - 1] == '\r' || line[to - 1] == '\n' || line[to - 1] == ' ')) --to;
  if (to <= from || to - from >= size) return 0;
  memcpy(out, line + from, static_cast<size_t>(to - from));
  out[to - from] = 0;
  return 1;
}

namespace {

// The row after the page's "[links]" line, where its reference lines stand; 0 when the
// page has none (the reference lines may then stand anywhere).
uint32_t LinksSectionRow(CText* t) {
  const TextPageStore* s = t->store;
  for (uint32_t row = s->lastRow; row-- > 0;)
    if (IsLineStartRow(t, row) && RowLength(&s->rows[row]) == 7 && memcmp(RowBytes(s, row), "[links]", 7) == 0)
      return row + 1;
  return 0;
}

// The reference lines of a web page shown as text: a logical line that begins with the
// reference and a colon holds the address, over all the rows of that line.
bool LookUpReference(EditorInstance* instance, const char* ref, char* out, int size) {
  CText* t = &instance->doc.text;
  const TextPageStore* s = t->store;
  if (!s) return false;
  const size_t refLength = strlen(ref);
  // The rows' text: "[EOF]" at the end of the last row is none.
  auto text = [&](uint32_t r) {
    const uint32_t n = RowLength(&s->rows[r]);
    return r == s->lastRow ? (n >= 5 ? n - 5 : 0) : n;
  };
  for (uint32_t row = LinksSectionRow(t); row <= s->lastRow; ++row) {
    if (!IsLineStartRow(t, row) || text(row) <= refLength) continue;
    if (memcmp(RowBytes(s, row), ref, refLength) != 0) continue;
    std::string line;
    for (uint32_t r = row; r <= s->lastRow; ++r) {
      line.append(RowBytes(s, r), text(r));
      if (s->rows[r].flags & ROW_LINE_END) break;
    }
    if (ReferenceLineTarget(ref, line.data(), static_cast<int>(line.size()), out, size)) return true;
  }
  return false;
}

// The number of a "[12:" that stands right before the link's first byte; 0 when none.
int NumberedLinkReference(EditorInstance* instance, uint32_t row, int32_t column, char* ref, int size) {
  const TextPageStore* s = instance->doc.text.store;
  if (!s || row > s->lastRow || column < 3) return 0;
  const uint32_t length = RowLength(&s->rows[row]) - (row == s->lastRow && RowLength(&s->rows[row]) >= 5 ? 5 : 0);
  if (column > static_cast<int32_t>(length)) return 0;
  const char* bytes = RowBytes(s, row);
  if (bytes[column - 1] != ':') return 0;
  int32_t open = column - 1;
  while (open > 0 && bytes[open - 1] >= '0' && bytes[open - 1] <= '9') --open;
  if (open == column - 1 || open == 0 || bytes[open - 1] != '[' || column - 1 - open >= size) return 0;
  memcpy(ref, bytes + open, static_cast<size_t>(column - 1 - open));
  ref[column - 1 - open] = 0;
  return 1;
}

}  // namespace

int FindLinkAtCursor(EditorInstance* instance, int gesture, uint32_t row, int32_t column, char* textOut, int size,
                     int* isMail, int* isFileName, int openIt) {
  if (isMail) *isMail = 0;
  if (isFileName) *isFileName = 0;
  if (size > 0) textOut[0] = 0;
  ColorView* cv = instance->colorView;
  if (!cv || !cv->text || !instance->doc.text.rows || size < kMailtoBytes + 2) return 0;
  if (row >= (uint32_t)DocumentRowCount(instance)) return 0;
  COLOR_LINE* line = ColorRunsForLine(cv, row);
  int k = line ? RunIndexAtColumn(cv, column) : -1;
  if (k < 0 || !(line->rowRuns[k].attribute & RUN_LINK)) return 0;
  const uint32_t attribute = line->rowRuns[k].attribute;
  const bool mail = (attribute & RUN_LINK_MAIL) && (attribute & CLASS_MASK) != CLASS_URL;
  uint32_t mask = mail ? RUN_LINK_MAIL : RUN_LINK;
  if (instance->config.live.fields.config.HilightType == 23 && (attribute & RUN_LINK_FILE)) mask |= RUN_LINK_FILE;

  LinkRun run = {};
  run.attribute = attribute;
  uint32_t r = row;
  ColorAreaStart(cv, &r, &k, mask);
  run.firstRow = r;
  line = ColorRunsForLine(cv, r);
  run.firstCol = line->rowRuns[k].rowStart;
  // A mail address is opened as "mailto:" and the address.
  int prefix = 0;
  if (mail && openIt != 6) {
    memcpy(textOut, "mailto:", kMailtoBytes);
    prefix = kMailtoBytes;
  }
  CopyColorArea(cv, nullptr, &r, &k, textOut + prefix, size - prefix, mask);
  line = ColorRunsForLine(cv, r);
  run.lastRow = r;
  run.lastCol = k <= line->rowRunCount ? line->rowRuns[k].rowStart : line->rowRuns[line->rowRunCount].rowStart;
  if (!textOut[prefix]) {
    textOut[0] = 0;
    return 0;
  }
  if (isMail) *isMail = mail ? 1 : 0;
  if (isFileName) *isFileName = (attribute & RUN_LINK_FILE) ? 1 : 0;

  if (gesture && LinkGestureAction(instance->config.live.fields.env.UrlClick, gesture) == LINK_ACTION_SELECT) {
    MoveCaretTo(&instance->caret, run.lastRow, run.lastCol, PLACE_SCROLL_QUIET);
    SetSelectionEnds(instance, run.firstRow, run.firstCol, run.lastRow, run.lastCol, 0);
    return 2;
  }
  // A relative link of a web page stands for an address on the page's server.
  if (instance->edit.docKind == 4 && _strnicmp(textOut, "file:", 5) != 0) {
    // "text[12]" stands for the address of reference line 12; a form's "[form3]" for
    // "<" its line ">", which is handed on as it stands.
    char ref[32], target[kLinkBytes];
    int form = 0;
    // The page text's own numbered form: "[12:text.]" names reference line 12.
    if (NumberedLinkReference(instance, run.firstRow, run.firstCol, ref, sizeof ref) &&
        LookUpReference(instance, ref, target, sizeof target)) {
      snprintf(textOut, (size_t)size, "%s", target);
      if (target[0] == '<') return 1;
    } else if (ReferenceNumberOf(textOut, ref, sizeof ref, &form) && LookUpReference(instance, ref, target, sizeof target)) {
      if (form) {
        snprintf(textOut, (size_t)size, "<%s>", target);
        return 1;
      }
      snprintf(textOut, (size_t)size, "%s", target);
    }
    char absolute[kLinkBytes];
    ResolveDocumentLink(instance->edit.docPath, 0, textOut, absolute, sizeof absolute);
    snprintf(textOut, (size_t)size, "%s", absolute);
  }
  return 1;
}

namespace {

int TakeLinkText(EditorInstance* instance, int mode, int gesture, uint32_t row, int32_t column, int useSelection,
                 int quiet, char* text, int size, int* isFileName) {
  if (isFileName) *isFileName = 0;
  text[0] = 0;
  if (useSelection && instance->edit.selection) {
    char selected[kSelectionLinkBytes + 1];
    int n = OneLineSelectionBytes(instance, selected, kSelectionLinkBytes);
    if (n < 0) {
      if (!quiet) ShowMessage(instance, LoadResTextShort(IDS_INVALID_FILE_NAME));
      return 0;
    }
    while (n > 0 && (selected[n - 1] == '\r' || selected[n - 1] == '\n')) --n;
    selected[n] = 0;
    snprintf(text, (size_t)size, "%s", selected);
    return text[0] ? 1 : 0;
  }
  if (!useSelection && !LinkKindsColoured(instance)) return 0;
  const int found = FindLinkAtCursor(instance, gesture, row, column, text, size, nullptr, isFileName, mode);
  if (found == 1 && mode != 6 && mode != 7 && instance->edit.selection) CancelSelectionNow(instance);
  return found;
}

}  // namespace

int OpenLinkAtCursor(EditorInstance* instance, int mode, int useSelection, int quiet, HGLOBAL* block) {
  char link[kLinkBytes];
  if (TakeLinkText(instance, mode, 0, instance->caret.nRow, instance->caret.nCol, useSelection, quiet, link,
                   sizeof link, nullptr) != 1)
    return 0;
  return OpenLinkText(instance, mode, link, quiet, block);
}

int LinkMouseGesture(EditorInstance* instance, int gesture, uint32_t row, int32_t column) {
  const int action = LinkGestureAction(instance->config.live.fields.env.UrlClick, gesture);
  if (action == LINK_ACTION_NONE) return 0;
  char link[kLinkBytes];
  const int found = TakeLinkText(instance, gesture, gesture, row, column, 0, 0, link, sizeof link, nullptr);
  if (found == 2) return 1;  // selected
  if (found != 1) return 0;
  OpenLinkText(instance, gesture, link, 0, nullptr);
  return 1;
}

int CaretLinkKind(EditorInstance* instance, int* isFileName, char* link, int size) {
  if (!LinkKindsColoured(instance)) return 0;
  return FindLinkAtCursor(instance, 0, instance->caret.nRow, instance->caret.nCol, link, size, nullptr, isFileName, 4) ==
         1;
}

int RunLinkCommand(EditorInstance* instance, uint16_t command) {
  int mode;
  switch (command) {
    case CMD_OPEN_IT: mode = 4; break;
    case CMD_OPEN_IT_IN_EDITOR: mode = 5; break;
    case CMD_COPY_IT: mode = 6; break;
    default: return 0;
  }
  if (!OpenLinkAtCursor(instance, mode, 1, 0, nullptr)) {
    ErrorBeep(instance);
    instance->macroRun.lastResult = 0;
  }
  return 1;
}
