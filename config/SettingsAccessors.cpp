#include "config/SettingsAccessors.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <algorithm>
#include <string>
#include <vector>
#include "config/EnvSettings.h"
#include "config/SettingsStore.h"
#include <shellapi.h>
#include <shlobj.h>
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"
#include "platform/MessageBoxHook.h"
#include "platform/ShellServices.h"
#include "platform/EnvSwitchBits.h"

// --- folders and paths -------------------------------------------------------------------------

// One process-wide name whose last character is replaced for each help file.
static char g_helpFileValueName[] = "HelpFile?";

void SetHelpFileValueName(int index) {
  g_helpFileValueName[8] = index == 0 ? 0 : (char)('0' + (index + 1) % 10);
}

const char* HelpFileValueName() { return g_helpFileValueName; }

void WriteHelpFileSetting(int index, const char* path) {
  HKEY key = OpenSettingsKey("Env", 1);
  SetHelpFileValueName(index);
  WriteSettingStringWide(key, g_helpFileValueName, path);
  CloseSettingsKey(key);
}

void ReadHelpFileSetting(int index, char* buffer, int size) {
  HKEY key = OpenSettingsKey("Env", 0);
  SetHelpFileValueName(index);
  ReadSettingStringWide(key, g_helpFileValueName, buffer, size);
  CloseSettingsKey(key);
}

void WriteTagsFileName(const char* name) {
  HKEY key = OpenSettingsKey("Env", 1);
  WriteSettingString(key, "Tags", name);
  CloseSettingsKey(key);
}

void ReadTagsFileName(char* buffer, int size) {
  snprintf(buffer, size, "%s", "Tags");
  HKEY key = OpenSettingsKey("Env", 0);
  LoadSettingString(key, "Tags", buffer, size);
  CloseSettingsKey(key);
}

void WriteMacroPath(SettingsPart* part, const char* path) {
  EnvFields& env = part->live.fields.env;
  snprintf(env.MacroPath, sizeof(env.MacroPath), "%.259s", path);
  HKEY key = OpenSettingsKey("Env", 1);
  WriteSettingStringWide(key, "MacroPath", env.MacroPath);
  CloseSettingsKey(key);
}

void GetMacroPathSetting(SettingsPart* part, char* buffer, int size) {
  snprintf(buffer, size, "%s", part->live.fields.env.MacroPath);
}

void WriteSettingPathValue(SettingsPart*, const char* path) {
  HKEY key = OpenSettingsKey("Env", 1);
  WriteSettingStringWide(key, "SettingPath", path);
  CloseSettingsKey(key);
}

void ReadSettingPath(char* buffer, int size) {
  HKEY key = OpenSettingsKey("Env", 0);
  ReadSettingStringWide(key, "SettingPath", buffer, size);
  CloseSettingsKey(key);
  int n = (int)strlen(buffer);
  if (n == 0) return;
  // The final byte is a backslash only when it does not end a double-byte character.
  bool endsWithBackslash = false;
  for (int i = 0; i < n; i++) {
    if (IsDBCSLeadByte((BYTE)buffer[i]) && i + 1 < n) {
      i++;
      continue;
    }
    if (i == n - 1 && buffer[i] == '\\') endsWithBackslash = true;
  }
  bool driveRoot = n == 3 && buffer[1] == ':';
  if (endsWithBackslash && !driveRoot) buffer[n - 1] = 0;
}

int InitFirstRunEnv(SettingsPart* part, const char* macroPath, const char* settingPath, const void* keyEx2) {
  HKEY key = OpenSettingsKey("Env", 0);
  if (!key) return 1;
  if (QuerySettingSize(key, "DosCaret") || QuerySettingSize(key, "CursorBreakCR")) {
    CloseSettingsKey(key);
    return 1;
  }
  const EnvFields& env = part->live.fields.env;
  WriteSettingDword(key, "DosCaret", env.DosCaretInv ? 0 : 1);
  WriteSettingDword(key, "CursorBreakCR", env.CursorBreakCR);
  WriteSettingStringWide(key, "MacroPath", macroPath);
  WriteSettingStringWide(key, "SettingPath", settingPath);
  CloseSettingsKey(key);
  if (keyEx2) {
    HKEY assign = OpenSettingsKey("Assign.dat", 1);
    WriteSettingBinary(assign, "KeyEx2", keyEx2, 744);
    CloseSettingsKey(assign);
  }
  return 0;
}

// --- event macros ------------------------------------------------------------------------------

static int32_t g_ownCacheWords[8];
static EventMacroCache g_ownEventCache = {
    &g_ownCacheWords[0], &g_ownCacheWords[1], {&g_ownCacheWords[2], &g_ownCacheWords[3], &g_ownCacheWords[4]},
    {&g_ownCacheWords[5], &g_ownCacheWords[6], &g_ownCacheWords[7]}};
static EventMacroCache g_eventCacheFields = g_ownEventCache;
static EventMacroCache* g_eventCache = &g_eventCacheFields;

void SetEventMacroCache(const EventMacroCache* cache) {
  g_eventCacheFields = cache ? *cache : g_ownEventCache;
  if (!cache) memset(g_ownCacheWords, 0, sizeof(g_ownCacheWords));
}

static const char* const kEventNames[9] = {
    "EventMacroFlag",   "EventMacroOpened", "EventMacroNewfile", "EventMacroSave",  "EventMacroPrint",
    "EventMacroUpdate", "EventMacroCursor", "EventMacroClose",   "EventMacroActive",
};

// Events 5, 6 and 8 keep their argument in the shared cache.
static int CachedEventSlot(int event) { return event == 5 ? 0 : event == 6 ? 1 : event == 8 ? 2 : -1; }

int ParseIconLocation(const char* text, char* out, int outSize) {
  const char* p = text;
  int n = 0;
  if (*p == '"') {
    p++;
    while (*p && *p != '"') {
      if (n < outSize - 1) out[n++] = *p;
      p++;
    }
    if (*p == '"') p++;
  } else {
    while (*p && *p != ',') {
      if (n < outSize - 1) out[n++] = *p;
      p++;
    }
  }
  if (outSize > 0) out[n] = 0;
  const char* comma = strchr(p, ',');
  return comma ? atoi(comma + 1) : 0;
}

void WriteEventMacro(SettingsPart*, int event, uint32_t flags, const char* path, int argument) {
  if (event < 0 || event > 8) return;
  HKEY key = OpenSettingsKey("Env", 1);
  if (event == 0) {
    WriteSettingDword(key, kEventNames[0], flags ^ 4);
    *g_eventCache->flagsValid = 0;
  } else {
    char value[400];
    if (argument) snprintf(value, sizeof(value), "\"%s\",%d", path, argument);
    else snprintf(value, sizeof(value), "%s", path);
    WriteSettingString(key, kEventNames[event], value);
    for (int i = 0; i < 3; i++) *g_eventCache->eventValid[i] = 0;
  }
  CloseSettingsKey(key);
}

