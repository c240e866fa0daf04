/*
 * Moves the environment settings between the "Env" key and the live record, clamping and
 * defaulting values on the way in and packing them again on the way out. One table drives the
 * values that map to a single field; the others have a loader and, where this code saves them, a
 * matching packer that must agree bit for bit. A load runs in a fixed order because later values
 * lean on earlier ones, and it ends by copying the live record to the snapshot. A save compares
 * the two records first, writes nothing when they agree, and refreshes the snapshot at its end.
 */
#include "config/EnvSettings.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "config/Colors.h"
#include "config/SettingsAccessors.h"
#include "config/SettingsStore.h"
#include "platform/CheckedAlloc.h"
#include "platform/EnvSwitchBits.h"

// Twenty-three two-digit hex numbers, read by ParseAccdOrder when neither stored text is usable.
// The last two, 1B and 1C, are the same pair it appends to a stored 21-number order.
const char kDefaultAccdOrder[] = "01030406050207090A0B0C080D0E0F1012151613141B1C";
// One character per flag. The four that are '1' sit at positions 1, 3, 4 and 6, the positions
// LoadAccdFlag may switch off again from AutoCharCodeDetail.
const char kDefaultAccdFlags[] = "01011010000000000000000000000";

namespace {

// --- the plain values: one field each --------------------------------------------------------

enum PlainKind : uint8_t { kFlag, kByte, kWord, kLong };
// Ties a stored value to a field by byte offset, so one loop can load or save fields of different
// widths. The kind must match the field's real width, since it decides how many bytes are copied
// at that offset.
struct PlainValue {
  const char* name;
  uint16_t offset;
  PlainKind kind;
  int32_t def;
};

// The offset is cut to 16 bits, so a field named in the table has to lie within the first 65536
// bytes of EnvFields.
#define ENV_AT(field) (uint16_t) offsetof(EnvFields, field)
// The field name is also turned into the name of the stored value. Renaming a field in EnvFields
// therefore changes which value is read and written, and users' saved settings under the former
// name are no longer found.
#define FLAG(name, def) {#name, ENV_AT(name), kFlag, def}
#define BYTE_(name, def) {#name, ENV_AT(name), kByte, def}
// Takes no default and uses 0, which is why CaretKeeps, a word that defaults to 1, is spelled out
// in the table.
#define WORD_(name) {#name, ENV_AT(name), kWord, 0}
#define LONG_(name, def) {#name, ENV_AT(name), kLong, def}

// Both LoadEnvSettings and SaveEnvSettings walk this table, so a new row is loaded and saved
// without further code. Some fields are adjusted after the walk, such as IntensiveBackup by
// LoadBackupEnv and IconBasenameOnly by InactiveBasenameOnly.
const PlainValue kPlain[] = {
    FLAG(Maniac, 0), FLAG(XPStyle, 1), FLAG(VertScroll, 1), BYTE_(LastWinPos, 0), LONG_(WindowSizeX, 0),
    LONG_(WindowSizeY, 0), LONG_(AccelCursor, 0), FLAG(PasteCursorFix, 0), FLAG(LeaveTemp, 1),
    LONG_(LoadBack, 2), FLAG(Prefetch, 0), FLAG(NoKKCCtrl, 0), FLAG(CursorBreakCR, 1), FLAG(ExScroll, 0),
    FLAG(NewScroll, 0), FLAG(SmoothScroll, 0), LONG_(SmoothLevel, 5), FLAG(SmoothPage, 1), LONG_(FastScroll, 1),
    BYTE_(NotFoundPrompt, 0), BYTE_(Half, 0), {"CaretKeeps", ENV_AT(CaretKeeps), kWord, 1}, FLAG(InactiveClick, 0), FLAG(DontMoveCur, 0),
    FLAG(SearchCursorNext, 1), FLAG(ClrUpdMark, 1), LONG_(CaretTab, 0), FLAG(AutoShrink, 0), FLAG(SuperMax, 0),
    FLAG(NewWithActivate, 1), FLAG(IntensiveBackup, 0), FLAG(EucDrivesMsg, 1), FLAG(TacidOpen, 0),
    FLAG(TagsSearchRoot, 0), FLAG(Smart, 1), FLAG(Float, 0), BYTE_(SelectFound, 0), FLAG(ShowSelectedArea, 0), FLAG(SearchFollowActive, 1),
    FLAG(UseRefCopy, 0), FLAG(Arrow, 0), FLAG(RecentDocs, 1), FLAG(DynSrch, 0), FLAG(FileCaseSense, 0),
    FLAG(ShrinkPathName, 0), BYTE_(UrlClick, 2), FLAG(CopyClear, 1), FLAG(Mybrowser, 0), FLAG(Mymailer, 0), BYTE_(FullPath, 1), FLAG(IconBasenameOnly, 1),
    FLAG(SingleDragDrop, 0), BYTE_(ShowCharCode, 0), BYTE_(ShowCharCodeType, 0), FLAG(LimitationExe, 0),
    LONG_(LimitationExeNum, 30), FLAG(BuggyTextOut, 1), FLAG(BuggyRuler, 0), FLAG(UseTwnetex, 0),
    FLAG(UseBinaryMode, 0), FLAG(Resident, 0), WORD_(ResidentHotKey), FLAG(StatusBar, 0),
    FLAG(DockingStatusBar, 1), BYTE_(OvwtCR, 0), BYTE_(PosType, 0), WORD_(AutoSaveUpdates), WORD_(AutoSaveTime),
    WORD_(FloppyAutoSave), WORD_(ClearUpdates), BYTE_(TempAutoSave, 0), FLAG(KKCUndo, 0), WORD_(ClipHistHotKey),
    FLAG(AutoCharCode, 1), FLAG(AutoCharCodeAllTry, 0), FLAG(AutoCharCodeListUp, 0), BYTE_(NullCharConv, 0),
    FLAG(SenseXmlLoad, 1), FLAG(SenseHtmlLoad, 1), FLAG(SenseBom, 1), FLAG(SenseXmlSave, 1),
    FLAG(ConvertCharsetPrompt, 1), BYTE_(InputMode, 1), FLAG(FillTabAtFree, 0), FLAG(StripEmptySpace, 0),
    BYTE_(SwitchNo, 0), FLAG(MarkClear, 0), FLAG(EnableMarkMessage, 1), FLAG(OutputStderr, 1),
    LONG_(SpecialFlags, 0), LONG_(DupOpen, 0), BYTE_(Timestamp, 0), BYTE_(Burasage, 0), FLAG(Wordwrap, 1), FLAG(NoDiv, 0),
    FLAG(CRBurasage, 0), LONG_(PrintType, 0), BYTE_(PrintAddin, 0), BYTE_(Linkscout, 0), BYTE_(FailEncodeChar, 0),
    LONG_(DWrite, 0), LONG_(DWriteConfig, 0), BYTE_(SenseReturn, 0), LONG_(X64, 0),
};

// Values the environment saver leaves to their own writers.
const char* const kNotSavedHere[] = {"Mybrowser", "Mymailer"};

// Reads a DWORD and narrows it to the field. A flag becomes exactly 0 or 1 whatever number is
// stored, while a byte or word keeps just its low bits, so 256 in a byte value loads as 0.
void LoadPlain(HKEY key, EnvFields* env, const PlainValue& v) {
  DWORD x = QuerySettingDword(key, v.name, (DWORD)v.def);
  uint8_t* p = reinterpret_cast<uint8_t*>(env) + v.offset;
  switch (v.kind) {
    case kFlag: *p = x != 0; break;
    case kByte: *p = (uint8_t)x; break;
    case kWord: {
      uint16_t w = (uint16_t)x;
      memcpy(p, &w, 2);
      break;
    }
    case kLong: memcpy(p, &x, 4); break;
  }
}

// The reverse of LoadPlain: widens the field to a DWORD without sign extension. A long keeps its
// bit pattern, so a negative number comes back unchanged on the next load.
DWORD PlainOf(const EnvFields* env, const PlainValue& v) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(env) + v.offset;
  switch (v.kind) {
    case kFlag:
    case kByte: return *p;
    case kWord: {
      uint16_t w;
      memcpy(&w, p, 2);
      return w;
    }
    case kLong: {
      DWORD x;
      memcpy(&x, p, 4);
      return x;
    }
  }
  // Reached just when kind holds none of the four enumerators.
  return 0;
}

