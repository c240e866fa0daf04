/*
 * Creates the built-in configurations, maintains the keys that tie extensions and special kinds to
 * configuration names, and marks stored settings around a restore. Built-in rows are expanded into
 * the window's live record, saved from there, and the live record is then put back. Associations
 * are plain subkeys whose default value is a configuration name, so removing or renaming a
 * configuration means searching them for that name. For a restore, MarkAssociationsForRestore must
 * run first and SweepAssociationsAfterRestore afterwards, since the value type written by the
 * first is what the second looks for.
 */
#include "config/DefaultConfigs.h"
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>
#include "config/ConfigChoice.h"
#include "config/Colors.h"
#include "config/FileTypeConfig.h"
#include "config/HilightText.h"
#include "config/SettingsAccessors.h"
#include "config/SettingsStore.h"
#include "platform/CheckedAlloc.h"

const char kConfigNameC[] = "C source file";
const char kConfigNameText[] = "Text file";
const char kConfigNameHtml[] = "HTML file";
const char kConfigNameWeb[] = "Skyvane Explorer";
const char kConfigNameBinary[] = "Binary mode";
const char kConfigNamePerl[] = "Perl";


namespace {

// The table below fills these fields by position, so moving or inserting a field shifts the
// meaning of the values in its rows. In the C row, for instance, 10 is the point size and the
// following 1 picks colour 0x000080.
struct DefaultConfigRow {
  const char* name;
  const char* face;
  int32_t points;
  uint8_t curLineColour;   // index into kStandardColours
  uint8_t underLine, hilight, hideCR, hideEOF;
  int32_t tab, orikaeshi;
  uint8_t lf, tabRuler, freeCursor, saveLastPos, indent, blockquote, kinsoku, showTab, showBox, showLineNo;
  uint8_t correctLineNo, backup, colorUrl, colorFN, language, fromResource;
  const char* hilightName;
};

const uint32_t kStandardColours[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                       0x808000, 0x808080, 0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF,
                                       0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

// CreateDefaultConfigs addresses rows by index: 0-2 for a first start, 3 for web, 4 for binary and
// 5 for Perl. Reordering rows requires changing its ranges too.
const DefaultConfigRow kDefaultConfigTable[6] = {
    {kConfigNameC, "FixedSys", 10, 1, 0, 1, 0, 0, 4, 200, 0, 1, 0, 1, 7, 0, 0, 1, 1, 1, 1, 1, 0, 0, 5, 0,
     "C-function.hilight"},
    {kConfigNameText, "FixedSys", 12, 0, 0, 0, 0, 0, 8, 80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, nullptr},
    {kConfigNameHtml, "FixedSys", 12, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1, 0, nullptr},
    {kConfigNameWeb, "FixedSys", 9, 0, 0, 0, 1, 1, 4, 0, 4, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 1, 1, 23, 0, nullptr},
    {kConfigNameBinary, "FixedSys", 12, 0, 0, 0, 0, 0, 4, 80, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0,
     nullptr},
    {kConfigNamePerl, "FixedSys", 10, 1, 0, 1, 0, 0, 4, 200, 0, 1, 0, 1, 1, 0, 0, 1, 1, 1, 1, 1, 0, 0, 9, 1,
     "PERL.HILIGHT"},
};

struct Association {
  const char* extension;
  const char* config;
};
// Membership here also decides IsBuiltinAssociation, and with it whether a lookup may trigger
// first-start creation and whether a removed association keeps an empty key.
const Association kDefaultAssociationTable[8] = {
    {".cpp", kConfigNameC}, {".c", kConfigNameC},       {".h", kConfigNameC},   {".cs", kConfigNameC},
    {".html", kConfigNameHtml}, {".htm", kConfigNameHtml}, {".pl", kConfigNamePerl}, {".pm", kConfigNamePerl},
};

// The invariant locale keeps the result independent of the user's language settings.
bool NoCaseEqual(const char* a, const char* b) { return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a, -1, b, -1) == CSTR_EQUAL; }

bool NoCasePrefix(const char* text, const char* prefix) {
  size_t n = strlen(prefix);
  // The length test comes first because the comparison reads n characters of both strings.
  return strlen(text) >= n &&
         CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, text, (int)n, prefix, (int)n) == CSTR_EQUAL;
}

