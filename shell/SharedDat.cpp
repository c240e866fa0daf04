#include "shell/SharedDat.h"

#include <stdio.h>
#include <string.h>

#include <new>
#include <vector>

#include "shell/RecentFiles.h"
#include "platform/ShareLock.h"
#include "config/DefaultKeys.h"
#include "config/KeyFile.h"
#include "config/SettingsAccessors.h"
#include "config/SettingsLists.h"
#include "config/SettingsStore.h"
#include "platform/InternalText.h"

namespace {

constexpr const char* kAssign = "Assign.dat";
constexpr const char* kTarnwick = "Tarnwick.dat";

inline uint32_t Rd16(const uint8_t* p) { return (uint32_t)(p[0] | (p[1] << 8)); }
inline void Wr16(uint8_t* p, uint32_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
}

void DeleteValue(HKEY key, const char* name) {
  if (key) RegistryApi.DeleteValue(key, name);
}

int ReadBlock(HKEY key, const char* name, void* buffer, int size) {
  int got = 0;
  return ReadSettingBinary(key, name, buffer, size, &got) ? got : -1;
}

void ProgramFolder(const DatContext* c, char* out260) {
  if (c && c->programFolder) {
    ShareStoreText(out260, 260, c->programFolder);
    return;
  }
  WCHAR path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  path[n < MAX_PATH ? n : MAX_PATH - 1] = 0;
  WCHAR* slash = wcsrchr(path, L'\\');
  if (slash) slash[1] = 0;
  out260[0] = 0;
  if (WideToInternalN(out260, path, 260) < 0) out260[0] = 0;
}

// --- numbered record lists (FileHist, DeskHist, ProjHist, Bookmark) ---------------------

void LoadRecordList(HistoryRef list, const char* subkey, uint32_t limit) {
  HistoryInit(list);
  HKEY key = OpenSettingsKey(subkey, 0);
  if (!key) return;
  int count = (int)ReadSettingDwordOr0(key, "c");
  if (count > 1000) count = 1000;
  std::vector<uint8_t> rec(limit + 2);
  for (int i = 0; i < count; i++) {
    char name[8];
    sprintf(name, "%03d", i);
    int got = ReadBlock(key, name, rec.data(), (int)limit);
    if (got < 8) continue;
    uint32_t len = Rd16(rec.data());
    // a record at or above the subkey's limit, or longer than what was stored, is skipped
    if (len < 8 || len >= limit || len > (uint32_t)got) continue;
    if (!HistoryAppend(list, rec.data())) break;
  }
  CloseSettingsKey(key);
}

struct RecordListSave {
  HistoryRef list;
  std::vector<std::vector<uint8_t>> records;
};

int RecordAt(void* context, int index, const void** data, int* size) {
  RecordListSave* s = static_cast<RecordListSave*>(context);
  *data = s->records[index].data();
  *size = (int)s->records[index].size();
  return 1;
}

void SaveRecordList(HistoryRef list, const char* subkey, int dropTrailingEmpty) {
  RecordListSave save = {list, {}};
  if (!ShareLock(list)) return;
  for (int i = 0; i < 100; i++) {
    uint8_t* rec = HistoryGetAt(list, i);
    if (!rec) break;
    save.records.emplace_back(rec, rec + HistoryRecordLength(rec) + 2);
  }
  ShareUnlock(list);
  int count = (int)save.records.size();
  if (dropTrailingEmpty)
    while (count > 0 && Rd16(save.records[count - 1].data() + 6) == 0) count--;
  SaveNumberedList(subkey, count, RecordAt, &save, 0);
}

// --- text histories (SearchHist, ReplaceHist, GrepFileHist) with their favourites -------

void MergeFavourites(HKEY key, HistoryRef list, int limit) {
  std::vector<uint8_t> buf(10400, 0);
  int got = ReadBlock(key, "Favo", buf.data(), 10396);
  if (got <= 0) return;
  uint32_t pos = 0;
  while (pos + 2 <= (uint32_t)got) {
    uint32_t flags = Rd16(buf.data() + pos);
    uint32_t start = pos + 2, end = start;
    while (end + 2 <= (uint32_t)got && Rd16(buf.data() + end)) end += 2;
    if (end + 2 > (uint32_t)got + 4) break;
    uint32_t units = (end - start) / 2;
    pos = end + 2;
    if (units == 0 && flags == 0) break;
    if (units > 258) continue;
    std::vector<uint16_t> text(units + 1, 0);
    memcpy(text.data(), buf.data() + start, 2 * units);
    uint8_t* found = HistoryFind(list, text.data(), nullptr);
    if (found) {
      HistorySetRecordFlags(found, (uint16_t)(HistoryRecordFlags(found) | flags));
      continue;
    }
    uint8_t rec[2 * 260 + 16];
    HistoryMakeStringRecord(rec, text.data(), (int)units, (uint16_t)flags);
    int count = HistoryCount(list);
    if (count < limit) {
      HistoryAppend(list, rec);
      continue;
    }
    for (int i = count - 1; i >= 0; i--) {
      if (HistoryRecordFlags(HistoryGetAt(list, i)) & HISTORY_FLAG_PINNED) continue;
      HistorySetAt(list, i, rec, nullptr);
      break;
    }
  }
}

void WriteFavourites(HKEY key, HistoryRef list) {
  std::vector<uint8_t> out;
  for (int i = 0;; i++) {
    uint8_t* rec = HistoryGetAt(list, i);
    if (!rec) break;
    if (!(HistoryRecordFlags(rec) & HISTORY_FLAG_PINNED)) continue;
    uint16_t text[4100];
    int n = HistoryRecordText(rec, text, 4100);
    uint8_t head[2];
    Wr16(head, HistoryRecordFlags(rec));
    out.insert(out.end(), head, head + 2);
    out.insert(out.end(), reinterpret_cast<uint8_t*>(text), reinterpret_cast<uint8_t*>(text) + 2 * n + 2);
  }
  if (out.empty())
    DeleteValue(key, "Favo");
  else
    WriteSettingBinary(key, "Favo", out.data(), (int)out.size());
}

void LoadTextHistory(HistoryRef list, const char* subkey, int limit, int maxBytes) {
  HistoryInit(list);
  HKEY key = OpenSettingsKey(subkey, 0);
  if (!key) return;
  std::vector<uint8_t> buf(6 + maxBytes + 4, 0);
  for (int i = limit - 1; i >= 0; i--) {
    char name[4];
    sprintf(name, "%02d", i);
    memset(buf.data(), 0, buf.size());
    int got = ReadBlock(key, name, buf.data() + 6, maxBytes);
    if (got < 2 || Rd16(buf.data() + 6) == 0) continue;
    HistoryAdd(list, buf.data(), 0, 1, limit);
  }
  MergeFavourites(key, list, limit);
  CloseSettingsKey(key);
}

void SaveTextHistory(HistoryRef list, const char* subkey, int limit) {
  HKEY key = OpenSettingsKey(subkey, 1);
  if (!key) return;
  if (ShareLock(list)) {
    for (int i = 0; i < limit; i++) {
      char name[4];
      sprintf(name, "%02d", i);
      uint16_t text[4100] = {0};
      int n = 0;
      if (uint8_t* rec = HistoryGetAt(list, i)) n = HistoryRecordText(rec, text, 4100);
      WriteSettingBinary(key, name, text, 2 * n + 2);
    }
    WriteFavourites(key, list);
    ShareUnlock(list);
  }
  CloseSettingsKey(key);
}

// An older single value of 260-byte internal texts, newest first, into a text history.
void MigrateTextArray(HKEY key, const char* name, int entries, HistoryRef list, int limit) {
  std::vector<char> block(entries * 260, 0);
  int got = ReadBlock(key, name, block.data(), (int)block.size());
  if (got <= 0) return;
  for (int i = entries - 1; i >= 0; i--) {
    char text[261];
    ShareCopyText(text, sizeof text, block.data() + 260 * i, 260);
    if (!text[0]) continue;
    uint8_t buf[6 + 2 * 262 + 4] = {};
    InternalToWideN(reinterpret_cast<WCHAR*>(buf + 6), text, 261);
    HistoryAdd(list, buf, 0, 1, limit);
  }
  DeleteValue(key, name);
}

// --- marks ---------------------------------------------------------------------------------

void LoadMarks(TarnwickShareMem2ex* s) {
  s->markCount = 0;
  HKEY key = OpenSettingsKey("MarkDlg", 0);
  if (!key) return;
  int count = (int)ReadSettingDwordOr0(key, "c") + (int)ReadSettingDwordOr0(key, "c2");
  count = ShareClamp(count, MARK_TABLE_MAX);
  int n = 0;
  for (int i = 0; i < count; i++) {
    char name[8];
    MarkValueName(name, i);
    MARK_ENTRY entry = {};
    int got = ReadBlock(key, name, reinterpret_cast<uint8_t*>(&entry) + 4, 544);
    if (got < 26) continue;
    entry.window = 0;  // the window belonged to the process that saved it
    entry.path[259] = 0;
    s->marks[n++] = entry;
  }
  s->markCount = n;
  CloseSettingsKey(key);
}

// The older 20-mark block "Mark": i32 line at 80 + 4i, i32 column at 200 + 4i, u16
// encoding at 160 + 2i, names of 260 bytes at 680 + 260i, the count at 5880.
void MigrateOldMarks(HKEY tarnwick, TarnwickSharedMem* h, TarnwickShareMem2ex* s) {
  int got = ReadBlock(tarnwick, "Mark", h->markOld, sizeof h->markOld);
  if (got <= 0) return;
  int32_t count;
  memcpy(&count, h->markOld + 5880, 4);
  count = ShareClamp(count, 20);
  int n = 0;
  for (int i = 0; i < count; i++) {
    MARK_ENTRY e = {};
    memcpy(&e.line, h->markOld + 80 + 4 * i, 4);
    memcpy(&e.lineColumn, h->markOld + 200 + 4 * i, 4);
    e.encoding = h->markOld[160 + 2 * i];
    char name[261];
    ShareCopyText(name, sizeof name, reinterpret_cast<char*>(h->markOld) + 680 + 260 * i, 260);
    InternalToWideN(reinterpret_cast<WCHAR*>(e.path), name, 260);
    s->marks[n++] = e;
  }
  s->markCount = n;
  DeleteValue(tarnwick, "Mark");
  HKEY dlg = OpenSettingsKey("MarkDlg", 0);
  for (int i = 0; dlg && i < 20; i++) {
    char name[32];
    sprintf(name, "MarkLineNo%03d", i);
    DeleteValue(dlg, name);
    sprintf(name, "MarkColumn%03d", i);
    DeleteValue(dlg, name);
  }
  CloseSettingsKey(dlg);
}

// --- menu bar -----------------------------------------------------------------------------

void LoadMenuBar(MENUBAR_RECORD* bar) {
  memset(bar, 0, sizeof *bar);
  bar->version = 1;
  HKEY key = OpenSettingsKey("Tarnwick.dat\\MenuBar", 0);
  if (!key) return;
  std::vector<uint8_t> value(12 + sizeof bar->popups);
  int got = ReadBlock(key, "MenuBar", value.data(), (int)value.size());
  uint32_t version = 0;
  if (got >= 12) memcpy(&version, value.data(), 4);
  if (got >= 12 && version <= 1) {
    memcpy(&bar->customised, value.data() + 4, 4);
    int slot = 0;
    for (const char* name : {"MenuBar", "MenuBar2"}) {
      if (strcmp(name, "MenuBar2") == 0) got = ReadBlock(key, name, value.data(), (int)value.size());
      if (got < 12) continue;
      int32_t entries;
      memcpy(&entries, value.data() + 8, 4);
      uint32_t pos = 12;
      for (int i = 0; i < entries && slot < MENUBAR_POPUPS; i++) {
        if (pos + 6 > (uint32_t)got) break;
        int32_t items;
        memcpy(&items, value.data() + pos + 2, 4);
        if (items < 0 || items > 64 || pos + 6 + 4u * items > (uint32_t)got) break;
        memcpy(&bar->popups[slot], value.data() + pos, 6 + 4 * items);
        slot++;
        pos += 6 + 4 * items;
      }
    }
    bar->popupCount = slot;
  }
  CloseSettingsKey(key);
}

void AppendPopup(std::vector<uint8_t>& out, const MENUBAR_POPUP& p) {
  int items = ShareClamp(p.itemCount, 64);
  const uint8_t* b = reinterpret_cast<const uint8_t*>(&p);
  out.insert(out.end(), b, b + 2);
  uint8_t count[4];
  memcpy(count, &items, 4);
  out.insert(out.end(), count, count + 4);
  out.insert(out.end(), p.items, p.items + 4 * items);
}

void SaveMenuBar(const MENUBAR_RECORD* bar) {
  HKEY key = OpenSettingsKey("Tarnwick.dat\\MenuBar", 1);
  if (!key) return;
  std::vector<uint8_t> first(12, 0), second(12, 0);
  int n1 = 0, n2 = 0;
  for (int i = 0; i < ShareClamp(bar->popupCount, MENUBAR_POPUPS); i++) {
    const MENUBAR_POPUP& p = bar->popups[i];
    if (p.popupId == 5013 || p.popupId == 5125) {
      AppendPopup(second, p);
      n2++;
    } else if (n1 < 16) {
      AppendPopup(first, p);
      n1++;
    }
  }
  for (auto* v : {&first, &second}) {
    memcpy(v->data() + 4, &bar->customised, 4);
    int32_t n = v == &first ? n1 : n2;
    memcpy(v->data() + 8, &n, 4);
  }
  WriteSettingBinary(key, "MenuBar", first.data(), (int)first.size());
  WriteSettingBinary(key, "MenuBar2", second.data(), (int)second.size());
  CloseSettingsKey(key);
}

// --- panes --------------------------------------------------------------------------------

void LoadPanes(TarnwickShareMem2ex* s) {
  struct Pane {
    const char* key;
    int32_t* width;
    int32_t* side;
    uint8_t* shown;
    int defaultSide;
  } panes[] = {{"TwExplorerPane", &s->explorerPaneWidth, &s->explorerPaneSide, &s->explorerPaneShown, 0},
               {"TwOutputPane", &s->outputPaneWidth, &s->outputPaneSide, &s->outputPaneShown, 3}};
  for (const Pane& p : panes) {
    HKEY key = OpenSettingsKey(p.key, 0);
    int32_t width = (int32_t)ReadSettingDwordOr0(key, "Width");
    *p.width = width < 0 ? 0 : width;
    *p.side = (int32_t)ReadSettingDword(key, "Arrange", (DWORD)p.defaultSide);
    *p.shown = (uint8_t)(ReadSettingDwordOr0(key, "Show") & 1);
    CloseSettingsKey(key);
  }
}

void SavePanes(const TarnwickShareMem2ex* s) {
  const char* names[2] = {"TwExplorerPane", "TwOutputPane"};
  const int32_t widths[2] = {s->explorerPaneWidth, s->outputPaneWidth};
  const int32_t sides[2] = {s->explorerPaneSide, s->outputPaneSide};
  for (int i = 0; i < 2; i++) {
    HKEY key = OpenSettingsKey(names[i], 1);
    WriteSettingInt(key, "Width", widths[i]);
    WriteSettingInt(key, "Arrange", sides[i]);
    CloseSettingsKey(key);
  }
}

// --- recent-file repair -----------------------------------------------------------------

void RepairRecentFiles(SharedMemLink* link, const DatContext* c, bool held) {
  HistoryRef files = ShareFileHistory(link->view);
  bool mismatch = false;
  for (int i = 0; i < RECENT_FILES && !mismatch; i++) {
    if (!link->helper->recent[i].name[0]) continue;
    uint8_t* rec = HistoryGetAt(files, i);
    if (!rec || !IsRecentFileInSync(link, rec, i)) mismatch = true;
  }
  if (!mismatch) return;
  // The file history does not belong to these records: drop the kept copies, then put
  // the 20 records back in front, last first, so the history starts in their order.
  if (held) DeleteLeftoverSwapFilesHeld(link, c ? c->swapFolder : nullptr);
  else DeleteLeftoverSwapFiles(link, c ? c->swapFolder : nullptr);
  for (int i = RECENT_FILES - 1; i >= 0; i--) {
    const RECENT_FILE_RECORD& r = link->helper->recent[i];
    char name[261];
    ShareCopyText(name, sizeof name, r.name, 260);
    if (!name[0]) continue;
    uint16_t wide[262];
    InternalToWideN(reinterpret_cast<WCHAR*>(wide), name, 262);
    int n = 0;
    while (wide[n]) n++;
    uint8_t rec[HISTORY_MAX_MOVED_RECORD + 2];
    MakeFileRecord(rec, wide, n, r.flags);
    if (!HistoryInsert(files, rec, 0, 0, 1, 0)) continue;
    uint8_t* front = HistoryGetAt(files, 0);
    uint16_t flags = HistoryRecordFlags(front) & ~HISTORY_FLAG_PINNED;
    if (r.flags & RECENT_FLAG_PINNED) flags |= HISTORY_FLAG_PINNED;
    HistorySetRecordFlags(front, flags);
  }
}

// --- Assign.dat ---------------------------------------------------------------------------

int LoadAssign(TarnwickSharedMem* h) {
  memset(h->keyEx, 0, sizeof h->keyEx);
  Wr16(h->keyEx, 1);
  memset(h->keyEx2, 0, sizeof h->keyEx2);
  HKEY key = OpenSettingsKey(kAssign, 0);
  if (!key) return 0;
  ReadBlock(key, "Key", h->keyTable, sizeof h->keyTable);
  ReadBlock(key, "KeyEx", h->keyEx, sizeof h->keyEx);
  if (ReadBlock(key, "KeyEx2", h->keyEx2, sizeof h->keyEx2) > 0) {
    uint32_t head;
    memcpy(&head, h->keyEx2, 4);
    if (head != 0 || Rd16(h->keyEx2 + 6) != 0) memset(h->keyEx2, 0, sizeof h->keyEx2);
  }
  std::vector<uint8_t> packed(sizeof h->macros, 0);
  int got = ReadBlock(key, "Amacro", packed.data(), (int)packed.size());
  if (got > 0) UnpackRegisteredMacros(packed.data(), got, h->macros);
  ReadBlock(key, "MacroGroup", h->macroGroups, sizeof h->macroGroups);
  CloseSettingsKey(key);
  return 1;
}

void SaveAssign(TarnwickSharedMem* h) {
  HKEY key = OpenSettingsKey(kAssign, 1);
  if (!key) return;
  WriteSettingBinary(key, "Key", h->keyTable, sizeof h->keyTable);
  WriteSettingBinary(key, "KeyEx", h->keyEx, sizeof h->keyEx);
  uint8_t keyEx2[744];
  memcpy(keyEx2, h->keyEx2, sizeof keyEx2);
  memset(keyEx2, 0, 4);
  memset(keyEx2 + 4, 0, 4);
  WriteSettingBinary(key, "KeyEx2", keyEx2, sizeof keyEx2);
  std::vector<uint8_t> packed(sizeof h->macros);
  int n = PackRegisteredMacros(h->macros, packed.data(), (int)packed.size());
  WriteSettingBinary(key, "Amacro", packed.data(), n);
  WriteSettingBinary(key, "MacroGroup", h->macroGroups, sizeof h->macroGroups);
  CloseSettingsKey(key);
  h->keyChanged = 0;
}

// Without "Assign.dat" the keys come from the shipped key file the setup chose, and
// the first save writes "Assign.dat" even when that file could not be read.
void LoadFirstStart(TarnwickSharedMem* h, const DatContext* c) {
  char name[260] = "default.key";
  HKEY env = OpenSettingsKey("Env", 0);
  LoadSettingString(env, "DefaultKeyFile", name, sizeof name);
  CloseSettingsKey(env);
  char path[600];
  ProgramFolder(c, path);
  strncat(path, name, sizeof path - strlen(path) - 1);
  KeyFileState keys = {c ? c->settings : nullptr, h, 0};
  ReadKeyFile(&keys, path);
  h->keyChanged = 1;
  if (c && c->settings) SetUpUserFolders(c->settings);
}

// The folder that begins "Str" is kept only on a fixed disk; elsewhere the program folder
// stands in for it at the next start.
void CheckStrFolder(char* str, const DatContext* c) {
  char root[4] = {str[0], ':', '\\', 0};
  bool drive = ((str[0] | 32) >= 'a' && (str[0] | 32) <= 'z') && str[1] == ':';
  if (!str[0] || (drive && GetDriveTypeA(root) == DRIVE_FIXED)) return;
  char folder[260];
  ProgramFolder(c, folder);
  size_t n = strlen(folder);
  if (n > 3 && folder[n - 1] == '\\') folder[n - 1] = 0;
  if (folder[0] >= 'a' && folder[0] <= 'z' && folder[1] == ':') folder[0] -= 32;
  ShareStoreText(str, 260, folder);
}

int LoadDat(SharedMemLink* link, const DatContext* c, int relock) {
  TarnwickSharedMem* h = link->helper;
  TarnwickShareMem2ex* s = link->view;
  if (!h || !s) return 0;
  const bool assign = LoadAssign(h) != 0;

  HistoryRef files = ShareFileHistory(s);
  const bool locked = relock && ShareLock(files);
  LoadRecordList(files, "Tarnwick.dat\\FileHist", 2752);
  LoadRecordList(ShareDesktopHistory(s), "Tarnwick.dat\\DeskHist", 528);
  LoadRecordList(ShareProjectHistory(s), "Tarnwick.dat\\ProjHist", 528);
  LoadRecordList(ShareBookmarkList(s), "Tarnwick.dat\\Bookmark", 1592);

  HKEY key = OpenSettingsKey(kTarnwick, 0);
  int version = (int)ReadSettingDwordOr0(key, "DatVersion");
  ReadBlock(key, "Search", h->searchOptions, 530);
  static const uint8_t kSearchEx[6] = {1, 0, 1, 0, 0, 0};
  memset(s->searchEx, 0, sizeof s->searchEx);
  memcpy(s->searchEx, kSearchEx, sizeof kSearchEx);
  ReadBlock(key, "SearchEx", s->searchEx, sizeof s->searchEx);
  ReadBlock(key, "Record", &h->recordFlag, 506);
  memset(&s->keyMacro, 0, sizeof s->keyMacro);
  ReadBlock(key, "RecordNew", &s->keyMacro, sizeof s->keyMacro);
  int macroLength = ShareKeyMacroLength(s);
  memset(s->keyMacro.code + macroLength, 0, KEYMACRO_CODE_BYTES - macroLength);
  s->keyMacro.length = (uint16_t)macroLength;
  ReadBlock(key, "Str", h->str, sizeof h->str);
  ReadBlock(key, "General", h->general, sizeof h->general);
  ReadBlock(key, "Open", h->recent, sizeof h->recent);
  RepairRecentFiles(link, c, locked);
  h->openDialog[0] = (int32_t)ReadSettingDword(key, "cxOpenDlg", 0);
  h->openDialog[1] = (int32_t)ReadSettingDword(key, "cyOpenDlg", 0);
  h->openDialog[2] = (int32_t)ReadSettingDword(key, "iOpenDlgDisp", (DWORD)-1);
  h->openDialog[3] = (int32_t)ReadSettingDword(key, "cmdOpenDlgDisp", 0);
  s->openDialogExt = (int32_t)(ReadSettingDwordOr0(key, "Ext") & 3);
  uint8_t smooth[AUTOSMOOTH_STORED_BYTES] = {};
  memcpy(smooth, h->autoSmooth, AUTOSMOOTH_KEPT_BYTES);
  if (ReadBlock(key, "AutoSmoothLevel", smooth, sizeof smooth) > 0) memcpy(h->autoSmooth, smooth, AUTOSMOOTH_KEPT_BYTES);
  h->autoSmooth[HM_GREP_FULL_PATH - HM_PAINT_SPEED] = (uint8_t)ReadSettingDword(
      key, "GrepFullPath", h->autoSmooth[HM_GREP_FULL_PATH - HM_PAINT_SPEED]);
  h->generalShare1 = (int32_t)ReadSettingDwordOr0(key, "GeneralShare1");
  uint8_t folder[522 + 2] = {};
  s->defaultFolderKind = 0;
  memset(s->defaultFolder, 0, sizeof s->defaultFolder);
  if (ReadBlock(key, "DefaultFolder", folder, 522) > 0) {
    WideToInternalN(s->defaultFolder, reinterpret_cast<WCHAR*>(folder + 4), sizeof s->defaultFolder);
    s->defaultFolderKind = s->defaultFolder[0] ? folder[0] : 0;
  }
  ReadBlock(key, "PathHist", h->folders, sizeof h->folders);
  ReadBlock(key, "ExecProgramHist", h->programs, sizeof h->programs);
  uint8_t multi[4] = {};
  ReadBlock(key, "MultiLineEdit", multi, 4);
  memcpy(s->multiLineEdit, multi, 2);
  memset(s->searchW, 0, sizeof s->searchW);
  memset(s->replaceW, 0, sizeof s->replaceW);
  ReadBlock(key, "SearchW", s->searchW, sizeof s->searchW);
  ReadBlock(key, "ReplaceW", s->replaceW, sizeof s->replaceW);
  s->searchW[4095] = 0;
  s->replaceW[4095] = 0;

  HistoryRef search = ShareSearchHistory(s), replace = ShareReplaceHistory(s), grep = ShareGrepFileHistory(s);
  if (version == 0) {
    HistoryInit(search);
    HistoryInit(replace);
    MigrateTextArray(key, "SearchHist", 10, search, 40);
    MigrateTextArray(key, "ReplaceHist", 5, replace, 20);
    char text[261];
    ShareCopyText(text, sizeof text, h->searchText, 260);
    InternalToWideN(reinterpret_cast<WCHAR*>(s->searchW), text, 4096);
    ShareCopyText(text, sizeof text, h->replaceText, 260);
    InternalToWideN(reinterpret_cast<WCHAR*>(s->replaceW), text, 4096);
  } else {
    LoadTextHistory(search, "Tarnwick.dat\\SearchHist", 40, 8192);
    LoadTextHistory(replace, "Tarnwick.dat\\ReplaceHist", 20, 8192);
  }
  if (version <= 1) MigrateOldMarks(key, h, s);
  else LoadMarks(s);
  if (version <= 2) {
    HistoryInit(grep);
    MigrateTextArray(key, "GrepFileHist", 9, grep, 20);
    CloseSettingsKey(key);
    key = OpenSettingsKey(kTarnwick, 1);
    WriteSettingDword(key, "DatVersion", DAT_VERSION_CURRENT);
  } else {
    LoadTextHistory(grep, "Tarnwick.dat\\GrepFileHist", 20, 520);
  }
  CloseSettingsKey(key);
  LoadMenuBar(&s->menuBar);

  if (!assign) LoadFirstStart(h, c);
  if (c) {
    s->tabMode = c->tabMode;
    if (!relock) s->tabEditCommFrame = c->tabEditCommFrame;
  }
  LoadPanes(s);
  if (locked) ShareUnlock(files);
  return 1;
}

int SaveDat(SharedMemLink* link, const DatContext* c, int forceKeys) {
  TarnwickSharedMem* h = link->helper;
  TarnwickShareMem2ex* s = link->view;
  if (!h || !s) return 0;
  if (c && c->clearHistoriesOnSave && c->clearHistories) c->clearHistories(link, c->hookContext);
  if (forceKeys || h->keyChanged) SaveAssign(h);

  char str[4][260];
  memcpy(str, h->str, sizeof str);
  CheckStrFolder(str[0], c);

  HKEY key = OpenSettingsKey(kTarnwick, 1);
  if (!key) return 0;
  WriteSettingBinary(key, "Search", h->searchOptions, 530);
  WriteSettingBinary(key, "SearchEx", s->searchEx, sizeof s->searchEx);
  WriteSettingBinary(key, "Record", &h->recordFlag, 506);
  WriteSettingBinary(key, "RecordNew", &s->keyMacro, ShareKeyMacroLength(s) + 2);
  WriteSettingBinary(key, "Str", str, sizeof str);
  WriteSettingBinary(key, "General", h->general, sizeof h->general);
  WriteSettingDword(key, "OpenSize", RECENT_FILES);
  WriteSettingBinary(key, "Open", h->recent, sizeof h->recent);
  WriteSettingDword(key, "PathHistSize", FOLDER_HISTORY_ENTRIES);
  WriteSettingBinary(key, "PathHist", h->folders, sizeof h->folders);
  DeleteValue(key, "PathHistFlags");
  WriteSettingDword(key, "ExecProgramHistSize", PROGRAM_HISTORY_ENTRIES);
  WriteSettingBinary(key, "ExecProgramHist", h->programs, sizeof h->programs);
  WriteSettingInt(key, "cxOpenDlg", h->openDialog[0]);
  WriteSettingInt(key, "cyOpenDlg", h->openDialog[1]);
  WriteSettingInt(key, "iOpenDlgDisp", h->openDialog[2]);
  WriteSettingInt(key, "cmdOpenDlgDisp", h->openDialog[3]);
  WriteSettingInt(key, "Ext", s->openDialogExt & 3);
  uint8_t smooth[AUTOSMOOTH_STORED_BYTES] = {};
  memcpy(smooth, h->autoSmooth, AUTOSMOOTH_KEPT_BYTES);
  WriteSettingBinary(key, "AutoSmoothLevel", smooth, sizeof smooth);
  WriteSettingInt(key, "GrepFullPath", h->autoSmooth[HM_GREP_FULL_PATH - HM_PAINT_SPEED]);
  WriteSettingInt(key, "GeneralShare1", h->generalShare1);
  uint8_t folder[4 + 2 * 262] = {};
  folder[0] = s->defaultFolderKind;
  char text[1041];
  ShareCopyText(text, sizeof text, s->defaultFolder, sizeof s->defaultFolder);
  WCHAR wide[1042];
  InternalToWideN(wide, text, 1042);
  int units = (int)wcslen(wide);
  if (units > 260) units = 260;
  memcpy(folder + 4, wide, 2 * units);
  WriteSettingBinary(key, "DefaultFolder", folder, 2 * units + 6);
  int n = 0;
  while (n < 4095 && s->searchW[n]) n++;
  WriteSettingBinary(key, "SearchW", s->searchW, 2 * n + 2);
  n = 0;
  while (n < 4095 && s->replaceW[n]) n++;
  WriteSettingBinary(key, "ReplaceW", s->replaceW, 2 * n + 2);
  uint8_t multi[4] = {s->multiLineEdit[0], s->multiLineEdit[1], 0, 0};
  WriteSettingBinary(key, "MultiLineEdit", multi, 4);
  CloseSettingsKey(key);

  SaveRecordList(ShareFileHistory(s), "Tarnwick.dat\\FileHist", 1);
  SaveRecordList(ShareDesktopHistory(s), "Tarnwick.dat\\DeskHist", 0);
  SaveRecordList(ShareProjectHistory(s), "Tarnwick.dat\\ProjHist", 0);
  SaveRecordList(ShareBookmarkList(s), "Tarnwick.dat\\Bookmark", 0);
  SaveTextHistory(ShareSearchHistory(s), "Tarnwick.dat\\SearchHist", 40);
  SaveTextHistory(ShareReplaceHistory(s), "Tarnwick.dat\\ReplaceHist", 20);
  SaveTextHistory(ShareGrepFileHistory(s), "Tarnwick.dat\\GrepFileHist", 20);
  SaveMarkTable(s->marks, ShareMarkCount(s));
  SaveMenuBar(&s->menuBar);
  SavePanes(s);
  return 1;
}

}  // namespace

// A failed allocation of a working copy skips the load or save; it never ends the process.
int LoadDatSettings(SharedMemLink* link, const DatContext* c, int relock) {
  try {
    return LoadDat(link, c, relock);
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

int SaveDatSettings(SharedMemLink* link, const DatContext* c, int forceKeys) {
  try {
    return SaveDat(link, c, forceKeys);
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

namespace {
int DatLoadService(SharedMemLink* link, int relock) {
  return LoadDatSettings(link, static_cast<const DatContext*>(link->servicesContext), relock);
}
int DatSaveService(SharedMemLink* link, int forceKeys) {
  return SaveDatSettings(link, static_cast<const DatContext*>(link->servicesContext), forceKeys);
}
// The open dialog's filter list is one for all processes: it lives in the helper block.
void DatReadFilterSpecService(SharedMemLink* link) {
  const DatContext* c = static_cast<const DatContext*>(link->servicesContext);
  if (link->helper) ReadOpenFilterSpec(c ? c->settings : nullptr, link->helper->openFilterSpec);
}
}  // namespace

const SharedBlockServices g_DatSharedServices = {DatLoadService, DatSaveService, DatReadFilterSpecService,
                                                 DefaultRightClickMenu()};