// --- packed values: one byte per bit, inverted where marked --------------------------------------

struct BitSpec {
  // Bit number in the stored DWORD, 0 to 31. The position of a spec within its array is the index
  // of the byte in the field, which need not follow the order of the bits.
  int8_t bit;
  // 1 where a clear stored bit means the option is on. An absent value that defaults to 0 then
  // switches the option on.
  uint8_t inverted;
};

// Gives one byte of 0 or 1 per spec. With kFlagThenInverted a stored 1 gives {1, 1}: bit 0 is set,
// and bit 1 is clear but inverted. A stored 2 gives {0, 0}.
void UnpackBits(DWORD v, uint8_t* out, const BitSpec* specs, int n) {
  for (int i = 0; i < n; i++) out[i] = (uint8_t)(((v >> specs[i].bit) & 1) ^ specs[i].inverted);
}

// Undoes UnpackBits for the bits the specs name; {1, 1} with kFlagThenInverted gives 1 again. Bits
// without a spec come out as 0, so a caller that shares the DWORD with a number or with kept bits
// has to OR those in.
DWORD PackBits(const uint8_t* in, const BitSpec* specs, int n) {
  DWORD v = 0;
  for (int i = 0; i < n; i++)
    if ((in[i] != 0) ^ specs[i].inverted) v |= 1u << specs[i].bit;
  return v;
}

// Works on a real array; on a pointer parameter it would give a wrong count.
#define COUNT(a) (int)(sizeof(a) / sizeof((a)[0]))
const BitSpec kBits01[] = {{0, 0}, {1, 0}};
const BitSpec kSrchSel[] = {{0, 0}, {1, 1}, {2, 0}, {3, 1}};
const BitSpec kMemoryWord[] = {{0, 0}, {1, 0}, {5, 0}};
const BitSpec kSearchDetail[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};
const BitSpec kLeftMargin[] = {{0, 0}, {1, 1}, {2, 0}, {3, 0}};
const BitSpec kFlagThenInverted[] = {{0, 0}, {1, 1}};
const BitSpec kShowCaps[] = {{0, 0}, {1, 1}, {2, 0}};
const BitSpec kTwnetex[] = {{0, 0}, {1, 0}, {15, 0}, {16, 0}, {17, 0}, {20, 0}, {22, 0}, {3, 1}, {8, 1}, {21, 1}};
// Bits 12 to 14 and 18 to 19. They have no byte of their own in kTwnetex, so they travel in
// TwnetexDetailKept and survive a load and save unchanged.
const DWORD kTwnetexKept = (7u << 12) | (3u << 18);
const BitSpec kGrepDlg[] = {{4, 0}, {7, 0}, {9, 0}, {10, 0}, {5, 1}, {6, 1}, {8, 1}};
// Bits 0 to 10: the kind in bits 0 to 3 and the seven flags of kGrepDlg in bits 4 to 10.
// Everything above is carried through in GrepDlgRest. A flag added above bit 10 needs this mask
// widened too, or its old state would be ORed back in.
const DWORD kGrepDlgOwn = 0x7FF;
const BitSpec kDeleteAtNull[] = {{0, 0}, {1, 1}, {2, 1}, {3, 0}};
// Bits 0 and 7 are missing on purpose: together they carry CompfileFirst, which is read and
// written apart from these flags.
const BitSpec kCompfile[] = {{1, 0}, {3, 0}, {6, 0}, {2, 1}, {5, 1}};
const BitSpec kTsvAuto[] = {{3, 0}, {0, 1}, {1, 1}, {2, 1}};
const BitSpec kTbFlat[] = {{0, 0}, {1, 0}, {2, 0}, {4, 0}, {3, 1}};

}  // namespace

// The host's own answer wins when it supplies one; the system is asked otherwise. LoadOpenDlg and
// the GrepDlg loading use the result to replace dialog kinds that an earlier Windows cannot show.
int IsVistaOrLater(const SettingsHost* host) {
  if (host && host->osIsVistaOrLater) return host->osIsVistaOrLater(host);
  // GetVersionExW needs the size filled in. The rest starts as zero, so a failed call leaves major
  // version 0 and the answer is no.
  OSVERSIONINFOW info = {sizeof(info)};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  GetVersionExW(&info);
#pragma GCC diagnostic pop
  // Windows may report 6.2 to a program whose manifest does not name a later release, which still
  // passes this test.
  return info.dwMajorVersion >= 6;
}

namespace {

// --- binary blocks ---------------------------------------------------------------------------------

const uint8_t kAutocompEnvPreset[14] = {14, 0, 1, 0, 1, 0, 0xF4, 0x01, 1, 3, 1, 0, 1, 0};
// Offsets in the ExEnv2 block whose stored byte has the opposite sense of the live one. Load and
// store both walk this list, so an offset added here is turned in both directions.
const int kExEnv2Inverted[] = {24, 40, 41, 49, 55, 57, 71, 72};
// Stand in for zeros in bytes 62 to 67 of the block, in that order.
const uint8_t kExEnv2SmallDefaults[6] = {2, 4, 4, 5, 3, 6};

// Lays presets into a zeroed block, reads the stored bytes over them, then repairs values that are
// out of range. Bytes the read leaves untouched keep their presets.
void LoadExEnv2(HKEY key, EnvFields* env) {
  uint8_t b[78];
  memset(b, 0, sizeof(b));
  b[6] = 1;
  uint32_t w10 = 0x100101, w43 = 1;
  memcpy(b + 10, &w10, 4);
  memcpy(b + 43, &w43, 4);
  ReadSettingBinary(key, "ExEnv2", b, 78, nullptr);
  // A zero here counts as unset and gets the preset. StoreExEnv2 sets a high bit in this word, so
  // a block saved by it does not fall into this case.
  memcpy(&w10, b + 10, 4);
  if (w10 == 0) w10 = 0x100101;
  memcpy(b + 10, &w10, 4);
  int32_t w;
  // Copied out and back because offset 43 is not aligned for a 32-bit access. Zero becomes 1 and
  // anything above 64 becomes 64.
  memcpy(&w, b + 43, 4);
  if (w == 0) w = 1;
  if (w > 64) w = 64;
  memcpy(b + 43, &w, 4);
  for (int i = 0; i < 6; i++)
    if (b[62 + i] == 0) b[62 + i] = kExEnv2SmallDefaults[i];
  // A stored zero becomes 1 and anything else 0, so these eight options are on when nothing was
  // stored. This has to follow the read, as it turns the presets and the stored bytes alike.
  for (int i : kExEnv2Inverted) b[i] = b[i] == 0;
  // Derived from byte 38, which stays in the block as stored: 0 gives mode 2, any other value mode
  // 1.
  env->CharFrameMode = b[38] == 0 ? 2 : 1;
  memcpy(env->ExEnv2, b, 78);
}

// Builds the stored form in the caller's buffer, so the live block keeps its own sense. Turning
// the listed bytes a second time restores what was read, reduced to 0 or 1.
void StoreExEnv2(const EnvFields* env, uint8_t b[78]) {
  memcpy(b, env->ExEnv2, 78);
  for (int i : kExEnv2Inverted) b[i] = b[i] == 0;
  uint32_t w10;
  memcpy(&w10, b + 10, 4);
  // Keeps the stored word from being zero, which LoadExEnv2 would replace with its preset.
  w10 |= 0x40000000u;
  memcpy(b + 10, &w10, 4);
  // Bytes 27 and 73 go out as zero whatever the live block holds.
  b[27] = 0;
  b[73] = 0;
}

// --- texts with rules --------------------------------------------------------------------------------

void LoadSearchPaths(HKEY key, SettingsRecord* r) {
  // The record owns its path strings, so a repeated load has to release the old ones before it
  // fills the slots again.
  for (int i = 0; i < SEARCH_PATH_SLOTS; i++)
    if (r->searchPaths[i]) r->searchPaths[i] = static_cast<char*>(TW_FREE(r->searchPaths[i]));
  int n = 0;
  // One buffer serves the semicolon list and then each numbered value.
  char* text = static_cast<char*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, 260));
  if (!text) return;
  // The single value "SearchPath" is split first and takes the leading slots; the numbered values
  // fill what is left. SaveSearchPaths writes the numbered form and deletes this one, so a list is
  // carried over at the first save.
  ReadSettingStringWide(key, "SearchPath", text, 260);
  for (char* p = text; *p && n < SEARCH_PATH_SLOTS;) {
    // A double-byte character is stepped over whole, so its second byte is not tested as a
    // separator. The check of semi[1] stops a lone lead byte at the end from carrying the scan
    // past the terminator.
    char* semi = p;
    while (*semi && *semi != ';') semi += (IsDBCSLeadByte((BYTE)*semi) && semi[1]) ? 2 : 1;
    int length = (int)(semi - p);
    // Empty parts take no slot: "a;;b" fills two.
    if (length > 0) {
      char* slot = static_cast<char*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, 260));
      if (!slot) break;
      // The slot is zeroed, so copying at most 259 bytes leaves a terminator.
      memcpy(slot, p, length < 259 ? length : 259);
      r->searchPaths[n++] = slot;
    }
    p = *semi ? semi + 1 : semi;
  }
  // The loop has no limit on i: it ends when the slots are full or at the first number that cannot
  // be read. A gap in the numbering therefore hides the paths after it.
  for (int i = 0; n < SEARCH_PATH_SLOTS; i++) {
    char name[24];
    sprintf(name, "SearchPath%03d", i);
    if (!ReadSettingStringWide(key, name, text, 260)) break;
    char* slot = static_cast<char*>(TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, 260));
    if (!slot) break;
    memcpy(slot, text, 260);
    r->searchPaths[n++] = slot;
  }
  TW_FREE(text);
}

