// The marks of the editors' shared table: toggling, adding and removing, the jumps, the
// window's life (rebinding to a window that opens the file, detaching at its close) and
// the registry side ("MarkDlg"). The Mark list dialog is in MarkDialogs.cpp.
//
// The table is shared by every editor process: each change is made under the editors'
// small lock (the host's lockTable) and saved at once, so a change never works on a table
// another process is rewriting, and the settings keep the last writer's table.
#include "lists/Marks.h"

#include <stdio.h>
#include <string.h>
#include <initializer_list>
#include "config/RegistryApi.h"
#include "config/SettingsLists.h"
#include "config/SettingsStore.h"
#include "platform/InternalText.h"
#include "platform/TextUtil.h"

namespace {

constexpr char kKey[] = "MarkDlg";

int Count(const MarkHost* h) {
  if (!h->count) return 0;
  const int n = *h->count;
  return n < 0 ? 0 : n > MARK_TABLE_MAX ? MARK_TABLE_MAX : n;
}

uint64_t Own(const MarkHost* h) { return reinterpret_cast<uintptr_t>(h->frame); }

void Beep(MarkHost* h) {
  if (h->beep) h->beep(h);
  else MessageBeep(MB_OK);
}

int Box(MarkHost* h, const char* text, UINT flags) { return h->messageBox ? h->messageBox(h, text, flags) : IDCANCEL; }

bool Lock(MarkHost* h) { return !h->lockTable || h->lockTable(h); }
void Unlock(MarkHost* h) {
  if (h->unlockTable) h->unlockTable(h);
}

void Save(MarkHost* h) { SaveMarkTable(h->entries, Count(h)); }

void Caret(MarkHost* h, uint32_t* row, uint32_t* column, uint32_t* offset) {
  *row = *column = *offset = 0;
  if (h->caret) h->caret(h, row, column, offset);
}

uint32_t FirstRow(MarkHost* h, uint32_t row) { return h->lineStartRow ? h->lineStartRow(h, row) : row; }
uint32_t LineOf(MarkHost* h, uint32_t row) { return h->lineOfRow ? h->lineOfRow(h, row) : row + 1; }
uint32_t LastRow(MarkHost* h) { return h->lastRow ? h->lastRow(h) : 0; }

void RepaintRow(MarkHost* h, uint32_t row) {
  if (h->repaintRow) h->repaintRow(h, row);
}

// A window whose mark went away repaints (this window only the mark's row).
void RepaintOwner(MarkHost* h, const MARK_ENTRY& e) {
  HWND w = reinterpret_cast<HWND>(static_cast<uintptr_t>(e.window));
  if (!w) return;
  if (w == h->frame) RepaintRow(h, static_cast<uint32_t>(e.row));
  else if (h->repaintWindow) h->repaintWindow(h, w);
  else if (IsWindow(w)) RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

// This window's mark on the first row of the caret's line, or -1.
int OwnMarkOnRow(MarkHost* h, uint32_t first) {
  const int n = Count(h);
  for (int i = 0; i < n; i++)
    if (h->entries[i].window == Own(h) && static_cast<uint32_t>(h->entries[i].row) == first) return i;
  return -1;
}

int DocumentPath(MarkHost* h, WCHAR* out, int units) {
  out[0] = 0;
  if (!h->documentPath || !h->documentPath(h, out, units)) {
    out[0] = 0;
    return 0;
  }
  out[units - 1] = 0;
  return out[0] != 0;
}

void LabelName(char* name, const char* stem, int index) { sprintf(name, "%s%03d", stem, index); }

// Moves the label of index from to index to (deleting it at from).
void MoveLabel(HKEY key, int from, int to) {
  char label[MARK_LABEL_MAX + 3] = "";
  char name[32];
  LabelName(name, "MarkStr", from);
  ReadSettingString(key, name, label, sizeof label);
  RegistryApi.DeleteValue(key, name);
  LabelName(name, "MarkStr", to);
  WriteSettingString(key, name, label);
}

void ListBusy(MarkHost* h) { Box(h, LoadResText(IDS_MARK_LIST_BUSY), MB_OK | MB_ICONINFORMATION); }

}  // namespace

// --- labels and the settings -------------------------------------------------------------------

int MakeMarkLabel(const char* line, int length, int offset, char* out, int size) {
  if (size <= 0) return 0;
  const int max = size - 1 < MARK_LABEL_MAX ? size - 1 : MARK_LABEL_MAX;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(line);
  int i = offset < 0 ? 0 : offset;
  auto escapeAt = [&](int at) { return p[at] == ESCAPE_LEAD && at + 3 < length && IsEscapeSequence(p + at); };
  // An escape's lead byte is below the blank too: it ends the skipping, it is no blank.
  while (i < length && p[i] <= ' ' && !escapeAt(i)) i++;
  int n = 0;
  while (i < length && n < max) {
    if (escapeAt(i)) {
      out[n++] = '?';
      i += 4;
    } else if (p[i] < ' ' || p[i] == 0x7F) {
      out[n++] = ' ';
      i++;
    } else if (IsDBCSLeadByte(p[i]) && i + 1 < length) {
      if (n + 2 > max) break;   // a double-byte character stays whole
      out[n++] = static_cast<char>(p[i]);
      out[n++] = static_cast<char>(p[i + 1]);
      i += 2;
    } else {
      out[n++] = static_cast<char>(p[i++]);
    }
  }
  out[n] = 0;
  return n;
}

int ReadMarkLabel(int index, char* out, int size) {
  if (size <= 0) return 0;
  out[0] = 0;
  HKEY key = OpenSettingsKey(kKey, 0);
  if (!key) return 0;
  char name[32];
  LabelName(name, "MarkStr", index);
  ReadSettingString(key, name, out, size);
  CloseSettingsKey(key);
  return static_cast<int>(strlen(out));
}

void WriteMarkLabel(int index, const char* label) {
  HKEY key = OpenSettingsKey(kKey, 1);
  if (!key) return;
  char name[32];
  LabelName(name, "MarkStr", index);
  WriteSettingString(key, name, label);
  // The older layout's values of the index mean nothing once a label stands there.
  LabelName(name, "MarkLineNo", index);
  RegistryApi.DeleteValue(key, name);
  LabelName(name, "MarkColumn", index);
  RegistryApi.DeleteValue(key, name);
  CloseSettingsKey(key);
}

void DeleteMarkValues(int from, int to) {
  HKEY key = OpenSettingsKey(kKey, 0);
  if (!key) return;
  if (from < 0) from = 0;
  for (int i = from; i <= to && i < MARK_TABLE_MAX; i++) {
    char name[32];
    MarkValueName(name, i);
    RegistryApi.DeleteValue(key, name);
    for (const char* stem : {"MarkStr", "MarkLineNo", "MarkColumn"}) {
      LabelName(name, stem, i);
      RegistryApi.DeleteValue(key, name);
    }
  }
  CloseSettingsKey(key);
}

void LoadMarkDialogPlacement(int32_t* x, int32_t* y, int32_t* cx, int32_t* cy) {
  HKEY key = OpenSettingsKey(kKey, 0);
  *x = static_cast<int32_t>(ReadSettingDword(key, "MarkDlgX", 0));
  *y = static_cast<int32_t>(ReadSettingDword(key, "MarkDlgY", 0));
  *cx = static_cast<int32_t>(ReadSettingDword(key, "MarkDlgCX", 0));
  *cy = static_cast<int32_t>(ReadSettingDword(key, "MarkDlgCY", 0));
  if (key) CloseSettingsKey(key);
}

void SaveMarkDialogPlacement(int32_t x, int32_t y, int32_t cx, int32_t cy) {
  HKEY key = OpenSettingsKey(kKey, 1);
  if (!key) return;
  WriteSettingDword(key, "MarkDlgX", static_cast<DWORD>(x));
  WriteSettingDword(key, "MarkDlgY", static_cast<DWORD>(y));
  WriteSettingDword(key, "MarkDlgCX", static_cast<DWORD>(cx));
  WriteSettingDword(key, "MarkDlgCY", static_cast<DWORD>(cy));
  CloseSettingsKey(key);
}

int MarkListText(MarkHost* h, int index, char* out, int size) {
  if (size <= 0) return 0;
  out[0] = 0;
  if (index < 0 || index >= Count(h)) return 0;
  const MARK_ENTRY& e = h->entries[index];
  int units = 0;
  while (units < 259 && e.path[units]) units++;
  const uint16_t* name = e.path;
  for (int i = 0; i < units; i++)
    if (e.path[i] == '\\' || e.path[i] == '/') name = e.path + i + 1;
  char narrow[4 * 260 + 1];
  WideToInternalN(narrow, reinterpret_cast<const WCHAR*>(name), sizeof narrow);
  char label[MARK_LABEL_MAX + 3];
  ReadMarkLabel(index, label, sizeof label);
  const int n = snprintf(out, static_cast<size_t>(size), "%s - %d: %s", narrow, e.line, label);
  return n < 0 ? 0 : n < size ? n : size - 1;
}

// --- the table ----------------------------------------------------------------------------------

void RemoveMarkEntry(MarkHost* h, int index) {
  if (!Lock(h)) return;
  const int n = Count(h);
  if (index < 0 || index >= n) {
    Unlock(h);
    return;
  }
  MARK_ENTRY gone = h->entries[index];
  h->entries[index].window = 0;
  if (HKEY key = OpenSettingsKey(kKey, 1)) {
    for (int i = index + 1; i < n; i++) MoveLabel(key, i, i - 1);
    CloseSettingsKey(key);
  }
  DeleteMarkValues(n - 1, MARK_TABLE_MAX - 1);
  memmove(&h->entries[index], &h->entries[index + 1], sizeof(MARK_ENTRY) * static_cast<size_t>(n - index - 1));
  memset(&h->entries[n - 1], 0, sizeof(MARK_ENTRY));
  *h->count = n - 1;
  Save(h);
  Unlock(h);
  RepaintOwner(h, gone);
}

void ClearAllMarks(MarkHost* h) {
  if (!h->count || !Lock(h)) return;
  const int n = Count(h);
  for (int i = 0; i < n; i++) RepaintOwner(h, h->entries[i]);
  DeleteMarkValues(0, MARK_TABLE_MAX - 1);
  *h->count = 0;
  if (h->listLock) *h->listLock = 0;
  memset(h->entries, 0, sizeof(MARK_ENTRY) * MARK_TABLE_MAX);
  Save(h);
  Unlock(h);
}

void SwapMarks(MarkHost* h, int a, int b) {
  const int n = Count(h);
  if (a < 0 || b < 0 || a >= n || b >= n || a == b || !Lock(h)) return;
  MARK_ENTRY t = h->entries[a];
  h->entries[a] = h->entries[b];
  h->entries[b] = t;
  char first[MARK_LABEL_MAX + 3], second[MARK_LABEL_MAX + 3];
  ReadMarkLabel(a, first, sizeof first);
  ReadMarkLabel(b, second, sizeof second);
  WriteMarkLabel(a, second);
  WriteMarkLabel(b, first);
  Save(h);
  Unlock(h);
}

void AddMark(MarkHost* h, int index) {
  if (!h->count || !h->entries) {
    Beep(h);
    return;
  }
  if (Count(h) >= MARK_TABLE_MAX) {
    if (MarkAsk(h, h->warnWhenFull)) {
      int noMore = 0;
      if (RunMarkFullDialog(h, &noMore) != IDOK) return;
      if (noMore) {
        if (h->saveWarnOption) h->saveWarnOption(h);
      }
    }
    RemoveMarkEntry(h, 0);
    if (Count(h) >= MARK_TABLE_MAX) return;   // the oldest could not go (no lock)
  }
  uint32_t row, column, offset;
  Caret(h, &row, &column, &offset);
  const uint32_t first = FirstRow(h, row);
  const int own = OwnMarkOnRow(h, first);
  if (own >= 0) RemoveMarkEntry(h, own);

  char label[MARK_LABEL_MAX + 3] = "";
  if (!h->addinEditMode && h->lineText) {
    static char line[16384 + 8];
    const int length = h->lineText(h, first, line, sizeof line);
    MakeMarkLabel(line, length, static_cast<int>(offset), label, sizeof label);
  }
  MARK_ENTRY e = {};
  e.window = Own(h);
  e.row = static_cast<int32_t>(first);
  e.rowColumn = static_cast<int32_t>(column);
  e.line = static_cast<int32_t>(LineOf(h, first));
  e.lineColumn = static_cast<int32_t>(offset);
  e.encoding = static_cast<uint8_t>(h->encodingKind ? h->encodingKind(h) : 0);
  DocumentPath(h, reinterpret_cast<WCHAR*>(e.path), 260);

  if (!Lock(h)) return;
  const int n = Count(h);
  if (index > n || index < 0) index = n;
  if (index >= MARK_TABLE_MAX) {
    Unlock(h);
    return;
  }
  WriteMarkLabel(index, label);
  h->entries[index] = e;
  if (index == n) *h->count = n + 1;
  Save(h);
  Unlock(h);
  RepaintRow(h, row);
  if (first != row) RepaintRow(h, first);
}

void ToggleMark(MarkHost* h) {
  if (!h->count) {
    Beep(h);
    return;
  }
  if (MarkAsk(h, h->loading)) return;
  if (h->listLock && *h->listLock) {
    ListBusy(h);
    return;
  }
  uint32_t row, column, offset;
  Caret(h, &row, &column, &offset);
  const int own = OwnMarkOnRow(h, FirstRow(h, row));
  if (own >= 0) RemoveMarkEntry(h, own);
  else AddMark(h, MARK_APPEND);
}

// --- jumps ----------------------------------------------------------------------------------

void JumpToMark(MarkHost* h, int index) {
  if (index < 0 || index >= Count(h)) return;
  const MARK_ENTRY e = h->entries[index];
  const uint32_t line = e.line > 0 ? static_cast<uint32_t>(e.line) : 1;
  const uint32_t column = e.lineColumn > 0 ? static_cast<uint32_t>(e.lineColumn) : 0;
  HWND w = reinterpret_cast<HWND>(static_cast<uintptr_t>(e.window));
  if (w && w == h->frame) {
    if (h->gotoLine) h->gotoLine(h, line, column);
    return;
  }
  if (w && h->isEditorWindow && h->isEditorWindow(h, w)) {
    if (h->jumpInWindow) h->jumpInWindow(h, w, line, column);
    return;
  }
  // No window shows the file.
  WCHAR path[261];
  memcpy(path, e.path, sizeof e.path);
  path[260] = 0;
  if (!path[0]) {
    Beep(h);
    return;
  }
  if (h->reusable && h->reusable(h)) {
    if (h->openHere) h->openHere(h, path, e.encoding, line, column);
  } else if (h->openElsewhere) {
    h->openElsewhere(h, path, e.encoding, line, column);
  }
}

namespace {

void GoMark(MarkHost* h, int next) {
  if (!h->count) {
    Beep(h);
    return;
  }
  RefreshMarkLines(h);
  uint32_t row, column, offset;
  Caret(h, &row, &column, &offset);
  const int32_t here = static_cast<int32_t>(LineOf(h, FirstRow(h, row)));
  int best = -1;
  const int n = Count(h);
  for (int i = 0; i < n; i++) {
    const MARK_ENTRY& e = h->entries[i];
    if (e.window != Own(h)) continue;
    // Among marks on one line the later entry wins.
    if (next ? e.line > here && (best < 0 || e.line <= h->entries[best].line)
             : e.line < here && (best < 0 || e.line >= h->entries[best].line))
      best = i;
  }
  if (best < 0) Beep(h);
  else JumpToMark(h, best);
}

}  // namespace

void GoPrevMark(MarkHost* h) { GoMark(h, 0); }
void GoNextMark(MarkHost* h) { GoMark(h, 1); }

void ShowMarkList(MarkHost* h) {
  if (!h->count) {
    Beep(h);
    return;
  }
  if (h->listLock && *h->listLock) {
    ListBusy(h);
    return;
  }
  RefreshMarkLines(h);
  if (h->listLock) *h->listLock = 1;
  int startShown = 0;
  const int chosen = RunMarkListDialog(h, &startShown);
  if (h->listLock) *h->listLock = 0;
  if (chosen < 0) {
    if (h->setMessageResult) h->setMessageResult(h, -1);
    return;
  }
  if (startShown && chosen == 0) {
    if (h->goSearchStart) h->goSearchStart(h);
    return;
  }
  JumpToMark(h, chosen - startShown);
}

// --- the window's life ---------------------------------------------------------------------------

void RebindMarksToWindow(MarkHost* h) {
  if (MarkAsk(h, h->loading) || !Count(h)) return;
  WCHAR path[261];
  if (!DocumentPath(h, path, 261)) return;
  if (!Lock(h)) return;
  const int n = Count(h);
  for (int i = 0; i < n; i++) {
    MARK_ENTRY& e = h->entries[i];
    WCHAR stored[261];
    memcpy(stored, e.path, sizeof e.path);
    stored[260] = 0;
    HWND w = reinterpret_cast<HWND>(static_cast<uintptr_t>(e.window));
    if (lstrcmpiW(stored, path) != 0 || (w && IsWindow(w))) continue;
    e.window = Own(h);
    e.row = static_cast<int32_t>(h->rowOfLine ? h->rowOfLine(h, e.line > 0 ? static_cast<uint32_t>(e.line) : 1) : 0);
  }
  Unlock(h);
}

int DetachMarksFromWindow(MarkHost* h) {
  if (h->noMarks || !Count(h)) return 0;
  RefreshMarkLines(h);
  WCHAR path[261];
  const bool named = DocumentPath(h, path, 261);
  int had = 0;
  for (int i = Count(h) - 1; i >= 0; i--) {
    if (h->entries[i].window != Own(h)) continue;
    had = 1;
    if (!named || MarkAsk(h, h->clearOnClose)) {
      RemoveMarkEntry(h, i);
    } else if (Lock(h)) {
      h->entries[i].window = 0;
      Unlock(h);
    }
  }
  // The lines the window's edits moved are what the settings keep.
  if (had && Lock(h)) {
    Save(h);
    Unlock(h);
  }
  if (h->forgetJumpOrigins) h->forgetJumpOrigins(h);
  return had;
}

void RefreshMarkLines(MarkHost* h) {
  if (h->noMarks) return;
  const uint32_t last = LastRow(h);
  const int n = Count(h);
  for (int i = 0; i < n; i++) {
    MARK_ENTRY& e = h->entries[i];
    if (e.window == Own(h) && e.row >= 0 && static_cast<uint32_t>(e.row) <= last)
      e.line = static_cast<int32_t>(LineOf(h, static_cast<uint32_t>(e.row)));
  }
}
