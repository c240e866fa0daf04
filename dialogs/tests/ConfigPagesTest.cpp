// The controls of the file-type configuration pages, each through the page's OK and the
// configuration's saving, read back from storage by the value's own name and bits, in the
// registry and in TwRegIni.ini. The table states the storage, not the binding tables, so
// that a wrong field, bit or inversion in either shows. The document is untitled: its
// values go to the common configuration ("Default").
#include <gtest/gtest.h>

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "config/FileTypeConfig.h"
#include "config/FileTypeFields.h"
#include "config/SettingsRecord.h"
#include "config/SettingsStore.h"
#include "config/tests/ConfigTestSupport.h"
#include "dialogs/ConfigDialog.h"
#include "dialogs/ConfigDialogIds.h"
#include "dialogs/ConfigPages.h"
#include "dialogs/PagedDialog.h"
#include "dialogs/tests/DialogsTestSupport.h"
#include "platform/InternalText.h"
#include "platform/Messages.h"
#include "platform/WideApi.h"
#include "platform/tests/Boxes.h"

namespace {

enum Kind { CHECK, RADIO, TEXT, COMBO };

struct PageCase {
  int templateId;
  Kind kind;
  int control;
  const char* input;     // TEXT: typed; COMBO: the index chosen
  const char* value;     // "Name" a number, "$Name" a text
  uint32_t mask;         // 0: the whole value
  uint32_t on, off;      // CHECK: stored (masked) when checked / cleared; others: on
  const char* text;      // "$" values: the text expected
  void (*prepare)(HWND page);
};

void Click(HWND page, int id) {
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
}
void Set(HWND page, int id, bool on) {
  CheckDlgButton(page, id, on ? BST_CHECKED : BST_UNCHECKED);
  Click(page, id);
}
void AutoIndentOn(HWND page) { Set(page, IDC_INDENT_AUTO, true); }
void AutoIndentOff(HWND page) {
  Set(page, IDC_INDENT_KANJI, true);
  Set(page, IDC_INDENT_AUTO, false);
}
void BlockquoteOn(HWND page) { Set(page, IDC_INDENT_BLOCKQUOTE, true); }
void LimitMode(HWND page) {
  CheckDlgButton(page, IDC_RANGE_LOCAL, BST_UNCHECKED);
  Set(page, IDC_RANGE_LIMIT, true);
}
void LocalWithoutMix(HWND page) { CheckDlgButton(page, IDC_RANGE_HALF_MIX, BST_UNCHECKED); }

void ThreeColumns(HWND page) { SetDlgItemTextW(page, IDC_MORE_COLUMN_COUNT, L"3"); }
void ColumnsOn(HWND page) { Set(page, IDC_MORE_COLUMNS, true); }

const PageCase kCases[] = {
    // Indent: 111 and 112 count only with 110
    {IDD_CONFIG_INDENT, CHECK, IDC_INDENT_AUTO, nullptr, "Indent", 0x1, 1, 0},
    {IDD_CONFIG_INDENT, CHECK, IDC_INDENT_KANJI, nullptr, "Indent", 0x3, 3, 1, nullptr, AutoIndentOn},
    {IDD_CONFIG_INDENT, CHECK, IDC_INDENT_C, nullptr, "Indent", 0x5, 5, 1, nullptr, AutoIndentOn},
    {IDD_CONFIG_INDENT, CHECK, IDC_INDENT_C, nullptr, "Indent", 0, 0, 0, nullptr, AutoIndentOff},
    {IDD_CONFIG_INDENT, CHECK, IDC_INDENT_BLOCKQUOTE, nullptr, "Blockquote", 0, 1, 0},
    {IDD_CONFIG_INDENT, CHECK, IDC_INDENT_ITEMIZED, nullptr, "BquoteItemized", 0, 1, 0, nullptr, BlockquoteOn},
    {IDD_CONFIG_INDENT, TEXT, IDC_INDENT_TARGET, " -*", "$BquoteInclude", 0, 0, 0, " -*", BlockquoteOn},
    // Range edit: written whole
    {IDD_CONFIG_RANGE_EDIT, RADIO, IDC_RANGE_LOCAL, nullptr, "RangeEdit", 0, 0x60000, 0, nullptr, LocalWithoutMix},
    {IDD_CONFIG_RANGE_EDIT, RADIO, IDC_RANGE_LIMIT, nullptr, "RangeEdit", 0x60000, 0},
    {IDD_CONFIG_RANGE_EDIT, CHECK, IDC_RANGE_HALF_MIX, nullptr, "RangeEdit", 0, 0x10000, 0, nullptr, LimitMode},
    {IDD_CONFIG_RANGE_EDIT, CHECK, IDC_RANGE_HEADLINE, nullptr, "OutlineBar", 0x1, 1, 0},
    // Save: the three lists are fields of one value
    {IDD_CONFIG_SAVE, COMBO, IDC_SAVE_ENCODING, "7", "FiletypeCharcode", 0x3F, 6},
    {IDD_CONFIG_SAVE, COMBO, IDC_SAVE_ENCODING, "1", "FiletypeCharcode", 0x3F, 1},
    {IDD_CONFIG_SAVE, COMBO, IDC_SAVE_ENCODING, "26", "FiletypeCharcode", 0x3F, 28},
    {IDD_CONFIG_SAVE, COMBO, IDC_SAVE_LINE_END, "1", "FiletypeCharcode", 0xC0, 0xC0},
    {IDD_CONFIG_SAVE, COMBO, IDC_SAVE_LINE_END, "2", "FiletypeCharcode", 0xC0, 0x40},
    {IDD_CONFIG_SAVE, COMBO, IDC_SAVE_BOM, "2", "FiletypeCharcode", 0x30000, 0x20000},
    {IDD_CONFIG_SAVE, RADIO, IDC_SAVE_CONV_TAB_TO_SPACE, nullptr, "SaveConv", 0, 1},
    {IDD_CONFIG_SAVE, RADIO, IDC_SAVE_CONV_SPACE_TO_TAB, nullptr, "SaveConv", 0, 2},
    {IDD_CONFIG_SAVE, RADIO, IDC_SAVE_CONV_NONE, nullptr, "SaveConv", 0, 0},
    {IDD_CONFIG_SAVE, CHECK, IDC_SAVE_STRIP_TRAIL, nullptr, "StripTrail", 0, 1, 0},
    {IDD_CONFIG_SAVE, CHECK, IDC_SAVE_WRITE_EOF, nullptr, "SaveWithEOF", 0, 1, 0},
    {IDD_CONFIG_SAVE, CHECK, IDC_SAVE_IGNORE_EOF, nullptr, "IgnoreEOF", 0, 1, 0},
    {IDD_CONFIG_SAVE, CHECK, IDC_SAVE_BACKUP, nullptr, "Backup", 0x1, 1, 0},
    {IDD_CONFIG_SAVE, CHECK, IDC_SAVE_SERIES_BACKUP, nullptr, "Backup", 0x2, 2, 0},
    {IDD_CONFIG_SAVE, CHECK, IDC_SAVE_FAST_BACKUP, nullptr, "BackupFast", 0, 1, 0},
    // More
    {IDD_CONFIG_MORE, RADIO, IDC_MORE_CR_ONLY, nullptr, "CorrectLineNo", 0, 1},
    {IDD_CONFIG_MORE, RADIO, IDC_MORE_WORDPROCESSOR, nullptr, "CorrectLineNo", 0, 0},
    {IDD_CONFIG_MORE, COMBO, IDC_MORE_LINE_FEED, "7", "LF", 0, 10},    // "2/3"
    {IDD_CONFIG_MORE, COMBO, IDC_MORE_CHAR_SPACE, "9", "CharSpace", 0, 7},   // "1"
    {IDD_CONFIG_MORE, CHECK, IDC_MORE_TATEGAKI, nullptr, "Tategaki", 0x1, 1, 0},
    {IDD_CONFIG_MORE, CHECK, IDC_MORE_COLUMNS, nullptr, "Dangumi", 0, 3, static_cast<uint32_t>(-3), nullptr, ThreeColumns},
    {IDD_CONFIG_MORE, TEXT, IDC_MORE_COLUMN_COUNT, "9", "Dangumi", 0, 8, 0, nullptr, ColumnsOn},
    {IDD_CONFIG_MORE, TEXT, IDC_MORE_COLUMN_COUNT, "1", "Dangumi", 0, 2, 0, nullptr, ColumnsOn},
    {IDD_CONFIG_MORE, CHECK, IDC_MORE_FREE_CURSOR, nullptr, "FreeCursor", 0, 1, 0},
    {IDD_CONFIG_MORE, CHECK, IDC_MORE_SAVE_LAST_POS, nullptr, "SaveLastPos", 0, 1, 0},
    // Other
    {IDD_CONFIG_OTHER, RADIO, IDC_OTHER_IME_NOTHING, nullptr, "Ime", 0, 0},
    {IDD_CONFIG_OTHER, RADIO, IDC_OTHER_IME_RELEASE, nullptr, "Ime", 0, 1},
    {IDD_CONFIG_OTHER, RADIO, IDC_OTHER_IME_SET, nullptr, "Ime", 0, 2},
    {IDD_CONFIG_OTHER, RADIO, IDC_OTHER_IME_KANA, nullptr, "Ime", 0, 3},
};


DLGPROC ProcedureOf(int templateId) {
  const PageTableEntry* table = ConfigPageTable();
  for (int i = 0; i < CONFIG_PAGE_COUNT; ++i)
    if (table[i].templateId == templateId) return table[i].procedure;
  return nullptr;
}

std::string Where(const PageCase& c) {
  char text[160];
  snprintf(text, sizeof text, "template %d control %d -> %s", c.templateId, c.control, c.value);
  return text;
}

HKEY CommonKey() { return OpenSettingsKey("Default", 0); }

uint32_t Stored(const char* name, uint32_t mask) {
  HKEY key = CommonKey();
  const uint32_t v = key ? QuerySettingDword(key, name, 0xDEADBEEF) : 0xDEADBEEF;
  if (key) CloseSettingsKey(key);
  return mask ? v & mask : v;
}

std::string StoredText(const char* name) {
  HKEY key = CommonKey();
  char text[600] = "";
  if (key) {
    ReadSettingString(key, name, text, sizeof text);
    CloseSettingsKey(key);
  }
  return text;
}

class ConfigPages : public ::testing::Test {
 protected:
  SettingsPart* Part() { return &kit.get()->config; }
  // The built-in configurations, as a first start makes them, and the common one loaded.
  void Bind(Backend backend, const char* tag) {
    ASSERT_TRUE(BindTestBackend(backend, tag));
    char first[CONFIG_NAME_BYTES];
    EnumConfiguration(Part(), 0, first, sizeof first);
    LoadFileTypeConfig(Part(), 0, nullptr, 0, 1);
  }
  HWND Make(int templateId) {
    return CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId), parent, ProcedureOf(templateId),
                              reinterpret_cast<LPARAM>(kit.get()));
  }
  // The page made afresh from storage, worked, and its OK saved as the dialog saves it.
  void Run(const PageCase& c, int checked) {
    LoadFileTypeConfig(Part(), 0, nullptr, 0, 1);
    HWND page = Make(c.templateId);
    ASSERT_NE(nullptr, page) << Where(c);
    if (c.prepare) c.prepare(page);
    switch (c.kind) {
      case CHECK: Set(page, c.control, checked != 0); break;
      case RADIO: ChooseRadio(page, c.control); break;
      case TEXT: SetDlgItemTextText(page, c.control, c.input); break;
      case COMBO:
        SendDlgItemMessageW(page, c.control, CB_SETCURSEL, atoi(c.input), 0);
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(c.control, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(GetDlgItem(page, c.control)));
        break;
    }
    SendMessageW(page, WM_COMMAND, IDOK, 0);
    DestroyWindow(page);
    SaveFileTypeConfig(Part(), nullptr, 0);
  }
  KitInstance kit;
  PageParent parent;
  BoxAnswers boxes;
};

}  // namespace

