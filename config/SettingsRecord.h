// The settings record of a window: the environment values, the values of the
// file-type configuration in use, the summaries derived from its lists, and the heap
// parts (lists, search folders, file-dialog filters, preprocessor lists, filter
// add-ins). Each window holds a live record and, right behind it, a snapshot of what
// was last loaded or saved, so that savers can tell what changed.
//
// The record has four groups, in this order; CopySettingsRecord copies groups 1-3 byte
// for byte and SettingsRecordDiffers compares group 1 byte for byte (so a record is
// always cleared to zero before it is filled, padding included):
//   1 SettingsFields   environment and configuration values
//   2 ListSummaries    derived from the lists, never stored by themselves
//   3 FurtherSettings  values not compared (derived colour tables, link patterns, ...)
//   4 heap parts       owned by the record, released by FreeSettingsRecord
#pragma once
#include <windows.h>
#include <stddef.h>
#include <stdint.h>
#include "config/FileTypeFields.h"
#include "config/SettingsHost.h"

struct EditorInstance;

constexpr int COLOR_TABLE_ENTRIES = 62;
constexpr int SEARCH_PATH_SLOTS = 100;
constexpr int STATUS_BAR_PARTS = 17;
constexpr int ENCODING_ORDER_COUNT = 23;
constexpr int WORD_LIST_LIMIT = 64512;      // four stored values of 16128 bytes
constexpr int MULTI_LIST_LIMIT = 16128;     // one stored value
constexpr int TREE_LIST_LIMIT = 16128;

struct ColorEntry {
  uint32_t text;
  uint32_t back;
  uint32_t style;   // 11: an inheriting entry takes its parent's style
};
static_assert(sizeof(ColorEntry) == 12, "colour entries are stored as 12 bytes");