static uint32_t EventFlags(int cachedForm) {
  if (cachedForm && *g_eventCache->flagsValid) return (uint32_t)*g_eventCache->flags;
  HKEY key = OpenSettingsKey("Env", 0);
  uint32_t flags = QuerySettingDword(key, kEventNames[0], 0) ^ 4;
  CloseSettingsKey(key);
  *g_eventCache->flags = (int32_t)flags;
  *g_eventCache->flagsValid = 1;
  return flags;
}

static int ReadEventValue(int event, char* path, int size) {
  char value[360];
  HKEY key = OpenSettingsKey("Env", 0);
  ReadSettingString(key, kEventNames[event], value, sizeof(value));
  CloseSettingsKey(key);
  if (!value[0]) {
    path[0] = 0;
    return -1;
  }
  return ParseIconLocation(value, path, size);
}

uint32_t GetEventMacro(SettingsPart*, int event, char* pathBuffer, int* argument, int cachedForm) {
  if (argument) *argument = 0;
  if (event <= 0 || event > 8) return EventFlags(cachedForm);
  char scratch[360];
  if (!cachedForm) {
    int a = ReadEventValue(event, pathBuffer ? pathBuffer : scratch, 260);
    if (argument) *argument = a < 0 ? 0 : a;
    return 1;
  }
  uint32_t flags = EventFlags(1);
  if (pathBuffer) pathBuffer[0] = 0;
  uint32_t bit = 1u << (2 + event - 1);
  if (!(flags & 1) || !(flags & bit)) return flags;
  int slot = CachedEventSlot(event);
  if (!pathBuffer) {
    if (slot < 0) return flags;
    if (*g_eventCache->eventValid[slot]) {
      if (argument) *argument = *g_eventCache->eventArgument[slot];
      return flags;
    }
  }
  int a = ReadEventValue(event, pathBuffer ? pathBuffer : scratch, pathBuffer ? 260 : (int)sizeof(scratch));
  if (a < 0) {
    // An empty value turns the event off, here and for every process reading the cache.
    flags &= ~bit;
    *g_eventCache->flags &= ~(int32_t)bit;
    a = 0;
  }
  if (slot >= 0) {
    *g_eventCache->eventArgument[slot] = a;
    *g_eventCache->eventValid[slot] = 1;
  }
  if (argument) *argument = (flags & bit) ? a : 0;
  return flags;
}

// --- line-break rules ----------------------------------------------------------------------------

int SortKinsokuChars(UINT codePage, char* list) {
  std::vector<uint16_t> dbcs;
  std::vector<uint8_t> single;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(list);
  while (*p) {
    if (*p == 0x1A && p[1] && p[2] && p[3]) {   // an escape: dropped
      p += 4;
      continue;
    }
    if (IsDBCSLeadByteEx(codePage ? codePage : CP_ACP, *p) && p[1]) {
      dbcs.push_back((uint16_t)((p[0] << 8) | p[1]));
      p += 2;
      continue;
    }
    single.push_back(*p++);
  }
  std::stable_sort(dbcs.begin(), dbcs.end());
  std::stable_sort(single.begin(), single.end());
  char* out = list;
  for (uint16_t d : dbcs) {
    *out++ = (char)(d >> 8);
    *out++ = (char)(d & 0xFF);
  }
  for (uint8_t s : single) *out++ = (char)s;
  *out = 0;
  return (int)dbcs.size() * 2;
}

static void ConvertList(const char* source, char* out, int size, UINT codePage) {
  WCHAR wide[256];
  int n = MultiByteToWideChar(CP_ACP, 0, source, -1, wide, 256);
  if (n <= 0 || WideCharToMultiByte(codePage, 0, wide, -1, out, size, nullptr, nullptr) <= 0) {
    snprintf(out, size, "%s", source);
    return;
  }
  out[size - 1] = 0;
}

void CopyLineBreakRules(ConfigFields* c, const EnvFields& e) {
  c->Burasage = e.Burasage;
  c->CRBurasage = e.CRBurasage;
  c->Wordwrap = e.Wordwrap;
  c->BurasageWidth = e.BurasageWidth;
  c->NoDiv = e.NoDiv;
  memcpy(c->TKin, e.TKin, sizeof(c->TKin));
  memcpy(c->BKin, e.BKin, sizeof(c->BKin));
  memcpy(c->BurasageStr, e.BurasageStr, sizeof(c->BurasageStr));
}

void SelectKinsokuChars(SettingsPart* part, UINT documentCodePage) {
  SettingsRecord* r = &part->live;
  FurtherSettings& f = r->further;
  const ConfigFields& c = r->fields.config;
  const EnvFields& e = r->fields.env;
  bool fromConfig = c.Kinsoku == 2;
  f.ActiveBurasage = fromConfig ? c.Burasage : e.Burasage;
  f.ActiveCRBurasage = fromConfig ? c.CRBurasage : e.CRBurasage;
  f.ActiveWordwrap = fromConfig ? c.Wordwrap : e.Wordwrap;
  f.ActiveBurasageWidth = fromConfig ? c.BurasageWidth : e.BurasageWidth;
  f.ActiveNoDiv = fromConfig ? c.NoDiv : e.NoDiv;
  const char* lists[3] = {fromConfig ? c.TKin : e.TKin, fromConfig ? c.BKin : e.BKin,
                          fromConfig ? c.BurasageStr : e.BurasageStr};
  char* converted[3] = {f.ConvertedTKin, f.ConvertedBKin, f.ConvertedBurasageStr};
  const int sizes[3] = {200, 60, 200};
  UINT acp = GetACP();
  bool convert = documentCodePage && documentCodePage != acp;
  f.ActiveCodePage = convert ? documentCodePage : acp;
  for (int i = 0; i < 3; i++) {
    if (convert) ConvertList(lists[i], converted[i], sizes[i], documentCodePage);
    else snprintf(converted[i], sizes[i], "%s", lists[i]);
    int dbcsBytes = SortKinsokuChars(f.ActiveCodePage, converted[i]);
    f.ActiveSingleStart[i] = (uint16_t)dbcsBytes;
    f.ActiveLastDbcs[i] = dbcsBytes ? (uint16_t)(((uint8_t)converted[i][dbcsBytes - 2]) |
                                                 ((uint8_t)converted[i][dbcsBytes - 1] << 8))
                                    : 0;
  }
}

