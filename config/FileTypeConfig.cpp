/*
 * Turns one stored configuration of a document type into the live record's configuration fields
 * and writes those fields back. The load opens a settings key, passes it in a FileTypeLoad through
 * a fixed series of sections, then settles the wrap column and lets the host refresh; the save
 * runs matching sections over the same record. Later load sections lean on earlier ones: the form
 * line needs the wrap column, the word list needs the highlight mode, and the extended options
 * need the size of the stored colour set. Several options are packed or stored inverted, so each
 * unpacking in the load has its counterpart in the save. Settings that a window has overridden can
 * be left alone by the load and are skipped by the save.
 */
#include "config/FileTypeConfig.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "config/Colors.h"
#include "config/HilightText.h"
#include "config/SettingsAccessors.h"
#include "config/SettingsStore.h"
#include "config/StoredWords.h"
#include "platform/CheckedAlloc.h"


// The order is mail, web address, file. It must match kLinkValueNames and the LinkPattern slots,
// since LoadHighlighting uses one index for all three.
const char* const kDefaultLinkPatterns[3] = {
    "[!$%&*\\-./0-9;?a-z^_~]+@[\\-.0-9a-z_~]+\\.[\\-.0-9a-z_~]+",
    "(https?|ftp)://[!#$%&*+,\\-./0-9:;=?@a-z^_|~]+",
    "([a-z]:|\\\\\\\\|)[a-z0-9\\-_.\\\\/]+\\.(txt|html?|c|cpp|h)",
};

// Index i here also selects bit 4*i of CustomEUF, the on switch of that pattern, so these names
// can't be reordered alone.
static const char* const kLinkValueNames[3] = {"CustomEmail", "CustomUrl", "CustomFile"};
static const char* const* const kWordNames = kHilightWordValueNames;
static const char* const* const kLongNames = kHilightLongValueNames;
// Words longer than this need the long entry form and so the long value names.
constexpr int LONG_WORD_CHARS = 249;
// The size thresholds in LoadColorSet count 12 bytes to an entry, so a change to ColorEntry or to
// the order of its fields breaks the stored sets.
constexpr int COLOR_SET_BYTES = COLOR_TABLE_ENTRIES * (int)sizeof(ColorEntry);
constexpr int EXCONFIG2_BYTES = 19;
constexpr int AUTOCOMP_BYTES = 1170;

// Host callbacks are optional; one that is not set answers 0, so every state asked for through
// here counts as off without a host.
static int Ask(int (*fn)(const SettingsHost*), SettingsPart* part) { return fn ? fn(&part->host) : 0; }

// Adding 36, half of 72, rounds to the nearest pixel, while the tenths are cut to whole units
// first. At 96 dpi, 10.5 points give (960 + 48 + 36) / 72 = 14 pixels.
int FontHeightFromPoints(int dpi, int points, int tenths) { return (dpi * points + dpi * tenths / 10 + 36) / 72; }

// Reverses FontHeightFromPoints by trying each tenth of a point around the estimate and keeping
// the one whose height misses least. For 16 pixels at 96 dpi the first exact match is 11.7 points,
// but 12.0 also gives 16 and replaces it.
void PointsForFontHeight(int dpi, int height, int* points, int* tenths) {
  if (dpi <= 0) dpi = 96;
  const int whole = height * 72 / dpi;
  int best = 10, bestMiss = -1;
  // The search starts no lower than 1.0 point. A result of 0 points must not come out, because
  // LoadFonts reads a zero "FontPoint" as "use FontSize instead".
  for (int t = (whole > 1 ? whole - 1 : 1) * 10; t <= (whole + 2) * 10; ++t) {
    const int miss = abs(FontHeightFromPoints(dpi, t / 10, t % 10) - height);
    // The first of several equal candidates stays, except that an exact whole point size displaces
    // an exact fractional one.
    if (bestMiss < 0 || miss < bestMiss || (miss == 0 && t % 10 == 0 && best % 10 != 0)) {
      best = t;
      bestMiss = miss;
    }
  }
  *points = best / 10;
  *tenths = best % 10;
}

// The host's figure is taken first; otherwise the vertical resolution of the screen is used, with
// 96 when no device context or no positive value can be had.
static int ScreenDpi(const SettingsHost& host) {
  if (host.screenDpi) return host.screenDpi(&host);
  HDC dc = GetDC(nullptr);
  int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
  if (dc) ReleaseDC(nullptr, dc);
  return dpi > 0 ? dpi : 96;
}

// Gives an empty string when there is no callback or it returns null, so callers can pass the
// result on without a null test.
static const char* DocumentExtension(SettingsPart* part) {
  if (!part->host.documentExtension) return "";
  int code = 0;
  const char* ext = part->host.documentExtension(&part->host, &code);
  return ext ? ext : "";
}

static DWORD Get(HKEY key, const char* name, DWORD def) { return QuerySettingDword(key, name, def); }
// The default and the result pass through DWORD and back, which keeps negative values such as -1
// for "not set" or a negative "Tab" intact.
static int GetInt(HKEY key, const char* name, int def) { return (int)QuerySettingDword(key, name, (DWORD)def); }
// Any stored number other than 0 becomes 1, so the flag fields hold only 0 or 1 whatever was
// stored.
static uint8_t GetFlag(HKEY key, const char* name, int def) { return QuerySettingDword(key, name, def) ? 1 : 0; }