// Deletes the single list first; left in place, it would be read ahead of the numbered values and
// its paths would come back twice. Numbers of empty slots are deleted as well, so a removed path
// does not return.
void SaveSearchPaths(HKEY key, const SettingsRecord* r) {
  RegistryApi.DeleteValue(key, "SearchPath");
  for (int i = 0; i < SEARCH_PATH_SLOTS; i++) {
    char name[24];
    sprintf(name, "SearchPath%03d", i);
    if (r->searchPaths[i]) WriteSettingStringWide(key, name, r->searchPaths[i]);
    else RegistryApi.DeleteValue(key, name);
  }
}

// The mark is stored between two delimiter characters, which keeps a trailing space visible as
// part of the text. The default "@> @" gives the two characters "> ".
void LoadRefMark(HKEY key, EnvFields* env) {
  char text[8] = "@> @";
  LoadSettingString(key, "RefMark", text, sizeof(text));
  int n = (int)strlen(text);
  // One delimiter character at each end is dropped.
  int inner = n >= 2 ? n - 2 : 0;
  // The buffer holds seven characters, which would leave five inside the delimiters. Four is also
  // what the save's eight-byte buffer is sized for: two delimiters, four characters and the
  // terminator fit.
  if (inner > 4) inner = 4;
  memset(env->RefMark, 0, sizeof(env->RefMark));
  if (inner > 0) memcpy(env->RefMark, text + 1, inner);
  env->RefMarkLength = (uint8_t)inner;
}

// Joins two stored texts into one text of 29 flags. AutoCharCodeDetail must already be loaded,
// because it shapes the flags when "AccdFlag" is missing.
void LoadAccdFlag(HKEY key, EnvFields* env) {
  char flags[32];
  if (!ReadSettingString(key, "AccdFlag", flags, 30)) {
    strcpy(flags, kDefaultAccdFlags);
    DWORD detail = (DWORD)env->AutoCharCodeDetail;
    // bits[i] is a bit of AutoCharCodeDetail and chars[i] the flag it governs. With a detail of
    // 126 bit 0 is clear, so flag 1 becomes '0' and the other three stay on; the default 127
    // clears none.
    const int bits[4] = {0, 3, 4, 6};
    const int chars[4] = {1, 3, 4, 6};
    for (int i = 0; i < 4; i++)
      if (!(detail & (1u << bits[i]))) flags[chars[i]] = '0';
  }
  // A shorter stored text is filled up with '0', so the rest of the code can count on 29
  // characters.
  size_t n = strlen(flags);
  while (n < 29) flags[n++] = '0';
  // Flags 27 and 28 are taken from "AccdFlag2" alone, whatever the first text says about them.
  flags[27] = flags[28] = '0';
  flags[29] = 0;
  char second[256];
  if (ReadSettingString(key, "AccdFlag2", second, sizeof(second))) {
    // Character k of the second text belongs to flag 26 + k, so "011" turns on 27 and 28. The
    // earlier characters are tested first so that a short text is not read past its end.
    if (second[0] && second[1] == '1') flags[27] = '1';
    if (second[0] && second[1] && second[2] == '1') flags[28] = '1';
  }
  memset(env->AccdFlag, 0, sizeof(env->AccdFlag));
  memcpy(env->AccdFlag, flags, 30);
}

// Splits the flags at 26: the first part goes to "AccdFlag", the remainder to "AccdFlag2". A
// remainder made up of '0' is written as an empty text, which loads the same way.
void SaveAccdFlag(HKEY key, const EnvFields* env) {
  char first[27];
  memcpy(first, env->AccdFlag, 26);
  first[26] = 0;
  WriteSettingString(key, "AccdFlag", first);
  const char* tail = env->AccdFlag + 26;
  bool any = false;
  for (int i = 0; i < 3 && tail[i]; i++)
    if (tail[i] != '0') any = true;
  WriteSettingString(key, "AccdFlag2", any ? tail : "");
}

// Returns 0 for anything that is not two hex digits, so a caller cannot tell "00" from bad text;
// TakeOrder rejects both.
int HexPair(const char* p) {
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  // The second character is looked at only if the first is not the terminator.
  int h = digit(p[0]), l = p[0] ? digit(p[1]) : -1;
  return (h < 0 || l < 0) ? 0 : h * 16 + l;
}

// Numbers of a pair text below the limit; false on a 0 or a repeat, or the wrong count.
bool TakeOrder(const char* text, int want, uint8_t* out) {
  int n = 0;
  for (const char* p = text; p[0] && p[1]; p += 2) {
    int v = HexPair(p);
    // Numbers from 29 up are passed over and do not count towards the wanted total, so a text that
    // holds extra ones can still be accepted.
    if (v >= 29) continue;
    if (v == 0 || n >= want) return false;
    for (int i = 0; i < n; i++)
      if (out[i] == v) return false;
    out[n++] = (uint8_t)v;
  }
  // A single leftover character is ignored by the loop above. On failure out may be partly filled,
  // which is why ParseAccdOrder hands in a scratch array.
  return n == want;
}

void LoadOpenDlg(HKEY key, EnvFields* env, const SettingsHost* host) {
  // Stored as kind + 10. A missing value or any number below 10 ends up negative here and becomes
  // kind 5.
  int kind = (int)QuerySettingDword(key, "OpenDlg", 0) - 10;
  if (kind < 0) kind = 5;
  if (!IsVistaOrLater(host)) {
    // Kinds 7 and 8 need Vista. On an earlier system a stored 17 gives kind 5 and a stored 18
    // gives kind 6.
    if (kind == 7) kind = 5;
    else if (kind == 8) kind = 6;
  }
  env->OpenDlgKind = (uint8_t)kind;
}

// Bits 0 to 3 hold the kind, bit 4 the flag, bits 8 to 15 the count and bits 16 to 17 the mode.
// The default 768 is 0x300, a count of 3 with everything else off.
void LoadBackupEnv(HKEY key, EnvFields* env) {
  DWORD v = QuerySettingDword(key, "BackupEnv", 768);
  env->BackupKind = (uint8_t)(v & 15);
  env->BackupFlagF = (v >> 4) & 1;
  env->BackupCount = (uint8_t)((v >> 8) & 0xFF);
  env->BackupMode = (uint8_t)((v >> 16) & 3);
  // A mode makes sense just with the flag on, so a stored mode switches it on.
  if (env->BackupMode) env->BackupFlagF = 1;
  // Bit 6 says that bit 5 counts. It then replaces the IntensiveBackup read from its own value, so
  // this loader has to run after the plain values.
  if (v & 0x40) env->IntensiveBackup = (v >> 5) & 1;
}

// Bit 6 and the mode are added only with the flag on. Count 3, kind 0, mode 2 and IntensiveBackup
// on give 0x20370.
DWORD PackBackupEnv(const EnvFields* env) {
  DWORD v = ((DWORD)env->BackupCount << 8) | (env->BackupKind & 15u);
  if (env->BackupFlagF) v |= 0x10 | 0x40 | ((DWORD)(env->BackupMode & 3) << 16);
  if (env->IntensiveBackup) v |= 0x20;
  return v;
}

