// The window's own small rules and records, in this process: font steps, fast caret
// rows, the margin's digit classes, the double-byte trail test, escape marks, the ruler
// query's column table, the input method's reconversion records, the colour-marker
// settings' migration, the multi-column toggle, the encoding menu, the control codes a
// reconversion leaves out, the inline composition's caret and rows and the input
// method's forms in both writing directions, menu separators and the Web submenu, the text area without its
// scroll bars, the filter library's load, and the dialogs of the markers, "fold all" and
// the About box run as real dialogs.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "markers/ColourMarkers.h"
#include "window/Folding.h"
#include "window/Ime.h"
#include "window/ImeInline.h"
#include "window/ImeText.h"
#include "window/MenuHelpers.h"
#include "window/SmallCommands.h"
#include "shell/WindowQueries.h"
#include "window/WindowServices.h"
#include "window/tests/MenuTestSupport.h"
#include "platform/ModalDialog.h"
#include "platform/tests/Boxes.h"
#include "platform/tests/MarkedLibrary.h"

namespace {

TEST(SmallCommands, FontStepsAndFastRowsAndMarginWidths) {
  struct Step {
    int from, bigger, to;
  } const steps[] = {
      {145, 1, 150}, {150, 1, 160}, {155, 1, 160}, {719, 1, 720}, {720, 1, 720},
      {155, 0, 150},   // down to the previous whole point
      {150, 0, 145}, {160, 0, 150}, {55, 0, 50}, {50, 0, 50},
  };
  for (const Step& s : steps) EXPECT_EQ(s.to, StepFontTenths(s.from, s.bigger)) << s.from << (s.bigger ? " up" : " down");

  const int rows[][2] = {{12, 3}, {40, 5}, {1, 1}, {4, 1}, {5, 2}, {100, 5}};
  for (const auto& r : rows) EXPECT_EQ(r[1], FastCaretRows(r[0])) << r[0];

  struct Margin {
    uint32_t lines;
    int pages, chars;
  } const margins[] = {
      {999, 0, 5}, {9999, 0, 5}, {10000, 0, 6}, {99999, 0, 6}, {100000, 0, 7}, {10000, 1, 5}, {20000000, 0, 9},
  };
  for (const Margin& m : margins) EXPECT_EQ(m.chars, LineNumberMarginChars(m.lines, m.pages)) << m.lines;
}

TEST(WindowServices, DoubleByteTrailAndEscapeMarks) {
  const char text[] = "a\x81\x40" "b\x82\xA0\x81";
  struct Case {
    int pos, want;
  } const cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 0}, {4, 0}, {5, 1}, {6, 0}, {7, 1}};
  for (const Case& c : cases) EXPECT_EQ(c.want, IsDbcsTrailPosition(text, c.pos)) << c.pos;
  // A trail byte that is itself a lead value: the walk from the start decides.
  EXPECT_EQ(1, IsDbcsTrailPosition("\x81\x81\x81", 1));
  EXPECT_EQ(0, IsDbcsTrailPosition("\x81\x81\x81", 2));

  // Two escapes around plain bytes; the marker bit of each escape's fourth byte only.
  char escaped[] = "x\x1A\x81\x80\x04y\x1A\x82\x80\x05" "\x1A" "a\x80\x04";
  const std::string before(escaped);
  MarkEscapes(escaped);
  EXPECT_EQ('\x84', escaped[4]);
  EXPECT_EQ('\x85', escaped[9]);
  EXPECT_EQ('x', escaped[0]);
  EXPECT_EQ('y', escaped[5]);
  EXPECT_EQ('\x04', escaped[13]) << "no escape: its second byte lacks the high bit";
  UnmarkEscapes(escaped);
  EXPECT_EQ(before, std::string(escaped));
}