// A colour stored either as a number or as "r g b"; -1 when missing or malformed.
static int ReadColourValue(HKEY key, const char* name) {
  DWORD type = 0, size = 0;
  // Asks for the type and size alone, because the type decides which reader fits. A null key ends
  // here as a missing value.
  if (!key || RegistryApi.QueryValueEx(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return -1;
  // A stored number of 0xFFFFFFFF also comes back as -1, so it can't be told from a missing
  // colour.
  if (type == REG_DWORD) return (int)QuerySettingDword(key, name, (DWORD)-1);
  return ReadSettingRgb(key, name);
}

// --- colour sets -------------------------------------------------------------------------------

namespace {
// The row carries its own index into the colour table, so entries without a row keep the plain
// colours that ResetColorSet fills in first. The members of each colour are text, background and
// style, in that order.
struct ColourRow {
  int entry;
  ColorEntry light, dark;
};
constexpr uint32_t SYS_TEXT = 0x01000008, SYS_BACK = 0x01000005;
// Rows that differ from plain text (system colours in the light set, white on black
// in the dark set).
const ColourRow kColourRows[] = {
    {1, {0x00000000, 0x02000000, 11}, {0x00FFFFFF, 0x02000000, 11}},   // inherits from entry 0
    {2, {0x02000000, 0x02000000, 11}, {0x02000000, 0x02000000, 11}},
    {3, {0x00008000, SYS_BACK, 0}, {0x0040FF40, 0x00000000, 0}},         // comments
    {4, {0x00800000, SYS_BACK, 0}, {0x00FFC080, 0x00000000, 0}},         // strings
    {5, {0x00FF0000, SYS_BACK, 0}, {0x00FF8080, 0x00000000, 0}},         // word class 1
    {6, {0x000080FF, SYS_BACK, 0}, {0x0080C0FF, 0x00000000, 0}},
    {7, {0x00800080, SYS_BACK, 0}, {0x00FF80FF, 0x00000000, 0}},
    {8, {0x000000FF, SYS_BACK, 1}, {0x00FFFFFF, 0x000000FF, 1}},
    {9, {0x00808000, SYS_BACK, 0}, {0x00FFFF80, 0x00000000, 0}},
    {10, {0x0100000E, 0x0100000D, 0}, {0x00000000, 0x00FFFFFF, 0}},
    {11, {0x00008080, SYS_BACK, 0}, {0x0080FFFF, 0x00000000, 0}},
    {12, {0x00808080, SYS_BACK, 0}, {0x00C0C0C0, 0x00000000, 0}},
    {13, {0x00FF0000, SYS_BACK, 4}, {0x00FFFF00, 0x00000000, 4}},        // links
    {14, {0x00FF0000, SYS_BACK, 4}, {0x00FFFF00, 0x00000000, 4}},
    {15, {0x00FF0000, SYS_BACK, 4}, {0x00FFFF00, 0x00000000, 4}},
    {16, {0x00808000, SYS_BACK, 0}, {0x00808000, 0x00000000, 0}},        // line ends
    {17, {0x0100000E, 0x0100000D, 0}, {0x00000000, 0x00FFFFFF, 0}},      // selection
    {18, {0x00C0C0C0, SYS_BACK, 0}, {0x00606060, 0x00000000, 0}},        // tabs
    {19, {0x00C0C0C0, SYS_BACK, 0}, {0x00606060, 0x00000000, 0}},        // full-width spaces
    {20, {0x00808080, 0x00F0F0F0, 0}, {0x00C0C0C0, 0x00303030, 0}},      // line numbers
    {21, {0x00000080, SYS_BACK, 0}, {0x00FF8000, 0x00000000, 0}},
    {22, {0x00808080, SYS_BACK, 0}, {0x00A0A0A0, 0x00000000, 0}},        // ruler
    {30, {SYS_TEXT, 0x00C0FFFF, 0}, {0x00FFFFFF, 0x00404000, 0}},
    {34, {SYS_TEXT, 0x0000FFFF, 1}, {0x00FFFFFF, 0x00FF0000, 1}},
    {47, {0x00808000, SYS_BACK, 0}, {0x00808000, 0x00000000, 0}},
    {48, {0x00C0FFFF, SYS_TEXT, 0}, {0x00404000, 0x00FFFFFF, 0}},
    {49, {0x02000000, 0x02000000, 0}, {0x02000000, 0x02000000, 0}},
};
}  // namespace

// Lays the plain colours over the table, then the rows that differ, then the web variation. A null
// part skips the resolve step, which LoadColorSet relies on because it changes the table further
// and resolves once at its end.
void ResetColorSet(SettingsPart* part, ColorEntry* set, int dark, int webBrowse) {
  for (int i = 0; i < COLOR_TABLE_ENTRIES; i++) {
    // Entry 50 is not reset and keeps the caller's value. In LoadColorSet it therefore changes
    // only when the stored set is long enough to cover it.
    if (i == 50) continue;
    // Entries from 52 up take the system colours even in the dark set; the rows below don't touch
    // them.
    bool system = !dark || i >= 52;
    set[i] = system ? ColorEntry{SYS_TEXT, SYS_BACK, 0} : ColorEntry{0x00FFFFFF, 0x00000000, 0};
  }
  for (const ColourRow& row : kColourRows) set[row.entry] = dark ? row.dark : row.light;
  // This must follow the row loop, since entries 3, 13 and 21 all have rows that would overwrite
  // these text colours.
  if (webBrowse) {
    set[21].text = dark ? 0x00FFFF00 : 0x00FF0000;
    set[3].text = set[13].text = dark ? 0x00808080 : 0x00C0C0C0;
  }
  // Only the live record's own table is resolved here; a table elsewhere is just filled.
  if (part && set == part->live.fields.config.Colors) ResolveColorTable(part);
}

static void LoadColorSet(SettingsPart* part, HKEY key, int specialType, int* storedSize) {
  // A stored "ColorSet" wins over the separate colour values, which are read only when there is no
  // set. The number of bytes found goes back through storedSize for LoadCompletionRulerAndQuotes,
  // and stays 0 without a set.
  ConfigFields& c = part->live.fields.config;
  ColorEntry stored[COLOR_TABLE_ENTRIES];
  int n = 0;
  *storedSize = 0;
  bool present = ReadSettingBinary(key, "ColorSet", stored, COLOR_SET_BYTES, &n) && n > 0;
  // Taken before either branch resets the table; afterwards the old entry 52 would be gone.
  ColorEntry kept52 = c.Colors[52];
  if (present) {
    // Entry 0's background is its second four-byte field, so at least 8 bytes must be there before
    // it is looked at. A black background selects the dark defaults for the entries that the
    // stored set does not reach.
    int dark = n >= 8 && stored[0].back == 0;
    // Defaults go in before the copy so that a short set is completed. With 576 stored bytes,
    // entries 0 to 47 come from the store and the later ones from the defaults, apart from the
    // fixes below.
    ResetColorSet(nullptr, c.Colors, dark, 0);
    memcpy(c.Colors, stored, n);
    *storedSize = n;
    // Sets written by older versions end early; their later entries follow related ones.
    if (n < 576) c.Colors[47] = c.Colors[16];
    // Entry 48 occupies bytes 576 to 587. When it was not stored it becomes entry 30 with text and
    // background swapped.
    if (n < 588) c.Colors[48] = ColorEntry{c.Colors[30].back, c.Colors[30].text, c.Colors[30].style};
  } else {
    ResetColorSet(nullptr, c.Colors, 0, 0);
    // "BackColor" is the gate: without it the text and line-end colours are not even read and the
    // light defaults stand.
    int back = ReadColourValue(key, "BackColor");
    if (back != -1) {
      int text = ReadColourValue(key, "TextColor");
      int cr = ReadColourValue(key, "CRColor");
      c.Colors[0].back = (uint32_t)back;
      c.Colors[0].text = text == -1 ? 0 : (uint32_t)text;
      c.Colors[16].text = cr == -1 ? 0x808000 : (uint32_t)cr;
      c.Colors[16].back = c.Colors[0].back;
    }
  }
  // While the host reports this state, entry 52 keeps its value from before the load, except for
  // the grep type, which takes the loaded one.
  if (Ask(part->host.stateT, part) && specialType != DOC_TYPE_GREP) c.Colors[52] = kept52;
  // Comes last because both branches reset with a null part and then edit entries, including the
  // restored entry 52.
  ResolveColorTable(part);
}

// --- words and lists ---------------------------------------------------------------------------

static bool HasLongWord(const SettingsRecord* r) {
  for (const char* e = NextHilightWord(r, nullptr); e; e = NextHilightWord(r, e)) {
    int a;
    const char* t;
    if (HilightWordInfo(e, &a, &t) > LONG_WORD_CHARS) return true;
  }
  return false;
}

static void LoadWords(SettingsPart* part, HKEY key) {
  // Needs HilightMode from LoadHighlighting. The old list is cleared first, so a missing stored
  // list leaves it empty rather than keeping the previous type's words. The block that was read is
  // freed here.
  SettingsRecord* r = &part->live;
  ClearHilightWords(part);
  void* block = nullptr;
  int size = 0;
  ReadStoredHilightWords(key, &block, &size);
  if (block) {
    SetHilightWordsBlock(part, block, size);
    TW_FREE(block);
  }
  RescanHilightWords(r);
  ConfigFields& c = r->fields.config;
  LoadSettingString(key, "HilightTitle", c.more.HilightTitle, sizeof(c.more.HilightTitle));
  // Mode 2 means default words. With "Hilight" missing and no stored words the defaults are
  // installed; if stored words were found they win and the mode becomes 0, which the save then
  // writes as "Hilight" 2.
  if (c.HilightMode == 2) {
    if (!r->words) {
      if (part->host.loadShippedHilight) part->host.loadShippedHilight(&part->host, part);
      else LoadDefaultHilight(part);
    } else {
      c.HilightMode = 0;
    }
  }
}

static void SaveWords(SettingsPart* part, HKEY key) {
  SettingsRecord* r = &part->live;
  const ConfigFields& c = r->fields.config;
  int size = r->words ? (int)strlen(r->words) : 0;
  // Default words are never stored. If they were, the next load would find a list under mode 2 and
  // turn it into the user's own words, so both forms are deleted instead.
  if (size == 0 || c.HilightMode == 2) {
    for (int i = 0; i < 4; i++) {
      RegistryApi.DeleteValue(key, kWordNames[i]);
      RegistryApi.DeleteValue(key, kLongNames[i]);
    }
  } else if (size <= WORD_LIST_LIMIT) {
    // One over-long word moves the whole list to the long names. A list above WORD_LIST_LIMIT
    // reaches neither form, and the stored values stay as they were.
    if (HasLongWord(r)) {
      WriteSettingPieces(key, kLongNames, r->words, size);
      // With the long form in use, "HilightWord" holds a single zero byte and the remaining short
      // pieces are deleted, so that words from an earlier save don't linger there.
      const unsigned char zero = 0;
      WriteSettingBinary(key, "HilightWord", &zero, 1);
      for (int i = 1; i < 4; i++) RegistryApi.DeleteValue(key, kWordNames[i]);
    } else {
      WriteSettingPieces(key, kWordNames, r->words, size);
      // Deleting the long names keeps pieces of an earlier long list from standing beside the
      // short one.
      for (int i = 0; i < 4; i++) RegistryApi.DeleteValue(key, kLongNames[i]);
    }
  }
  WriteSettingString(key, "HilightTitle", c.more.HilightTitle);
}

// Reads the low byte first, one byte at a time, so the offset need not be aligned. The result is 0
// to 65535 and never negative, which the size checks below count on.
static int Get16At(const uint8_t* p) { return p[0] | (p[1] << 8); }

// Whether a stored multi-line or outline entry holds together: its parts and texts
// lie inside it and the texts end with their zero byte. The list walkers trust these
// sizes, and stored values are outside input (an INI file is edited by hand).
static bool MultiEntryHolds(const uint8_t* e, int size) {
  // Leaves room for two parts of at least 13 bytes each before any size inside the entry is read.
  if (size < MULTI_START + 26) return false;
  int start = Get16At(e + MULTI_START + PART_SIZE);
  // The start part's size locates the end part, so it is checked together with 13 further bytes
  // before the end part's own size is read.
  if (start < 13 || MULTI_START + start + 13 > size) return false;
  int end = Get16At(e + MULTI_START + start + PART_SIZE);
  if (end < 13 || MULTI_START + start + end > size) return false;
  const uint8_t* parts[2] = {e + MULTI_START, e + MULTI_START + start};
  const int sizes[2] = {start, end};
  for (int i = 0; i < 2; i++) {
    // A part needs 13 bytes besides its text: a part of 20 bytes can hold a text of at most 7. The
    // length is tested first, which keeps the read of the closing zero within the part.
    int length = Get16At(parts[i] + PART_LENGTH);
    if (length + 13 > sizes[i] || parts[i][PART_TEXT + length] != 0) return false;
  }
  return true;
}

// An outline entry holds two texts in a row, each closed by a zero byte, with the second starting
// right after the first one's zero. Lengths 3 and 2 thus need 3 + 1 + 2 + 1 = 7 bytes from
// TREE_TEXT1 on.
static bool TreeEntryHolds(const uint8_t* e, int size) {
  if (size < 30) return false;
  int n1 = Get16At(e + TREE_LEN1), n2 = Get16At(e + TREE_LEN2);
  if (TREE_TEXT1 + n1 + 1 + n2 + 1 > size) return false;
  return e[TREE_TEXT1 + n1] == 0 && e[TREE_TEXT1 + n1 + 1 + n2] == 0;
}

// Bytes of the stored list that form whole entries, or -1 when an entry is broken
// (the list is then dropped, as a broken word list is).
static int ValidListBytes(const uint8_t* p, int size, bool (*holds)(const uint8_t*, int)) {
  // The list ends at a zero size word or exactly at the end of the block. Entries of 30 and 40
  // bytes in a block of 70 give 70; with one stray byte after them the result is -1.
  int at = 0;
  while (at + 2 <= size) {
    int n = Get16At(p + at);
    // The zero test also keeps the loop moving, since adding a size of 0 would never advance.
    if (n == 0) return at;
    // The entry must fit the block before holds looks inside it; the checkers know only the
    // entry's own size.
    if (at + n > size || !holds(p + at, n)) return -1;
    at += n;
  }
  return at == size ? at : -1;
}

// Callers clear the list beforehand, so a broken or empty value leaves it empty. found tells only
// that a value was stored, even a broken one, and LoadLists uses that to decide whether the
// default outline words apply.
static void LoadBlobList(SettingsPart* part, HKEY key, const char* name,
                         int (*set)(SettingsPart*, const void*, int), bool (*holds)(const uint8_t*, int),
                         bool* found) {
  void* block = nullptr;
  int size = 0;
  ReadSettingBlob(key, name, &block, &size);
  *found = block != nullptr;
  if (block) {
    int valid = ValidListBytes(static_cast<const uint8_t*>(block), size, holds);
    if (valid > 0) set(part, block, valid);
    TW_FREE(block);
  }
}

static void LoadSizedBlock(HKEY key, const char* name, SizedBlock* b) {
  // The block's present pointer goes into the read and whatever comes back replaces it. The size
  // is set to 0 when there is no block, so pointer and size always agree.
  void* block = b->data;
  int size = 0;
  ReadSettingBlob(key, name, &block, &size);
  b->data = static_cast<char*>(block);
  b->size = block ? (uint32_t)size : 0;
}

static void SaveSizedBlock(HKEY key, const char* name, const SizedBlock& b) {
  // An empty block removes the value instead of storing one without content.
  if (!b.data || b.size == 0) RegistryApi.DeleteValue(key, name);
  else WriteSettingBinary(key, name, b.data, (int)b.size);
}

// --- line-break rules of the configuration -----------------------------------------------------

static void LoadLineBreakRules(SettingsPart* part, HKEY key) {
  // Kinsoku must already be loaded. Value 2 means that this type has rules of its own; with any
  // other value they are copied from the environment group, which has to be filled before this
  // runs. The character tables are selected last, from whichever rules won.
  ConfigFields& c = part->live.fields.config;
  if (c.Kinsoku == 2) {
    c.Burasage = (uint8_t)Get(key, "Burasage", 0);
    c.Wordwrap = GetFlag(key, "Wordwrap", 1);
    c.NoDiv = GetFlag(key, "NoDiv", 0);
    c.CRBurasage = GetFlag(key, "CRBurasage", 0);
    int width = GetInt(key, "BurasageWidth", 0);
    // A missing or zero width becomes 2 and anything above 4 becomes 4, so a stored 7 gives 4.
    c.BurasageWidth = width == 0 ? 2 : width > 4 ? 4 : width;
    // Each default goes into the buffer before its read and stands unless the read replaces it.
    strcpy(c.TKin, "!),.:;?]}");
    LoadSettingString(key, "TKin", c.TKin, sizeof(c.TKin));
    strcpy(c.BKin, "([{");
    LoadSettingString(key, "BKin", c.BKin, sizeof(c.BKin));
    strcpy(c.BurasageStr, ".,");
    LoadSettingString(key, "BurasageStr", c.BurasageStr, sizeof(c.BurasageStr));
  } else {
    CopyLineBreakRules(&c, part->live.fields.env);
  }
  SelectKinsokuChars(part, 0);
}

// --- auto-completion block ---------------------------------------------------------------------

static void LoadAutocomp(SettingsPart* part, HKEY key) {
  // Builds the block in layers: zeros, the defaults, then the stored bytes over the front. Bytes
  // beyond a short stored value therefore keep their defaults, and a stored value of an impossible
  // size is ignored altogether.
  uint8_t* b = part->live.fields.config.AutocompConfig;
  memset(b, 0, AUTOCOMP_BYTES);
  DefaultAutocompConfig(part);
  int size = QuerySettingSize(key, "AutocompConfig");
  if (size >= 1 && size <= AUTOCOMP_BYTES) {
    uint8_t stored[AUTOCOMP_BYTES] = {};
    int n = 0;
    if (ReadSettingBinary(key, "AutocompConfig", stored, AUTOCOMP_BYTES, &n) && n >= 2) {
      memcpy(b, stored, n);
      // The size word may not claim more than was stored; the texts behind it are cut there.
      if ((b[0] | (b[1] << 8)) > n) {
        // The size word has its low byte first. A block of 300 stored bytes that claims more gets
        // 44 and 1, since 1 * 256 + 44 = 300.
        b[0] = (uint8_t)n;
        b[1] = (uint8_t)(n >> 8);
      }
      // Ends a text that the stored data cut off, which would otherwise run on into the default
      // bytes behind it. A full block has no room for the extra byte.
      if (n < AUTOCOMP_BYTES) b[n] = 0;
    }
  }
  // Called whether stored data or the defaults were used, since the block was rewritten either
  // way.
  if (part->host.rebuildWordCharacters) part->host.rebuildWordCharacters(&part->host, part);
}

static void SaveAutocomp(SettingsPart* part, HKEY key) {
  const uint8_t* b = part->live.fields.config.AutocompConfig;
  // The block states its own length in its first two bytes. A length outside 2 to 1170 is not
  // believed, and the first 36 bytes are written instead.
  int size = b[0] | (b[1] << 8);
  if (size < 2 || size > AUTOCOMP_BYTES) size = 36;
  WriteSettingBinary(key, "AutocompConfig", b, size);
}

// --- option word packings ----------------------------------------------------------------------

static void UnpackCommentProp(FileTypeFields& m, DWORD v) {
  // Zero can only mean that nothing was stored, because PackCommentProp always sets bit 0. The
  // defaults chosen here are what 0x81 would unpack to.
  if (v == 0) {
    m.CommentPropNumber = 1;
    m.CommentPropFlags[0] = m.CommentPropFlags[1] = m.CommentPropFlags[2] = 1;
    return;
  }
  m.CommentPropNumber = (uint8_t)((v >> 7) & 3);
  // The three flags are stored inverted, and the last two are crossed: flag 1 sits in bit 11 and
  // flag 2 in bit 10. PackCommentProp keeps the same layout.
  m.CommentPropFlags[0] = !((v >> 9) & 1);
  m.CommentPropFlags[1] = !((v >> 11) & 1);
  m.CommentPropFlags[2] = !((v >> 10) & 1);
}

// Number 2 with only flag 0 clear packs to 1 + 0x100 + 0x200 = 0x301. Bit 0 marks the value as
// stored, so that no combination packs to 0.
static DWORD PackCommentProp(const FileTypeFields& m) {
  return 1u | ((DWORD)(m.CommentPropNumber & 3) << 7) | ((DWORD)!m.CommentPropFlags[0] << 9) |
         ((DWORD)!m.CommentPropFlags[1] << 11) | ((DWORD)!m.CommentPropFlags[2] << 10);
}

// Each link pattern has one hex digit of the word. EufAnyFirst is set when at least one digit has
// its lowest bit, and EufNotAllSecond unless all three have their second bit: 0x010 sets both,
// 0x222 neither.
static void UnpackEuf(FileTypeFields& m, DWORD v) {
  m.CustomEUF = v & 0x3777;
  m.EufAnyFirst = (v & 0x111) != 0;
  m.EufNotAllSecond = (v & 0x222) != 0x222;
}

// Expects "points.tenths,face": "10.5,Face" gives 105 tenths and the face "Face". Without a comma,
// or with nothing after it, the size is 0 and the face empty, which the save treats as no list
// font.
static void ParseClistFont(FileTypeFields& m, const char* text) {
  m.ClistFontTenths = 0;
  m.ClistFontFace[0] = 0;
  const char* comma = strchr(text, ',');
  if (!comma || !comma[1]) return;
  int whole = atoi(text), tenths = 0;
  const char* dot = strchr(text, '.');
  // A dot counts only before the comma; one inside the face name is not a decimal point.
  if (dot && dot < comma) tenths = atoi(dot + 1);
  m.ClistFontTenths = whole * 10 + tenths;
  snprintf(m.ClistFontFace, sizeof(m.ClistFontFace), "%s", comma + 1);
}

// Answers whether the stored value should be read. With keepOverrides, an overridden setting keeps
// its live value; otherwise the override mark is dropped, and the save will write that setting
// again.
static bool ReadOverride(HKEY, FileTypeFields& m, int which, int keepOverrides) {
  if (keepOverrides && m.Overrides[which]) return false;
  m.Overrides[which] = 0;
  return true;
}

// --- load ----------------------------------------------------------------------------------------

// What the sections of one load share.
struct FileTypeLoad {
  SettingsPart* part;
  // Opened and closed by LoadFileTypeConfig; the sections only borrow it.
  HKEY key;
  int specialType;
  const char* name;
  int keepOverrides;
  const char* ext;        // the document's extension
  int colorSetSize;       // bytes of the stored colour set (older sets lack the ExConfig2 colours)
};

// Tabs, wrapping, the cursor and the current line.
static void LoadTabsAndWrapping(FileTypeLoad& l) {
  SettingsPart* part = l.part;
  SettingsRecord* r = &part->live;
  ConfigFields& c = r->fields.config;
  FileTypeFields& m = c.more;
  EnvFields& env = r->fields.env;
  const SettingsHost& h = part->host;
  HKEY key = l.key;
  int tab = GetInt(key, "Tab", 0);
  // The sign carries the space option: -4 means width 4 with spaces. A width of 0 or above 16
  // becomes 8.
  m.TabInsertsSpaces = tab < 0;
  int width = abs(tab);
  c.TabWidth = (width == 0 || width > 16) ? 8 : width;
  if (h.setSharedTabWidth) h.setSharedTabWidth(&h, c.TabWidth);
  DWORD tabMode = Get(key, "TabMode", 0);
  // Bits 0 to 3 hold the mode and bits 8 to 11 the separator choice. Bit 12 is set by a save whose
  // builtIn argument is 0, and its presence stops the forced values below from overruling a saved
  // choice.
  c.TabMode = (uint8_t)(tabMode & 15);
  m.TsvComma = (uint8_t)((tabMode >> 8) & 15);
  bool forceBinaryTsv = l.specialType == DOC_TYPE_BINARY && l.name && strcmp(l.name, "Binary mode") == 0 &&
                        !(tabMode & 0x1000);
  if (forceBinaryTsv) {
    c.TabMode = 1;
    m.TsvComma = 1;
  }
  memset(m.TabStops, 0, sizeof(m.TabStops));
  ReadSettingBinary(key, "TabStop", m.TabStops, sizeof(m.TabStops), nullptr);
  // Follows the forced mode above, because mode 1 shows the horizontal scroll bar even when the
  // user did not ask for it.
  env.HorzScrollShown = env.HorzScrollWanted || c.TabMode == 1;
  int wrap = GetInt(key, "Orikaeshi", 0);
  if (wrap == 0) wrap = 80;
  wrap = wrap < 10 ? 10 : wrap > 4000 ? 4000 : wrap;
  // The stored column is kept twice, so that SaveTabsAndWrapping can write the configured one back
  // when automatic wrapping or tab mode 1 is in effect.
  c.WrapColumn = m.ConfiguredWrapColumn = wrap;
  c.AutoAdjustOrikaeshi = (uint8_t)Get(key, "AutoAdjustOrikaeshi", 0);
  uint8_t freeCursor = (uint8_t)Get(key, "FreeCursor", 0);
  // When the host forces the free cursor, the live field becomes 2 and the stored choice is set
  // aside in FreeCursorKept.
  if (Ask(h.freeCursorForced, part)) {
    m.FreeCursorKept = freeCursor;
    c.FreeCursor = 2;
  } else {
    c.FreeCursor = freeCursor;
  }
  m.ShowTab = forceBinaryTsv ? 1 : GetFlag(key, "ShowTab", 0);
  m.ShowBox = (uint8_t)Get(key, "ShowBox", 0);
  if (ReadOverride(key, m, OVERRIDE_LINE_NO, l.keepOverrides))
    m.ShowLineNo = m.ShowLineNoConfigured = GetFlag(key, "ShowLineNo", 1);
  m.ShowPageNo = GetInt(key, "ShowPageNo", 0);
  m.Indent = (uint8_t)Get(key, "Indent", 0);
  int curLine = ReadColourValue(key, "CurLineColor");
  if (curLine == -1) curLine = 128;
  int curLineEx = ReadColourValue(key, "CurLineColorEx");
  // The extended value wins only when its top byte is set; a plain colour comes from
  // "CurLineColor", or is 128 when that is missing. The -1 test is needed because a missing value
  // would have a non-zero top byte too.
  if (curLineEx != -1 && ((uint32_t)curLineEx >> 24) != 0) curLine = curLineEx;
  c.CurLineColorEx = (uint32_t)curLine;
}

// Fonts.
static void LoadFonts(FileTypeLoad& l) {
  SettingsPart* part = l.part;
  ConfigFields& c = part->live.fields.config;
  FileTypeFields& m = c.more;
  HKEY key = l.key;
  char font[32] = "", font2[32] = "";
  ReadSettingString(key, "Font", font, sizeof(font));
  ReadSettingString(key, "Font2", font2, sizeof(font2));
  // Remembers which value supplied the face, since SaveFonts must return the face and its
  // character set to the same pair of names.
  m.FontFromFont2 = 0;
  if (font[0]) {
    strcpy(c.FontFace, font);
  } else if (font2[0]) {
    strcpy(c.FontFace, font2);
    m.FontFromFont2 = 1;
  } else {
    strcpy(c.FontFace, "FixedSys");
  }
  int point = GetInt(key, "FontPoint", 0), decimal = GetInt(key, "FontDecimal", 0);
  int size = GetInt(key, "FontSize", 0);
  if (point) {
    // Points are turned into a negative height for this screen, such as -14 for 10.5 points at 96
    // dpi. Without points the stored size is used as it stands, and the tenths are cleared because
    // they would belong to nothing.
    m.FontHeight = -FontHeightFromPoints(ScreenDpi(part->host), point, decimal);
  } else {
    m.FontHeight = size;
    decimal = 0;
  }
  m.FontPoint = m.FontPointConfigured = point;
  m.FontDecimal = m.FontDecimalConfigured = decimal;
  int cs1 = GetInt(key, "FontChatSet", -1), cs2 = GetInt(key, "FontChatSet2", -1);
  // FontCharset keeps -1 for "not set" so that the save writes it back unchanged; only the face's
  // working copy gets the substitute 128.
  m.FontCharset = m.FontFromFont2 ? cs2 : cs1;
  c.FontFaceCharset = m.FontCharset == -1 ? 128 : m.FontCharset;
  for (int i = 0; i < 20; i++) {
    char valueName[24];
    snprintf(valueName, sizeof(valueName), "FontInternational%02d", i);
    c.FontInternational[i][0] = 0;
    ReadSettingString(key, valueName, c.FontInternational[i], 32);
  }
  if (part->host.charsetToFontSlot) {
    int slot = part->host.charsetToFontSlot(&part->host, m.FontCharset == -1 ? 128 : m.FontCharset);
    // The main face fills its own slot only when the user named no other font there. The range
    // test matters because the slot number comes from the host.
    if (slot >= 0 && slot < 20 && !c.FontInternational[slot][0]) strcpy(c.FontInternational[slot], c.FontFace);
  }
  m.LF = (uint8_t)Get(key, "LF", 0);
  m.CharSpace = (uint8_t)Get(key, "CharSpace", 0);
}

// Highlighting switches, the language and the link patterns.
static void LoadHighlighting(FileTypeLoad& l) {
  SettingsPart* part = l.part;
  SettingsRecord* r = &part->live;
  ConfigFields& c = r->fields.config;
  FileTypeFields& m = c.more;
  const SettingsHost& h = part->host;
  HKEY key = l.key;
  DWORD hilight = Get(key, "Hilight", 0);
  // Bit 1 gives mode 0, otherwise bit 0 gives mode 1, and neither gives mode 2. A missing value
  // thus means the default words; SaveHighlighting writes 2, 1 and 0 for modes 0, 1 and 2.
  c.HilightMode = (hilight & 2) ? 0 : (hilight & 1) ? 1 : 2;
  bool stateS = Ask(h.specialStateS, part) != 0;
  if (stateS) c.HilightMode = 0;
  m.BoldFace = GetFlag(key, "BoldFace", 0);
  m.UnderLine = GetFlag(key, "UnderLine", 0);
  m.CurLineEx = Get(key, "CurLineEx", 0) & 7;
  m.ImeColorCurLine = Get(key, "ImeColorCurLine", 0) & 3;
  m.HideCR = GetFlag(key, "HideCR", 0);
  m.HideEOF = GetFlag(key, "HideEOF", 0);
  int type = GetInt(key, "ColorComment", 0);
  if (stateS && !Ask(h.searchOptionByte4, part)) type = 24;
  // These stored numbers share language 1 and are written back as 1 by the next save.
  if (type == 2 || type == 3 || type == 4 || type == 18 || type == 20) type = 1;
  UnpackCommentProp(m, Get(key, "ColorCommentProp", 0));
  c.AspDefaultScript = GetFlag(key, "AspDefaultScript", 1);
  c.Asp = GetFlag(key, "Asp", 1);
  c.JspComment = GetFlag(key, "JspComment", 0);
  c.Php = GetFlag(key, "Php", 0);
  c.Xml = GetFlag(key, "Xml", 0);
  m.HilightAuto = 0;
  // Stored 0 means that the language follows the document's extension, so "no language" needs a
  // number of its own: 24 in the store, 0 in HilightType.
  if (type == 0) {
    m.HilightAuto = 1;
    type = BuiltinLanguageOfExtension(part, l.ext, r, nullptr, nullptr, nullptr);
  } else if (type == 24) {
    type = 0;
  }
  c.HilightType = (uint8_t)type;
  c.ColorIfdef = GetFlag(key, "ColorIfdef", 0);
  // Types 5 and 21 are a pair told apart by ColorIfdef. Turning the switch on moves 5 to 21, and a
  // stored 21 turns the switch on, so the two fields can't contradict each other.
  if (c.ColorIfdef && c.HilightType == 5) c.HilightType = 21;
  else if (!c.ColorIfdef && c.HilightType == 21) c.ColorIfdef = 1;
  UpdateHilightTypeFlags(r);
  m.ColorNum = GetFlag(key, "ColorNum", 0);
  m.ColorUrl = GetFlag(key, "ColorUrl", 1);
  int email = GetInt(key, "ColorEmail", -1);
  // Without a value of its own, mail colouring follows the web address switch.
  m.ColorEmail = email == -1 ? m.ColorUrl : (email ? 1 : 0);
  m.ColorFN = GetFlag(key, "ColorFN", 0);
  UnpackEuf(m, Get(key, "CustomEUF", 0));
  char* patterns[3] = {m.CustomEmail, m.CustomUrl, m.CustomFile};
  for (int i = 0; i < 3; i++) {
    patterns[i][0] = 0;
    ReadSettingString(key, kLinkValueNames[i], patterns[i], 256);
    // An empty stored pattern counts as missing and gets the built-in one. The result is then
    // copied to the further group, where the compile step finds it.
    if (!patterns[i][0]) snprintf(patterns[i], 256, "%s", kDefaultLinkPatterns[i]);
    memcpy(r->further.LinkPattern[i], patterns[i], 256);
    // The compile step reads which patterns are on from these bytes.
    r->further.LinkEnable[i] = (uint8_t)((m.CustomEUF >> (4 * i)) & 1);
  }
  r->further.LinkMaster = m.EufAnyFirst;
}

// Brackets, guide lines, the form line, stripes and the list fonts.
static void LoadGuidesAndLines(FileTypeLoad& l) {
  // Runs after LoadTabsAndWrapping, since the form line is limited by the wrap column read there.
  ConfigFields& c = l.part->live.fields.config;
  FileTypeFields& m = c.more;
  HKEY key = l.key;
  m.ActiveKakko = GetFlag(key, "ActiveKakko", 1);
  m.VertLine = (uint8_t)Get(key, "VertLine", 0);
  m.GuideLine = Get(key, "GuideLine", 0) & 0x3CF;
  DWORD interval = Get(key, "GuideLineInterval", 10);
  // Two 15-bit numbers share the word. The default 10 gives a first interval of 10 and a second of
  // 0; a first interval of 0 is raised to 1.
  m.GuideLineInterval = (int)(interval & 0x7FFF);
  if (m.GuideLineInterval == 0) m.GuideLineInterval = 1;
  m.GuideLineInterval2 = (int)((interval >> 16) & 0x7FFF);
  m.OrikaeshiLine = GetFlag(key, "OrikaeshiLine", 0);
  DWORD formLine = Get(key, "FormLine", 0);
  int form = (int)(formLine & 0x7FFF);
  if (form == 0) form = 72;
  // Unless wrapping is automatic, the form line can't lie beyond the wrap column: with wrapping at
  // 60, a missing value becomes 72 and then 60.
  if (c.AutoAdjustOrikaeshi == 0 && form > c.WrapColumn) form = c.WrapColumn;
  if (form < 10) form = 10;
  c.FormLine = form;
  c.FormLine2 = (int)((formLine >> 16) & 0x7FFF);
  // A second line right of the first is dropped, so first 72 with second 100 leaves only the
  // first.
  if (c.FormLine2 > c.FormLine) c.FormLine2 = 0;
  DWORD stripe = Get(key, "Stripe", 0);
  m.StripeOn = stripe & 1;
  m.Stripe = (int)((stripe >> 16) & 0x7FFF);
  // A step of 0 becomes 1. The save writes plain 0 for stripes that are off, so their step also
  // comes back as 1.
  if (m.Stripe == 0) m.Stripe = 1;
  m.LastColor = (uint8_t)Get(key, "LastColor", 0);
  char clist[64] = "";
  ReadSettingString(key, "ClistFont", clist, sizeof(clist));
  ParseClistFont(m, clist);
  m.NasciiFont[0] = 0;
  ReadSettingString(key, "NasciiFont", m.NasciiFont, sizeof(m.NasciiFont));
}

// Lists: defines, words, multi-line highlights, the outline words.
static void LoadLists(FileTypeLoad& l) {
  SettingsPart* part = l.part;
  SettingsRecord* r = &part->live;
  ConfigFields& c = r->fields.config;
  FileTypeFields& m = c.more;
  HKEY key = l.key;
  LoadSizedBlock(key, "Defines", &r->defines);
  LoadSizedBlock(key, "DefinesInvalid", &r->definesInvalid);
  LoadSizedBlock(key, "Ifvalue", &r->ifvalue);
  LoadSizedBlock(key, "IfvalueInvalid", &r->ifvalueInvalid);
  // Relies on HilightMode already being set, and may change it from 2 to 0 when stored words turn
  // up.
  LoadWords(part, key);
  bool found = false;
  ClearHilightMulti(part);
  LoadBlobList(part, key, "HilightMulti", SetHilightMultiBlock, MultiEntryHolds, &found);
  RescanHilightMulti(r);
  ClearTreeWords(part);
  LoadBlobList(part, key, "TreeWord", SetTreeWordsBlock, TreeEntryHolds, &found);
  // Marks the outline words as built from the extension. The save then deletes "TreeWord" rather
  // than storing them, so the next load derives them afresh.
  m.DefaultTreeFlag = !found;
  if (!found) DefaultTreeWords(part, OutlineIndexOfExtension(l.ext), l.ext);
  RescanTreeWords(r);
  m.OutlineExInv = !(Get(key, "OutlineEx", 0) & 1);
  m.SaveLastPos = GetFlag(key, "SaveLastPos", 0);
}

// Line breaks, saving, views.
static void LoadBreaksSavingAndViews(FileTypeLoad& l) {
  SettingsPart* part = l.part;
  ConfigFields& c = part->live.fields.config;
  FileTypeFields& m = c.more;
  const SettingsHost& h = part->host;
  HKEY key = l.key;
  c.Kinsoku = (uint8_t)Get(key, "Kinsoku", 0);
  // Must follow the line above, because the rules are chosen by the Kinsoku value just read.
  LoadLineBreakRules(part, key);
  m.SaveConv = (uint8_t)Get(key, "SaveConv", 0);
  m.StripTrail = GetFlag(key, "StripTrail", 0);
  m.SaveWithEOF = GetFlag(key, "SaveWithEOF", 0);
  m.IgnoreEOF = GetFlag(key, "IgnoreEOF", 1);
  m.Backup = Get(key, "Backup", 0) & 3;
  m.BackupFast = GetFlag(key, "BackupFast", 1);
  c.FiletypeCharcode = Get(key, "FiletypeCharcode", 0) & 0x300FF;
  m.Ime = Get(key, "Ime", 0);
  DWORD list = Get(key, "HilightList", 0) & ~(1u << 21);
  // Zero stands for "never set" and gets a default built from the host's level. Level 0 gives
  // 0x1881 and, with bit 16 added, 0x11881; level 5 gives 5 + 0x1880 + 0x6100 = 0x7985 and then
  // 0x17985.
  if (list == 0) {
    DWORD b = (DWORD)Ask(h.autoSmoothLevelByte6, part) & 0xFF;
    list = b == 0 ? 0x1881 : b + ((b & 1) ? 0x1880 : 0) + ((b & 4) ? 0x6100 : 0);
    list = (list & ~((1u << 5) | (1u << 17) | (1u << 18) | (1u << 19))) | (1u << 16);
  }
  c.HilightList = list;
  if (ReadOverride(key, m, OVERRIDE_OUTLINE, l.keepOverrides))
    c.Outline = m.OutlineConfigured = GetFlag(key, "Outline", 0);
  DWORD outlineBar = Get(key, "OutlineBar", 0);
  if (ReadOverride(key, m, OVERRIDE_OUTLINE_BAR, l.keepOverrides)) c.OutlineBar = outlineBar & 1;
  // Bit 1 is stored inverted and is read even when the bar's visibility in bit 0 is overridden.
  m.OutlineBarInv = !(outlineBar & 2);
  ApplyTategakiFlags(part, Get(key, "Tategaki", 0));
  if (ReadOverride(key, m, OVERRIDE_DANGUMI, l.keepOverrides)) {
    int32_t d = (int32_t)Get(key, "Dangumi", 0);
    // The low half is a signed column count, capped at 8. Only a negative word carries the two
    // flags, inverted in bits 16 and 17: 0xFFFE0002 means 2 columns, first flag on, second off.
    int16_t columns = (int16_t)(d & 0xFFFF);
    m.Dangumi = columns > 8 ? 8 : columns;
    m.DangumiConfigured = (uint8_t)m.Dangumi;
    m.DangumiFlags[0] = d < 0 ? !((d >> 16) & 1) : 0;
    m.DangumiFlags[1] = d < 0 ? !((d >> 17) & 1) : 0;
  }
  m.RangeEdit = Get(key, "RangeEdit", 0);
  c.Folding = Get(key, "Folding", 0) & 0x3FFFFFFF;
  if (ReadOverride(key, m, OVERRIDE_TWIG_BAR, l.keepOverrides)) m.FoldingTwigBar = Get(key, "FoldingTwigBar", 0) & 1;
  if (h.recomputeLeftMargin) h.recomputeLeftMargin(&h);
}

// Completion, the extended options, the ruler and the quote marks.
static void LoadCompletionRulerAndQuotes(FileTypeLoad& l) {
  SettingsPart* part = l.part;
  ConfigFields& c = part->live.fields.config;
  FileTypeFields& m = c.more;
  const SettingsHost& h = part->host;
  HKEY key = l.key;
  LoadAutocomp(part, key);
  m.ExConfig = (uint8_t)Get(key, "ExConfig", 0);
  // Starts as zeros, so a short or missing value reads as 0 in the rest. Bytes 2 and 14 are stored
  // inverted and therefore come out as 1 when they are missing.
  uint8_t ex2[EXCONFIG2_BYTES] = {};
  ReadSettingBinary(key, "ExConfig2", ex2, EXCONFIG2_BYTES, nullptr);
  memcpy(m.ExConfig2, ex2, EXCONFIG2_BYTES);
  m.ExConfig2[2] = !ex2[2];
  m.ExConfig2[14] = !ex2[14];
  // 636 bytes are 53 colour entries. For a set no longer than that, or none at all, bytes 6 to 13
  // are cleared; byte 14, already inverted above, lies just outside.
  if (l.colorSetSize <= 636) memset(m.ExConfig2 + 6, 0, 8);

  bool rulerRead = ReadOverride(key, m, OVERRIDE_RULER, l.keepOverrides);
  // The height follows the switch, and the host hears of it only when the ruler was really read
  // again; an overridden ruler keeps its height.
  if (rulerRead) {
    m.Ruler = m.RulerConfigured = GetFlag(key, "Ruler", 1);
    m.RulerHeight = m.Ruler ? 10 : 0;
    if (h.rulerHeightChanged) h.rulerHeightChanged(&h);
  }
  m.TabRuler = (uint8_t)(Get(key, "TabRuler", 0) & 15);
  // A missing colour is kept as 0xFFFFFFFF, the value WriteColourValue recognises as "none".
  c.RulerColorEx = (uint32_t)ReadColourValue(key, "RulerColor");
  c.RulerBackEx = (uint32_t)ReadColourValue(key, "RulerBack");
  m.CorrectLineNo = GetFlag(key, "CorrectLineNo", 0);
  m.Blockquote = GetFlag(key, "Blockquote", 0);
  m.BquoteItemized = GetFlag(key, "BquoteItemized", 1);
  char quote[512] = " ";
  LoadSettingString(key, "BquoteInclude", quote, sizeof(quote));
  snprintf(c.BquoteInclude, sizeof(c.BquoteInclude), "%s", quote);
  // Builds from the text just stored in the record, so it has to come after the copy.
  BuildQuoteChars(part);
}

// The order of the sections is part of the contract, as later ones read fields set by earlier
// ones. A non-zero keepOverrides preserves the window's temporary choices, and skipRefresh leaves
// the redraw to the caller.
void LoadFileTypeConfig(SettingsPart* part, int specialType, const char* name, int keepOverrides, int skipRefresh) {
  ConfigFields& c = part->live.fields.config;
  const SettingsHost& h = part->host;
  char path[300];
  ConfigKeyPath(path, name, 0);
  FileTypeLoad l = {part, OpenSettingsKey(path, 0), specialType, name, keepOverrides, DocumentExtension(part), 0};
  LoadTabsAndWrapping(l);
  LoadColorSet(part, l.key, specialType, &l.colorSetSize);
  LoadFonts(l);
  LoadHighlighting(l);
  LoadGuidesAndLines(l);
  LoadLists(l);
  LoadBreaksSavingAndViews(l);
  LoadCompletionRulerAndQuotes(l);
  // Runs after the sections so that the host lays out with the finished record. Mode 1 leaves the
  // column to the host, mode 2 uses the widest permitted 4000, and otherwise it is worked out from
  // the configuration.
  if (c.AutoAdjustOrikaeshi == 1) {
    if (h.relayoutForAutoWrap) h.relayoutForAutoWrap(&h);
  } else if (c.AutoAdjustOrikaeshi == 2) {
    c.EffectiveWrapColumn = 4000;
  } else {
    EffectiveWrapColumn(part, 0);
  }
  CloseSettingsKey(l.key);
  if (!skipRefresh && h.refreshDocument) h.refreshDocument(&h, part);
}

// --- save ----------------------------------------------------------------------------------------

static void WriteColourValue(HKEY key, const char* name, uint32_t colour) {
  // "No colour" is written as empty text, because 0xFFFFFFFF is not a colour that could be stored
  // as one.
  if (colour == 0xFFFFFFFFu) WriteSettingString(key, name, "");
  else WriteSettingRgb(key, name, colour);
}

// Tabs, wrapping, the cursor, the current line and the colour set.
static void SaveTabsAndWrapping(SettingsPart* part, HKEY key, int builtIn) {
  const ConfigFields& c = part->live.fields.config;
  const FileTypeFields& m = c.more;
  WriteSettingInt(key, "Tab", m.TabInsertsSpaces ? -c.TabWidth : c.TabWidth);
  // The 0x1000 mark tells the next load that this mode was saved for a configuration that is not
  // built in, so the binary type's forced mode no longer applies.
  WriteSettingDword(key, "TabMode", (c.TabMode & 15u) | (m.TsvComma ? 0x100u : 0) | (builtIn ? 0 : 0x1000u));
  int stops = 0;
  while (stops < TAB_STOP_ENTRIES && m.TabStops[stops]) stops++;
  // The stops end at the first zero. At least one two-byte entry is written, so an empty list is
  // stored as a single zero; three stops take 6 bytes, and the load clears the rest.
  WriteSettingBinary(key, "TabStop", m.TabStops, stops ? stops * 2 : 2);
  WriteSettingInt(key, "Orikaeshi",
                  (c.AutoAdjustOrikaeshi || c.TabMode == 1) ? m.ConfiguredWrapColumn : c.WrapColumn);
  WriteSettingDword(key, "AutoAdjustOrikaeshi", c.AutoAdjustOrikaeshi);
  WriteSettingDword(key, "FreeCursor", c.FreeCursor & 1);
  WriteSettingDword(key, "ShowTab", m.ShowTab);
  WriteSettingDword(key, "ShowBox", m.ShowBox);
  // An overridden setting is not written, so a temporary choice in one window doesn't replace the
  // stored value. The other override tests in the save do the same.
  if (!m.Overrides[OVERRIDE_LINE_NO]) WriteSettingDword(key, "ShowLineNo", m.ShowLineNo);
  WriteSettingInt(key, "ShowPageNo", m.ShowPageNo);
  WriteSettingDword(key, "Indent", m.Indent);
  // A colour with a non-zero top byte doesn't fit the plain form, so 0 goes there and the full
  // value goes into "CurLineColorEx", which the load then prefers.
  WriteSettingRgb(key, "CurLineColor", (c.CurLineColorEx >> 24) ? 0 : c.CurLineColorEx);
  WriteSettingDword(key, "CurLineColorEx", c.CurLineColorEx);
  WriteSettingBinary(key, "ColorSet", c.Colors, COLOR_SET_BYTES);
}

// Fonts.
static void SaveFonts(SettingsPart* part, HKEY key) {
  const ConfigFields& c = part->live.fields.config;
  const FileTypeFields& m = c.more;
  const SettingsHost& h = part->host;
  WriteSettingString(key, "Font", m.FontFromFont2 ? "" : c.FontFace);
  WriteSettingString(key, "Font2", m.FontFromFont2 ? c.FontFace : "");
  if (m.FontHeight < 0) {
    int pixels = h.windowFontPixelHeight ? h.windowFontPixelHeight(&h) : 0;
    // The load makes the height from the points: they are written as the size that gives
    // the window's font again. Its face may have snapped the height the points gave to a
    // size of its own, or the system made another face for it ("FixedSys" under another
    // name), and those points would give the face stored another height.
    int point = m.FontPoint, decimal = m.FontDecimal;
    if (pixels > 0 && FontHeightFromPoints(ScreenDpi(h), point, decimal) != pixels)
      PointsForFontHeight(ScreenDpi(h), pixels, &point, &decimal);
    WriteSettingInt(key, "FontPoint", point);
    WriteSettingInt(key, "FontDecimal", decimal);
    // Stored as a positive number beside the points. LoadFonts ignores it as long as "FontPoint"
    // is not 0.
    WriteSettingInt(key, "FontSize", pixels ? pixels : -m.FontHeight);
  } else {
    WriteSettingInt(key, "FontPoint", 0);
    WriteSettingInt(key, "FontDecimal", 0);
    WriteSettingInt(key, "FontSize", m.FontHeight);
  }
  // The character set goes to the name that matches the face's source, and the other name gets -1
  // for "not set".
  WriteSettingInt(key, "FontChatSet", m.FontFromFont2 ? -1 : m.FontCharset);
  WriteSettingInt(key, "FontChatSet2", m.FontFromFont2 ? m.FontCharset : -1);
  for (int i = 0; i < 20; i++) {
    char valueName[24];
    snprintf(valueName, sizeof(valueName), "FontInternational%02d", i);
    WriteSettingString(key, valueName, c.FontInternational[i]);
  }
  WriteSettingDword(key, "LF", m.LF);
  WriteSettingDword(key, "CharSpace", m.CharSpace);
}

// Highlighting switches, the language and the link patterns.
static void SaveHighlighting(SettingsPart* part, HKEY key) {
  const ConfigFields& c = part->live.fields.config;
  const FileTypeFields& m = c.more;
  WriteSettingDword(key, "Hilight", c.HilightMode == 2 ? 0 : c.HilightMode == 1 ? 1 : 2);
  WriteSettingDword(key, "BoldFace", m.BoldFace);
  WriteSettingDword(key, "UnderLine", m.UnderLine);
  WriteSettingDword(key, "CurLineEx", m.CurLineEx & 7);
  WriteSettingDword(key, "ImeColorCurLine", m.ImeColorCurLine & 3);
  WriteSettingDword(key, "HideCR", m.HideCR);
  WriteSettingDword(key, "HideEOF", m.HideEOF);
  WriteSettingDword(key, "ColorCommentProp", PackCommentProp(m));
  if (m.HilightAuto) {
    int asp = 0;
    const char* ext = DocumentExtension(part);
    // In automatic mode the language switches are not stored, because the load derives the
    // language from the extension. The script default is the exception, written when the
    // extension's language reports asp.
    BuiltinLanguageOfExtension(part, ext, nullptr, &asp, nullptr, nullptr);
    WriteSettingDword(key, "ColorComment", 0);
    if (asp) WriteSettingDword(key, "AspDefaultScript", c.AspDefaultScript);
  } else {
    // 0 is taken by the automatic mode, so "no language" is written as 24, which LoadHighlighting
    // turns back into 0.
    WriteSettingDword(key, "ColorComment", c.HilightType ? c.HilightType : 24);
    WriteSettingDword(key, "AspDefaultScript", c.AspDefaultScript);
    WriteSettingDword(key, "Asp", c.Asp);
    WriteSettingDword(key, "JspComment", c.JspComment);
    WriteSettingDword(key, "Php", c.Php);
    WriteSettingDword(key, "Xml", c.Xml);
  }
  WriteSettingDword(key, "ColorIfdef", c.ColorIfdef);
  WriteSettingDword(key, "ColorNum", m.ColorNum);
  WriteSettingDword(key, "ColorUrl", m.ColorUrl);
  WriteSettingDword(key, "ColorEmail", m.ColorEmail);
  WriteSettingDword(key, "ColorFN", m.ColorFN);
  WriteSettingDword(key, "CustomEUF", m.CustomEUF);
  WriteSettingString(key, "CustomEmail", m.CustomEmail);
  WriteSettingString(key, "CustomUrl", m.CustomUrl);
  WriteSettingString(key, "CustomFile", m.CustomFile);
}

// Brackets, guide lines, the form line, stripes and the list fonts.
static void SaveGuidesAndLines(SettingsPart* part, HKEY key) {
  const ConfigFields& c = part->live.fields.config;
  const FileTypeFields& m = c.more;
  WriteSettingDword(key, "ActiveKakko", m.ActiveKakko);
  WriteSettingDword(key, "VertLine", m.VertLine);
  WriteSettingDword(key, "GuideLine", m.GuideLine);
  WriteSettingDword(key, "GuideLineInterval",
                    (DWORD)(m.GuideLineInterval & 0x7FFF) | ((DWORD)(m.GuideLineInterval2 & 0x7FFF) << 16));
  WriteSettingDword(key, "OrikaeshiLine", m.OrikaeshiLine);
  WriteSettingDword(key, "FormLine", (DWORD)(c.FormLine & 0x7FFF) | ((DWORD)(c.FormLine2 & 0x7FFF) << 16));
  WriteSettingDword(key, "Stripe", m.StripeOn ? 1u | ((DWORD)(m.Stripe & 0x7FFF) << 16) : 0);
  WriteSettingDword(key, "LastColor", m.LastColor);
  char clist[100] = "";
  if (m.ClistFontFace[0])
    snprintf(clist, sizeof(clist), "%d.%d,%s", m.ClistFontTenths / 10, m.ClistFontTenths % 10, m.ClistFontFace);
  // Cuts the text to 63 characters, which is what the 64-byte buffer in LoadGuidesAndLines can
  // take with its closing zero.
  clist[63] = 0;
  WriteSettingString(key, "ClistFont", clist);
  WriteSettingString(key, "NasciiFont", m.NasciiFont);
}

// Lists: defines, words, multi-line highlights, the outline words.
static void SaveLists(SettingsPart* part, HKEY key) {
  const SettingsRecord* r = &part->live;
  const ConfigFields& c = part->live.fields.config;
  const FileTypeFields& m = c.more;
  SaveSizedBlock(key, "Defines", r->defines);
  SaveSizedBlock(key, "DefinesInvalid", r->definesInvalid);
  SaveSizedBlock(key, "Ifvalue", r->ifvalue);
  SaveSizedBlock(key, "IfvalueInvalid", r->ifvalueInvalid);
  SaveWords(part, key);
  int multiSize = r->multi ? MultiListSize(part) : 0;
  if (multiSize <= 0) RegistryApi.DeleteValue(key, "HilightMulti");
  else WriteSettingBinary(key, "HilightMulti", r->multi, multiSize);
  int treeSize = r->tree ? TreeListSize(part) : 0;
  // Default outline words are removed from the store even though the list is filled, so they keep
  // following the extension.
  if (treeSize <= 0 || m.DefaultTreeFlag) RegistryApi.DeleteValue(key, "TreeWord");
  else WriteSettingBinary(key, "TreeWord", r->tree, treeSize);
  WriteSettingDword(key, "OutlineEx", m.OutlineExInv ? 0 : 1);
  WriteSettingDword(key, "SaveLastPos", m.SaveLastPos);
}

// Line breaks, saving, views.
static void SaveBreaksSavingAndViews(SettingsPart* part, HKEY key) {
  const ConfigFields& c = part->live.fields.config;
  const FileTypeFields& m = c.more;
  WriteSettingDword(key, "Kinsoku", c.Kinsoku);
  // The type's own rules are written only while they are in use. Otherwise the fields hold copies
  // of the environment's rules, which would overwrite the type's stored ones.
  if (c.Kinsoku == 2) {
    WriteSettingDword(key, "Burasage", c.Burasage);
    WriteSettingDword(key, "Wordwrap", c.Wordwrap);
    WriteSettingDword(key, "NoDiv", c.NoDiv);
    WriteSettingDword(key, "CRBurasage", c.CRBurasage);
    WriteSettingInt(key, "BurasageWidth", c.BurasageWidth);
    WriteSettingString(key, "TKin", c.TKin);
    WriteSettingString(key, "BKin", c.BKin);
    WriteSettingString(key, "BurasageStr", c.BurasageStr);
  }
  WriteSettingDword(key, "SaveConv", m.SaveConv);
  WriteSettingDword(key, "StripTrail", m.StripTrail);
  WriteSettingDword(key, "SaveWithEOF", m.SaveWithEOF);
  WriteSettingDword(key, "IgnoreEOF", m.IgnoreEOF);
  WriteSettingDword(key, "Backup", m.Backup);
  WriteSettingDword(key, "BackupFast", m.BackupFast);
  WriteSettingDword(key, "FiletypeCharcode", c.FiletypeCharcode);
  WriteSettingDword(key, "Ime", m.Ime);
  WriteSettingDword(key, "HilightList", c.HilightList);
  if (!m.Overrides[OVERRIDE_OUTLINE]) WriteSettingDword(key, "Outline", c.Outline);
  DWORD outlineBar = m.OutlineBarInv ? 0 : 2;
  if (!m.Overrides[OVERRIDE_OUTLINE_BAR]) WriteSettingDword(key, "OutlineBar", outlineBar | (c.OutlineBar & 1));
  WriteSettingDword(key, "Tategaki", TategakiFlags(part, key, 1));
  if (!m.Overrides[OVERRIDE_DANGUMI]) {
    // With both flags off the sign-extended column count is enough, since a positive word carries
    // no flags and a negative one has bits 16 and 17 set. Otherwise the high bits make the word
    // negative, so 2 columns with only the first flag on become 0xFFFE0002.
    DWORD d = (!m.DangumiFlags[0] && !m.DangumiFlags[1])
                  ? (DWORD)(int32_t)m.Dangumi
                  : ((DWORD)(uint16_t)m.Dangumi | 0xFFFC0000u | ((DWORD)!m.DangumiFlags[0] << 16) |
                     ((DWORD)!m.DangumiFlags[1] << 17));
    WriteSettingDword(key, "Dangumi", d);
  }
  WriteSettingDword(key, "RangeEdit", m.RangeEdit);
  WriteSettingDword(key, "Folding", c.Folding);
  if (!m.Overrides[OVERRIDE_TWIG_BAR]) WriteSettingDword(key, "FoldingTwigBar", m.FoldingTwigBar ? 1 : 0);
}

// Completion, the extended options, the ruler and the quote marks.
static void SaveCompletionRulerAndQuotes(SettingsPart* part, HKEY key) {
  const ConfigFields& c = part->live.fields.config;
  const FileTypeFields& m = c.more;
  SaveAutocomp(part, key);
  WriteSettingDword(key, "ExConfig", m.ExConfig);
  uint8_t ex2[EXCONFIG2_BYTES];
  // The inversion of bytes 2 and 14 is done on a copy, so the live record keeps its own sense of
  // the flags.
  memcpy(ex2, m.ExConfig2, EXCONFIG2_BYTES);
  ex2[2] = !m.ExConfig2[2];
  ex2[14] = !m.ExConfig2[14];
  PatchSettingBinary(key, "ExConfig2", ex2, EXCONFIG2_BYTES);
  if (!m.Overrides[OVERRIDE_RULER]) WriteSettingDword(key, "Ruler", m.Ruler ? 1 : 0);
  WriteSettingDword(key, "TabRuler", m.TabRuler);
  WriteColourValue(key, "RulerColor", c.RulerColorEx);
  WriteColourValue(key, "RulerBack", c.RulerBackEx);
  WriteSettingDword(key, "CorrectLineNo", m.CorrectLineNo);
  WriteSettingDword(key, "Blockquote", m.Blockquote);
  WriteSettingDword(key, "BquoteItemized", m.BquoteItemized);
  WriteSettingString(key, "BquoteInclude", c.BquoteInclude);
}

// A null or empty name stands for the "Default" configuration. The key is opened for writing, and
// when that fails nothing at all is written. builtIn affects only the mark in "TabMode".
void SaveFileTypeConfig(SettingsPart* part, const char* name, int builtIn) {
  char path[300];
  if (name && name[0]) snprintf(path, sizeof(path), "Config\\%s", name);
  else strcpy(path, "Default");
  HKEY key = OpenSettingsKey(path, 1);
  if (!key) return;

  SaveTabsAndWrapping(part, key, builtIn);
  SaveFonts(part, key);
  SaveHighlighting(part, key);
  SaveGuidesAndLines(part, key);
  SaveLists(part, key);
  SaveBreaksSavingAndViews(part, key);
  SaveCompletionRulerAndQuotes(part, key);
  CloseSettingsKey(key);
}