TEST_F(ConfigPages, EveryControlReachesItsStoredValue) {
  for (Backend backend : {Backend::Registry, Backend::Ini}) {
    SCOPED_TRACE(backend == Backend::Registry ? "registry" : "ini");
    Bind(backend, "configpages");
    for (const PageCase& c : kCases) {
      ASSERT_NE(nullptr, ProcedureOf(c.templateId)) << Where(c);
      if (c.kind == CHECK) {
        Run(c, 0);
        for (int checked : {1, 0, 1}) {
          Run(c, checked);
          EXPECT_EQ(checked ? c.on : c.off, Stored(c.value, c.mask)) << Where(c) << (checked ? " checked" : " cleared");
        }
      } else {
        Run(c, 1);
        if (c.value[0] == '$') EXPECT_EQ(c.text, StoredText(c.value + 1)) << Where(c);
        else EXPECT_EQ(c.on, Stored(c.value, c.mask)) << Where(c);
      }
    }
    EXPECT_EQ(0u, boxes.Count()) << boxes.Last();
    UnbindTestBackend();
  }
}

// Each page, made from the record and closed with OK untouched, leaves the record as it was.
// The Font page is the exception by design: its OK writes the face the list resolved and
// the pixel height of the size (the Font page's own test covers it).
TEST_F(ConfigPages, AnUntouchedPageChangesNothing) {
  Bind(Backend::Registry, "configuntouched");
  const PageTableEntry* table = ConfigPageTable();
  for (int i = 0; i < CONFIG_PAGE_COUNT; ++i) {
    if (i == CONFIG_PAGE_FONT) continue;
    SettingsPart* part = Part();
    LoadFileTypeConfig(part, 0, nullptr, 0, 1);
    CopySettingsRecord(&part->live, &part->snapshot, part);
    HWND page = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(table[i].templateId), parent,
                                   table[i].procedure, reinterpret_cast<LPARAM>(kit.get()));
    ASSERT_NE(nullptr, page) << "row " << i;
    SendMessageW(page, WM_COMMAND, IDOK, 0);
    DestroyWindow(page);
    EXPECT_FALSE(SettingsRecordDiffers(&part->live, &part->snapshot)) << "row " << i << " template " << table[i].templateId;
  }
  UnbindTestBackend();
}