void EffectiveWrapColumn(SettingsPart* part, int suspendWrap) {
  ConfigFields& c = part->live.fields.config;
  if (c.FormLine < c.FormLine2) c.FormLine2 = 0;
  if (c.TabMode == 1 || suspendWrap) {
    c.WrapColumn = 4000;
    c.EffectiveWrapColumn = 4000;
    return;
  }
  int wrap = c.WrapColumn;
  if (c.Kinsoku && c.Burasage) {
    wrap += c.BurasageWidth;
    if (c.CRBurasage) wrap++;
  }
  c.EffectiveWrapColumn = wrap;
}

int IsTsvMode(const SettingsPart* part) { return part->live.fields.config.TabMode == 1; }

// --- print settings --------------------------------------------------------------------------------

void ReadPrintSettings(SettingsPart*, PrintSettings* s) {
  HKEY key = OpenSettingsKey("Env", 0);
  s->fileName = (uint8_t)QuerySettingDword(key, "PFileName", 0);
  s->pageNumber = (uint8_t)QuerySettingDword(key, "PPageNo", 0);
  s->lineNumber = (uint8_t)QuerySettingDword(key, "PLineNo", 0);
  s->spacing = (uint8_t)QuerySettingDword(key, "PSpace", 0);
  s->top = (int32_t)QuerySettingDword(key, "PTopMargin", 20);
  s->bottom = (int32_t)QuerySettingDword(key, "PBottomMargin", 20);
  s->left = (int32_t)QuerySettingDword(key, "PLeftMargin", 20);
  s->right = (int32_t)QuerySettingDword(key, "PRightMargin", 20);
  ReadSettingString(key, "PFont", s->fontFace, sizeof(s->fontFace));
  s->charset = (int32_t)QuerySettingDword(key, "PFontCharSet", (DWORD)-1);
  s->fontSize = (int32_t)QuerySettingDword(key, "PFontSize", 0);
  if (s->fontSize == 0) s->fontSize = 9;
  s->fontTenths = (int32_t)QuerySettingDword(key, "PFontDecimal", 0);
  CloseSettingsKey(key);
}

void WritePrintSettings(SettingsPart*, const PrintSettings* s) {
  HKEY key = OpenSettingsKey("Env", 1);
  WriteSettingDword(key, "PFileName", s->fileName);
  WriteSettingDword(key, "PPageNo", s->pageNumber);
  WriteSettingDword(key, "PLineNo", s->lineNumber);
  WriteSettingDword(key, "PSpace", s->spacing);
  WriteSettingDword(key, "PTopMargin", (DWORD)s->top);
  WriteSettingDword(key, "PBottomMargin", (DWORD)s->bottom);
  WriteSettingDword(key, "PLeftMargin", (DWORD)s->left);
  WriteSettingDword(key, "PRightMargin", (DWORD)s->right);
  WriteSettingString(key, "PFont", s->fontFace);
  WriteSettingDword(key, "PFontCharSet", (DWORD)s->charset);
  WriteSettingDword(key, "PFontSize", (DWORD)s->fontSize);
  WriteSettingDword(key, "PFontDecimal", (DWORD)s->fontTenths);
  WriteSettingString(key, "PPrinterName", s->printerName);
  CloseSettingsKey(key);
}

// --- file-dialog filters ----------------------------------------------------------------------------

static const struct {
  const char* name;
  const char* extension;
  const char* wildcards;
} kDefaultSpecs[20] = {
    {"all files (*.*)", "", "*.*"},
    {"text files (*.txt)", "", "*.txt"},
    {"C language (*.c;*.cpp;*.h)", "", "*.c;*.cpp;*.h"},
    {"Assembly language (*.asm;*.inc)", "", "*.asm;*.inc"},
    {"HTML documents (*.htm;*.html)", "", "*.htm*"},
    {"Java language (*.java;*.h)", "", "*.java;*.h"},
    {"Vessa series (*.mac;*.tsc;*.scr)", "", "*.mac;*.tsc;*.scr;*.hilight"},
    {"all files (*.*)", "", "*.*"},
    {"text file (*.txt)", ".txt", "*.txt"},
    {"C source file (*.c)", ".c", "*.c"},
    {"C source file (*.cpp)", ".cpp", "*.cpp"},
    {"C header file (*.h)", ".h", "*.h"},
    {"Assembler source file (*.asm)", ".asm", "*.asm"},
    {"Assembler include file (*.inc)", ".inc", "*.inc"},
    {"HTML document (*.html)", ".html", "*.htm*"},
    {"HTML document (*.htm)", ".htm", "*.htm*"},
    {"Java source file (*.java)", ".java", "*.java"},
    {"Vessa macro file (*.mac)", ".mac", "*.mac"},
    {"TARNTERM script file (*.tsc)", ".tsc", "*.tsc"},
    {"no extension", ".", "*.*"},
};

int DefaultCustomSpecRow(int index, FilterRow* out) {
  if (index < 0 || index >= 20 || !out) return 0;
  memset(out, 0, sizeof *out);
  snprintf(out->name, sizeof out->name, "%s", kDefaultSpecs[index].name);
  snprintf(out->extension, sizeof out->extension, "%s", kDefaultSpecs[index].extension);
  snprintf(out->wildcards, sizeof out->wildcards, "%s", kDefaultSpecs[index].wildcards);
  return 1;
}

void LoadCustomSpecs(SettingsPart* part) {
  SettingsRecord* r = &part->live;
  if (r->filterRows) r->filterRows = static_cast<FilterRow*>(TW_FREE(r->filterRows));
  r->filterRowCount = 0;
  HKEY key = OpenSettingsKey("Env\\CustomSpec", 0);
  if (!key) {
    r->filterRows = static_cast<FilterRow*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(FilterRow) * 20));
    if (!r->filterRows) return;
    for (int i = 0; i < 20; i++) {
      snprintf(r->filterRows[i].name, 100, "%s", kDefaultSpecs[i].name);
      snprintf(r->filterRows[i].extension, 32, "%s", kDefaultSpecs[i].extension);
      snprintf(r->filterRows[i].wildcards, 100, "%s", kDefaultSpecs[i].wildcards);
    }
    r->filterRowCount = 20;
    r->openSpecNum = 7;
    r->saveasSpecNum = 13;
    r->commonSpecNum = 0;
    return;
  }
  r->openSpecNum = (int32_t)QuerySettingDword(key, "OpenSpecNum", 0);
  r->saveasSpecNum = (int32_t)QuerySettingDword(key, "SaveasSpecNum", 0);
  r->commonSpecNum = (int32_t)QuerySettingDword(key, "CommonSpecNum", 0);
  int n = (int)QuerySettingDword(key, "SpecNum", 0);
  if (n < 0) n = 0;
  if (n > 1000) n = 1000;
  if (n > 0) r->filterRows = static_cast<FilterRow*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(FilterRow) * n));
  if (!r->filterRows) n = 0;
  for (int i = 0; i < n; i++) {
    char name[32];
    FilterRowValueName(name, sizeof name, i, "Name");
    ReadSettingStringWide(key, name, r->filterRows[i].name, 100);
    FilterRowValueName(name, sizeof name, i, "Ext");
    ReadSettingString(key, name, r->filterRows[i].extension, 32);
    FilterRowValueName(name, sizeof name, i, "Wildcard");
    ReadSettingString(key, name, r->filterRows[i].wildcards, 100);
  }
  r->filterRowCount = n;
  // The dialogs take the open rows first, then the save-as rows, then the common ones;
  // stored counts that would run past the rows read are cut to them.
  int left = n;
  for (int32_t* count : {&r->openSpecNum, &r->saveasSpecNum, &r->commonSpecNum}) {
    *count = std::min(std::max(*count, 0), left);
    left -= *count;
  }
  CloseSettingsKey(key);
}