void LoadHistDetail(HKEY key, EnvFields* env) {
  DWORD v = QuerySettingDword(key, "HistDetail", 0);
  // Zero means nothing was stored. PackHistDetail sets the top two bits, so a saved value, even
  // with all options off and colour 0, is not mistaken for this case.
  if (v == 0) {
    env->HistDetailA = env->HistDetailB = 1;
    env->HistDetailC = 0;
    env->HistDetailColour = 0xFF0000;
    env->HistDetailD = 1;
    return;
  }
  env->HistDetailA = (v >> 25) & 1;
  env->HistDetailB = (v >> 24) & 1;
  env->HistDetailC = (v >> 26) & 1;
  env->HistDetailColour = (int32_t)(v & 0xFFFFFF);
  // Bit 30 tells that the fourth option has its own bit 27; without it the option follows bit 25,
  // the first one.
  env->HistDetailD = (v & 0x40000000) ? (v >> 27) & 1 : (v >> 25) & 1;
}

// The options are shifted as they are, so they must be 0 or 1. The defaults of LoadHistDetail pack
// to 0xCBFF0000.
DWORD PackHistDetail(const EnvFields* env) {
  return ((DWORD)env->HistDetailColour & 0xFFFFFF) | ((DWORD)env->HistDetailA << 25) |
         ((DWORD)env->HistDetailB << 24) | ((DWORD)env->HistDetailC << 26) | ((DWORD)env->HistDetailD << 27) |
         0xC0000000u;
}

void LoadClipHist(HKEY key, EnvFields* env) {
  int count = (int)QuerySettingDword(key, "ClipHistNum", 0);
  // The count comes from "ClipHistNum" and falls back to "ClipHist", which the save sets to 0
  // while the history is off. The first value keeps the count through that time.
  if (count == 0) count = (int)QuerySettingDword(key, "ClipHist", 0);
  DWORD flag = QuerySettingDword(key, "ClipHistFlag", (DWORD)-1);
  // -1 is the given default and so marks a missing flag value; whether the history is on then
  // follows from the count. This test must come before the count is raised to 100.
  if (flag == (DWORD)-1) {
    env->ClipHistOn = count != 0;
    memset(env->ClipHistFlags, 0, 3);
  } else {
    env->ClipHistOn = (flag & 0xFF) != 0;
    for (int i = 0; i < 3; i++) env->ClipHistFlags[i] = (flag >> (8 + i)) & 1;
  }
  if (count == 0) count = 100;
  env->ClipHistCount = count;
}

// Counts above 10 travel in the second byte of "PreExec", since the save caps "PreExecMax" at 10.
// A count of 20 with the switch on is stored as 0x1401 and 10, and the larger number wins here.
// The result is held to 30.
void LoadPreExec(HKEY key, EnvFields* env) {
  int count = (int)QuerySettingDword(key, "PreExecMax", 3);
  DWORD v = QuerySettingDword(key, "PreExec", 1);
  int high = (int)((v >> 8) & 0xFF);
  if (high > count) count = high;
  if (count > 30) count = 30;
  env->PreExecCount = count;
  env->PreExecOn = v & 1;
}

void LoadOpenEncodeWarning(HKEY key, EnvFields* env) {
  DWORD v = QuerySettingDword(key, "OpenEncodeWarning", 1);
  env->OpenEncodeWarning = v & 1;
  env->OpenEncodeWarningFlag = (v >> 4) & 1;
  // Bit 3 says that bit 2 counts, and bit 2 set means off. Without bit 3 the second warning
  // follows the first.
  env->OpenEncodeWarning2 = (v & 8) ? !((v >> 2) & 1) : env->OpenEncodeWarning;
}

// A second warning that is off needs bits 2 and 3 if either of the others is on: the first on and
// the rest off gives 13. With all three off a plain 0 is enough, as the load then lets the second
// follow the first.
DWORD PackOpenEncodeWarning(const EnvFields* env) {
  DWORD v = env->OpenEncodeWarning ? 1 : 0;
  if (env->OpenEncodeWarningFlag) v |= 0x10;
  if (env->OpenEncodeWarning2) v |= 8;
  else if (env->OpenEncodeWarning || env->OpenEncodeWarningFlag) v |= 0xC;
  else v = 0;
  return v;
}

// Bits 0 to 4 are flags, bits 8 to 19 the size and the top 12 bits the number. A size of 0 counts
// as unset and becomes 150; others are held to 50 to 300. PackTbFlat is the reverse.
void LoadTbFlat(HKEY key, EnvFields* env) {
  DWORD v = QuerySettingDword(key, "TbFlat", 0);
  UnpackBits(v, env->TbFlatFlags, kTbFlat, COUNT(kTbFlat));
  int size = (int)((v >> 8) & 0xFFF);
  if (size == 0) size = 150;
  if (size < 50) size = 50;
  if (size > 300) size = 300;
  env->TbFlatSize = size;
  int number = (int)(v >> 20);
  env->TbFlatNumber = number > 100 ? 100 : number;
}

void LoadFilter64(SettingsRecord* r) {
  // Releases the list of an earlier load. The array belongs to the record.
  if (r->filterAddins) r->filterAddins = static_cast<FilterAddinEntry*>(TW_FREE(r->filterAddins));
  r->filterAddinCount = 0;
  HKEY key = OpenSettingsKey("Env\\Filter64", 0);
  int count = (int)QuerySettingDword(key, "c", 0);
  if (count < 0) count = 0;
  if (count > 100) count = 100;
  // Room for one entry is kept even with a count of 0, because the placeholder below is written to
  // the first entry.
  FilterAddinEntry* entries = static_cast<FilterAddinEntry*>(
      TW_ALLOC(LMEM_FIXED | LMEM_ZEROINIT, sizeof(FilterAddinEntry) * (count > 0 ? count : 1)));
  int n = 0;
  bool seenEmpty = false;
  for (int i = 0; entries && i < count; i++) {
    char name[16];
    sprintf(name, "filter%02d", i);
    char text[292];
    ReadSettingStringWide(key, name, text, sizeof(text));
    // Empty entries after the first empty one are dropped.
    if (!text[0]) {
      // n runs behind i once an entry is dropped, so the kept entries close up and stay within the
      // array.
      if (seenEmpty) continue;
      seenEmpty = true;
    }
    strcpy(entries[n++].path, text);
  }
  CloseSettingsKey(key);
  // A list without entries gets a single one of a bare comma: an empty path and an empty name in
  // the "path,name" form SaveFilter64 writes.
  if (entries && n == 0) {
    strcpy(entries[0].path, ",");
    n = 1;
  }
  r->filterAddins = entries;
  // If the allocation failed the pointer is null, and the count has to be 0 with it.
  r->filterAddinCount = entries ? n : 0;
}

void SaveFilter64(const SettingsRecord* r) {
  HKEY key = OpenSettingsKey("Env\\Filter64", 1);
  if (!key) return;
  WriteSettingDword(key, "c", (DWORD)r->filterAddinCount);
  for (int i = 0; i < r->filterAddinCount; i++) {
    const FilterAddinEntry& e = r->filterAddins[i];
    char text[400];
    // The precision takes exactly nameLength characters at most, so the name need not end with a
    // terminator there.
    snprintf(text, sizeof(text), "%s,%.*s", e.path, e.nameLength, e.name);
    char name[16];
    sprintf(name, "filter%02d", i);
    WriteSettingStringWide(key, name, text);
  }
  // Clears the numbers after the last entry up to 31, so a shortened list leaves no old values
  // below that limit.
  for (int i = r->filterAddinCount; i < 32; i++) {
    char name[16];
    sprintf(name, "filter%02d", i);
    RegistryApi.DeleteValue(key, name);
  }
  CloseSettingsKey(key);
}

}  // namespace

// --- status bar and encoding order texts -----------------------------------------------------------