// --- group 1: the environment ----------------------------------------------------------------
// Fields bear the names of their stored values. Where a value packs several options,
// the fields take the value's name with a suffix; an "Inv" field holds the opposite
// of its stored bit. Flags are 0 or 1.
#pragma pack(push, 4)
struct EnvFields {
  // plain flags and small numbers
  uint8_t Maniac, XPStyle, VertScroll, LastWinPos, PasteCursorFix, LeaveTemp, Prefetch, NoKKCCtrl;
  uint8_t CursorBreakCR, ExScroll, NewScroll, SmoothScroll, SmoothPage, NotFoundPrompt, Half;
  uint8_t InactiveClick, DontMoveCur, SearchCursorNext, ClrUpdMark, AutoShrink, SuperMax;
  uint8_t NewWithActivate, IntensiveBackup, EucDrivesMsg, TacidOpen, TagsSearchRoot, Smart, Float;
  uint8_t SelectFound, ShowSelectedArea, SearchFollowActive, UseRefCopy, Arrow, RecentDocs, DynSrch;
  uint8_t FileCaseSense, ShrinkPathName, UrlClick, CopyClear, Mybrowser, Mymailer, FullPath;
  uint8_t IconBasenameOnly, InactiveBasenameOnly, SingleDragDrop, ShowCharCode, ShowCharCodeType;
  uint8_t LimitationExe, BuggyTextOut, BuggyRuler, UseTwnetex, UseBinaryMode, Resident, StatusBar;
  uint8_t DockingStatusBar, OvwtCR, PosType, TempAutoSave, KKCUndo, AutoCharCode, AutoCharCodeAllTry;
  uint8_t AutoCharCodeListUp, NullCharConv, SenseXmlLoad, SenseHtmlLoad, SenseBom, SenseXmlSave;
  uint8_t ConvertCharsetPrompt, InputMode, FillTabAtFree, StripEmptySpace, SwitchNo, MarkClear;
  uint8_t EnableMarkMessage, OutputStderr, Timestamp, Burasage, Wordwrap, NoDiv, CRBurasage;
  uint8_t PrintAddin, Linkscout, FailEncodeChar, SenseReturn, EditMark, NotCUA;
  uint8_t UseTbDesignModule, TbTarnmbarDll64, DosCaretInv;
  // How an undo takes a replace-all group: 0 ask, 1 one by one, 2 all in one action. No
  // stored value is named for it: "No more this message" holds for the window's life.
  uint8_t UndoReplaceAllChoice;
  // packed values: one byte per option
  uint8_t HorzScrollWanted, HorzScroll2, HorzScrollShown;
  uint8_t EnableWinPos, StartPosMode, FoundFixMode;
  uint8_t Blink[2], SmoothEdit[2], SrchSel[4], NumWord, StrictWord, MemoryWord[3], SearchDetail[4];
  uint8_t LeftMarginFlags[4], LeftMarginNumber, LeftMarginDot, TopMarginDot, AutoSaveDesktop[2];
  uint8_t BackupKind, BackupFlagF, BackupCount, BackupMode, TagsCmode[2];
  uint8_t NewFilePrompt[2], FileHist, FileHistShowingNumber, FileHistShowingFlag;
  uint8_t HistDetailA, HistDetailB, HistDetailC, HistDetailD, DragDropClear[2], ShowCaps[3];
  uint8_t OpenDlgKind, ExplorerMossgate[2], TwnetexDetail[10], GrepDlgKind, GrepDlgFlags[7];
  uint8_t PreExecOn, FnFlatNumber, FnFlatFlag, ClipHistOn, ClipHistFlags[3];
  uint8_t HistOpenRecycleEncode[2], DefaultEncode, DefaultEncodeOption;
  uint8_t OpenEncodeWarning, OpenEncodeWarningFlag, OpenEncodeWarning2, AutoJisPaste[2];
  uint8_t DeleteAtNull[4], SharingMode, CompfileFirst, Compfile[5], TsvAutoFlags[4];
  uint8_t TbFlatFlags[5], AutoBigFlags[2], RefMarkLength;
  uint8_t AutocompEnv[14], AutocompEnv2, ExEnv0, ExEnv1, ExEnv2[78], CharFrameMode;
  uint8_t StatusBarOptions[STATUS_BAR_PARTS];
  char AccdFlag[32];
  uint8_t AccdOrder[ENCODING_ORDER_COUNT];
  uint16_t ResidentHotKey, AutoSaveUpdates, AutoSaveTime, FloppyAutoSave, ClearUpdates, ClipHistHotKey;
  uint16_t ShowF;
  // Where the caret keeps off the window's edges: 0 none, 1 a margin (or the percentage in
  // ExEnv2[28..31]), n + 1 the n rows up to 1000 given: more than a byte holds.
  uint16_t CaretKeeps;
  int32_t WindowPosX, WindowPosY, WindowSizeX, WindowSizeY, AccelCursor, RepeatDelay, RepeatTime;
  uint32_t UndoBuffer;
  int32_t CacheMax, LoadBack, AutoBigRest, AutoBigSize, SmoothLevel, FastScroll, FoundFix, CaretTab;
  int32_t ExEnvCaretAdjust, LimitationExeNum, TwnetexDetailKept, GrepDlgRest, PreExecCount;
  int32_t TbFlatSize, TbFlatNumber, HistDetailColour, ClipHistCount, AutoCharCodeDetail, MaxLine;
  int32_t DupOpen, SpecialFlags, PrintType, BurasageWidth, TsvAutoNumber, DWrite, DWriteConfig, X64;
  int32_t StatusBarOrder[STATUS_BAR_PARTS], StatusBarPosition[STATUS_BAR_PARTS];
  ColorEntry FindMarkerColors[8];
  // tab mode (its own reader and writer)
  uint32_t TabEdit, TabEditEx2, TabEditExWord, TabEditExColour;
  uint8_t TabEditCommFrameInv;
  uint16_t TabEditMouse[5];
  int32_t TabEditFontSize;   // tenths of a point
  char TabEditFontFace[32];
  // texts, sized as stored
  char BackupPath[260], EucDrives[260], TbDesignModule[260], RefMark[8], MybrowserPath[260];
  char MymailerPath[260], GrepSkipExt[511], TempAutoSaveFolder[259];
  char JreDll64[260], MacroPath[260], TKin[200], BKin[60], BurasageStr[200];
};