void FilterRowValueName(char* out, size_t size, int row, const char* field) {
  // The name saved settings already hold: the filter rows' fixed prefix, the row's three
  // digits and the field. It is part of the stored format and stays as it is.
  snprintf(out, size, "Spec%03d%s", row, field);
}

void SaveCustomSpecs(SettingsPart* part) {
  SettingsRecord* r = &part->live;
  HKEY key = OpenSettingsKey("Env\\CustomSpec", 1);
  if (!key) return;
  WriteSettingDword(key, "SpecNum", (DWORD)r->filterRowCount);
  WriteSettingDword(key, "OpenSpecNum", (DWORD)r->openSpecNum);
  WriteSettingDword(key, "SaveasSpecNum", (DWORD)r->saveasSpecNum);
  WriteSettingDword(key, "CommonSpecNum", (DWORD)r->commonSpecNum);
  for (int i = 0; i < r->filterRowCount; i++) {
    char name[32];
    FilterRowValueName(name, sizeof name, i, "Name");
    WriteSettingStringWide(key, name, r->filterRows[i].name);
    FilterRowValueName(name, sizeof name, i, "Ext");
    WriteSettingString(key, name, r->filterRows[i].extension);
    FilterRowValueName(name, sizeof name, i, "Wildcard");
    WriteSettingString(key, name, r->filterRows[i].wildcards);
  }
  CloseSettingsKey(key);
}

// --- single values ------------------------------------------------------------------------------------

static void WriteEnvDword(const char* name, DWORD value) {
  HKEY key = OpenSettingsKey("Env", 1);
  WriteSettingDword(key, name, value);
  CloseSettingsKey(key);
}

void SaveBrowserMailer(SettingsPart* part) {
  const EnvFields& e = part->live.fields.env;
  HKEY key = OpenSettingsKey("Env", 1);
  WriteSettingDword(key, "Mybrowser", e.Mybrowser);
  WriteSettingDword(key, "Mymailer", e.Mymailer);
  WriteSettingStringWide(key, "MybrowserPath", e.MybrowserPath);
  WriteSettingStringWide(key, "MymailerPath", e.MymailerPath);
  CloseSettingsKey(key);
}

void SaveToolbarEnv(SettingsPart* part) {
  const EnvFields& e = part->live.fields.env;
  HKEY key = OpenSettingsKey("Env", 1);
  WriteSettingStringWide(key, "TbDesignModule", e.TbDesignModule);
  WriteSettingDword(key, "UseTbDesignModule", e.UseTbDesignModule);
  WriteSettingDword(key, "TbFlat", PackTbFlat(&e));
  WriteSettingDword(key, "TbTarnmbarDll64", e.TbTarnmbarDll64);
  CloseSettingsKey(key);
}

void SaveSortByName(SettingsPart* part) { WriteEnvDword("SortByName", part->SortByName); }

void SaveGrepDlg(SettingsPart* part, HKEY key) {
  const EnvFields& e = part->live.fields.env;
  WriteSettingDword(key, "GrepDlg", PackGrepDlg(&e));
  WriteSettingString(key, "GrepSkipExt", e.GrepSkipExt);
}

void SetJreDll64(SettingsPart* part, const char* name) {
  EnvFields& env = part->live.fields.env;
  snprintf(env.JreDll64, sizeof env.JreDll64, "%s", name ? name : "");
  if (part->host.setRegexLibraryName) part->host.setRegexLibraryName(&part->host, env.JreDll64);
}

void SaveJreDll64(SettingsPart* part) {
  HKEY key = OpenSettingsKey("Env", 1);
  WriteSettingString(key, "JreDll64", part->live.fields.env.JreDll64);
  CloseSettingsKey(key);
}

void FormatTabEditFont(char* out, int32_t tenths, const char* face) {
  if (!face || !face[0]) {
    out[0] = 0;
    return;
  }
  sprintf(out, "%d.%d,%.31s", tenths / 10, tenths % 10, face);
}

void ParseTabEditFont(const char* text, int32_t* tenths, char* face) {
  *tenths = 0;
  face[0] = 0;
  const char* p = text;
  // Sizes are small; digits beyond a sane point size are read and dropped.
  int whole = 0;
  for (; *p >= '0' && *p <= '9'; p++)
    if (whole < 100000) whole = whole * 10 + (*p - '0');
  int value = whole * 10;
  if (*p == '.') {
    p++;
    int tenths = 0;
    for (; *p >= '0' && *p <= '9'; p++)
      if (tenths < 100000) tenths = tenths * 10 + (*p - '0');
    value += tenths;
    while (*p && *p != ',') p++;
  } else {
    while (*p && *p != ',') p++;
  }
  if (*p == ',') snprintf(face, 32, "%s", p + 1);
  *tenths = value;
}

static int CommonControlsVersion(const SettingsHost& host) {
  return host.commonControlsVersion ? host.commonControlsVersion(&host) : 0x0600;
}

void LoadTabEditEnv(SettingsPart* part, HKEY key) {
  EnvFields& e = part->live.fields.env;
  uint32_t commFrame = 0;
  if (!(part->host.sharedCommFrame && part->host.sharedCommFrame(&part->host, &commFrame)))
    commFrame = QuerySettingDword(key, "TabEditCommFrame", 0);
  e.TabEditCommFrameInv = !(commFrame & 1);
  uint32_t v = QuerySettingDword(key, "TabEdit", 0);
  int version = CommonControlsVersion(part->host);
  if (version <= 0x0400) v &= ~1u;
  if (version < 0x0446 || ((v >> 28) & 7) > 2) v &= ~(7u << 28);
  e.TabEdit = v;
  static const uint16_t kMouse[5] = {342, 0xFFFF, 0, 120, 61};
  memcpy(e.TabEditMouse, kMouse, sizeof(kMouse));
  ReadSettingBinary(key, "TabEditMouse", e.TabEditMouse, 10, nullptr);
  char font[80];
  ReadSettingString(key, "TabEditFont", font, sizeof(font));
  ParseTabEditFont(font, &e.TabEditFontSize, e.TabEditFontFace);
  uint32_t ex[2] = {0, 0x40C0FF};
  ReadSettingBinary(key, "TabEditEx", ex, 8, nullptr);
  e.TabEditExWord = ex[0];
  e.TabEditExColour = ex[1];
  e.TabEditEx2 = QuerySettingDword(key, "TabEditEx2", 0);
  if (part->host.setOwnCaretMode)
    part->host.setOwnCaretMode(&part->host,
                               (e.TabEdit & 1) && e.TabEditCommFrameInv && !(e.SpecialFlags & SPECIAL_NO_OWN_CARET));
}