void ParseStatusBarInfo(const char* text, uint8_t options[17], int32_t order[17]) {
  // Reads groups of eight hex digits: the top byte is the part's index, the next its option byte,
  // and the lower 16 bits are ignored. "03010000" names part 3 with option 1. Results are gathered
  // in local arrays and copied out at the end.
  bool named[17] = {};
  int n = 0;
  uint8_t parsedOptions[17] = {};
  int32_t parsedOrder[17];
  if (text) {
    size_t length = strlen(text);
    // Fewer than eight characters left at the end are ignored.
    for (size_t at = 0; at + 8 <= length && n < 17; at += 8) {
      uint32_t v = 0;
      for (int i = 0; i < 8; i++) {
        char c = text[at + i];
        int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : 0;   // any other byte adds nothing
        v = (v << 4) | (uint32_t)d;
      }
      int index = (int)(v >> 24);
      // An index out of range or named before is skipped, so the first mention of a part wins.
      if (index >= 17 || named[index]) continue;
      named[index] = true;
      parsedOptions[index] = (uint8_t)(v >> 16);
      parsedOrder[n++] = index;
    }
  }
  // Null, empty or wholly unusable text gives the default layout.
  if (n == 0) {
    DefaultStatusBarItems(options, 17, order);
    return;
  }
  // Parts the text did not name follow in numeric order with option 0. The order thus holds each
  // index from 0 to 16 exactly once.
  for (int i = 0; i < 17; i++)
    if (!named[i]) parsedOrder[n++] = i;
  memcpy(options, parsedOptions, 17);
  memcpy(order, parsedOrder, sizeof(parsedOrder));
}

void FormatStatusBarInfo(char* out, int size, const uint8_t options[17], const int32_t order[17]) {
  // Left empty, the text makes ParseStatusBarInfo fall back to the default layout. size must be at
  // least 1.
  out[0] = 0;
  // Written only when the first shown part has an option byte.
  if (order[0] < 0 || order[0] >= 17 || !options[order[0]]) return;
  int at = 0;
  // Nine bytes are needed per step, eight digits and the terminator; all 17 parts take 137. In a
  // smaller buffer the text ends after a whole group.
  for (int i = 0; i < 17 && at + 9 <= size; i++) {
    int index = order[i];
    if (index < 0 || index >= 17) continue;
    at += sprintf(out + at, "%08X", ((uint32_t)index << 24) | ((uint32_t)options[index] << 16));
  }
}

// The full 23-number text is tried first, then the 21-number one with 1B and 1C added at the end,
// then the default. Each text is accepted or refused as a whole, so one bad pair discards it.
void ParseAccdOrder(const char* order2, const char* order, uint8_t out[23]) {
  uint8_t taken[23];
  if (order2 && TakeOrder(order2, 23, taken)) {
    memcpy(out, taken, 23);
    return;
  }
  if (order && TakeOrder(order, 21, taken)) {
    memcpy(out, taken, 21);
    out[21] = 0x1B;
    out[22] = 0x1C;
    return;
  }
  for (int i = 0; i < 23; i++) out[i] = (uint8_t)HexPair(kDefaultAccdOrder + 2 * i);
}

// The first text lists the numbers up to 25. The second, with all 23, is filled only if the first
// cannot express the order, which is when 27 and 28 are not in the last two places. Each buffer
// needs up to 47 bytes.
void FormatAccdOrder(const uint8_t order[23], char* order1Text, char* order2Text) {
  int n = 0;
  for (int i = 0; i < 23; i++)
    if (order[i] <= 25) n += sprintf(order1Text + n, "%02X", order[i]);
  order1Text[n] = 0;
  bool older = true;
  for (int i = 0; i < 23; i++) {
    // These tests mirror what ParseAccdOrder rebuilds from the first text: its own numbers in the
    // first 21 places, then 27 and 28.
    if (i < 21 && order[i] > 25) older = false;
    if (order[i] == 27 && i != 21) older = false;
    if (order[i] == 28 && i != 22) older = false;
  }
  order2Text[0] = 0;
  if (!older)
    for (int i = 0; i < 23; i++) sprintf(order2Text + 2 * i, "%02X", order[i]);
}

// --- loading --------------------------------------------------------------------------------------------