// --- group 1: the file-type configuration in use ------------------------------------------
struct ConfigFields {
  // The highlight type and the nine bytes behind it are what the colouring depends on
  // (HilightSettingsDiffer compares exactly these ten bytes).
  uint8_t HilightType;    // "ColorComment": language 0..28
  uint8_t HilightMode;    // 2: the shipped default definition
  uint8_t Asp, JspComment, Php, Xml, AspDefaultScript;
  uint8_t TypeFlag1, TypeFlag2;   // derived by UpdateHilightTypeFlags
  uint8_t ColorIfdef;
  uint8_t OptionByte;
  uint8_t TabMode;                // 1: TSV column mode
  uint8_t AutoAdjustOrikaeshi, FreeCursor, Kinsoku;
  // line-break block (copied from the environment unless Kinsoku is 2)
  uint8_t Burasage, CRBurasage, Wordwrap, NoDiv;
  int32_t BurasageWidth;
  char TKin[200], BKin[60], BurasageStr[200];
  int32_t TabWidth;
  int32_t WrapColumn, EffectiveWrapColumn;
  int32_t FormLine, FormLine2;
  int32_t SmallestOutlineLevel;
  uint32_t CurLineColorEx, RulerColorEx, RulerBackEx;
  uint32_t HilightList;
  uint32_t FiletypeCharcode;     // bits 0-7 the file type's encoding, bits 16-17 an option
  char FontFace[32];             // the text font's face in use
  int32_t FontFaceCharset;       // the character set the face was chosen for
  char FontInternational[20][32];   // a face per character-set slot
  uint8_t Outline;
  uint32_t OutlineBar, Folding;
  uint8_t Tategaki[8];           // vertical-writing options from bits 0-7 ("Tategaki"; bit 5 inverted)
  uint8_t TategakiToggled;       // a temporary toggle of this window
  char BquoteInclude[256];
  uint16_t QuoteChars[256];      // BquoteInclude as 16-bit characters, ended by 0
  uint8_t AutocompConfig[1170];  // led by its own 16-bit size
  ColorEntry Colors[COLOR_TABLE_ENTRIES];
  FileTypeFields more;           // the rest of the configuration
};

struct SettingsFields {
  EnvFields env;
  ConfigFields config;
};

// --- group 2 ---------------------------------------------------------------------------------
struct ListSummaries {
  int32_t WordMaxLength;
  uint8_t WordAnyBit2, WordAnyRegex, WordAnyIgnoreCase;
  uint8_t MultiAnyRegex, MultiAnyNoBit1, MultiAnyRangeBits;
  int32_t MultiEndWeight;
  uint8_t TreeAnyRegex, TreeAnyNoBit1, TreeKinds, TreeAnyKind0, TreeAnyBit4, TreeAnyBit23, TreeRegexNewline;
};

// --- group 3 ---------------------------------------------------------------------------------
struct FurtherSettings {
  uint8_t LinkMaster, LinkEnable[3];
  char LinkPattern[3][256];
  ColorEntry EffectiveColors[COLOR_TABLE_ENTRIES];
  ColorEntry EffectiveColors2[COLOR_TABLE_ENTRIES];
  uint32_t CurLineColor;       // resolved
  uint8_t ColorsUseAuto, ColorsSecondFlag;
  // active line-break lists chosen by SelectKinsokuChars
  uint8_t ActiveBurasage, ActiveCRBurasage, ActiveWordwrap, ActiveNoDiv;
  int32_t ActiveBurasageWidth;
  char ConvertedTKin[200], ConvertedBKin[60], ConvertedBurasageStr[200];
  uint16_t ActiveSingleStart[3];   // where each converted list's single-byte part begins
  uint16_t ActiveLastDbcs[3];
  UINT ActiveCodePage;
  // the icon that stands for the document
  char IconFile[260];
  int32_t IconIndex;
  uint8_t IconIsOwn;
};
#pragma pack(pop)