void SaveTabEditEnv(SettingsPart* part, HKEY key) {
  const EnvFields& e = part->live.fields.env;
  // The live flag is the mode this process runs in: a stored value is a mode chosen for the
  // next start (or the one this process fell back from), which a save must not undo.
  constexpr uint32_t kAbsent = 0xDEADBEEF;
  if (QuerySettingDword(key, "TabEditCommFrame", kAbsent) == kAbsent)
    WriteSettingDword(key, "TabEditCommFrame", e.TabEditCommFrameInv ? 0 : 1);
  WriteSettingDword(key, "TabEdit", e.TabEdit);
  if (part->host.setSharedTabMode) part->host.setSharedTabMode(&part->host, e.TabEdit & 1);
  WriteSettingBinary(key, "TabEditMouse", e.TabEditMouse, 10);
  char font[80];
  FormatTabEditFont(font, e.TabEditFontSize, e.TabEditFontFace);
  WriteSettingString(key, "TabEditFont", font);
  uint32_t ex[2] = {e.TabEditExWord, e.TabEditExColour};
  WriteSettingBinary(key, "TabEditEx", ex, 8);
  WriteSettingDword(key, "TabEditEx2", e.TabEditEx2);
}

void SaveStatusBarInfo(SettingsPart* part, HKEY key, int openOwnKey) {
  const EnvFields& e = part->live.fields.env;
  char text[17 * 8 + 1];
  FormatStatusBarInfo(text, sizeof(text), e.StatusBarOptions, e.StatusBarOrder);
  HKEY own = openOwnKey ? OpenSettingsKey("Env", 1) : key;
  WriteSettingString(own, "StatusBarInfo", text);
  if (openOwnKey) CloseSettingsKey(own);
}

void DefaultStatusBarItems(uint8_t* items, int size, int32_t order[17]) {
  memset(items, 0, size);
  if (size >= 17) {
    items[0] = 1;
    items[1] = 3;
    items[2] = 1;
    items[4] = 1;
    items[5] = 1;
    items[14] = 3;
  }
  static const int32_t kOrder[17] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 10, 11, 12, 13, 14, 16};
  memcpy(order, kOrder, sizeof(kOrder));
}

void StatusBarOrderToPositions(const int32_t order[17], int32_t positions[17]) {
  for (int i = 0; i < 17; i++) positions[i] = 0;
  for (int i = 0; i < 17; i++)
    if (order[i] >= 0 && order[i] < 17) positions[order[i]] = i;
}

DWORD ReadRegVer() {
  HKEY key = OpenSettingsKey(nullptr, 0);
  DWORD v = QuerySettingDword(key, "RegVer", 0);
  CloseSettingsKey(key);
  return v;
}

void WriteRegVer(DWORD value) {
  HKEY key = OpenSettingsKey(nullptr, 1);
  WriteSettingDword(key, "RegVer", value);
  CloseSettingsKey(key);
}

DWORD ReadHangCheckVer() {
  HKEY key = OpenSettingsKey(nullptr, 0);
  DWORD v = QuerySettingDword(key, "HangCheckVer", (DWORD)-1);
  CloseSettingsKey(key);
  return v;
}

void WriteHangCheck(DWORD value, int noFlush) {
  HKEY key = OpenSettingsKey(nullptr, 1);
  if (!key) return;
  RegistryApi.DeleteValue(key, "HangCheck");
  WriteSettingDword(key, "HangCheckVer", value);
  // The INI library writes at close; the system registry is flushed on request.
  if (!noFlush && !g_fRegIni) RegFlushKey(key);
  CloseSettingsKey(key);
}

void WriteHangCheckMark(DWORD mark) {
  const DWORD count = SwapFileCountOf(ReadHangCheckVer());
  WriteHangCheck(mark == 0xFFFFFFFFu && count == 0 ? mark : (mark & 0xFFFF0000u) | count, 0);
}

void AdjustSwapFileCount(int delta) {
  const DWORD value = ReadHangCheckVer();
  // Counting from the clean mark keeps its high bits: the start it speaks of went well.
  const DWORD high = value & 0xFFFF0000u;
  // Never below 0: a count that wrapped would ask after a clean end about files left.
  const int64_t moved = static_cast<int64_t>(SwapFileCountOf(value)) + delta;
  const DWORD count = moved < 0 ? 0 : moved > 0xFFFF ? 0xFFFF : static_cast<DWORD>(moved);
  WriteHangCheck(high == 0xFFFF0000u && count == 0 ? 0xFFFFFFFFu : high | count, 1);
}

// --- folders ------------------------------------------------------------------------------------------

static int MakeFolderCurrent(const char* stored) {
  char program[260];
  GetProgramFolder(program);
  WCHAR wide[MAX_PATH * 2], expanded[MAX_PATH * 2];
  if (!stored[0]) {
    MultiByteToWideChar(CP_ACP, 0, program, -1, wide, MAX_PATH * 2);
    return SetCurrentDirectoryW(wide) != 0;
  }
  WIDETEXT text;
  DWORD n = ExpandEnvironmentStringsW(WideTextOf(&text, stored), expanded, MAX_PATH * 2);
  if (n == 0 || n > MAX_PATH * 2) return 0;
  bool unc = expanded[0] == L'\\' && expanded[1] == L'\\';
  if (!unc && expanded[1] != L':') {
    // Relative to the program folder.
    MultiByteToWideChar(CP_ACP, 0, program, -1, wide, MAX_PATH * 2);
    SetCurrentDirectoryW(wide);
  }
  return SetCurrentDirectoryW(expanded) != 0;
}

int ChangeDirToMacroFolder(SettingsPart* part) { return MakeFolderCurrent(part->live.fields.env.MacroPath); }