TEST(WindowQueries, RulerColumnTableCollapsesTrailingEqualWidths) {
  struct Case {
    std::vector<int32_t> widths;   // in characters
    std::vector<int16_t> want;
  } const cases[] = {
      {{8, 8, 8, 12, 12}, {8, 8, 8, 12, 0}},
      {{4, 4, 4}, {4, 0}},
      {{2, 6}, {2, 6, 0}},
      {{}, {0}},
  };
  const int cw = 7;
  for (const Case& c : cases) {
    std::vector<int32_t> bounds;
    int32_t x = 0;
    for (int32_t w : c.widths) bounds.push_back(x += w * cw);
    int16_t out[16];
    const int n = RulerColumnWidths(bounds.data(), static_cast<int>(bounds.size()), cw, out, 16);
    EXPECT_EQ(c.want, std::vector<int16_t>(out, out + n));
  }
  int16_t small[2];
  const int32_t bounds[] = {7, 14, 35};
  EXPECT_EQ(2, RulerColumnWidths(bounds, 3, 7, small, 2)) << "a short buffer still ends with the 0";
  EXPECT_EQ(0, small[1]);
}

TEST(ImeText, ReconversionRecordsAroundTheCaret) {
  alignas(RECONVERTSTRING) static BYTE block[kReconvertRecordBytes];
  auto* r = reinterpret_cast<RECONVERTSTRING*>(block);
  const WCHAR composition[] = L"\x3042\x3044";
  struct Case {
    const char* name;
    const char* line;
    int caret, caretEnd, count;
    bool withComposition;
    uint32_t size;
    DWORD strLen, compOffset, compLen;
    std::wstring text;
  } const cases[] = {
      {"after the third of 16 letters", "abcdefghijklmnop", 3, 3, 10, false, 92, 13, 6, 0, L"abcdefghijklm"},
      {"ten each side of the middle", "abcdefghijklmnopqrstuvwxyz", 13, 13, 10, false, 92, 20, 20, 0,
       L"defghijklmnopqrstuvw"},
      {"a selection is left out of the count", "abcdefghijklmnop", 2, 5, 2, false, 44, 7, 4, 0, L"abcdefg"},
      {"double-byte characters count once", "\x82\xA0\x82\xA2\x82\xA4x", 4, 4, 1, false, 38, 2, 2, 0,
       L"\x3044\x3046"},
      {"the composition between", "abcdef", 3, 3, 5, true, 62, 8, 6, 2, L"abc\x3042\x3044" L"def"},
      {"at the line's end", "abc", 3, 3, 10, false, 92, 3, 6, 0, L"abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    memset(block, 0xCC, sizeof block);
    ReconvertSource src = {c.line, static_cast<int>(strlen(c.line)), c.caret, c.caretEnd, c.count, 932,
                           c.withComposition ? composition : nullptr, c.withComposition ? 2 : 0};
    int start = -1;
    ASSERT_EQ(c.size, FillReconvertRecord(&src, r, sizeof block, &start, nullptr));
    EXPECT_EQ(0u, r->dwVersion);
    EXPECT_EQ(32u, r->dwStrOffset);
    EXPECT_EQ(c.strLen, r->dwStrLen);
    EXPECT_EQ(c.compOffset, r->dwCompStrOffset);
    EXPECT_EQ(c.compOffset, r->dwTargetStrOffset);
    EXPECT_EQ(c.compLen, r->dwCompStrLen);
    EXPECT_EQ(c.compLen, r->dwTargetStrLen);
    const WCHAR* text = reinterpret_cast<const WCHAR*>(block + 32);
    EXPECT_EQ(c.text, std::wstring(text, r->dwStrLen));
    EXPECT_EQ(0, text[r->dwStrLen]);
  }
  ReconvertSource beyond = {"abc", 3, 4, 4, 10, 932, nullptr, 0};
  EXPECT_EQ(0u, FillReconvertRecord(&beyond, r, sizeof block, nullptr, nullptr)) << "a caret past the line";
  ReconvertSource fine = {"abc", 3, 1, 1, 10, 932, nullptr, 0};
  EXPECT_EQ(0u, FillReconvertRecord(&fine, r, 100, nullptr, nullptr)) << "a block smaller than the record";
}

TEST(ColourMarkers, OldStoredSetsMigrateAndOthersStay) {
  ColorMarkerSettings fresh = {};
  DefaultColorMarkerSettings(&fresh);
  EXPECT_EQ(1u, fresh.textOn);
  EXPECT_EQ(0xFFFFFFu, fresh.textColour);
  EXPECT_EQ(0xFFu, fresh.backColour);
  EXPECT_EQ(1u, fresh.style);
  ColorMarkerSettings old = {{7, 9}, 0, 0xFF, 1, 0xFFFF, 0, 1, 0, 0};
  MigrateColorMarkerSettings(&old);
  EXPECT_EQ(0, memcmp(&old.textOn, &fresh.textOn, 7 * sizeof(uint32_t)));
  EXPECT_EQ(7u, old.owner[0]) << "the caller's words stay";
  ColorMarkerSettings mine = {{0, 0}, 0, 0xFF, 1, 0xFFFF, 0, 1, 2, 0};   // differs in the type only
  const ColorMarkerSettings copy = mine;
  MigrateColorMarkerSettings(&mine);
  EXPECT_EQ(0, memcmp(&mine, &copy, sizeof mine));
}

// --- dialogs ------------------------------------------------------------------------------------------

// A dialog procedure under test, and what the test does once the dialog's set-up is done
// (before its loop first shows it).
struct DialogRun {
  DLGPROC inner;
  LPARAM param;
  void (*act)(HWND dialog, DialogRun* run);
  std::string seen;
};

INT_PTR RunDialog(int id, DialogRun* run) {
  BoxScript::Options atInit;
  atInit.atInit = true;
  BoxScript script({BoxDo([run](HWND dialog) { run->act(dialog, run); }, "act on the dialog")}, atInit);
  const INT_PTR result = RunModalDialog(nullptr, MAKEINTRESOURCEW(id), nullptr, run->inner, run->param);
  script.Finish();
  EXPECT_TRUE(script.Done()) << script.Report();
  return result;
}

void Press(HWND dialog, int id) { SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

TEST(FoldingDialog, OkGivesTheUncheckedKindsAndCancelNothing) {
  // Indent and paragraph rules off at the start; the user also clears "#ifdef pair".
  DialogRun run = {FoldAllDialogProc, 0x02 | 0x40, [](HWND d, DialogRun* r) {
                     r->seen = std::to_string(IsDlgButtonChecked(d, 1331)) + std::to_string(IsDlgButtonChecked(d, 1563)) +
                               std::to_string(IsDlgButtonChecked(d, 1542));
                     CheckDlgButton(d, 1540, BST_UNCHECKED);
                     Press(d, IDOK);
                   }};
  const INT_PTR result = RunDialog(1610, &run);
  EXPECT_EQ("001", run.seen) << "a kind whose bit is set starts unchecked";
  EXPECT_EQ(static_cast<INT_PTR>(static_cast<int32_t>(0x80000000u | 0x02 | 0x40 | 0x10)), result);

  DialogRun cancel = {FoldAllDialogProc, 0, [](HWND d, DialogRun*) { Press(d, IDCANCEL); }};
  EXPECT_EQ(0, RunDialog(1610, &cancel));

  DialogRun disabled = {FoldAllDialogProc, -1, [](HWND d, DialogRun* r) {
                          r->seen = IsWindowEnabled(GetDlgItem(d, 1542)) ? "enabled" : "disabled";
                          Press(d, IDOK);
                        }};
  RunDialog(1610, &disabled);
  EXPECT_EQ("disabled", disabled.seen);
}

TEST(ColourMarkerDialog, ShowsTheSettingsAndTakesTheChanges) {
  ColorMarkerSettings settings = {};
  DefaultColorMarkerSettings(&settings);
  settings.backOn = 0;
  settings.style = 4;
  DialogRun run = {ColorMarkerDialogProc, reinterpret_cast<LPARAM>(&settings), [](HWND d, DialogRun* r) {
                     r->seen = std::string(IsWindowEnabled(GetDlgItem(d, 2068)) ? "back-on " : "back-off ") +
                               std::to_string(SendDlgItemMessageW(d, 2072, CB_GETCURSEL, 0, 0)) + " " +
                               std::to_string(SendDlgItemMessageW(d, 2072, CB_GETCOUNT, 0, 0));
                     CheckDlgButton(d, 2076, BST_CHECKED);
                     CheckDlgButton(d, 2071, BST_UNCHECKED);
                     Press(d, 2071);
                     r->seen += IsWindowEnabled(GetDlgItem(d, 2072)) ? " style-on" : " style-off";
                     SendDlgItemMessageW(d, 2072, CB_SETCURSEL, 9, 0);
                     Press(d, IDOK);
                   }};
  EXPECT_EQ(1, RunDialog(267, &run));
  EXPECT_EQ("back-off 4 11 style-off", run.seen);
  EXPECT_EQ(2u, settings.type) << "\"Delete when edit\" is type 2";
  EXPECT_EQ(0u, settings.styleOn);
  EXPECT_EQ(9u, settings.style);
  EXPECT_EQ(1u, settings.textOn);

  ColorMarkerSettings kept = settings;
  DialogRun cancel = {ColorMarkerDialogProc, reinterpret_cast<LPARAM>(&kept), [](HWND d, DialogRun*) {
                        CheckDlgButton(d, 2069, BST_UNCHECKED);
                        Press(d, IDCANCEL);
                      }};
  EXPECT_EQ(2, RunDialog(267, &cancel));
  EXPECT_EQ(0, memcmp(&kept, &settings, sizeof kept));
}

TEST(AboutBox, ShowsTheVersionTextsAndCloses) {
  DialogRun run = {AboutDialogProc, 0, [](HWND d, DialogRun* r) {
                     char text[128];
                     GetDlgItemTextA(d, 547, text, sizeof text);
                     r->seen = text;
                     GetDlgItemTextA(d, 2372, text, sizeof text);
                     r->seen += std::string("|") + text;
                     r->seen += IsWindowVisible(GetDlgItem(d, 2374)) ? "|shown" : "|hidden";
                     // The edition line moved up into the hidden line's place.
                     RECT edition, hidden;
                     GetWindowRect(GetDlgItem(d, 2372), &edition);
                     GetWindowRect(GetDlgItem(d, 2374), &hidden);
                     // (one pixel apart at most: the template's units round to pixels)
                     r->seen += abs(edition.top - hidden.top) <= 1 ? "|moved" : "|stayed";
                     HMENU system = GetSystemMenu(d, FALSE);
                     r->seen += GetMenuState(system, 2373, MF_BYCOMMAND) != static_cast<UINT>(-1) ? "|memory" : "|";
                     Press(d, IDOK);
                   }};
  EXPECT_EQ(1, RunDialog(1698, &run));
  EXPECT_EQ("Vessa Editor Version 8.42|64bit edition|hidden|moved|memory", run.seen);
}

TEST(SmallCommands, MultiColumnToggleKeepsTheCount) {
  struct Case {
    int from, to;
  } const cases[] = {{3, -3}, {-3, 3}, {2, -2}, {0, 2}, {1, 2}};
  for (const Case& c : cases) EXPECT_EQ(c.to, ToggledColumnCount(c.from)) << c.from;
  EXPECT_EQ(3, ToggledColumnCount(ToggledColumnCount(3))) << "twice from three columns";
}

TEST(SmallCommands, TheEncodingMenuListsReloadsLineEndsAndBom) {
  HMENU menu = BuildEncodingMenu(nullptr);
  ASSERT_NE(menu, nullptr);
  const int n = GetMenuItemCount(menu);
  ASSERT_EQ(34, n);   // 26 encodings, UTF-32 twice, a separator, three line ends, a separator, BOM
  EXPECT_EQ(306u, GetMenuItemID(menu, 0));
  EXPECT_EQ(307u, GetMenuItemID(menu, 1));
  EXPECT_EQ(478u, GetMenuItemID(menu, 27));
  EXPECT_TRUE(GetMenuState(menu, 28, MF_BYPOSITION) & MF_SEPARATOR);
  EXPECT_EQ(333u, GetMenuItemID(menu, 29));
  EXPECT_EQ(459u, GetMenuItemID(menu, n - 1));
  char text[64] = "";
  GetMenuStringA(menu, 0, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ("Reload by &Auto", text);
  DestroyMenu(menu);
}

TEST(ImeText, ControlCodesTrimTheReconvertedRun) {
  struct Case {
    const char* bytes;
    int skip, keep, whole;
  } const cases[] = {
      {"abc", 0, 3, 1},
      {"\tabc", 1, 3, 0},          // a leading TAB is stepped past
      {"\t\tab\tcd", 2, 2, 0},     // ... and the first control after text ends the run
      {"ab\x01", 0, 2, 0},
      {"\x82\xA0\x82\xA2", 0, 4, 1},   // double-byte pairs whole
      {"\t", 1, 0, 0},
  };
  for (const Case& c : cases) {
    int skip = -1, keep = -1;
    EXPECT_EQ(c.whole, TrimReconvertBytes(c.bytes, static_cast<int>(strlen(c.bytes)), &skip, &keep)) << c.bytes;
    EXPECT_EQ(c.skip, skip) << c.bytes;
    EXPECT_EQ(c.keep, keep) << c.bytes;
  }
}

// The caret of an inline composition stands after the clause being converted, not inside it.
TEST(ImeInline, CaretStandsAfterTheTargetClause) {
  const uint8_t attrs[] = {ATTR_CONVERTED, ATTR_CONVERTED, ATTR_TARGET_CONVERTED, ATTR_TARGET_CONVERTED,
                           ATTR_TARGET_CONVERTED, ATTR_CONVERTED, ATTR_INPUT, ATTR_INPUT};
  struct Case {
    int cursor, caret;
  } const cases[] = {
      {2, 5},   // the cursor at the target clause: after it
      {0, 2},   // a converted clause is stepped over too
      {6, 6},   // plain input: at the cursor
      {8, 8},   // the end
      {12, 8},  // a cursor past the end is cut to it
      {-1, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(c.caret, ImeCaretUnit(attrs, 8, c.cursor)) << c.cursor;
  EXPECT_EQ(3, ImeCaretUnit(nullptr, 8, 3)) << "no attributes";
}

// A composition longer than the rest of the row goes on at the text's left on the next
// row; rows past the most allowed stay out.
TEST(ImeInline, CompositionRowsBreakAtTheRightEdge) {
  const int widths[] = {10, 10, 10, 20, 20, 10, 10};
  struct Case {
    int startX, right, maxRows;
    std::vector<int> firsts;
    int laidOut;
    std::vector<int> lefts;
  } const cases[] = {
      {40, 200, 16, {0}, 7, {40, 50, 60, 70, 90, 110, 120, 130}},
      {40, 85, 16, {0, 3}, 7, {40, 50, 60, 0, 20, 40, 50, 60}},
      // the first unit stays on the caret's row even when it passes the edge
      {40, 45, 16, {0, 1, 4}, 7, {40, 0, 10, 20, 0, 20, 30, 40}},
      {40, 45, 2, {0, 1}, 4, {40, 0, 10, 20, 40}},
      // a unit wider than the whole row still stands first on its own row
      {80, 15, 16, {0, 1, 2, 3, 4, 5, 6}, 7, {80, 0, 0, 0, 0, 0, 0, 10}},
  };
  for (const Case& c : cases) {
    int32_t lefts[8] = {}, firsts[16] = {};
    int laidOut = -1;
    const int rows = LayOutCompositionRows(widths, 7, c.startX, 0, c.right, c.maxRows, lefts, firsts, &laidOut);
    ASSERT_EQ(static_cast<int>(c.firsts.size()), rows) << c.startX << "/" << c.right;
    for (int k = 0; k < rows; ++k) EXPECT_EQ(c.firsts[k], firsts[k]) << "row " << k;
    EXPECT_EQ(c.laidOut, laidOut);
    for (int u = 0; u <= laidOut; ++u) EXPECT_EQ(c.lefts[u], lefts[u]) << "unit " << u << " of " << c.right;
  }
  int32_t lefts[1], firsts[1];
  int laidOut = -1;
  EXPECT_EQ(0, LayOutCompositionRows(widths, 0, 5, 0, 100, 16, lefts, firsts, &laidOut));
  EXPECT_EQ(0, laidOut);
}

// The forms the input method gets for a caret point: horizontally as they are; in
// vertical writing turned about the text extent, the point one pixel back, the candidate
// list left of the line.
TEST(ImeInline, CompositionAndCandidateFormsInBothDirections) {
  const POINT at = {100, 40};
  const RECT area = {0, 20, 600, 400};
  ImeForms h = {};
  ImeCompositionForms(at, area, 18, 8, -1, &h);
  EXPECT_EQ(static_cast<DWORD>(CFS_RECT), h.composition.dwStyle);
  EXPECT_EQ(100, h.composition.ptCurrentPos.x);
  EXPECT_EQ(40, h.composition.ptCurrentPos.y);
  EXPECT_TRUE(EqualRect(&area, &h.composition.rcArea));
  EXPECT_EQ(static_cast<DWORD>(CFS_CANDIDATEPOS), h.candidate.dwStyle);
  EXPECT_EQ(60, h.candidate.ptCurrentPos.y) << "one row and 2 px below";
  const RECT hx = {100, 40, 108, 60};
  EXPECT_TRUE(EqualRect(&hx, &h.exclude.rcArea));

  ImeForms v = {};
  ImeCompositionForms(at, area, 18, 8, 500, &v);
  // (x, y) -> (W - y, x), one back: (459, 100).
  EXPECT_EQ(459, v.composition.ptCurrentPos.x);
  EXPECT_EQ(100, v.composition.ptCurrentPos.y);
  const RECT va = {100, 0, 480, 600};
  EXPECT_TRUE(EqualRect(&va, &v.composition.rcArea)) << v.composition.rcArea.left << "," << v.composition.rcArea.top << ","
                                                      << v.composition.rcArea.right << "," << v.composition.rcArea.bottom;
  EXPECT_EQ(439, v.candidate.ptCurrentPos.x);
  const RECT vx = {439, 100, 459, 108};
  EXPECT_TRUE(EqualRect(&vx, &v.exclude.rcArea));
}

// The candidate list beside the target clause: the clause's first cell made 2 px taller is
// kept free; in vertical writing the cell turned, 2 px wider towards the next column.
TEST(ImeInline, TheCandidateListStandsBesideTheTargetCell) {
  struct Case {
    int extent;
    POINT at;
    RECT excluded;
  } const cases[] = {
      {-1, {100, 40}, {100, 40, 116, 60}},
      // (x, y) -> (W - y, x): the cell {100, 40, 116, 58} turned about 500, grown left.
      {500, {460, 100}, {440, 100, 460, 116}},
  };
  for (const Case& c : cases) {
    const CANDIDATEFORM f = ImeTargetCandidateForm(100, 116, 40, 18, c.extent);
    EXPECT_EQ(static_cast<DWORD>(CFS_EXCLUDE), f.dwStyle) << c.extent;
    EXPECT_EQ(c.at.x, f.ptCurrentPos.x) << c.extent;
    EXPECT_EQ(c.at.y, f.ptCurrentPos.y) << c.extent;
    EXPECT_TRUE(EqualRect(&c.excluded, &f.rcArea)) << c.extent << ": " << f.rcArea.left << "," << f.rcArea.top << ","
                                                   << f.rcArea.right << "," << f.rcArea.bottom;
  }
}

TEST(WindowServices, SeparatorsByPosition) {
  HMENU menu = CreatePopupMenu();
  HMENU sub = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, 1, "one");
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "sub");
  AppendMenuA(menu, MF_STRING, 2, "two");
  struct Case {
    int pos;
    bool separator, separatorOrPopup;
  } const cases[] = {{0, false, false}, {1, true, true}, {2, false, true}, {3, false, false}, {9, false, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.separator, IsSeparatorAt(menu, c.pos)) << c.pos;
    EXPECT_EQ(c.separatorOrPopup, IsSeparatorOrPopupAt(menu, c.pos)) << c.pos;
  }
  EXPECT_EQ(0, InsertSeparatorBefore(menu, 1)) << "a separator is there already";
  EXPECT_EQ(0, InsertSeparatorAfter(menu, 2)) << "the item before is a separator";
  EXPECT_EQ(0, InsertSeparatorBefore(menu, 9)) << "no item there";
  EXPECT_EQ(1, InsertSeparatorBefore(menu, 3));
  EXPECT_TRUE(IsSeparatorAt(menu, 3));
  EXPECT_EQ(1, DeleteSeparatorAt(menu, 3));
  EXPECT_EQ(0, DeleteSeparatorAt(menu, 2)) << "a submenu is no separator";
  EXPECT_EQ(0, DeleteSeparatorAt(menu, 0));
  EXPECT_EQ(4, GetMenuItemCount(menu));
  DestroyMenu(menu);
}

TEST(WindowServices, TheWebSubmenuComesAndGoesWithTheOption) {
  MenuTestInstance t;
  EditorInstance* instance = t.get();
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  for (const char* item : {"&Open", "&Save", "Recent", "E&xit"}) AppendMenuA(file, MF_STRING, 100, item);
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
  instance->hMenu = bar;
  MenuPart* menus = &instance->menus;
  for (int& slot : menus->slots) slot = -1;
  menus->slots[MENUSLOT_FILE_MENU] = 0;
  menus->slots[MENUSLOT_WEB_SUBMENU] = 2;
  menus->slots[MENUSLOT_INLINE_FILES] = 2;
  menus->webSubmenu = CreatePopupMenu();
  AppendMenuA(menus->webSubmenu, MF_STRING, 101, "address");
  t.env().UseTwnetex = 1;
  t.env().TwnetexDetail[0] = 2;

  UpdateWebMenu(instance);
  ASSERT_EQ(7, GetMenuItemCount(file));
  EXPECT_TRUE(IsSeparatorAt(file, 2));
  EXPECT_EQ(menus->webSubmenu, GetSubMenu(file, 3));
  EXPECT_TRUE(IsSeparatorAt(file, 4));
  EXPECT_EQ(3, menus->slots[MENUSLOT_WEB_SUBMENU]);
  EXPECT_EQ(5, menus->slots[MENUSLOT_INLINE_FILES]) << "the list after it moves by the three items";
  EXPECT_EQ(-1, menus->slots[MENUSLOT_FOLDER_SUBMENU]) << "slots not in the menu stay out";
  UpdateWebMenu(instance);
  EXPECT_EQ(7, GetMenuItemCount(file)) << "nothing the second time";

  t.env().TwnetexDetail[0] = 0;
  UpdateWebMenu(instance);
  EXPECT_EQ(5, GetMenuItemCount(file));
  EXPECT_EQ(-1, menus->slots[MENUSLOT_WEB_SUBMENU]);
  EXPECT_EQ(nullptr, menus->webSubmenu);
  EXPECT_EQ(3, menus->slots[MENUSLOT_INLINE_FILES]);
  t.env().TwnetexDetail[0] = 2;
  UpdateWebMenu(instance);
  EXPECT_EQ(5, GetMenuItemCount(file)) << "once out it stays out";
  instance->hMenu = nullptr;
  DestroyMenu(bar);
}

TEST(WindowServices, TheTextAreaLeavesOutTheScrollBarsThatAreOn) {
  MenuTestInstance t;
  EditorInstance* instance = t.get();
  instance->hwndClient = t.frame;
  RECT client;
  GetClientRect(t.frame, &client);
  const int cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYHSCROLL);
  EnvFields& env = t.env();
  ConfigFields& config = instance->config.live.fields.config;
  struct Case {
    int vertical, verticalBar, horizontalBar;
    int lessRight, lessBottom;
  } const cases[] = {
      {0, 0, 0, 0, 0}, {0, 1, 0, cx, 0}, {0, 0, 1, 0, cy}, {0, 1, 1, cx, cy},
      // Written downwards the bars change roles.
      {1, 1, 0, 0, cy}, {1, 0, 1, cx, 0},
  };
  for (const Case& c : cases) {
    config.Tategaki[0] = static_cast<uint8_t>(c.vertical);
    env.VertScroll = static_cast<uint8_t>(c.verticalBar);
    env.HorzScrollWanted = env.HorzScrollShown = static_cast<uint8_t>(c.horizontalBar);
    config.TabMode = 0, config.AutoAdjustOrikaeshi = 0, config.FreeCursor = 0;
    RECT r;
    GetTextAreaRect(instance, &r);
    EXPECT_EQ(client.right - c.lessRight, r.right) << c.vertical << c.verticalBar << c.horizontalBar;
    EXPECT_EQ(client.bottom - c.lessBottom, r.bottom) << c.vertical << c.verticalBar << c.horizontalBar;
  }
  instance->hwndClient = nullptr;
}

// A close that arrives while the process hands its start to another editor is refused:
// it would end the process before the other editor has the start.
TEST(WindowServices, NoWindowClosesWhileTheStartIsHandedOver) {
  MenuTestInstance t;
  EditorInstance* instance = t.get();
  EXPECT_EQ(1, CanCloseWindow(instance));
  instance->handingOver = 1;
  EXPECT_EQ(0, CanCloseWindow(instance));
  instance->handingOver = 0;
  EXPECT_EQ(1, CanCloseWindow(instance));
  // Nor while the window drives or serves a compare, which runs inside its procedures.
  instance->compare.running = 1;
  EXPECT_EQ(0, CanCloseWindow(instance));
  instance->compare.running = 0;
  instance->compare.serving = 1;
  EXPECT_EQ(0, CanCloseWindow(instance));
  instance->compare.serving = 0;
}

// How a filter library's name becomes a file of the program folder, and the check the
// settings page makes before it offers a 32-bit library.
TEST(WindowServices, FilterLibraryNamesAndTheCheckOnlyMode) {
  char bin[MAX_PATH];
  GetModuleFileNameA(nullptr, bin, MAX_PATH);
  *strrchr(bin, '\\') = 0;
  // A copy of the test library with the x86 machine in its header, as ".twf" only.
  const std::string marked = "tw-check32-" + std::to_string(GetCurrentProcessId());
  const std::string markedPath = std::string(bin) + "\\" + marked + ".twf";
  ASSERT_TRUE(CopyAsX86Library(std::string(bin) + "\\TwTestFilter.twf64", markedPath));

  struct Case {
    const char* name;
    bool loads;
  } cases[] = {
      {"TwTestFilter", true},              // ".twf64" added
      {"TwTestFilter.TWF64", true},        // the extension is kept whatever its case
      {"TwTestFilter.dll", false},         // not a filter extension: "TwTestFilter.dll.twf64"
      {"..\\bin\\TwTestFilter", false},   // out of the program folder
      {"C:\\windows\\system32\\kernel32.dll", false},
      {"\\\\server\\share\\x.twf64", false},
      {"tw-sub\\TwTestFilter", true},      // a folder below the program folder
  };
  const std::string sub = std::string(bin) + "\\tw-sub";
  CreateDirectoryA(sub.c_str(), nullptr);
  ASSERT_TRUE(CopyFileA((std::string(bin) + "\\TwTestFilter.twf64").c_str(), (sub + "\\TwTestFilter.twf64").c_str(), FALSE));
  for (const Case& c : cases) {
    HMODULE m = LoadFilterLibrary(c.name, nullptr, 0);
    EXPECT_EQ(c.loads, m != nullptr) << c.name;
    if (m) FreeLibrary(m);
  }
  DeleteFileA((sub + "\\TwTestFilter.twf64").c_str());
  RemoveDirectoryA(sub.c_str());
  // Names of parts: none empty, none a drive or a way up; a trail byte 0x5C is no separator.
  struct Name {
    const char* name;
    bool acceptable;
  } names[] = {{"a.twf64", true}, {"a\\b\\c.twf", true}, {"\\a.twf", false}, {"a\\\\b", false}, {"a\\", false},
               {"a\\..\\b", false}, {"a\\.hidden", false}, {"c:a", false}, {"\x95\x5C.twf", true}};
  for (const Name& c : names) EXPECT_EQ(c.acceptable, FilterModuleNameAcceptable(c.name)) << c.name;
  // Check-only: nothing loads; a 32-bit file sets the flag, a 64-bit one leaves it.
  int bridged = 5;
  EXPECT_EQ(nullptr, LoadFilterLibrary("TwTestFilter", &bridged, 1));
  EXPECT_EQ(5, bridged);
  EXPECT_EQ(nullptr, LoadFilterLibrary(marked.c_str(), &bridged, 1));
  EXPECT_EQ(1, bridged);
  // Without the bridge the marked library does not load at all.
  EXPECT_EQ(nullptr, LoadFilterLibrary(marked.c_str(), nullptr, 0));
  DeleteFileA(markedPath.c_str());
}

TEST(WindowServices, AFilterLibraryLoadsFromTheProgramFolderOnly) {
  MenuTestInstance t;
  FilterLibrary library = {};
  strcpy(library.fileName, "TwTestFilter");
  EXPECT_EQ(1, LoadFilterDll(t.get(), &library));
  EXPECT_NE(nullptr, library.enumerate);
  EXPECT_EQ(0, library.bridged);
  FreeLibrary(library.module);
  for (const char* refused : {"..\\bin\\TwTestFilter", "C:\\windows\\system32\\kernel32.dll", "NoSuchFilter"}) {
    FilterLibrary other = {};
    strcpy(other.fileName, refused);
    EXPECT_EQ(0, LoadFilterDll(t.get(), &other)) << refused;
    EXPECT_EQ(nullptr, other.module);
    EXPECT_EQ(nullptr, other.enumerate);
  }
}

}  // namespace