int ScreenDpiForDefaults(const SettingsHost* host) {
  if (host && host->screenDpi) return host->screenDpi(host);
  HDC dc = GetDC(nullptr);
  int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
  if (dc) ReleaseDC(nullptr, dc);
  return dpi > 0 ? dpi : 96;
}

// Overwrites the whole live record, so the caller must have saved it. The old contents are freed
// before clearing, while their pointers are still there. Settings that neither the row nor the
// fixed assignments cover keep what the clearing and the helper calls give them.
void FillDefaultRow(SettingsPart* part, const DefaultConfigRow& row, int webBrowse) {
  SettingsRecord* r = &part->live;
  FreeSettingsRecord(r);
  ClearSettingsRecord(r);
  ConfigFields& c = r->fields.config;
  FileTypeFields& m = c.more;
  m.IgnoreEOF = 1;
  m.Ruler = m.RulerConfigured = 1;
  m.RulerHeight = 10;
  m.OutlineExInv = 1;
  m.OutlineBarInv = 1;
  m.GuideLineInterval = 10;
  c.RulerColorEx = c.RulerBackEx = 0xFFFFFFFFu;
  m.FontCharset = -1;
  c.FontFaceCharset = 128;
  c.AspDefaultScript = 1;
  c.Asp = 1;
  m.CommentPropNumber = 1;
  m.CommentPropFlags[0] = m.CommentPropFlags[1] = m.CommentPropFlags[2] = 1;
  DefaultAutocompConfig(part);
  snprintf(c.FontFace, sizeof(c.FontFace), "%s", row.face);
  m.FontPoint = m.FontPointConfigured = row.points;
  // Windows takes a negative font height as character height and a positive one as cell height.
  // The result depends on the screen's DPI when the defaults are created.
  m.FontHeight = -FontHeightFromPoints(ScreenDpiForDefaults(&part->host), row.points, 0);
  c.CurLineColorEx = kStandardColours[row.curLineColour & 15];
  m.UnderLine = row.underLine;
  c.HilightMode = row.hilight;
  m.HideCR = row.hideCR;
  m.HideEOF = row.hideEOF;
  c.TabWidth = row.tab;
  c.WrapColumn = row.orikaeshi;
  // A row width of 0 means automatic adjustment with 80 as the starting width, as in the HTML and
  // web rows; the C row's 200 is taken as it is. This must precede the two copies below, or they
  // would receive 0.
  if (c.WrapColumn == 0) {
    c.WrapColumn = 80;
    c.AutoAdjustOrikaeshi = 1;
  }
  m.ConfiguredWrapColumn = c.WrapColumn;
  c.EffectiveWrapColumn = c.WrapColumn;
  m.LF = row.lf;
  m.TabRuler = row.tabRuler;
  c.FreeCursor = row.freeCursor;
  m.SaveLastPos = row.saveLastPos;
  m.Indent = row.indent;
  m.Blockquote = row.blockquote;
  c.Kinsoku = row.kinsoku;
  m.ShowTab = row.showTab;
  m.ShowBox = row.showBox;
  m.ShowLineNo = m.ShowLineNoConfigured = row.showLineNo;
  m.CorrectLineNo = row.correctLineNo;
  m.Backup = row.backup & 1;
  m.ColorUrl = m.ColorEmail = row.colorUrl;
  m.ColorFN = row.colorFN;
  c.HilightType = row.language;
  // Automatic highlighting is on just for rows with language 0, here the text and binary ones.
  m.HilightAuto = row.language == 0;
  ResetColorSet(part, c.Colors, 0, webBrowse);
  UpdateHilightTypeFlags(r);
}

}  // namespace

int IsBuiltinAssociation(const char* extension) {
  if (!extension) return 0;
  for (const Association& a : kDefaultAssociationTable)
    if (NoCaseEqual(extension, a.extension)) return 1;
  return 0;
}