int MacroFolderPath(const SettingsPart* part, char* out, int size) {
  if (!out || size <= 0) return 0;
  out[0] = 0;
  char program[260];
  GetProgramFolder(program);
  const char* stored = part->live.fields.env.MacroPath;
  WCHAR expanded[MAX_PATH * 2], joined[MAX_PATH * 3], full[MAX_PATH * 2];
  if (!stored[0]) {
    MultiByteToWideChar(CP_ACP, 0, program, -1, joined, MAX_PATH * 3);
  } else {
    WIDETEXT text;
    DWORD n = ExpandEnvironmentStringsW(WideTextOf(&text, stored), expanded, MAX_PATH * 2);
    if (n == 0 || n > MAX_PATH * 2) return 0;
    const bool unc = expanded[0] == L'\\' && expanded[1] == L'\\';
    if (unc || expanded[1] == L':') {
      wcscpy(joined, expanded);
    } else {
      MultiByteToWideChar(CP_ACP, 0, program, -1, joined, MAX_PATH);
      if (wcslen(joined) + 1 + wcslen(expanded) >= MAX_PATH * 3) return 0;
      wcscat(joined, L"\\");
      wcscat(joined, expanded);
    }
  }
  DWORD n = GetFullPathNameW(joined, MAX_PATH * 2, full, nullptr);
  if (n == 0 || n >= MAX_PATH * 2) return 0;
  const DWORD a = GetFileAttributesW(full);
  if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_DIRECTORY)) return 0;
  return WideCharToMultiByte(CP_ACP, 0, full, -1, out, size, nullptr, nullptr) > 0;
}

int ChangeDirToSettingFolder(SettingsPart*) {
  char folder[260];
  ReadSettingPath(folder, sizeof(folder));
  return MakeFolderCurrent(folder);
}

static std::wstring g_appDataForTest;

void SetAppDataFolderForTest(const char* folder) {
  WIDETEXT w;
  g_appDataForTest = folder ? WideTextOf(&w, folder) : L"";
}

static int AppDataFolder(char* path, int create, const WCHAR* last) {
  WCHAR wide[MAX_PATH + 64];
  if (!g_appDataForTest.empty()) {
    if (g_appDataForTest.size() >= MAX_PATH) return 0;
    wcscpy(wide, g_appDataForTest.c_str());
  } else if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, wide))) {
    return 0;
  }
  const WCHAR* levels[3] = {L"\\Orvande", L"\\Tarnwick", last};
  for (const WCHAR* level : levels) {
    if (wcslen(wide) + wcslen(level) >= MAX_PATH) return 0;
    wcscat(wide, level);
    if (create) CreateDirectoryW(wide, nullptr);
  }
  int n = WideToInternalN(path, wide, 259);
  path[n < 259 ? n : 259] = 0;
  return 1;
}

int AppDataMacroFolder(char* path, int create) { return AppDataFolder(path, create, L"\\Macro"); }
int AppDataSettingFolder(char* path, int create) { return AppDataFolder(path, create, L"\\Setting"); }

int CopyProgramFileTo(const char* name, const char* folder) {
  char source[600], target[600];
  GetProgramFolder(source);
  strncat(source, name, sizeof(source) - strlen(source) - 1);
  snprintf(target, sizeof(target), "%s%s%s", folder, folder[0] && folder[strlen(folder) - 1] != '\\' ? "\\" : "", name);
  WIDETEXT s, t;
  return CopyFileW(WideTextOf(&s, source), WideTextOf(&t, target), TRUE) != 0;
}

static const char* const kShippedUserFiles[] = {
    "DEFAULT.KEY",      "OLD.KEY",          "VZLIKE.KEY",            "C-header.hilight",
    "C-simple.hilight", "C-function.hilight", "Tarnwick_Mac1.hilight", "NIFTY.hilight",
    "ResourceFile.hilight", "VisualBasic.hilight"};

void SetUpUserFolders(SettingsPart* part) {
  if (g_fRegIni || !IsVistaOrLater(&part->host)) return;
  char folder[260];
  if (!part->live.fields.env.MacroPath[0] && AppDataMacroFolder(folder, 1)) WriteMacroPath(part, folder);
  char setting[260];
  ReadSettingPath(setting, sizeof(setting));
  if (setting[0] || !AppDataSettingFolder(folder, 1)) return;
  WriteSettingPathValue(part, folder);
  for (const char* name : kShippedUserFiles) CopyProgramFileTo(name, folder);
}