struct FilterRow {
  char name[100];
  char extension[32];
  char wildcards[100];
};
static_assert(sizeof(FilterRow) == 232, "filter rows");

struct FilterAddinEntry {
  char path[292];          // the stored text, then (after PrepareFilterAddins) the path alone
  int32_t nameLength;
  char name[32];           // not terminated
  HMODULE module;          // run time only
  void* entry;
};

struct SizedBlock {
  uint32_t size;           // every byte, the final empty string included
  char* data;
};

// A compiled-pattern slot of the regular-expression layer.
struct RegexSlot {
  unsigned char bytes[78];
};

struct SettingsRecord {
  SettingsFields fields;       // group 1
  ListSummaries summaries;     // group 2
  FurtherSettings further;     // group 3
  // group 4: heap parts
  HLOCAL wordBlock;
  char* words;                 // locked pointer; entries, ended by one zero byte
  RegexSlot* wordPatterns;
  int32_t wordPatternCount;
  HLOCAL multiBlock;
  uint8_t* multi;              // entries ended by a u16 0
  RegexSlot* multiPatterns;
  int32_t multiPatternCount;
  uint8_t outlineLineByte;
  HLOCAL treeBlock;
  uint8_t* tree;               // TreeWord entries ended by a u16 0
  RegexSlot* treePatterns;
  int32_t treePatternCount;
  RegexSlot* linkPatterns;     // three slots
  uint8_t linkCompiled[3];
  char HilightFileName[80];
  uint8_t hilightFileByte;
  char* searchPaths[SEARCH_PATH_SLOTS];   // 260-byte texts; the first null ends the list
  int32_t filterRowCount;
  FilterRow* filterRows;
  int32_t openSpecNum, saveasSpecNum, commonSpecNum;
  SizedBlock defines, definesInvalid, ifvalue, ifvalueInvalid;
  int32_t filterAddinCount;
  FilterAddinEntry* filterAddins;
};

// The settings part of an EditorInstance: the back pointer, the live record and the
// snapshot right behind it.
struct SettingsPart {
  EditorInstance* instance;
  SettingsHost host;           // what the settings ask of the window (SettingsHost.h)
  SettingsRecord live;
  SettingsRecord snapshot;
  uint8_t ListOverflow;        // set when a list would outgrow its limit
  uint8_t ListNoMemory;        // set when a list's block could not be had or grown
  uint8_t SortByName;          // kept outside the record
  uint8_t toolbarOverridden;   // the window keeps its toolbar state for its lifetime
  uint8_t fnBarOverridden;
  int32_t TsrX, TsrY;          // screen position of the resident window
};


// --- whole records --------------------------------------------------------------------------
void ClearSettingsRecord(SettingsRecord* record);
void CopySettingsRecord(const SettingsRecord* source, SettingsRecord* target, SettingsPart* part);
void FreeSettingsRecord(SettingsRecord* record);
// host: the part's, whose regex layer compiled the patterns (null: none).
void FreeCompiledPatterns(SettingsRecord* record, const SettingsHost* host);
int SettingsRecordDiffers(const SettingsRecord* a, const SettingsRecord* b);
int HilightSettingsDiffer(const SettingsPart* part);
int IsHorzScrollBarShown(const SettingsRecord* record);
int HorzScrollBarShownIn(const SettingsFields* fields);   // the same of the plain fields alone

