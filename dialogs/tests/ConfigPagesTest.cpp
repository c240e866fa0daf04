// The controls of the file-type configuration pages, each through the page's OK and the
// configuration's saving, read back from storage by the value's own name and bits, in the
// registry and in TwRegIni.ini. The table states the storage, not the binding tables, so
// that a wrong field, bit or inversion in either shows. The document is untitled: its
// values go to the common configuration ("Default").
#include <gtest/gtest.h>

#include <windows.h>

#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "config/AutocompBlock.h"
#include "config/FileTypeConfig.h"
#include "config/FileTypeFields.h"
#include "config/RegistryApi.h"
#include "config/SettingsRecord.h"
#include "config/SettingsStore.h"
#include "config/tests/ConfigTestSupport.h"
#include "dialogs/ConfigDialog.h"
#include "dialogs/ConfigDialogIds.h"
#include "dialogs/ColorDesign.h"
#include "dialogs/ColorSwatch.h"
#include "dialogs/ConfigPages.h"
#include "dialogs/DialogControls.h"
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

void SpecifyColumn(HWND page) { ChooseRadio(page, IDC_FORM_SPECIFY); }
void CommonRules(HWND page) { ChooseRadio(page, IDC_FORM_WRAP_COMMON); }
void WordWrapOn(HWND page) { Set(page, IDC_FORM_WORD_WRAP, true); }
void PageLines100(HWND page) { SetDlgItemTextW(page, IDC_DESIGN_PAGE_LINES, L"100"); }
void PageNoOn(HWND page) { Set(page, IDC_DESIGN_PAGE_NO, true); }