// What the rows alone cannot say: a stored 0x70000 shows local edit mode with the half mix
// (disabled, as local edit mode has no mix); Reset clears the Indent page and its target;
// a target of 256 characters is warned about and stored all the same.
TEST_F(ConfigPages, RulesBeyondTheRows) {
  Bind(Backend::Registry, "configrules");
  SettingsPart* part = Part();
  part->live.fields.config.more.RangeEdit = 0x70000;
  HWND page = Make(IDD_CONFIG_RANGE_EDIT);
  ASSERT_NE(nullptr, page);
  EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(page, IDC_RANGE_LOCAL));
  EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(page, IDC_RANGE_HALF_MIX));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_RANGE_HALF_MIX)));
  DestroyWindow(page);

  part->live.fields.config.more.Indent = 7;
  page = Make(IDD_CONFIG_INDENT);
  ASSERT_NE(nullptr, page);
  for (int id : {IDC_INDENT_AUTO, IDC_INDENT_KANJI, IDC_INDENT_C}) EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(page, id)) << id;
  SendMessageW(page, WMX_PAGE_RESET, 0, 0);
  for (int id : {IDC_INDENT_AUTO, IDC_INDENT_KANJI, IDC_INDENT_C, IDC_INDENT_BLOCKQUOTE})
    EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(page, id)) << id;
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_INDENT_KANJI)));
  WCHAR text[8] = L"x";
  GetDlgItemTextW(page, IDC_INDENT_TARGET, text, 8);
  EXPECT_STREQ(L"", text);
  const std::string longTarget(256, 'a');
  SendDlgItemMessageW(page, IDC_INDENT_TARGET, EM_LIMITTEXT, 0, 0);
  SetDlgItemTextText(page, IDC_INDENT_TARGET, longTarget.c_str());
  SendMessageW(page, WM_COMMAND, IDOK, 0);
  DestroyWindow(page);
  EXPECT_EQ("Indent target character is too long.", boxes.Last());
  EXPECT_EQ(0, part->live.fields.config.more.Indent);
  EXPECT_EQ(255u, strlen(part->live.fields.config.BquoteInclude)) << "as much as the setting holds";
  UnbindTestBackend();
}