void LoadEnvSettings(SettingsPart* part) {
  SettingsRecord* r = &part->live;
  EnvFields* env = &r->fields.env;
  const SettingsHost& host = part->host;
  HKEY key = OpenSettingsKey("Env", 0);

  // Kept aside because the plain loop below overwrites Smart and Float with the stored values.
  bool keepToolbar = part->toolbarOverridden, keepFnBar = part->fnBarOverridden;
  uint8_t smart = env->Smart, floating = env->Float;
  uint16_t showF = env->ShowF;
  uint8_t fnNumber = env->FnFlatNumber, fnFlag = env->FnFlatFlag;
  for (const PlainValue& v : kPlain) LoadPlain(key, env, v);
  // 1000 given rows is the most the Cursor operation page offers.
  if (env->CaretKeeps > 1001) env->CaretKeeps = 1001;
  // While the toolbar is overridden its current state stays in force. SaveEnvSettings skips the
  // same two values, so the override does not reach the stored settings either.
  if (keepToolbar) {
    env->Smart = smart;
    env->Float = floating;
  }

  DWORD v = QuerySettingDword(key, "HorzScroll", 0);
  env->HorzScrollWanted = v & 1;
  env->HorzScroll2 = (v >> 1) & 1;
  // Shown also when TabMode is 1, so the configuration has to be loaded before this. The save
  // writes HorzScrollWanted, which keeps the forced state out of the stored setting.
  env->HorzScrollShown = env->HorzScrollWanted || r->fields.config.TabMode == 1;

  env->EnableWinPos = QuerySettingDword(key, "EnableWinPos", 0) & 1;
  env->WindowPosX = (int32_t)QuerySettingDword(key, "WindowPosX", 0);
  env->WindowPosY = (int32_t)QuerySettingDword(key, "WindowPosY", 0);
  // With the position unused, "WindowPosX" carries the start mode in bits 1 and 2 and no
  // coordinate. 0, 2 and 6 give modes 0, 1 and 2, and both coordinates are then cleared.
  if (!env->EnableWinPos) {
    DWORD mode = (DWORD)env->WindowPosX;
    env->StartPosMode = (mode & 2) ? ((mode & 4) ? 2 : 1) : 0;
    env->WindowPosX = env->WindowPosY = 0;
  } else {
    // With the position in use the mode sits beside bit 0 of "EnableWinPos": 1, 3 and 7 give modes
    // 0, 1 and 2.
    DWORD mode = QuerySettingDword(key, "EnableWinPos", 0);
    env->StartPosMode = (mode & 2) ? ((mode & 4) ? 2 : 1) : 0;
  }

  int32_t delay = (int32_t)QuerySettingDword(key, "RepeatDelay", 0);
  // Zero means unset and gives 300; anything else below 100 is raised to 100. RepeatTime follows
  // the same pattern with 50 and 10.
  env->RepeatDelay = delay == 0 ? 300 : delay < 100 ? 100 : delay;
  int32_t repeat = (int32_t)QuerySettingDword(key, "RepeatTime", 0);
  env->RepeatTime = repeat == 0 ? 50 : repeat < 10 ? 10 : repeat;
  part->SortByName = QuerySettingDword(key, "SortByName", 0) != 0;
  uint32_t undo = QuerySettingDword(key, "UndoBuffer", 0);
  env->UndoBuffer = undo < 4 ? 4 : undo > 10240 ? 10240 : undo;
  uint32_t cache = QuerySettingDword(key, "CacheMax", 4);
  env->CacheMax = cache > 2000 ? 2000 : (int32_t)cache;
  v = QuerySettingDword(key, "AutoBig", 3);
  env->AutoBigFlags[0] = v & 1;
  env->AutoBigFlags[1] = (v >> 1) & 1;
  // Bits from 4 up are carried along for the save; bits 2 and 3 are dropped.
  env->AutoBigRest = (int32_t)(v & ~15u);
  int32_t big = (int32_t)QuerySettingDword(key, "AutoBigSize", 0);
  env->AutoBigSize = big == 0 ? 1024000 : big;
  env->NotCUA = QuerySettingDword(key, "NotCUA", 0) != 0;
  UnpackBits(QuerySettingDword(key, "SmoothEdit", 0), env->SmoothEdit, kBits01, 2);
  int32_t found = (int32_t)QuerySettingDword(key, "FoundFix", 0);
  // 2 and 3 select a mode and leave FoundFix at 0. Any other number is kept in FoundFix itself
  // with mode 0.
  env->FoundFixMode = found == 2 ? 1 : found == 3 ? 2 : 0;
  env->FoundFix = env->FoundFixMode ? 0 : found;
  env->DosCaretInv = QuerySettingDword(key, "DosCaret", 0) == 0;
  UnpackBits(QuerySettingDword(key, "Blink", 1), env->Blink, kBits01, 2);
  UnpackBits(QuerySettingDword(key, "SrchSel", 0), env->SrchSel, kSrchSel, 4);
  env->NumWord = QuerySettingDword(key, "NumWord", 1) & 1;
  env->StrictWord = QuerySettingDword(key, "StrictWord", 0) & 1;
  UnpackBits(QuerySettingDword(key, "MemoryWord", 1), env->MemoryWord, kMemoryWord, 3);
  UnpackBits(QuerySettingDword(key, "SearchDetail", 0), env->SearchDetail, kSearchDetail, 4);
  v = QuerySettingDword(key, "LeftMargin", 1);
  UnpackBits(v, env->LeftMarginFlags, kLeftMargin, 4);
  int number = (int)((v >> 8) & 0xFF);
  // The default value 1 has no number in its second byte, so it loads as 4, the lower limit.
  env->LeftMarginNumber = (uint8_t)(number < 4 ? 4 : number > 7 ? 7 : number);
  env->LeftMarginDot = (uint8_t)QuerySettingDword(key, "LeftMarginDot", 8);
  env->TopMarginDot = (uint8_t)QuerySettingDword(key, "TopMarginDot", 8);
  if (host.rulerAndMarginsChanged) host.rulerAndMarginsChanged(&host);
  DWORD editMark = QuerySettingDword(key, "EditMark", 1);
  env->EditMark = editMark > 1 ? 1 : (uint8_t)editMark;
  UnpackBits(QuerySettingDword(key, "AutoSaveDesktop", 0), env->AutoSaveDesktop, kBits01, 2);
  ReadSettingStringWide(key, "BackupPath", env->BackupPath, sizeof(env->BackupPath));
  // Must follow the plain loop, whose IntensiveBackup it may replace.
  LoadBackupEnv(key, env);
  LoadSearchPaths(key, r);
  ReadSettingString(key, "EucDrives", env->EucDrives, sizeof(env->EucDrives));
  UnpackBits(QuerySettingDword(key, "TagsCmode", 0), env->TagsCmode, kBits01, 2);
  ReadSettingStringWide(key, "TbDesignModule", env->TbDesignModule, sizeof(env->TbDesignModule));
  env->UseTbDesignModule = QuerySettingDword(key, "UseTbDesignModule", 1) != 0 && env->TbDesignModule[0];
  LoadTbFlat(key, env);
  env->TbTarnmbarDll64 = (uint8_t)QuerySettingDword(key, "TbTarnmbarDll64", 0);
  if (env->TbTarnmbarDll64 == 1) env->TbTarnmbarDll64 = 2;
  LoadTabEditEnv(part, key);
  UnpackBits(QuerySettingDword(key, "NewFilePrompt", 1), env->NewFilePrompt, kFlagThenInverted, 2);
  LoadRefMark(key, env);
  DWORD hist = QuerySettingDword(key, "FileHist", 3);
  env->FileHist = (uint8_t)(hist > 20 ? 20 : hist);
  v = QuerySettingDword(key, "FileHistShowing", 0);
  env->FileHistShowingNumber = v & 15;
  env->FileHistShowingFlag = (v >> 4) & 1;
  LoadHistDetail(key, env);
  UnpackBits(QuerySettingDword(key, "DragDropClear", 0), env->DragDropClear, kFlagThenInverted, 2);
  ReadSettingStringWide(key, "MybrowserPath", env->MybrowserPath, sizeof(env->MybrowserPath));
  ReadSettingStringWide(key, "MymailerPath", env->MymailerPath, sizeof(env->MymailerPath));
  env->InactiveBasenameOnly = QuerySettingDword(key, "InactiveBasenameOnly", 1) != 0;
  // This option rules out the other. Both default to 1, so a first start ends with
  // IconBasenameOnly off.
  if (env->InactiveBasenameOnly) env->IconBasenameOnly = 0;
  UnpackBits(QuerySettingDword(key, "ShowCaps", 0), env->ShowCaps, kShowCaps, 3);
  LoadOpenDlg(key, env, &part->host);
  UnpackBits(QuerySettingDword(key, "ExplorerMossgate", 0), env->ExplorerMossgate, kBits01, 2);
  v = QuerySettingDword(key, "TwnetexDetail", 2);
  UnpackBits(v, env->TwnetexDetail, kTwnetex, COUNT(kTwnetex));
  env->TwnetexDetailKept = (int32_t)(v & kTwnetexKept);
  v = QuerySettingDword(key, "GrepDlg", 2);
  env->GrepDlgKind = v & 15;
  if (env->GrepDlgKind == 3 && !IsVistaOrLater(&part->host)) env->GrepDlgKind = 2;
  UnpackBits(v, env->GrepDlgFlags, kGrepDlg, COUNT(kGrepDlg));
  env->GrepDlgRest = (int32_t)(v & ~kGrepDlgOwn);
  ReadSettingString(key, "GrepSkipExt", env->GrepSkipExt, sizeof(env->GrepSkipExt));
  LoadPreExec(key, env);
  // An overridden function key bar keeps its state, and its stored values are not even read.
  if (keepFnBar) {
    env->ShowF = showF;
    env->FnFlatNumber = fnNumber;
    env->FnFlatFlag = fnFlag;
  } else {
    env->ShowF = (uint16_t)QuerySettingDword(key, "ShowF", 12);
    v = QuerySettingDword(key, "FnFlat", 0);
    env->FnFlatNumber = v & 15;
    env->FnFlatFlag = (v >> 4) & 1;
  }
  char statusText[407];
  ReadSettingString(key, "StatusBarInfo", statusText, sizeof(statusText));
  ParseStatusBarInfo(statusText, env->StatusBarOptions, env->StatusBarOrder);
  StatusBarOrderToPositions(env->StatusBarOrder, env->StatusBarPosition);
  ReadSettingString(key, "TempAutoSaveFolder", env->TempAutoSaveFolder, sizeof(env->TempAutoSaveFolder));
  LoadClipHist(key, env);
  // Read ahead of LoadAccdFlag, which derives missing flags from it.
  env->AutoCharCodeDetail = (int32_t)QuerySettingDword(key, "AutoCharCodeDetail", 127);
  LoadAccdFlag(key, env);
  char order2[555], order1[47];
  bool has2 = ReadSettingString(key, "AccdOrder2", order2, sizeof(order2)) > 0;
  bool has1 = ReadSettingString(key, "AccdOrder", order1, sizeof(order1)) > 0;
  ParseAccdOrder(has2 ? order2 : nullptr, has1 ? order1 : nullptr, env->AccdOrder);
  UnpackBits(QuerySettingDword(key, "HistOpenRecycleEncode", 2), env->HistOpenRecycleEncode, kFlagThenInverted, 2);
  v = QuerySettingDword(key, "DefaultEncode", 1);
  // The low six bits stay in place and bits 14 and 15 move down to bits 6 and 7, so a stored
  // 0x4001 becomes 0x41.
  env->DefaultEncode = (uint8_t)((v & 0x3F) | (((v >> 14) & 3) << 6));
  env->DefaultEncodeOption = (v >> 16) & 3;
  LoadOpenEncodeWarning(key, env);
  // When nothing is stored the first flag follows AutoCharCode, which the plain loop has already
  // set.
  UnpackBits(QuerySettingDword(key, "AutoJisPaste", env->AutoCharCode ? 1 : 0), env->AutoJisPaste,
             kFlagThenInverted, 2);
  uint32_t maxLine = QuerySettingDword(key, "MaxLine", 1000000);
  env->MaxLine = (int32_t)(maxLine < 100000 ? 100000 : maxLine > 100000000 ? 100000000 : maxLine);
  UnpackBits(QuerySettingDword(key, "DeleteAtNull", 1), env->DeleteAtNull, kDeleteAtNull, 4);
  ReadSettingString(key, "JreDll64", env->JreDll64, sizeof(env->JreDll64));
  if (host.setRegexLibraryName) host.setRegexLibraryName(&host, env->JreDll64);
  ReadSettingStringWide(key, "MacroPath", env->MacroPath, sizeof(env->MacroPath));
  DWORD sharing = QuerySettingDword(key, "Sharing", 0);
  // 0 and 1 map to 0 and 32; every other number maps to 16, which the save writes back as 2.
  env->SharingMode = sharing == 0 ? 0 : sharing == 1 ? 32 : 16;
  g_dwSpecialFlags = (DWORD)env->SpecialFlags;
  int32_t width = (int32_t)QuerySettingDword(key, "BurasageWidth", 0);
  env->BurasageWidth = width == 0 ? 2 : width > 4 ? 4 : width;
  EffectiveWrapColumn(part, 0);
  strcpy(env->TKin, "!),.:;?]}");
  LoadSettingString(key, "TKin", env->TKin, sizeof(env->TKin));
  strcpy(env->BKin, "([{");
  LoadSettingString(key, "BKin", env->BKin, sizeof(env->BKin));
  strcpy(env->BurasageStr, ".,");
  LoadSettingString(key, "BurasageStr", env->BurasageStr, sizeof(env->BurasageStr));
  // A configuration whose Kinsoku is 2 keeps its own texts; others take the environment's. The
  // three texts above must be loaded by now, and SelectKinsokuChars comes after the copy.
  if (r->fields.config.Kinsoku != 2) CopyLineBreakRules(&r->fields.config, r->fields.env);
  SelectKinsokuChars(part, 0);
  EffectiveWrapColumn(part, 0);
  v = QuerySettingDword(key, "Compfile", 1);
  // Off only if bit 7 is set and bit 0 clear. The save writes 0x80 for off, so a stored 0 still
  // counts as on.
  env->CompfileFirst = (v & 1) || !(v & 0x80);
  UnpackBits(v, env->Compfile, kCompfile, COUNT(kCompfile));

  memcpy(env->AutocompEnv, kAutocompEnvPreset, 14);
  int stored = QuerySettingSize(key, "AutocompEnv");
  // A stored block of another size is not read, and the preset stays.
  if (stored >= 1 && stored <= 14) ReadSettingBinary(key, "AutocompEnv", env->AutocompEnv, 14, nullptr);
  env->AutocompEnv2 = 0;
  ReadSettingBinary(key, "AutocompEnv2", &env->AutocompEnv2, 1, nullptr);
  uint8_t exEnv[6] = {0, 1, 0, 0, 0, 0};
  ReadSettingBinary(key, "ExEnv", exEnv, 6, nullptr);
  env->ExEnv0 = exEnv[0];
  env->ExEnv1 = exEnv[1];
  memcpy(&env->ExEnvCaretAdjust, exEnv + 2, 4);
  LoadExEnv2(key, env);
  if (host.rulerHeightChanged) host.rulerHeightChanged(&host);
  DefaultFindMarkerColors(env->FindMarkerColors);
  ReadSettingBinary(key, "FindMarkerColors", env->FindMarkerColors, sizeof(env->FindMarkerColors), nullptr);
  v = QuerySettingDword(key, "TsvAuto", 0);
  UnpackBits(v, env->TsvAutoFlags, kTsvAuto, 4);
  int tsv = (int)((v >> 8) & 0xFF);
  // Stored one higher, so that 0 can mean unset and give 50. A stored 1 loads as 0.
  env->TsvAutoNumber = tsv == 0 ? 50 : tsv - 1;
  CloseSettingsKey(key);

  LoadCustomSpecs(part);
  LoadFilter64(r);
  PrepareFilterAddins(part);
  if (host.readOutlineDetail) host.readOutlineDetail(&host);

  // Bit 0x20 marks that the tab option has been moved. Without it the option goes from
  // SpecialFlags to bit 0x10 of TabEditEx2 and is cleared at its old place. Both fields must be
  // loaded before this.
  if (!(env->TabEditEx2 & 0x20)) {
    if (env->SpecialFlags & SPECIAL_OLD_TAB_OPTION) env->TabEditEx2 |= 0x10;
    else env->TabEditEx2 &= ~0x10u;
    env->SpecialFlags &= ~(int32_t)SPECIAL_OLD_TAB_OPTION;
    env->TabEditEx2 |= 0x20;
    // The global was set from SpecialFlags before the move and has to be brought up to date.
    g_dwSpecialFlags = (DWORD)env->SpecialFlags;
  }
  // What was just read is what the tree holds: the next save writes only real changes.
  CopySettingsRecord(&part->live, &part->snapshot, part);
}