// The Highlight page asks before "Auto" drops words: a page without rows asks nothing.
void NoWords(HWND page) { SendDlgItemMessageW(page, IDC_HL_WORDS, LVM_DELETEALLITEMS, 0, 0); }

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
    {IDD_CONFIG_RANGE_EDIT, CHECK, IDC_RANGE_HEADLINE, nullptr, "OutlineBar", 0x2, 0, 2},   // bit 1: not shown
    // Outline: the range-edit headline bar alone is its own
    {IDD_CONFIG_OUTLINE, CHECK, IDC_OUTLINE_RANGE_HEADLINE, nullptr, "OutlineBar", 0x2, 0, 2},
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
    // Form: the column counts with "S&pecify column"; "Kinsoku" is the box and its radios
    {IDD_CONFIG_FORM, RADIO, IDC_FORM_AUTO_ADJUST, nullptr, "AutoAdjustOrikaeshi", 0, 1},
    {IDD_CONFIG_FORM, RADIO, IDC_FORM_MAX_COLUMN, nullptr, "AutoAdjustOrikaeshi", 0, 2},
    {IDD_CONFIG_FORM, RADIO, IDC_FORM_SPECIFY, nullptr, "AutoAdjustOrikaeshi", 0, 0},
    {IDD_CONFIG_FORM, TEXT, IDC_FORM_COLUMN, "120", "Orikaeshi", 0, 120, 0, nullptr, SpecifyColumn},
    {IDD_CONFIG_FORM, TEXT, IDC_FORM_COLUMN, "5", "Orikaeshi", 0, 10, 0, nullptr, SpecifyColumn},
    {IDD_CONFIG_FORM, TEXT, IDC_FORM_COLUMN, "5000", "Orikaeshi", 0, 4000, 0, nullptr, SpecifyColumn},
    {IDD_CONFIG_FORM, CHECK, IDC_FORM_WORD_WRAP, nullptr, "Kinsoku", 0, 1, 0, nullptr, CommonRules},
    {IDD_CONFIG_FORM, RADIO, IDC_FORM_WRAP_OWN, nullptr, "Kinsoku", 0, 2, 0, nullptr, WordWrapOn},
    {IDD_CONFIG_FORM, RADIO, IDC_FORM_WRAP_COMMON, nullptr, "Kinsoku", 0, 1, 0, nullptr, WordWrapOn},
    // Folding: bits of "Folding" set while a mark is not drawn
    {IDD_CONFIG_FOLDING, CHECK, IDC_FOLD_TWIG, nullptr, "Folding", 1u << 19, 0, 1u << 19},
    {IDD_CONFIG_FOLDING, CHECK, IDC_FOLD_BORDER, nullptr, "Folding", 1u << 21, 0, 1u << 21},
    {IDD_CONFIG_FOLDING, CHECK, IDC_FOLD_DOTS, nullptr, "Folding", 1u << 22, 0, 1u << 22},
    // Design: the detail area's own boxes (the items' checks have a table of their own)
    {IDD_CONFIG_DESIGN, CHECK, IDC_DESIGN_AT_ACTIVE, nullptr, "CurLineEx", 0x1, 1, 0},
    {IDD_CONFIG_DESIGN, CHECK, IDC_DESIGN_HIGHLIGHT_LINE, nullptr, "CurLineEx", 0x2, 2, 0},
    {IDD_CONFIG_DESIGN, CHECK, IDC_DESIGN_NUMBER_ONLY, nullptr, "CurLineEx", 0x4, 4, 0},
    {IDD_CONFIG_DESIGN, CHECK, IDC_DESIGN_SENSE_RETURN, nullptr, "ExConfig", 0x1, 1, 0},
    {IDD_CONFIG_DESIGN, RADIO, IDC_DESIGN_RULER_8, nullptr, "TabRuler", 0, 1},
    {IDD_CONFIG_DESIGN, RADIO, IDC_DESIGN_RULER_10, nullptr, "TabRuler", 0, 0},
    {IDD_CONFIG_DESIGN, CHECK, IDC_DESIGN_PAGE_NO, nullptr, "ShowPageNo", 0, 100, 0, nullptr, PageLines100},
    {IDD_CONFIG_DESIGN, TEXT, IDC_DESIGN_PAGE_LINES, "1", "ShowPageNo", 0, 20, 0, nullptr, PageNoOn},   // too few
    {IDD_CONFIG_DESIGN, TEXT, IDC_DESIGN_PAGE_LINES, "50", "ShowPageNo", 0, 50, 0, nullptr, PageNoOn},
    {IDD_CONFIG_DESIGN, TEXT, IDC_DESIGN_COLUMN, "5", "FormLine", 0x7FFF, 10},   // at least 10
    {IDD_CONFIG_DESIGN, TEXT, IDC_DESIGN_COLUMN, "60", "FormLine", 0x7FFF, 60},
    {IDD_CONFIG_DESIGN, COMBO, IDC_DESIGN_POSITION, "0", "GuideLine", 0xC0, 0x80},   // "Upper"
    {IDD_CONFIG_DESIGN, COMBO, IDC_DESIGN_POSITION, "1", "GuideLine", 0xC0, 0x40},   // "Middle"
    {IDD_CONFIG_DESIGN, COMBO, IDC_DESIGN_POSITION, "2", "GuideLine", 0xC0, 0},
    {IDD_CONFIG_DESIGN, CHECK, IDC_DESIGN_FIRST_LINE, nullptr, "GuideLine", 0x300, 0x100, 0},
    // Highlight: "Hilight" 0 the shipped words, 1 the user's, 2 none
    {IDD_CONFIG_HILIGHT, RADIO, IDC_HL_NONE, nullptr, "Hilight", 0, 2},
    {IDD_CONFIG_HILIGHT, RADIO, IDC_HL_USER, nullptr, "Hilight", 0, 1},
    {IDD_CONFIG_HILIGHT, RADIO, IDC_HL_AUTO, nullptr, "Hilight", 0, 0, 0, nullptr, NoWords},
    // List: the bits of "HilightList" (bit 20 stays as stored unless a tree is chosen)
    {IDD_CONFIG_LIST, RADIO, IDC_LIST_C_FUNCTIONS, nullptr, "HilightList", 0xF0020, 0x20},
    {IDD_CONFIG_LIST, RADIO, IDC_LIST_HILIGHT, nullptr, "HilightList", 0xF0020, 0},
    {IDD_CONFIG_LIST, RADIO, IDC_LIST_TREE, nullptr, "HilightList", 0x1F0020, 0x10000},
    {IDD_CONFIG_LIST, RADIO, IDC_LIST_GROUPING, nullptr, "HilightList", 0x1F0020, 0x110000},
    {IDD_CONFIG_LIST, CHECK, IDC_LIST_PARAMETER, nullptr, "HilightList", 1u << 10, 0, 1u << 10},
    {IDD_CONFIG_LIST, CHECK, IDC_LIST_LINE_NUMBER, nullptr, "HilightList", 1u << 9, 0, 1u << 9},
    {IDD_CONFIG_LIST, CHECK, IDC_LIST_SORT, nullptr, "HilightList", 1u << 6, 1u << 6, 0},
    {IDD_CONFIG_LIST, CHECK, IDC_LIST_CLASS, nullptr, "HilightList", 1u << 15, 0, 1u << 15},
    {IDD_CONFIG_LIST, CHECK, IDC_LIST_LINE1, nullptr, "HilightList", 1u << 0, 1u << 0, 0},
    {IDD_CONFIG_LIST, CHECK, IDC_LIST_LINE2, nullptr, "HilightList", 1u << 7, 1u << 7, 0},
    {IDD_CONFIG_LIST, CHECK, IDC_LIST_LINE3, nullptr, "HilightList", 1u << 11, 1u << 11, 0},
    {IDD_CONFIG_LIST, CHECK, IDC_LIST_LINE4, nullptr, "HilightList", 1u << 12, 1u << 12, 0},
    {IDD_CONFIG_LIST, CHECK, IDC_LIST_SPECIAL1, nullptr, "HilightList", 1u << 2, 1u << 2, 0},
    {IDD_CONFIG_LIST, CHECK, IDC_LIST_SPECIAL2, nullptr, "HilightList", 1u << 8, 1u << 8, 0},
    {IDD_CONFIG_LIST, CHECK, IDC_LIST_SPECIAL3, nullptr, "HilightList", 1u << 13, 1u << 13, 0},
    {IDD_CONFIG_LIST, CHECK, IDC_LIST_SPECIAL4, nullptr, "HilightList", 1u << 14, 1u << 14, 0},
    {IDD_CONFIG_LIST, CHECK, IDC_LIST_URL, nullptr, "HilightList", 1u << 3, 1u << 3, 0},
    {IDD_CONFIG_LIST, CHECK, IDC_LIST_FILE_NAME, nullptr, "HilightList", 1u << 4, 1u << 4, 0},
    {IDD_CONFIG_LIST, CHECK, IDC_LIST_FOUND, nullptr, "HilightList", 1u << 23, 1u << 23, 0},
    {IDD_CONFIG_LIST, CHECK, IDC_LIST_FOUND_TOO, nullptr, "HilightList", 1u << 31, 0, 1u << 31},
    {IDD_CONFIG_LIST, CHECK, IDC_LIST_AUTO_SYNC, nullptr, "ExConfig2#14", 0, 0, 1},   // stored inverted
    {IDD_CONFIG_LIST, CHECK, IDC_LIST_TREE_SORT, nullptr, "OutlineEx", 0x1, 0, 1},
};