// The Save page's lists: a kind the list lacks (26, binary) shows "auto select" and is
// stored as 0; the BOM list is there only for the Unicode kinds that have a BOM.
TEST_F(ConfigPages, TheSavePagesEncodingList) {
  Bind(Backend::Registry, "configsave");
  SettingsPart* part = Part();
  part->live.fields.config.FiletypeCharcode = 26 | 0x40;
  HWND page = Make(IDD_CONFIG_SAVE);
  ASSERT_NE(nullptr, page);
  EXPECT_EQ(0, SendDlgItemMessageW(page, IDC_SAVE_ENCODING, CB_GETCURSEL, 0, 0));
  EXPECT_EQ(2, SendDlgItemMessageW(page, IDC_SAVE_LINE_END, CB_GETCURSEL, 0, 0)) << "LF";
  SendMessageW(page, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(0x40u, part->live.fields.config.FiletypeCharcode);
  struct {
    int index;
    bool bom;
  } cases[] = {{0, false}, {1, false}, {4, true}, {5, true}, {6, false}, {7, true}, {25, true}};
  for (const auto& c : cases) {
    SendDlgItemMessageW(page, IDC_SAVE_ENCODING, CB_SETCURSEL, c.index, 0);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_SAVE_ENCODING, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_SAVE_ENCODING)));
    EXPECT_EQ(c.bom, IsWindowEnabled(GetDlgItem(page, IDC_SAVE_BOM)) != 0) << "entry " << c.index;
  }
  SendMessageW(page, WMX_PAGE_RESET, 0, 0);
  EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(page, IDC_SAVE_IGNORE_EOF));
  EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(page, IDC_SAVE_FAST_BACKUP));
  EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(page, IDC_SAVE_BACKUP));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_SAVE_FAST_BACKUP))) << "no backup, no fast backup";
  DestroyWindow(page);
  UnbindTestBackend();
}