// Writes one group of rows to the store, replacing the live record for the duration of the call.
// An unknown group does nothing.
void CreateDefaultConfigs(SettingsPart* part, int group) {
  int first, last;
  switch (group) {
    case DEFAULT_GROUP_FIRST_START: first = 0, last = 2; break;
    case DEFAULT_GROUP_WEB_BROWSE: first = last = 3; break;
    case DEFAULT_GROUP_BINARY: first = last = 4; break;
    case DEFAULT_GROUP_PERL: first = last = 5; break;
    default: return;
  }
  // The live record is the work area; the window's own configuration comes back after.
  SettingsRecord* saved = static_cast<SettingsRecord*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(SettingsRecord)));
  // Without a saved copy the live record could not be put back, so nothing is created.
  if (!saved) return;
  ClearSettingsRecord(saved);
  CopySettingsRecord(&part->live, saved, part);
  for (int i = first; i <= last; i++) {
    const DefaultConfigRow& row = kDefaultConfigTable[i];
    FillDefaultRow(part, row, group == DEFAULT_GROUP_WEB_BROWSE);
    // Applies to the C and Perl rows. It has to follow FillDefaultRow, which empties the record,
    // and precede the save, which would otherwise store the configuration without its highlight
    // text.
    if (row.hilight && row.hilightName) {
      if (part->host.loadBuiltinHilight) part->host.loadBuiltinHilight(&part->host, part, row.fromResource, row.hilightName);
      else LoadBuiltinHilight(part, row.fromResource, row.hilightName);
    }
    SaveFileTypeConfig(part, row.name, 1);
  }
  // The window's own settings return before the host is notified, so the callback sees them and
  // not the last built-in row.
  CopySettingsRecord(saved, &part->live, part);
  if (part->host.afterDefaultConfigs) part->host.afterDefaultConfigs(&part->host);
  FreeCompiledPatterns(saved, &part->host);
  FreeSettingsRecord(saved);
  TW_FREE(saved);
}

// Overwrites whatever these eight extensions currently name; the callers in ConfigChoice.cpp do
// this only when no "Config" key exists.
void WriteBuiltinAssociations(SettingsPart* part) {
  for (const Association& a : kDefaultAssociationTable) WriteAssociation(part, 0, a.extension, a.config);
}

static const char* SpecialAssociationName(int code) {
  switch (code) {
    case -1: return "grep";
    case -2: return "exeresult";
    case -3: return "webbrowse";
    case -4: return "binary";
  }
  return nullptr;
}

// Has three outcomes. A configuration name is stored as the key's default value; without one, a
// built-in extension such as ".cpp" keeps its key with an empty value, and other keys such as
// ".txt" or "grep" are deleted.
void WriteAssociation(SettingsPart*, int code, const char* extension, const char* configName) {
  const char* keyName = code < 0 ? SpecialAssociationName(code) : extension;
  // Stops unknown negative codes, for which the name is null, and documents without an extension
  // before any key is opened or deleted.
  if (!keyName || !keyName[0]) return;
  if (configName && configName[0]) {
    HKEY key = OpenSettingsKey(keyName, 1);
    WriteSettingString(key, nullptr, configName);
    CloseSettingsKey(key);
  } else if (code == 0 && IsBuiltinAssociation(keyName)) {
    // The key stays, so that the built-in configurations are not created again.
    HKEY key = OpenSettingsKey(keyName, 1);
    WriteSettingString(key, nullptr, "");
    CloseSettingsKey(key);
  } else {
    HKEY product = OpenSettingsKey(nullptr, 0);
    if (product) RegistryDeleteKeyTree(product, keyName);
    CloseSettingsKey(product);
  }
}