// The Design page's items: a check in the list and the value it stands for.
struct ItemCase {
  int nameId;
  const char* value;
  uint32_t mask, on, off;
};
const ItemCase kItemCases[] = {
    {IDS_CI_CURSOR_LINE, "UnderLine", 0x4, 0, 4},     // bit 2: not shown
    {IDS_CI_IME_CURSOR_LINE, "ImeColorCurLine", 0x1, 1, 0},
    {IDS_CI_IME_COMPOSITION, "ImeColorCurLine", 0x2, 2, 0},
    {IDS_CI_VERT_CURSOR, "VertLine", 0, 2, 0},        // solid unless "Dotted line"
    {IDS_CI_RETURN, "HideCR", 0, 0, 1},
    {IDS_CI_EOF, "HideEOF", 0, 0, 1},
    {IDS_CI_TAB, "ShowTab", 0, 1, 0},
    {IDS_CI_SPACE, "ShowBox", 0x1, 1, 0},
    {IDS_CI_HALF_SPACE, "ShowBox", 0x2, 2, 0},
    {IDS_CI_RULER, "Ruler", 0, 1, 0},
    {IDS_CI_FOLDING_MARGIN, "FoldingTwigBar", 0x1, 1, 0},
    {IDS_CI_LINE_NUMBER, "ShowLineNo", 0, 1, 0},
    {IDS_CI_PARENTHESIS, "ActiveKakko", 0, 1, 0},
    {IDS_CI_VERT_GUIDE, "GuideLine", 0x3, 2, 0},
    {IDS_CI_HORZ_GUIDE, "GuideLine", 0xC, 8, 0},
    {IDS_CI_MAX_COLUMN, "OrikaeshiLine", 0, 2, 0},
    {IDS_CI_OUTLINE_PANE, "Outline", 0x1, 1, 0},
    {IDS_CI_HEADLINE_BAR, "OutlineBar", 0x1, 1, 0},
    {IDS_CI_STRIPE, "Stripe", 0x1, 1, 0},
    {IDS_CI_LAST_UPDATED, "LastColor", 0, 1, 0},
    {IDS_CI_NUMBER, "ColorNum", 0, 1, 0},
    {IDS_CI_URL, "ColorUrl", 0, 1, 0},
    {IDS_CI_MAIL, "ColorEmail", 0, 1, 0},
    {IDS_CI_FILE_NAME, "ColorFN", 0, 1, 0},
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

// "Name#n": byte n of a binary value.
uint32_t Stored(const char* name, uint32_t mask) {
  HKEY key = CommonKey();
  uint32_t v = 0xDEADBEEF;
  if (const char* hash = strchr(name, '#')) {
    uint8_t bytes[64] = {};
    int size = 0;
    const int at = atoi(hash + 1);
    if (key && ReadSettingBinary(key, std::string(name, hash).c_str(), bytes, sizeof bytes, &size) && at < size) v = bytes[at];
  } else if (key) {
    v = QuerySettingDword(key, name, 0xDEADBEEF);
  }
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

class ConfigPageControls : public ConfigPages, public ::testing::WithParamInterface<PageOfTable> {};

// Only looks like the environment pages' loop: other case rows, page maker and storage.
TEST_P(ConfigPageControls, EveryControlReachesItsStoredValue) {
  const PageOfTable page = GetParam();
  Bind(page.backend, "configpages");
  for (const PageCase& c : kCases) {
    if (c.templateId != page.templateId) continue;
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
INSTANTIATE_TEST_SUITE_P(EachPage, ConfigPageControls, ::testing::ValuesIn(PagesOfTable(kCases)), PageOfTableName);

// Each page, made from the record and closed with OK untouched, leaves the record as it was;
// the Font page too, though its lists need not show the configuration's own face and set
// ("FixedSys" is not listed) and its size is the font's height, not the one the points give.
TEST_F(ConfigPages, AnUntouchedPageChangesNothing) {
  Bind(Backend::Registry, "configuntouched");
  const PageTableEntry* table = ConfigPageTable();
  for (int i = 0; i < CONFIG_PAGE_COUNT; ++i) {
    SettingsPart* part = Part();
    LoadFileTypeConfig(part, 0, nullptr, 0, 1);
    CopySettingsRecord(&part->live, &part->snapshot, part);
    SetLastError(0);
    HWND page = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(table[i].templateId), parent,
                                   table[i].procedure, reinterpret_cast<LPARAM>(kit.get()));
    ASSERT_NE(nullptr, page) << "row " << i << " template " << table[i].templateId << ": error " << GetLastError()
                             << ", the template "
                             << (FindResourceW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(table[i].templateId), RT_DIALOG)
                                     ? "found"
                                     : "missing")
                             << ", the parent " << (IsWindow(parent) ? "stands" : "is gone");
    SendMessageW(page, WM_COMMAND, IDOK, 0);
    DestroyWindow(page);
    EXPECT_FALSE(SettingsRecordDiffers(&part->live, &part->snapshot)) << "row " << i << " template " << table[i].templateId;
  }
  UnbindTestBackend();
}

namespace {

// Values a page loads and writes back in its own form, which a value turned over in its
// lowest bit may not have: the wrap column of a wrap mode the Form page does not know,
// the tab width that the TSV and manual modes put aside, the lines per page (2 or more,
// with line numbers), the range-edit bits the page writes whole.
bool Reshaped(int templateId, size_t offset) {
  struct Field {
    int templateId;
    size_t offset, size;
  };
#define TW_TOP(t, f) {t, offsetof(ConfigFields, f), sizeof(ConfigFields::f)}
#define TW_MORE(t, f) {t, offsetof(ConfigFields, more) + offsetof(FileTypeFields, f), sizeof(FileTypeFields::f)}
  static const Field kReshaped[] = {
      TW_TOP(IDD_CONFIG_FORM, WrapColumn),     TW_TOP(IDD_CONFIG_FORM, EffectiveWrapColumn),
      TW_TOP(IDD_CONFIG_TAB, TabWidth),        TW_MORE(IDD_CONFIG_DESIGN, ShowPageNo),
      TW_MORE(IDD_CONFIG_RANGE_EDIT, RangeEdit),
  };
#undef TW_TOP
#undef TW_MORE
  for (const Field& f : kReshaped)
    if (f.templateId == templateId && offset >= f.offset && offset < f.offset + f.size) return true;
  return false;
}

}  // namespace

// The same from values other than the defaults: every number the common configuration
// stores turned over in its lowest bit, the configuration read from there. What a page does
// not load it leaves as it was: a value that differs after OK names its offset in the
// configuration's fields.
TEST_F(ConfigPages, AnUntouchedPageKeepsWhatItDoesNotLoad) {
  Bind(Backend::Registry, "configunloaded");
  SaveFileTypeConfig(Part(), nullptr, 0);
  HKEY key = OpenSettingsKey("Default", 1);
  ASSERT_NE(nullptr, key);
  std::vector<std::pair<std::string, DWORD>> numbers;
  for (DWORD index = 0;; ++index) {
    char name[256];
    DWORD nameSize = sizeof name, type = 0, data = 0, dataSize = sizeof data;
    const LONG r = RegistryApi.EnumValue(key, index, name, &nameSize, nullptr, &type,
                                         reinterpret_cast<BYTE*>(&data), &dataSize);
    if (r == ERROR_NO_MORE_ITEMS) break;
    if (r == ERROR_SUCCESS && type == REG_DWORD) numbers.push_back({name, data ^ 1u});
  }
  ASSERT_GT(numbers.size(), 30u) << "the configuration's numbers";
  for (const auto& n : numbers) WriteSettingDword(key, n.first.c_str(), n.second);
  CloseSettingsKey(key);
  const PageTableEntry* table = ConfigPageTable();
  for (int i = 0; i < CONFIG_PAGE_COUNT; ++i) {
    if (i == CONFIG_PAGE_FONT) continue;   // its OK writes the face and height it resolved
    SettingsPart* part = Part();
    LoadFileTypeConfig(part, 0, nullptr, 0, 1);
    CopySettingsRecord(&part->live, &part->snapshot, part);
    HWND page = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(table[i].templateId), parent,
                                   table[i].procedure, reinterpret_cast<LPARAM>(kit.get()));
    ASSERT_NE(nullptr, page) << "row " << i;
    SendMessageW(page, WM_COMMAND, IDOK, 0);
    DestroyWindow(page);
    const auto* now = reinterpret_cast<const uint8_t*>(&part->live.fields.config);
    const auto* was = reinterpret_cast<const uint8_t*>(&part->snapshot.fields.config);
    std::string offsets;
    for (size_t b = 0; b < sizeof(ConfigFields); ++b)
      if (now[b] != was[b] && !Reshaped(table[i].templateId, b))
        offsets += " " + std::to_string(b) + ":" + std::to_string(was[b]) + "->" + std::to_string(now[b]);
    EXPECT_EQ("", offsets) << "row " << i << " template " << table[i].templateId;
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

// Every item at once, in patterns by the bits of its row in the table and their
// complements: any two items differ in one pattern at least, so that an item that writes
// another's value shows.
TEST_F(ConfigPages, TheDesignPagesItemsReachTheirStoredValues) {
  constexpr int kCount = sizeof kItemCases / sizeof kItemCases[0];
  for (Backend backend : {Backend::Registry, Backend::Ini}) {
    SCOPED_TRACE(backend == Backend::Registry ? "registry" : "ini");
    Bind(backend, "configdesign");
    for (int bit = 0; (1 << bit) < kCount; ++bit) {
      for (int inverted : {0, 1}) {
        LoadFileTypeConfig(Part(), 0, nullptr, 0, 1);
        HWND page = Make(IDD_CONFIG_DESIGN);
        ASSERT_NE(nullptr, page);
        auto checked = [&](int i) { return (((i >> bit) & 1) ^ inverted) != 0; };
        for (int i = 0; i < kCount; ++i)
          SetColorListState(GetDlgItem(page, IDC_DESIGN_LIST), kItemCases[i].nameId, checked(i), ColorItemTable);
        SendMessageW(page, WM_COMMAND, IDOK, 0);
        DestroyWindow(page);
        SaveFileTypeConfig(Part(), nullptr, 0);
        for (int i = 0; i < kCount; ++i) {
          const ItemCase& c = kItemCases[i];
          EXPECT_EQ(checked(i) ? c.on : c.off, Stored(c.value, c.mask))
              << c.nameId << " -> " << c.value << (checked(i) ? " checked" : " cleared");
        }
      }
    }
    EXPECT_EQ(0u, boxes.Count()) << boxes.Last();
    UnbindTestBackend();
  }
}

// The list holds the 61 items in their order, each with its name; a window that shows the
// line numbers of its own accord shows the item indeterminate, and OK so leaves both.
TEST_F(ConfigPages, TheDesignPagesListAndItsUndecidedItems) {
  Bind(Backend::Registry, "configdesignlist");
  EXPECT_EQ(0, ColorItemTable[COLOR_ITEM_COUNT].nameId) << "the end row";
  EXPECT_EQ(IDS_CI_NORMAL, ColorItemTable[0].nameId);
  EXPECT_EQ(IDS_CI_HIGH_PRIORITY, ColorItemTable[60].nameId);
  ConfigFields& c = Part()->live.fields.config;
  c.more.ShowLineNo = 0;
  c.more.Overrides[OVERRIDE_LINE_NO] = 1;
  HWND page = Make(IDD_CONFIG_DESIGN);
  ASSERT_NE(nullptr, page);
  HWND list = GetDlgItem(page, IDC_DESIGN_LIST);
  EXPECT_EQ(COLOR_ITEM_COUNT, SendMessageW(list, LB_GETCOUNT, 0, 0));
  char name[64] = "";
  for (int i = 0; i < COLOR_ITEM_COUNT; ++i)
    EXPECT_GT(LoadStringA(GetModuleHandleW(nullptr), static_cast<UINT>(ColorItemTable[i].nameId), name, sizeof name), 0)
        << "row " << i << " has a name";
  EXPECT_EQ(2, GetColorListState(list, IDS_CI_LINE_NUMBER, ColorItemTable));
  SendMessageW(page, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(0, c.more.ShowLineNo);
  EXPECT_EQ(1, c.more.Overrides[OVERRIDE_LINE_NO]);
  DestroyWindow(page);
  UnbindTestBackend();
}

// A background chosen for "Normal text" through the swatch and the palette, and OK: the
// stored set holds it for slot 0 and for the marks drawn on the normal background, while
// slot 50 keeps what it held.
TEST_F(ConfigPages, TheDesignPagesNormalBackgroundReachesTheMarks) {
  Bind(Backend::Registry, "configdesigncolor");
  ConfigFields& c = Part()->live.fields.config;
  c.Colors[50] = {0x123, 0x456, 3};
  c.Colors[16].back = 0x00ABCDEF;
  HWND page = Make(IDD_CONFIG_DESIGN);
  ASSERT_NE(nullptr, page);
  ShowWindow(parent, SW_SHOW);
  ShowWindow(page, SW_SHOW);
  SendDlgItemMessageW(page, IDC_DESIGN_LIST, LB_SETCURSEL, 0, 0);
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_DESIGN_LIST, LBN_SELCHANGE),
               reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_DESIGN_LIST)));
  constexpr int kCell = 486 + 4;
  DialogDriver driver([&](DialogDriver& d) {
    HWND chooser = nullptr;
    d.WaitFor([&] { return (chooser = FindThreadDialog(d.dialogThread(), L"Choose color")) != nullptr; }, 10000,
              "the colour chooser");
    if (!chooser) return;
    PostMessageW(chooser, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(chooser, kCell)), TRUE);
    d.WaitFor([&] { return ThreadFocus(d.dialogThread()) == GetDlgItem(chooser, kCell); }, 5000, "the cell focused");
    PostMessageW(chooser, WM_COMMAND, IDOK, 0);
  });
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_DESIGN_BACK, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_DESIGN_BACK)));
  driver.Join();
  EXPECT_EQ("", driver.failures());
  SendMessageW(page, WM_COMMAND, IDOK, 0);
  DestroyWindow(page);
  const uint32_t chosen = PaletteColor(kCell - 486);
  EXPECT_EQ(chosen, c.Colors[0].back);
  for (int slot : kNormalBackgroundSlots) EXPECT_EQ(chosen, c.Colors[slot].back) << "slot " << slot;
  EXPECT_EQ(0x123u, c.Colors[50].text);
  EXPECT_EQ(0x456u, c.Colors[50].back) << "slot 50 belongs to no item";
  UnbindTestBackend();
}