// --- saving ---------------------------------------------------------------------------------------------

void SaveEnvSettings(SettingsPart* part) {
  if (!SettingsRecordDiffers(&part->live, &part->snapshot)) return;
  SettingsRecord* r = &part->live;
  EnvFields* env = &r->fields.env;
  HKEY key = OpenSettingsKey("Env", 1);
  // The snapshot is left alone here, so the differences remain and the next save tries again.
  if (!key) return;

  for (const PlainValue& v : kPlain) {
    bool own = false;
    for (const char* name : kNotSavedHere)
      if (strcmp(name, v.name) == 0) own = true;
    if (own) continue;
    if (part->toolbarOverridden && (strcmp(v.name, "Smart") == 0 || strcmp(v.name, "Float") == 0)) continue;
    WriteSettingDword(key, v.name, PlainOf(env, v));
  }
  WriteSettingDword(key, "HorzScroll", (env->HorzScrollWanted ? 1u : 0) | (env->HorzScroll2 ? 2u : 0));
  // Indexed by StartPosMode; they are the codes LoadEnvSettings takes apart, with bit 0 set where
  // the position is in use.
  static const DWORD kPosUsed[3] = {1, 3, 7}, kPosUnused[3] = {0, 2, 6};
  int mode = env->StartPosMode > 2 ? 0 : env->StartPosMode;
  if (env->EnableWinPos) {
    WriteSettingDword(key, "EnableWinPos", kPosUsed[mode]);
    WriteSettingDword(key, "WindowPosX", (DWORD)env->WindowPosX);
  } else {
    WriteSettingDword(key, "EnableWinPos", 0);
    WriteSettingDword(key, "WindowPosX", kPosUnused[mode]);
  }
  WriteSettingDword(key, "WindowPosY", (DWORD)env->WindowPosY);
  WriteSettingDword(key, "RepeatDelay", (DWORD)env->RepeatDelay);
  WriteSettingDword(key, "RepeatTime", (DWORD)env->RepeatTime);
  WriteSettingDword(key, "UndoBuffer", env->UndoBuffer);
  WriteSettingDword(key, "CacheMax", (DWORD)env->CacheMax);
  WriteSettingDword(key, "AutoBig", ((DWORD)env->AutoBigRest & ~15u) | PackBits(env->AutoBigFlags, kBits01, 2));
  WriteSettingDword(key, "AutoBigSize", (DWORD)env->AutoBigSize);
  WriteSettingDword(key, "SmoothEdit", PackBits(env->SmoothEdit, kBits01, 2));
  WriteSettingDword(key, "FoundFix", env->FoundFixMode == 1 ? 2 : env->FoundFixMode == 2 ? 3 : (DWORD)env->FoundFix);
  WriteSettingDword(key, "DosCaret", env->DosCaretInv ? 0 : 1);
  WriteSettingDword(key, "Blink", PackBits(env->Blink, kBits01, 2));
  WriteSettingDword(key, "SrchSel", PackBits(env->SrchSel, kSrchSel, 4));
  WriteSettingDword(key, "NumWord", env->NumWord);
  WriteSettingDword(key, "StrictWord", env->StrictWord ? 1 : 0);
  WriteSettingDword(key, "MemoryWord", PackBits(env->MemoryWord, kMemoryWord, 3));
  WriteSettingDword(key, "SearchDetail", PackBits(env->SearchDetail, kSearchDetail, 4));
  WriteSettingDword(key, "LeftMargin", PackBits(env->LeftMarginFlags, kLeftMargin, 4) | ((DWORD)env->LeftMarginNumber << 8));
  WriteSettingDword(key, "LeftMarginDot", env->LeftMarginDot);
  WriteSettingDword(key, "TopMarginDot", env->TopMarginDot);
  WriteSettingDword(key, "EditMark", env->EditMark);
  WriteSettingDword(key, "AutoSaveDesktop", PackBits(env->AutoSaveDesktop, kBits01, 2));
  WriteSettingStringWide(key, "BackupPath", env->BackupPath);
  WriteSettingDword(key, "BackupEnv", PackBackupEnv(env));
  // The loop above has already written this value. With the flag on, bit 5 of "BackupEnv" holds
  // the setting and this value is reset to 0, so the order of the two writes matters.
  if (env->BackupFlagF) WriteSettingDword(key, "IntensiveBackup", 0);
  SaveSearchPaths(key, r);
  WriteSettingString(key, "EucDrives", env->EucDrives);
  WriteSettingDword(key, "TagsCmode", PackBits(env->TagsCmode, kBits01, 2));
  SaveTabEditEnv(part, key);
  WriteSettingDword(key, "NewFilePrompt", PackBits(env->NewFilePrompt, kFlagThenInverted, 2));
  char refMark[8];
  // The precision is needed because the mark's length is held apart from its text. Four characters
  // give six plus the terminator.
  snprintf(refMark, sizeof(refMark), "@%.*s@", env->RefMarkLength, env->RefMark);
  WriteSettingString(key, "RefMark", refMark);
  WriteSettingDword(key, "FileHist", env->FileHist);
  WriteSettingDword(key, "FileHistShowing", (env->FileHistShowingNumber & 15u) | ((DWORD)env->FileHistShowingFlag << 4));
  WriteSettingDword(key, "HistDetail", PackHistDetail(env));
  WriteSettingDword(key, "DragDropClear", PackBits(env->DragDropClear, kFlagThenInverted, 2));
  WriteSettingDword(key, "InactiveBasenameOnly", env->InactiveBasenameOnly);
  WriteSettingDword(key, "ShowCaps", PackBits(env->ShowCaps, kShowCaps, 3));
  WriteSettingDword(key, "OpenDlg", (DWORD)env->OpenDlgKind + 10);
  WriteSettingDword(key, "ExplorerMossgate", PackBits(env->ExplorerMossgate, kBits01, 2));
  WriteSettingDword(key, "TwnetexDetail",
                    PackBits(env->TwnetexDetail, kTwnetex, COUNT(kTwnetex)) | ((DWORD)env->TwnetexDetailKept & kTwnetexKept));
  SaveGrepDlg(part, key);
  DWORD preExec = env->PreExecOn ? 1 : 0;
  // Pairs with LoadPreExec: a count above 10 goes into the second byte, and "PreExecMax" gets 10.
  if (env->PreExecCount > 10) preExec |= (DWORD)env->PreExecCount << 8;
  WriteSettingDword(key, "PreExec", preExec);
  WriteSettingDword(key, "PreExecMax", (DWORD)(env->PreExecCount > 10 ? 10 : env->PreExecCount));
  if (!part->fnBarOverridden) {
    WriteSettingDword(key, "ShowF", env->ShowF);
    WriteSettingDword(key, "FnFlat", (env->FnFlatNumber & 15u) | ((DWORD)env->FnFlatFlag << 4));
  }
  SaveStatusBarInfo(part, key, 0);
  WriteSettingString(key, "TempAutoSaveFolder", env->TempAutoSaveFolder);
  WriteSettingDword(key, "ClipHistFlag", (env->ClipHistOn ? 1u : 0) | ((DWORD)env->ClipHistFlags[0] << 8) |
                                             ((DWORD)env->ClipHistFlags[1] << 9) | ((DWORD)env->ClipHistFlags[2] << 10));
  WriteSettingDword(key, "ClipHistNum", (DWORD)env->ClipHistCount);
  WriteSettingDword(key, "ClipHist", env->ClipHistOn ? (DWORD)env->ClipHistCount : 0);
  SaveAccdFlag(key, env);
  char order1[64], order2[64];
  FormatAccdOrder(env->AccdOrder, order1, order2);
  WriteSettingString(key, "AccdOrder", order1);
  WriteSettingString(key, "AccdOrder2", order2);
  WriteSettingDword(key, "HistOpenRecycleEncode", PackBits(env->HistOpenRecycleEncode, kFlagThenInverted, 2));
  WriteSettingDword(key, "DefaultEncode", (env->DefaultEncode & 0x3Fu) | ((DWORD)(env->DefaultEncode >> 6) << 14) |
                                              ((DWORD)(env->DefaultEncodeOption & 3) << 16));
  WriteSettingDword(key, "OpenEncodeWarning", PackOpenEncodeWarning(env));
  WriteSettingDword(key, "AutoJisPaste", PackBits(env->AutoJisPaste, kFlagThenInverted, 2));
  WriteSettingDword(key, "MaxLine", (DWORD)env->MaxLine);
  WriteSettingDword(key, "DeleteAtNull", PackBits(env->DeleteAtNull, kDeleteAtNull, 4));
  WriteSettingDword(key, "Sharing", env->SharingMode == 16 ? 2 : env->SharingMode == 32 ? 1 : 0);
  EffectiveWrapColumn(part, 0);
  SelectKinsokuChars(part, 0);
  WriteSettingDword(key, "BurasageWidth", (DWORD)env->BurasageWidth);
  WriteSettingString(key, "TKin", env->TKin);
  WriteSettingString(key, "BKin", env->BKin);
  WriteSettingString(key, "BurasageStr", env->BurasageStr);
  // Off is written as 0x80 and not as 0, which would load as on.
  WriteSettingDword(key, "Compfile", (env->CompfileFirst ? 1u : 0x80u) | PackBits(env->Compfile, kCompfile, COUNT(kCompfile)));
  WriteSettingDword(key, "TsvAuto", PackBits(env->TsvAutoFlags, kTsvAuto, 4) | ((DWORD)((env->TsvAutoNumber + 1) & 0xFF) << 8));

  uint8_t autocomp[14];
  memcpy(autocomp, env->AutocompEnv, 14);
  // Bytes 0 and 1 are forced to the 14 and 0 of the preset, whatever the live block holds.
  autocomp[0] = 14;
  autocomp[1] = 0;
  WriteSettingBinary(key, "AutocompEnv", autocomp, 14);
  WriteSettingBinary(key, "AutocompEnv2", &env->AutocompEnv2, 1);
  uint8_t exEnv[6] = {env->ExEnv0, env->ExEnv1};
  memcpy(exEnv + 2, &env->ExEnvCaretAdjust, 4);
  PatchSettingBinary(key, "ExEnv", exEnv, 6);
  uint8_t exEnv2[78];
  StoreExEnv2(env, exEnv2);
  PatchSettingBinary(key, "ExEnv2", exEnv2, 78);
  WriteSettingBinary(key, "FindMarkerColors", env->FindMarkerColors, sizeof(env->FindMarkerColors));
  CloseSettingsKey(key);

  SaveBrowserMailer(part);
  SaveFilter64(r);
  // What was written becomes the new base for comparison, so an unchanged record is not written
  // again.
  CopySettingsRecord(&part->live, &part->snapshot, part);
}