// A window that toggled its vertical writing or columns without saving shows those boxes
// indeterminate; OK with them so leaves the values and the window's state alone, and a
// click makes the vertical-writing box a plain one again.
TEST_F(ConfigPages, TheMorePagesTemporaryStates) {
  Bind(Backend::Registry, "configmore");
  ConfigFields& c = Part()->live.fields.config;
  c.Tategaki[0] = 1;
  c.TategakiToggled = 1;
  c.more.Dangumi = 4;
  c.more.Overrides[OVERRIDE_DANGUMI] = 1;
  HWND page = Make(IDD_CONFIG_MORE);
  ASSERT_NE(nullptr, page);
  EXPECT_EQ(BST_INDETERMINATE, IsDlgButtonChecked(page, IDC_MORE_TATEGAKI));
  EXPECT_EQ(BST_INDETERMINATE, IsDlgButtonChecked(page, IDC_MORE_COLUMNS));
  SendMessageW(page, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(1, c.Tategaki[0]);
  EXPECT_EQ(1, c.TategakiToggled);
  EXPECT_EQ(4, c.more.Dangumi);
  EXPECT_EQ(1, c.more.Overrides[OVERRIDE_DANGUMI]);
  Set(page, IDC_MORE_TATEGAKI, false);
  EXPECT_EQ(BS_AUTOCHECKBOX, GetWindowLongW(GetDlgItem(page, IDC_MORE_TATEGAKI), GWL_STYLE) & 0xF);
  Set(page, IDC_MORE_COLUMNS, false);
  SendMessageW(page, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(0, c.Tategaki[0]);
  EXPECT_EQ(0, c.TategakiToggled);
  EXPECT_EQ(-4, c.more.Dangumi) << "off keeps the count";
  EXPECT_EQ(0, c.more.Overrides[OVERRIDE_DANGUMI]);
  DestroyWindow(page);
  UnbindTestBackend();
}

TEST(ConfigSpacing, CodesAndTexts) {
  PageParent parent;
  HWND combo = CreateWindowExW(0, L"COMBOBOX", L"", WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 80, 200, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(410)), GetModuleHandleW(nullptr), nullptr);
  struct {
    int code;
    const WCHAR* shown;
    int stored;
  } cases[] = {{10, L"2/3", 10}, {11, L"3/4", 11}, {7, L"1", 7}, {0, L"0", 0}, {9, L"2", 9}, {12, L"0", 0}};
  for (const auto& c : cases) {
    FillSpacingCombo(parent, 410, c.code);
    EXPECT_EQ(12, SendMessageW(combo, CB_GETCOUNT, 0, 0));
    WCHAR text[16] = L"";
    SendMessageW(combo, CB_GETLBTEXT, SendMessageW(combo, CB_GETCURSEL, 0, 0), reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(c.shown, text) << c.code;
    EXPECT_EQ(c.stored, GetSpacingCombo(parent, 410)) << c.code;
  }
}