static int FolderExists(const char* path) {
  WIDETEXT w;
  DWORD a = GetFileAttributesW(WideTextOf(&w, path));
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

static void WarnMissing(const char* format, const char* folder) {
  char text[600];
  snprintf(text, sizeof(text), format, folder);
  PlatformMessageBoxA(nullptr, text, "Vessa", MB_OK | MB_ICONWARNING);
}

void CheckSettingFolders(SettingsPart* part, const char* defaultFolder) {
  if (defaultFolder && defaultFolder[0] && !FolderExists(defaultFolder))
    WarnMissing("Not exist [Other]-[Environment]-[File]-[Default folder]\n\n%s", defaultFolder);
  const char* macro = part->live.fields.env.MacroPath;
  if (macro[0] && !FolderExists(macro))
    WarnMissing("Not exist [Other]-[Environment]-[Environment]-[Macro file folder]\n\n%s", macro);
  char setting[260];
  ReadSettingPath(setting, sizeof(setting));
  if (setting[0] && !FolderExists(setting))
    WarnMissing("Not exist [Other]-[Environment]-[Environment]-[Setting file folder]\n\n%s", setting);
}

// --- configuration values and small packings -----------------------------------------------------------


void SaveResidentPos(SettingsPart* part) {
  HKEY key = OpenSettingsKey("Env", 1);
  WriteSettingDword(key, "TsrX", (DWORD)part->TsrX);
  WriteSettingDword(key, "TsrY", (DWORD)part->TsrY);
  CloseSettingsKey(key);
}

void SaveTabEditCommFrame(SettingsPart*, int commonFramesOn) { WriteEnvDword("TabEditCommFrame", commonFramesOn ? 0 : 1); }

static HKEY OpenConfigKey(const char* config, int create) {
  char path[300];
  ConfigKeyPath(path, config, 0);
  return OpenSettingsKey(path, create);
}

void WriteHilightListSetting(SettingsPart* part, const char* config) {
  HKEY key = OpenConfigKey(config, 1);
  WriteSettingDword(key, "HilightList", part->live.fields.config.HilightList);
  CloseSettingsKey(key);
}

void ReadHilightListSetting(SettingsPart* part, const char* config) {
  HKEY key = OpenConfigKey(config, 0);
  part->live.fields.config.HilightList = QuerySettingDword(key, "HilightList", 0) & ~(1u << 21);
  CloseSettingsKey(key);
}

DWORD ReadFiletypeCharcode(const SettingsHost* host, const char* config, int* option) {
  HKEY key = OpenConfigKey(config, 0);
  DWORD v = QuerySettingDword(key, "FiletypeCharcode", 0);
  CloseSettingsKey(key);
  int kind = (int)(v & 0x3F);
  bool unicode = host && host->isUnicodeEncodingKind && host->isUnicodeEncodingKind(host, kind) && kind != 5;
  if (option) *option = unicode ? (int)((v >> 16) & 3) : 0;
  return v;
}

void ApplyTategakiFlags(SettingsPart* part, uint32_t flags) {
  ConfigFields& c = part->live.fields.config;
  for (int i = 0; i < 8; i++) c.Tategaki[i] = (uint8_t)(((flags >> i) & 1) ^ (i == 5 ? 1 : 0));
  c.TategakiToggled = 0;
  if (part->host.refreshVerticalWriting) part->host.refreshVerticalWriting(&part->host);
}

uint32_t TategakiFlags(SettingsPart* part, HKEY key, int useStored) {
  const ConfigFields& c = part->live.fields.config;
  uint32_t flags = 0;
  for (int i = 0; i < 8; i++)
    if ((c.Tategaki[i] != 0) ^ (i == 5)) flags |= 1u << i;
  if (useStored && c.TategakiToggled) {
    // A temporary toggle of this window does not change the stored switch.
    flags = (flags & ~1u) | (QuerySettingDword(key, "Tategaki", 0) & 1);
  }
  return flags;
}

void DefaultAutocompConfig(SettingsPart* part) {
  uint8_t* b = part->live.fields.config.AutocompConfig;
  uint8_t keep30 = b[30];
  memset(b, 0, 36);
  b[0] = 36;
  b[6] = 1;
  b[21] = 1;
  b[30] = keep30;
}

void BuildQuoteChars(SettingsPart* part) {
  ConfigFields& c = part->live.fields.config;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(c.BquoteInclude);
  int n = 0;
  while (*p && n < 255) {
    if (IsDBCSLeadByte(*p) && p[1]) {
      c.QuoteChars[n++] = (uint16_t)(p[0] | (p[1] << 8));
      p += 2;
    } else {
      c.QuoteChars[n++] = *p++;
    }
  }
  c.QuoteChars[n] = 0;
}

int IsStatusBarShown(const SettingsPart* part, int networkBrowseMode) {
  const EnvFields& e = part->live.fields.env;
  if (networkBrowseMode == 2 && e.TwnetexDetail[6]) return 1;   // bit 22 of TwnetexDetail
  return e.StatusBar;
}

int IsStatusBarDocking(const SettingsPart* part, int networkBrowseMode) {
  const EnvFields& e = part->live.fields.env;
  if (networkBrowseMode == 2 && e.TwnetexDetail[6]) return 0;
  return e.DockingStatusBar;
}

int GetDupOpenMode(const SettingsPart* part, int windowOverride, int sendMode, int sharedOverride) {
  if (windowOverride) return windowOverride - 1;
  if (sendMode && sharedOverride) return sharedOverride - 1;
  return part->live.fields.env.DupOpen;
}

int EffectiveSelectFound(const SettingsPart* part, int sendMode, int forcingFlag, int macroSelectionBits) {
  int v = part->live.fields.env.SelectFound;
  if (v == 2) v = 0;
  if (!sendMode) {
    if (forcingFlag) v = 1;
  } else if (macroSelectionBits & 3) {
    v = (macroSelectionBits & 3) - 1;
  }
  return v;
}

// --- open filter, outline predicates -------------------------------------------------------------------

void ReadOpenFilterSpec(SettingsPart*, char* patterns260) {
  strcpy(patterns260, "*.txt;*.log;*.htm*;*.mac;*.cpp;*.c;*.h");
  HKEY key = OpenSettingsKey("Env", 0);
  LoadSettingString(key, "Spec", patterns260, 260);
  CloseSettingsKey(key);
}

void WriteOpenFilterSpec(SettingsPart*, const char* patterns260) {
  // the field is shared with other processes: it need not hold its terminator
  char patterns[260];
  snprintf(patterns, sizeof(patterns), "%.259s", patterns260);
  HKEY key = OpenSettingsKey("Env", 1);
  WriteSettingString(key, "Spec", patterns);
  CloseSettingsKey(key);
}

int IsHeadlineBarShown(const SettingsPart* part, const OutlineWindowStates* w) {
  uint32_t bar = part->live.fields.config.OutlineBar;
  if (bar & 1) return 1;
  if (!(bar & 2) && (w->rangeEdit || w->dividedTwoWindows || w->outlineObjectBoth)) return 1;
  if (w->largeFilePart) return 1;
  return w->comparing && w->compareDisplayOn;
}

int IsOutlineStateActive(const SettingsPart* part, const OutlineWindowStates* w) {
  const ConfigFields& c = part->live.fields.config;
  if (c.Outline || (c.OutlineBar & 1)) return 1;
  if (!(c.OutlineBar & 2) && (w->rangeEdit || w->dividedTwoWindows)) return 1;
  if (((c.Folding >> 24) & 0x3F) != 0 && !(c.Folding & 0x20)) return 1;
  return w->largeFilePart || w->foldCount != 0;
}

// --- icons ---------------------------------------------------------------------------------------------


// The default value of a key of HKEY_CLASSES_ROOT: association data of the system,
// not part of the settings tree.
static int ClassesDefault(const char* subkey, char* out, int size) {
  out[0] = 0;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, subkey, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  DWORD type = 0, bytes = (DWORD)size - 1;
  LONG r = RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(out), &bytes);
  RegCloseKey(key);
  if (r != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
    out[0] = 0;
    return 0;
  }
  out[bytes < (DWORD)size ? bytes : (DWORD)size - 1] = 0;
  return out[0] != 0;
}

static int PathExists(const char* path) {
  WIDETEXT w;
  return GetFileAttributesW(WideTextOf(&w, path)) != INVALID_FILE_ATTRIBUTES;
}

static void ProgramFile(char* out, int size) {
  WCHAR wide[MAX_PATH];
  GetModuleFileNameW(nullptr, wide, MAX_PATH);
  int n = WideToInternalN(out, wide, size - 1);
  out[n < size ? n : size - 1] = 0;
}

int DocumentShellIcon(SettingsPart* part, const char* extension, const char* fileName, int documentMode) {
  FurtherSettings& f = part->live.further;
  int result = 2;
  if (extension && extension[0] && fileName && fileName[0] && documentMode != 2) {
    char progId[260];
    if (ClassesDefault(extension, progId, sizeof(progId)) && _strnicmp(progId, "tarnwick", 8) != 0) {
      char iconKey[300], location[300], file[300];
      snprintf(iconKey, sizeof(iconKey), "%s\\DefaultIcon", progId);
      if (ClassesDefault(iconKey, location, sizeof(location))) {
        int index = ParseIconLocation(location, file, sizeof(file));
        if (PathExists(file)) {
          snprintf(f.IconFile, sizeof(f.IconFile), "%s", file);
          f.IconIndex = index;
          result = 1;
        }
      }
    }
  }
  if (result == 2) {
    ProgramFile(f.IconFile, sizeof(f.IconFile));
    f.IconIndex = 1;
  }
  f.IconIsOwn = result == 2;
  if (part->host.updateWindowIcon) part->host.updateWindowIcon(&part->host);
  return result;
}