// Writes this one setting at once, without comparing the records and without the rest of the
// environment.
void SaveGrepEnv(SettingsPart* part) {
  HKEY key = OpenSettingsKey("Env", 1);
  if (!key) return;
  SaveGrepDlg(part, key);
  CloseSettingsKey(key);
}

void SaveTabEditSettings(SettingsPart* part) {
  HKEY key = OpenSettingsKey("Env", 1);
  if (!key) return;
  SaveTabEditEnv(part, key);
  CloseSettingsKey(key);
}

void LoadTabEditSettings(SettingsPart* part) {
  HKEY key = OpenSettingsKey("Env", 0);
  LoadTabEditEnv(part, key);
  CloseSettingsKey(key);
}

// Kept high bits, kind and flags occupy separate bits, so OR joins them. Kind 2 with the first
// four flags off, the three inverted ones on and no kept bits gives 2, the default that the load
// uses.
uint32_t PackGrepDlg(const EnvFields* env) {
  return ((uint32_t)env->GrepDlgRest & ~kGrepDlgOwn) | (env->GrepDlgKind & 15u) |
         PackBits(env->GrepDlgFlags, kGrepDlg, COUNT(kGrepDlg));
}

// Size 150, number 0 and just the inverted last flag on give 0x9600, which LoadTbFlat reads back
// as the same settings. The size must fit 12 bits, or its top is cut off.
uint32_t PackTbFlat(const EnvFields* env) {
  return PackBits(env->TbFlatFlags, kTbFlat, COUNT(kTbFlat)) | (((uint32_t)env->TbFlatSize & 0xFFF) << 8) |
         ((uint32_t)env->TbFlatNumber << 20);
}