// A configuration with line-break rules of its own: OK with them keeps them in storage;
// choosing the common rules is asked about first, and No keeps the dialog open.
TEST_F(ConfigPages, TheFormPagesOwnRulesAndTheirLoss) {
  Bind(Backend::Registry, "configform");
  ConfigFields& c = Part()->live.fields.config;
  c.Kinsoku = 2;
  strcpy(c.TKin, "!?");
  SaveFileTypeConfig(Part(), nullptr, 0);
  LoadFileTypeConfig(Part(), 0, nullptr, 0, 1);
  ASSERT_STREQ("!?", c.TKin) << "the configuration's own rules are read";
  HWND page = Make(IDD_CONFIG_FORM);
  ASSERT_NE(nullptr, page);
  EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(page, IDC_FORM_WRAP_OWN));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, IDC_FORM_OWN_DETAIL)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_FORM_COMMON_DETAIL)));
  EXPECT_EQ(0, SendMessageW(page, WMX_PAGE_QUERYCANCEL, IDOK, 0)) << "own rules kept: nothing to ask";
  SendMessageW(page, WM_COMMAND, IDOK, 0);
  EXPECT_STREQ("!?", c.TKin) << "the page's copy of the rules went back";
  EXPECT_EQ(0u, boxes.Count());
  ChooseRadio(page, IDC_FORM_WRAP_COMMON);
  boxes.Next({IDNO});
  SendMessageW(page, WMX_PAGE_QUERYCANCEL, IDOK, 0);
  EXPECT_EQ(1, GetWindowLongPtrW(page, DWLP_MSGRESULT)) << "No keeps the dialog open";
  EXPECT_EQ(1u, boxes.Count());
  EXPECT_NE(std::string::npos, boxes.Last().find("each setting is destroyed")) << boxes.Last();
  DestroyWindow(page);
  UnbindTestBackend();
}