// Default value of a subkey of parent; false when it cannot be read.
static bool DefaultValueOf(HKEY parent, const char* subkey, char* value, int size) {
  HKEY key = nullptr;
  if (!parent || RegistryApi.OpenKeyEx(parent, subkey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  bool ok = ReadSettingString(key, nullptr, value, size) > 0;
  RegistryApi.CloseKey(key);
  return ok;
}

// Deletes a configuration and then redirects its associations to newName, or drops them when
// newName is null or empty. In a rename the old key is deleted as well and nothing is copied, so
// the settings under newName must be saved separately.
void RemoveConfiguration(SettingsPart* part, const char* name, const char* newName) {
  if (!name) return;
  bool rename = newName && newName[0];
  if (name[0]) {
    HKEY config = OpenSettingsKey("Config", 0);
    if (config) {
      RegistryDeleteKeyTree(config, name);
      CloseSettingsKey(config);
    }
    // File classes the system holds for this program ("tarnwick.txt" and so on) name
    // associations that may not be among the product key's own; the classes are the
    // system's data, read with the system's functions.
    std::vector<std::string> named;
    for (DWORD i = 0;; i++) {
      char cls[260];
      if (RegEnumKeyA(HKEY_CLASSES_ROOT, i, cls, sizeof(cls)) != ERROR_SUCCESS) break;
      // The prefix is eight characters long: "tarnwick.txt" gives ".txt", while a bare "tarnwick"
      // ends at cls[8] and is skipped.
      if (NoCasePrefix(cls, "tarnwick") && cls[8]) named.push_back(cls + 8);
    }
    HKEY product = OpenSettingsKey(nullptr, 0);
    for (const std::string& association : named) {
      char value[300];
      // A class only suggests an extension. It is acted on when the product key's association
      // really names this configuration.
      if (!DefaultValueOf(product, association.c_str(), value, sizeof(value)) || !NoCaseEqual(value, name)) continue;
      // A built-in extension dropped here keeps an empty value, so the walk below no longer
      // matches it and its key stays.
      WriteAssociation(part, 0, association.c_str(), rename ? newName : nullptr);
    }
    CloseSettingsKey(product);
  }
  // Every association under the product key that names the configuration; each
  // change starts the walk again, bounded by the number of keys examined.
  DWORD index = 0;
  for (int examined = 0; examined < 10000; examined++) {
    HKEY product = OpenSettingsKey(nullptr, 0);
    if (!product) return;
    char sub[260];
    LONG r = RegistryApi.EnumKey(product, index, sub, sizeof(sub));
    if (r != ERROR_SUCCESS) {
      CloseSettingsKey(product);
      return;
    }
    index++;
    // The "webbrowse" and "binary" keys are not candidates and keep their value even when it names
    // this configuration.
    bool candidate = sub[0] == '.' || NoCaseEqual(sub, "grep") || NoCaseEqual(sub, "exeresult");
    char value[300];
    if (candidate && DefaultValueOf(product, sub, value, sizeof(value)) && NoCaseEqual(value, name)) {
      if (rename) {
        HKEY key = OpenSettingsKey(sub, 0);
        WriteSettingString(key, nullptr, newName);
        CloseSettingsKey(key);
      } else {
        RegistryDeleteKeyTree(product, sub);
      }
      // Deleting a subkey moves the later ones down: after removing index 3, the former index 4 is
      // found at 3 and would be missed by counting on.
      index = 0;
    }
    CloseSettingsKey(product);
  }
}

// --- restore marks ----------------------------------------------------------------------------

static std::vector<std::string> ExtensionAssociations() {
  // Names are gathered into a list first, so callers can rewrite or delete keys without disturbing
  // the enumeration.
  std::vector<std::string> out;
  HKEY product = OpenSettingsKey(nullptr, 0);
  if (!product) return out;
  for (DWORD i = 0;; i++) {
    char sub[260];
    if (RegistryApi.EnumKey(product, i, sub, sizeof(sub)) != ERROR_SUCCESS) break;
    if (sub[0] == '.') out.push_back(sub);
  }
  CloseSettingsKey(product);
  return out;
}

// Goes through EnumConfiguration, so a missing "Config" key is filled with the built-ins before
// they are listed.
static std::vector<std::string> Configurations(SettingsPart* part) {
  std::vector<std::string> out;
  char name[CONFIG_NAME_BYTES];
  for (int i = 0; EnumConfiguration(part, i, name, sizeof(name)); i++) out.push_back(name);
  return out;
}

// Returns the value's type and its bytes, with REG_NONE also standing for a missing key or a
// failed read.
static DWORD ValueType(HKEY key, const char* name, std::vector<BYTE>* data) {
  DWORD type = 0, size = 0;
  if (!key || RegistryApi.QueryValueEx(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return REG_NONE;
  // The extra byte keeps the buffer non-empty for a zero-length value; the resize below trims it
  // to the bytes actually read.
  data->assign(size + 1, 0);
  DWORD got = size;
  if (RegistryApi.QueryValueEx(key, name, nullptr, &type, data->data(), &got) != ERROR_SUCCESS) return REG_NONE;
  data->resize(got);
  return type;
}

// Marks each extension association and configuration by storing a value it already has as
// REG_BINARY. Whatever the restore does not write again keeps that type and can be recognised
// afterwards.
void MarkAssociationsForRestore(SettingsPart* part) {
  HKEY assign = OpenSettingsKey("Assign.dat", 0);
  if (assign) {
    RegistryApi.DeleteValue(assign, "KeyEx2");
    CloseSettingsKey(assign);
  }
  HKEY env = OpenSettingsKey("Env", 0);
  if (env) {
    for (const char* name : {"MacroPath", "SettingPath", "DosCaret", "CursorBreakCR"}) RegistryApi.DeleteValue(env, name);
    CloseSettingsKey(env);
  }
  // A restored backup writes these values with their usual types, which takes the mark off.
  for (const std::string& a : ExtensionAssociations()) {
    HKEY key = OpenSettingsKey(a.c_str(), 0);
    std::vector<BYTE> data;
    // The bytes are kept unchanged, so the sweep can turn them back into the same string if the
    // restore fails.
    if (ValueType(key, nullptr, &data) != REG_NONE) WriteSettingBinary(key, nullptr, data.data(), (int)data.size());
    CloseSettingsKey(key);
  }
  for (const std::string& c : Configurations(part)) {
    HKEY key = OpenSettingsKey(("Config\\" + c).c_str(), 0);
    // A configuration without BoldFace is marked too, with the value 0.
    DWORD bold = QuerySettingDword(key, "BoldFace", 0);
    WriteSettingBinary(key, "BoldFace", &bold, 4);
    CloseSettingsKey(key);
  }
}

// Handles what still carries the mark. After a successful restore, a binary value means the backup
// did not contain that entry, so it is deleted; after a failed one, the value gets its usual type
// back and the entry survives. Entries of other types are left alone.
void SweepAssociationsAfterRestore(SettingsPart* part, int restoreSucceeded) {
  std::vector<std::string> doomedAssociations, doomedConfigs;
  for (const std::string& a : ExtensionAssociations()) {
    HKEY key = OpenSettingsKey(a.c_str(), 0);
    if (!key) continue;
    std::vector<BYTE> data;
    if (ValueType(key, nullptr, &data) == REG_BINARY) {
      if (restoreSucceeded) {
        doomedAssociations.push_back(a);
      } else {
        // c_str() ends the text at the first zero byte, so a terminator stored with the marked
        // bytes does no harm.
        std::string text(data.begin(), data.end());
        WriteSettingString(key, nullptr, text.c_str());
      }
    }
    CloseSettingsKey(key);
  }
  for (const std::string& c : Configurations(part)) {
    HKEY key = OpenSettingsKey(("Config\\" + c).c_str(), 0);
    if (!key) continue;
    std::vector<BYTE> data;
    if (ValueType(key, "BoldFace", &data) == REG_BINARY) {
      if (restoreSucceeded) {
        doomedConfigs.push_back(c);
      } else {
        DWORD v = 0;
        // Copies at most four bytes into a zeroed number, so a shorter value is still read in
        // full.
        memcpy(&v, data.data(), data.size() < 4 ? data.size() : 4);
        WriteSettingBool(key, "BoldFace", v != 0);
      }
    }
    CloseSettingsKey(key);
  }
  if (!restoreSucceeded) return;
  HKEY product = OpenSettingsKey(nullptr, 0);
  // Deletion waits until the loops above have closed their handles to the individual keys.
  for (const std::string& a : doomedAssociations) RegistryDeleteKeyTree(product, a.c_str());
  CloseSettingsKey(product);
  HKEY config = OpenSettingsKey("Config", 0);
  for (const std::string& c : doomedConfigs) RegistryDeleteKeyTree(config, c.c_str());
  CloseSettingsKey(config);
}
