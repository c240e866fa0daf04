#include "edit/InsertFile.h"

#include <stdio.h>
#include <string.h>

#include "config/SettingsRecord.h"
#include "files/EncodingKinds.h"
#include "edit/Caret.h"
#include "edit/CaretPlace.h"
#include "edit/Edit.h"
#include "text/TextLoad.h"
#include "text/TextStore.h"
#include "platform/MessageBoxHook.h"

const char kCannotOpenSuffix[] = " - Cannot open the file.";
const char kNoFolderSuffix[] = " is no-existing folder.";
const char kTooLongPathMessage[] = "Too long file name or folder name.";

namespace {

constexpr int EOF_MARK_BYTES = 5;

uint32_t TextLength(CText* t, uint32_t row) {
  uint32_t len = RowLength(&t->store->rows[row]);
  if (row == t->store->lastRow) len = len > (uint32_t)EOF_MARK_BYTES ? len - EOF_MARK_BYTES : 0;
  return len;
}

int EndsLine(CText* t, uint32_t row) { return (t->store->rows[row].flags & ROW_LINE_END) != 0; }

// (row, column) <-> (0-based logical line, byte offset in it).
void LinePosition(CText* t, uint32_t row, int32_t col, uint32_t* line, uint32_t* offset) {
  uint32_t l = 0, start = 0;
  for (uint32_t r = 0; r < row; r++)
    if (EndsLine(t, r)) {
      l++;
      start = r + 1;
    }
  uint32_t o = (uint32_t)col;
  for (uint32_t r = start; r < row; r++) o += TextLength(t, r);
  *line = l;
  *offset = o;
}

void RowPosition(CText* t, uint32_t line, uint32_t offset, uint32_t* row, int32_t* col) {
  uint32_t last = t->store->lastRow;
  uint32_t r = 0;
  for (uint32_t l = 0; l < line && r < last; r++)
    if (EndsLine(t, r)) l++;
  while (r < last && !EndsLine(t, r) && offset > TextLength(t, r)) {
    offset -= TextLength(t, r);
    r++;
  }
  // The end of a row that runs on is column 0 of the next one.
  if (r < last && !EndsLine(t, r) && offset == TextLength(t, r) && offset) {
    r++;
    offset = 0;
  }
  *row = r;
  *col = (int32_t)offset;
}

uint32_t LineLength(CText* t, uint32_t line) {
  uint32_t row;
  int32_t col;
  RowPosition(t, line, 0, &row, &col);
  uint32_t n = 0;
  for (uint32_t last = t->store->lastRow; row <= last; row++) {
    n += TextLength(t, row);
    if (EndsLine(t, row)) break;
  }
  return n;
}

uint32_t LineCount(CText* t) {
  uint32_t n = 0;
  for (uint32_t r = 0; r < t->store->lastRow; r++) n += EndsLine(t, r);
  return n;
}

void Show(InsertFileHost* h, const char* text) {
  if (h->message) h->message(h, text);
  else PlatformMessageBoxA(nullptr, text, "Tarnwick", MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

int InsertFileAtCaret(EditState* e, InsertFileHost* h, const char* path, uint8_t encoding) {
  if (h->addinRefuses && h->addinRefuses(h)) return 0;
  CText* t = e->text;
  TextView* v = e->caret;
  uint8_t documentEncoding = t->encoding;
  if (!CheckSelection(e)) return 0;
  FillFreeCursorGap(e);
  char chosen[MAX_PATH * 3];
  if (!path) {
    if (!h->chooseFile || !h->chooseFile(h, chosen, sizeof chosen, &encoding)) return 0;
    path = chosen;
  }
  FileMan reader;
  InitFileMan(&reader, h->owner);
  OpenFileMan(&reader, path, FILEMAN_READ | FILEMAN_SHARE_DENY_NONE, 0, 0, nullptr);
  if (!IsFileManOpen(&reader)) {
    CloseFileMan(&reader);
    char text[MAX_PATH * 3 + 64];
    snprintf(text, sizeof text, "%s%s", path, kCannotOpenSuffix);
    Show(h, text);
    return 0;
  }
  uint32_t startRow = v->nRow;
  int32_t startCol = v->nCol;
  uint32_t startLine, startOffset;
  LinePosition(t, startRow, startCol, &startLine, &startOffset);
  uint32_t rest = LineLength(t, startLine) - startOffset;
  uint32_t linesBefore = LineCount(t);
  SearchAreaRange area;
  EditSearchArea(e, &area);
  // The insert decodes by the document's encoding byte: the asked-for one for this file
  // (0: detected), the document's own again afterwards.
  t->encoding = MakeEncodeByte(EncodeByteKind(encoding), EncodeByteLineEnd(documentEncoding));
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  TextLoad load = {};
  load.text = t;
  load.reader = &reader;
  load.event = event;
  load.settings = h->settings;
  load.hooks = h->hooks;
  load.path = path;
  load.caretRow = startRow;
  load.caretColumn = (uint32_t)startCol;
  int loaded = LoadFileIntoText(&load, 1, 0);
  CloseFileMan(&reader);
  if (event) CloseHandle(event);
  t->encoding = documentEncoding;
  uint32_t endLine = startLine + (LineCount(t) - linesBefore);
  uint32_t endRow;
  int32_t endCol;
  RowPosition(t, endLine, LineLength(t, endLine) - rest, &endRow, &endCol);
  RowPosition(t, startLine, startOffset, &startRow, &startCol);
  UndoState* u = e->undo;
  u->rangeStartRow = startRow;
  u->rangeStartCol = startCol;
  u->rangeEndRow = endRow;
  u->rangeEndCol = endCol;
  UndoSaveCaret(u, &area);
  SetDocModified(e);
  if (h->titleChanged) h->titleChanged(h);
  SettingsRecord* settings = EditSettings(e);
  if (settings && settings->fields.env.PasteCursorFix) MoveCaretTo(v, startRow, startCol, PLACE_JUMP);
  else MoveCaretTo(v, endRow, endCol, PLACE_JUMP);
  uint32_t markEnd = endCol == 0 && endRow > startRow ? endRow - 1 : endRow;
  MarkChangedRows(e, startRow, markEnd);
  NoteEditDone(e);
  return loaded;
}

int IsFileNameUnc(const char* path) { return path[0] == '\\' && path[1] == '\\'; }

int NormalizeDocPath(char* path, int keepUnc, char* errorOut, int errorSize) {
  if (!strncmp(path, "file:///", 8)) memmove(path, path + 8, strlen(path + 8) + 1);
  else if (!strncmp(path, "file:", 5)) memmove(path, path + 5, strlen(path + 5) + 1);
  for (char* p = path; *p; p++) {
    if (IsDBCSLeadByte((BYTE)*p) && p[1]) p++;
    else if (*p == '/') *p = '\\';
  }
  if (keepUnc && IsFileNameUnc(path)) return 1;
  // The last backslash, double-byte aware.
  const char* lastSlash = nullptr;
  for (const char* p = path; *p; p++) {
    if (IsDBCSLeadByte((BYTE)*p) && p[1]) p++;
    else if (*p == '\\') lastSlash = p;
  }
  int hasDrive = ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z') && path[1] == ':';
  char folder[DOC_PATH_BYTES];
  const char* name = path;
  folder[0] = 0;
  if (lastSlash || hasDrive) {
    size_t n = lastSlash ? (size_t)(lastSlash - path) : 2;
    if (n == 0 || (hasDrive && n == 2)) n++;   // the root keeps its backslash
    if (n >= sizeof folder) n = sizeof folder - 1;
    // Doubled backslashes after the first character are collapsed.
    size_t o = 0;
    for (size_t i = 0; i < n; i++) {
      if (i > 1 && path[i] == '\\' && o && folder[o - 1] == '\\') continue;
      folder[o++] = path[i];
    }
    folder[o] = 0;
    if (hasDrive && o == 2) strcpy(folder + 2, "\\");
    name = lastSlash ? lastSlash + 1 : path + 2;
  }
  char error[DOC_PATH_BYTES + 64];
  error[0] = 0;
  if (folder[0] && !SetCurrentDirectoryA(folder)) {
    snprintf(error, sizeof error, "%s%s", folder, kNoFolderSuffix);
    path[0] = 0;
  } else {
    int folderUnits = MultiByteToWideChar(CP_ACP, 0, folder, -1, nullptr, 0);
    int nameUnits = MultiByteToWideChar(CP_ACP, 0, name, -1, nullptr, 0);
    memmove(path, name, strlen(name) + 1);
    if (folderUnits + nameUnits - 1 >= DOC_PATH_BYTES) snprintf(error, sizeof error, "%s", kTooLongPathMessage);
  }
  if (!error[0]) return 1;
  if (errorOut) snprintf(errorOut, (size_t)errorSize, "%s", error);
  else PlatformMessageBoxA(nullptr, error, "Tarnwick", MB_OK | MB_ICONEXCLAMATION);
  return 0;
}

void GetFileTypeExt(const char* fullPath, const char* cacheFolder, char* out, int size) {
  if (cacheFolder && *cacheFolder) {
    char prefix[MAX_PATH * 2];
    size_t n = strlen(cacheFolder);
    snprintf(prefix, sizeof prefix, "%s%sContent.Outlook\\", cacheFolder,
             n && cacheFolder[n - 1] == '\\' ? "" : "\\");
    if (!_strnicmp(fullPath, prefix, strlen(prefix))) {
      snprintf(out, (size_t)size, ".HTML");
      return;
    }
  }
  const char* dot = nullptr;
  for (const char* p = fullPath; *p; p++) {
    if (IsDBCSLeadByte((BYTE)*p) && p[1]) p++;
    else if (*p == '.') dot = p;
    else if (*p == '\\') dot = nullptr;
  }
  snprintf(out, (size_t)size, "%s", dot ? dot : "");
  for (char* p = out; *p; p++)
    if (*p >= 'a' && *p <= 'z') *p = (char)(*p - 32);
}