// The Auto complete page's controls are bytes of the stored block; a path typed is stored
// behind the head with the word-character lists that followed the old one, and a page left
// alone stores the block as it was.
TEST_F(ConfigPages, TheAutoCompletePagesBlock) {
  for (Backend backend : {Backend::Registry, Backend::Ini}) {
    SCOPED_TRACE(backend == Backend::Registry ? "registry" : "ini");
    Bind(backend, "configcomplete");
    uint8_t* block = Part()->live.fields.config.AutocompConfig;
    const uint16_t path[] = {'o', 'l', 'd', 0};
    AutocompSetPath(block, path);
    const int listsAt = AUTOCOMP_HEAD_BYTES + 8;
    memcpy(block + listsAt, "ab\0cd\0ef", 9);
    block[0] = static_cast<uint8_t>(listsAt + 9);
    SaveFileTypeConfig(Part(), nullptr, 0);
    auto stored = [&](uint8_t* out) {
      HKEY key = CommonKey();
      int n = 0;
      memset(out, 0, AUTOCOMP_BLOCK_BYTES);
      ReadSettingBinary(key, "AutocompConfig", out, AUTOCOMP_BLOCK_BYTES, &n);
      CloseSettingsKey(key);
      return n;
    };
    uint8_t before[AUTOCOMP_BLOCK_BYTES], after[AUTOCOMP_BLOCK_BYTES];
    const int n = stored(before);
    const struct {
      int control;
      int value;   // a box: checked; the combo: the entry chosen
      int byte, expected;
    } cases[] = {
        {IDC_COMP_AUTO_SHOW, 1, AUTOCOMP_AUTO_SHOW, 1}, {IDC_COMP_AUTO_SHOW, 0, AUTOCOMP_AUTO_SHOW, 0},
        {IDC_COMP_CURRENT, 0, AUTOCOMP_CURRENT, 0},     {IDC_COMP_CURRENT, 1, AUTOCOMP_CURRENT, 1},
        {IDC_COMP_DICTIONARY, 1, AUTOCOMP_DICTIONARY, 1}, {IDC_COMP_TYPE, 1, AUTOCOMP_SHOW_TYPE, 2},
        {IDC_COMP_TYPE, 3, AUTOCOMP_SHOW_TYPE, 4},      {IDC_COMP_TYPE, 0, AUTOCOMP_SHOW_TYPE, 0},
    };
    for (const auto& c : cases) {
      LoadFileTypeConfig(Part(), 0, nullptr, 0, 1);
      HWND page = Make(IDD_CONFIG_AUTO_COMPLETE);
      ASSERT_NE(nullptr, page);
      if (c.control == IDC_COMP_TYPE) {
        Set(page, IDC_COMP_AUTO_SHOW, true);
        SendDlgItemMessageW(page, IDC_COMP_TYPE, CB_SETCURSEL, c.value, 0);
      } else {
        Set(page, c.control, c.value != 0);
      }
      SendMessageW(page, WM_COMMAND, IDOK, 0);
      DestroyWindow(page);
      SaveFileTypeConfig(Part(), nullptr, 0);
      stored(after);
      EXPECT_EQ(c.expected, after[c.byte]) << "control " << c.control << " value " << c.value;
      EXPECT_EQ(0, memcmp(before + AUTOCOMP_HEAD_BYTES, after + AUTOCOMP_HEAD_BYTES, n - AUTOCOMP_HEAD_BYTES))
          << "the path and the lists stay";
    }
    LoadFileTypeConfig(Part(), 0, nullptr, 0, 1);
    HWND page = Make(IDD_CONFIG_AUTO_COMPLETE);
    ASSERT_NE(nullptr, page);
    WCHAR shown[64] = L"";
    GetDlgItemTextW(page, IDC_COMP_PATH, shown, 64);
    EXPECT_STREQ(L"old", shown);
    SetDlgItemTextW(page, IDC_COMP_PATH, L"C:\\dict\\words.txt");
    SendMessageW(page, WM_COMMAND, IDOK, 0);
    DestroyWindow(page);
    SaveFileTypeConfig(Part(), nullptr, 0);
    const int m = stored(after);
    uint16_t read[64];
    AutocompPath(after, read, 64);
    EXPECT_STREQ(L"C:\\dict\\words.txt", reinterpret_cast<const WCHAR*>(read));
    const int newListsAt = AUTOCOMP_HEAD_BYTES + 2 * (17 + 1);
    EXPECT_EQ(newListsAt + 9, m) << "the size counts the new path";
    EXPECT_EQ(0, memcmp(after + newListsAt, "ab\0cd\0ef", 9)) << "the lists follow the new path";
    UnbindTestBackend();
  }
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