int OwnIconResourceId(int index) {
  if (index < 0 || index >= 20) return -1;
  if (index >= 1 && index <= 12) return 100 + index;
  return 0;
}

HICON ExtractDocumentIcon(const char* file, int index, int ownIcons, HMODULE ownIconModule, OwnIconMemory* memory) {
  char lower[300];
  snprintf(lower, sizeof(lower), "%s", file);
  CharLowerA(lower);
  if (ownIcons && strstr(lower, "vessa.exe") && index >= 0 && index < 20) {
    if (memory && memory->state[index] == 2) return nullptr;
    HICON icon = nullptr;
    int id = OwnIconResourceId(index);
    if (id > 0)
      icon = static_cast<HICON>(LoadImageW(ownIconModule, MAKEINTRESOURCEW(id), IMAGE_ICON,
                                           GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    if (memory) memory->state[index] = icon ? 1 : 2;
    return icon;
  }
  HICON small = nullptr;
  WIDETEXT w;
  ExtractIconExW(WideTextOf(&w, file), index, nullptr, &small, 1);
  return small;
}

HICON DefaultDocumentIcon() {
  typedef HRESULT(WINAPI * StockIconFn)(int id, UINT flags, SHSTOCKICONINFO* info);
  static StockIconFn stockIcon = reinterpret_cast<StockIconFn>(
      reinterpret_cast<void*>(GetProcAddress(LoadLibraryW(L"shell32.dll"), "SHGetStockIconInfo")));
  if (stockIcon) {
    SHSTOCKICONINFO info = {sizeof(info)};
    if (SUCCEEDED(stockIcon(0 /* document without association */, SHGSI_ICON | SHGSI_SMALLICON, &info)) && info.hIcon)
      return info.hIcon;
  }
  WCHAR system[MAX_PATH];
  GetSystemDirectoryW(system, MAX_PATH);
  wcscat(system, L"\\shell32.dll");
  HICON small = nullptr;
  if (ExtractIconExW(system, 0, nullptr, &small, 1) && small) return small;
  return LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(238));
}

HICON FileIconFromShell(const char* path) {
  if (!path || (path[0] == '\\' && path[1] == '\\')) return nullptr;
  if (path[0] && path[1] == ':') {
    char root[4] = {path[0], ':', '\\', 0};
    if (GetDriveTypeA(root) != DRIVE_FIXED) return nullptr;
  }
  UINT old = SetErrorMode(SEM_FAILCRITICALERRORS);
  SHFILEINFOW info = {};
  WIDETEXT w;
  SHGetFileInfoW(WideTextOf(&w, path), 0, &info, sizeof(info), SHGFI_ICON | SHGFI_SMALLICON);
  SetErrorMode(old);
  return info.hIcon;
}

static const char* ExtensionOf(const char* name) {
  const char* dot = nullptr;
  for (const char* p = name; *p; p++) {
    if (*p == '\\') dot = nullptr;
    else if (*p == '.') dot = p;
    else if (IsDBCSLeadByte((BYTE)*p) && p[1]) p++;
  }
  return dot;
}

// The icon a registered extension gives, or null when the extension is not registered.
static HICON RegisteredIcon(const char* extension, const char* name, int* registered, OwnIconMemory* memory) {
  char progId[260];
  *registered = ClassesDefault(extension, progId, sizeof(progId));
  if (!*registered) return nullptr;
  char subkey[300], value[300];
  snprintf(subkey, sizeof(subkey), "%s\\ShellEx\\IconHandler", progId);
  if (!ClassesDefault(subkey, value, sizeof(value))) {
    snprintf(subkey, sizeof(subkey), "%s\\DefaultIcon", progId);
    if (ClassesDefault(subkey, value, sizeof(value))) {
      char file[300];
      int index = ParseIconLocation(value, file, sizeof(file));
      if (HICON icon = ExtractDocumentIcon(file, index, 1, GetModuleHandleW(nullptr), memory)) return icon;
    }
  }
  SHFILEINFOW info = {};
  WIDETEXT w;
  SHGetFileInfoW(WideTextOf(&w, name), FILE_ATTRIBUTE_NORMAL, &info, sizeof(info),
                 SHGFI_ICON | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES);
  if (info.hIcon) return info.hIcon;
  return LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(238));
}

HICON DocumentIcon(SettingsPart* part, const char* fileName, const char* extensionKey, int forbidShellLookup,
                   OwnIconMemory* memory) {
  const char* name = fileName && fileName[0] ? fileName : (extensionKey ? extensionKey : "");
  const char* extension = ExtensionOf(name);
  int registered = 0;
  if (extension) {
    if (HICON icon = RegisteredIcon(extension, name, &registered, memory)) return icon;
  }
  if (!registered && extensionKey && extensionKey[0] && (!extension || lstrcmpiA(extension, extensionKey) != 0)) {
    if (HICON icon = RegisteredIcon(extensionKey, name, &registered, memory)) return icon;
  }
  if (!registered && !forbidShellLookup && part) {
    DocumentShellIcon(part, extension ? extension : extensionKey, name, 0);
    if (HICON icon = ExtractDocumentIcon(part->live.further.IconFile, part->live.further.IconIndex, 1,
                                         GetModuleHandleW(nullptr), memory))
      return icon;
  }
  return DefaultDocumentIcon();
}


int UpdateFontFaceForEncoding(SettingsPart* part, int currentEncoding) {
  ConfigFields& c = part->live.fields.config;
  int kind = currentEncoding;
  if (!kind) kind = (int)(c.FiletypeCharcode & 0x3F);
  if (!kind) kind = 1;
  const SettingsHost& host = part->host;
  if (!host.encodingKindToCharset || !host.charsetToFontSlot) return 0;
  int charset = host.encodingKindToCharset(&host, kind);
  if (charset == c.FontFaceCharset) return 0;
  int slot = host.charsetToFontSlot(&host, charset);
  c.FontFaceCharset = charset;
  if (slot < 0 || slot >= 20 || !c.FontInternational[slot][0]) return 0;
  if (strncmp(c.FontFace, c.FontInternational[slot], sizeof(c.FontFace)) == 0) return 0;
  memcpy(c.FontFace, c.FontInternational[slot], sizeof(c.FontFace));
  return 1;
}