// --- lists -----------------------------------------------------------------------------------
// Null entry: the first. Null at the end or without a list.
const char* NextHilightWord(const SettingsRecord* record, const char* entry);
const uint8_t* NextHilightMulti(const SettingsRecord* record, const uint8_t* entry);
const uint8_t* NextTreeWord(const SettingsRecord* record, const uint8_t* entry);
// A word entry's attribute, text and length.
int HilightWordInfo(const char* entry, int* attribute, const char** text);

int AddHilightWord(SettingsPart* part, int attribute, const char* text);
void ClearHilightWords(SettingsPart* part);
int AddHilightMulti(SettingsPart* part, const uint8_t* entry);
void ClearHilightMulti(SettingsPart* part);
int MultiListSize(const SettingsPart* part);
int AddTreeWord(SettingsPart* part, const uint8_t* entry);
void ClearTreeWords(SettingsPart* part);
int TreeListSize(const SettingsPart* part);
// A list taken whole from storage: the live list is replaced by a copy of size bytes
// (null or 0: no list); 0 when the copy cannot be made. Run the Rescan function after.
int SetHilightWordsBlock(SettingsPart* part, const void* data, int size);
int SetHilightMultiBlock(SettingsPart* part, const void* data, int size);
int SetTreeWordsBlock(SettingsPart* part, const void* data, int size);
void RescanHilightWords(SettingsRecord* record);
void RescanHilightMulti(SettingsRecord* record);
void RescanTreeWords(SettingsRecord* record);
void CompileHilightWords(SettingsRecord* record, const SettingsHost* host);
void CompileHilightMulti(SettingsRecord* record, const SettingsHost* host);
void CompileTreeWords(SettingsRecord* record, const SettingsHost* host);
void CompileLinkPatterns(SettingsRecord* record, const SettingsHost* host);

// Entry builders for tests and readers: a multi-line entry {kind, texts, part options}
// and an outline entry. out must hold 26 + both texts + 2 (multi) or 30 + both texts.
int BuildMultiEntry(uint8_t* out, uint16_t option1, uint32_t option2, const char* start, uint32_t startOptions,
                    const char* end, uint32_t endOptions);
int BuildTreeEntry(uint8_t* out, int level, int kind, uint32_t flags, uint32_t flags2, const char* text1,
                   const char* text2);

// Layout of a TreeWord entry (offsets from its start).
enum TreeWordOffsets {
  TREE_SIZE = 0, TREE_LEVEL = 2, TREE_KIND = 4, TREE_THIRD = 6, TREE_FLAGS = 8, TREE_FLAGS2 = 12,
  TREE_PATTERN = 16, TREE_PAIR = 20, TREE_LEN1 = 24, TREE_LEN2 = 26, TREE_TEXT1 = 28,
};
// Layout of a multi-line entry and its parts. MULTI_END_REPEAT: how often the end string
// must appear (2 twice; 0 counts as once), the highlighter's count of end parts.
// MULTI_RESERVED_ESCAPE: reserved for the editing dialogs, which leave it as stored; the
// highlighter takes it as the escape byte of the end (0 none).
enum MultiOffsets {
  MULTI_SIZE = 0, MULTI_HEADER = 2, MULTI_OPTION1 = 4, MULTI_OPTION2 = 6, MULTI_END_REPEAT = 10,
  MULTI_RESERVED_ESCAPE = 11,
  MULTI_START = 12,
  PART_SIZE = 0, PART_OPTIONS = 2, PART_PATTERN = 6, PART_LENGTH = 10, PART_TEXT = 12,
};

void DefaultTreeWords(SettingsPart* part, int index, const char* extension);
// Language of an extension (".cpp" → 5), or 0. record may be null; asp, php, variant
// receive the markup results (variant keeps its value unless a rule sets it).
int BuiltinLanguageOfExtension(SettingsPart* part, const char* extension, SettingsRecord* record, int* asp,
                               int* php, int* variant);
int OutlineIndexOfExtension(const char* extension);
void PrepareFilterAddins(SettingsPart* part);
