// The list window run for real: a modal dialog over a document with the host's fakes,
// driven from a timer of the test thread while the dialog's own loop runs.
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>
#include <windows.h>
#include <commctrl.h>
#include "config/SettingsRecord.h"
#include "config/SettingsStore.h"
#include "lists/ListWindow.h"
#include "lists/tests/ListTestSupport.h"
#include "platform/tests/Boxes.h"

namespace {

const char kSource[] =
    "static int zeta(int a) { return a; }\n"   // 1
    "\n"                                       // 2
    "void alpha(void)\n"                       // 3
    "{\n"                                      // 4
    "}\n"                                      // 5
    "// TODO look here\n"                      // 6
    "int Mid(char *s) { return 0; }\n"         // 7
    "int beta(void) { return 1; }\n";          // 8

// --- driving the modal window ------------------------------------------------------------------------------
// The window's initialisation asks the host to name the search keys on its buttons; the
// fake notes the dialog there and nudges the script, whose turn then runs the test's step
// when the dialog's own loop takes its next message, before the loop first shows the
// window. The window stays hidden unless a step shows it: a window that was shown and goes
// away makes the system wait for a window manager the test display does not have.

HWND g_initialised;        // the dialog whose set-up ended last
BoxScript* g_script;
void NoteDialog(ListHost*, HWND dialog) {
  g_initialised = dialog;
  if (g_script) g_script->Nudge();
}

// Runs the window (through RunListWindow, or the command's entry point) with step called
// inside its loop once for each dialog that opens, once its set-up is done.
void RunWindow(ListFixture& f, std::function<void(HWND)> step, bool command = false, int* opened = nullptr) {
  g_initialised = nullptr;
  f.host.showKeysOnSearchButtons = NoteDialog;
  BoxScript::Options options;
  options.box = [] { return IsWindow(g_initialised) ? g_initialised : nullptr; };
  options.each = std::move(step);
  BoxScript script({}, options);
  g_script = &script;
  if (command) {
    RunFunctionListCommand(&f.host);
  } else {
    f.c.host = &f.host;
    InitClistState(&f.c);
    RunListWindow(&f.c);
  }
  g_script = nullptr;
  script.Finish();
  EXPECT_TRUE(script.Done()) << script.Report();
  EXPECT_GT(script.Seen().size(), 0u) << "the window never ran its step";
  if (opened) *opened = static_cast<int>(script.Seen().size());
}

// Shows the window without putting it on the screen.
void ShowOffScreen(HWND dialog) {
  SetWindowPos(dialog, nullptr, -5000, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(dialog, SW_SHOWNA);
}

std::string DialogItems(HWND dialog, CLIST* c) {
  HWND list = GetDlgItem(dialog, IDC_CLIST);
  std::string out;
  for (int i = 0; i < ClistItemCount(c, list); i++) {
    char text[4100];
    ClistItemText(c, list, i, text, (int)sizeof text);
    out += text;
    out += "\n";
  }
  return out;
}

void Press(HWND dialog, int id) {
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(dialog, id));
}

const char kDocumentOrder[] =
    "    1 zeta(int a)\n    3 alpha(void)\n    7 Mid(char *s)\n    8 beta(void)\n";
const char kSorted[] = "    3 alpha(void)\n    8 beta(void)\n    7 Mid(char *s)\n    1 zeta(int a)\n";

// The window lists the document's functions, sorts them and back, and the jump to the
// picked item goes through the host's moveCaret.
TEST(ListWindow, ListsSortsAndJumps) {
  ListFixture f(".c");
  f.d.Load(kSource);
  f.caretRow = f.d.LineRow(7);
  f.c.flags = CL_FUNCTIONS;
  std::string listed, sorted, unsorted;
  int selectedSorted = -1, selectedUnsorted = -1;
  RunWindow(f, [&](HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_CLIST);
    listed = DialogItems(dialog, &f.c);
    EXPECT_EQ(2, ClistSelectedIndex(&f.c, list)) << "the caret's function is selected";
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_LW_JUMP)));
    SendMessageW(dialog, WM_COMMAND, IDM_LW_SORT, 0);
    sorted = DialogItems(dialog, &f.c);
    selectedSorted = ClistSelectedIndex(&f.c, list);
    SendMessageW(dialog, WM_COMMAND, IDM_LW_SORT, 0);
    unsorted = DialogItems(dialog, &f.c);
    selectedUnsorted = ClistSelectedIndex(&f.c, list);
    ClistSelectIndex(&f.c, list, 1);
    Press(dialog, IDC_LW_JUMP);
  });
  EXPECT_EQ(kDocumentOrder, listed);
  EXPECT_EQ(kSorted, sorted);
  EXPECT_EQ(2, selectedSorted) << "Mid stays selected";
  EXPECT_EQ(kDocumentOrder, unsorted);
  EXPECT_EQ(2, selectedUnsorted);
  ASSERT_EQ(1u, f.calls.size());
  EXPECT_EQ("move " + std::to_string(f.d.LineRow(3)) + " 0 mode 1", f.calls[0]);
  EXPECT_EQ(0u, f.c.inListWindow);
}

// "Select" jumps and selects the function's lines; Close moves nothing.
TEST(ListWindow, SelectAndClose) {
  struct Case {
    int button;
    std::vector<std::string> calls;
  } const cases[] = {
      {IDC_LW_SELECT, {"move 2 0 mode 1", "select 2:0-5:0"}},
      {IDCANCEL, {}},
  };
  for (const Case& k : cases) {
    ListFixture f(".c");
    f.d.Load(kSource);
    f.c.flags = CL_FUNCTIONS;
    RunWindow(f, [&](HWND dialog) {
      ClistSelectIndex(&f.c, GetDlgItem(dialog, IDC_CLIST), 1);
      Press(dialog, k.button);
    });
    EXPECT_EQ(k.calls, f.calls) << k.button;
  }
}

// The mode radios switch between the function list and the highlight list; the line
// number option rebuilds the list without the line field.
TEST(ListWindow, ModesAndOptions) {
  ListFixture f(".c");
  f.d.AddWord("TODO", 0x05);
  f.d.Load(kSource);
  f.c.flags = CL_FUNCTIONS | CL_LINE_HIGHLIGHT1;
  std::string highlights, withoutNumbers, functions;
  RunWindow(f, [&](HWND dialog) {
    Press(dialog, IDC_LW_HIGHLIGHTS);
    highlights = DialogItems(dialog, &f.c);
    SendMessageW(dialog, WM_COMMAND, IDM_LW_LINE_NUMBER, 0);
    withoutNumbers = DialogItems(dialog, &f.c);
    Press(dialog, IDC_LW_FUNCTIONS);
    functions = DialogItems(dialog, &f.c);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_LW_TREE))) << "the tree radio is off";
    Press(dialog, IDCANCEL);
  });
  EXPECT_EQ("    6 // TODO look here\n", highlights);
  EXPECT_EQ("// TODO look here\n", withoutNumbers);
  EXPECT_EQ("zeta(int a)\nalpha(void)\nMid(char *s)\nbeta(void)\n", functions);
  EXPECT_EQ(CL_FUNCTIONS | CL_LINE_HIGHLIGHT1 | CL_NO_LINE_NUMBER, f.c.flags);
}

// The options menu of each mode, with its checks from the flags.
TEST(ListWindow, OptionMenus) {
  struct Case {
    uint32_t flags;
    std::vector<std::pair<int, bool>> items;   // id, checked; 0 a separator
  } const cases[] = {
      {CL_FUNCTIONS | CL_SORT | CL_NO_PARAMETERS,
       {{IDM_LW_SORT, true}, {IDM_LW_LINE_NUMBER, true}, {IDM_LW_PARAMETER, false}, {IDM_LW_CLASS_NAME, true},
        {0, false}, {IDM_LW_FUNCTION_CONFIG, false}}},
      {CL_LINE_HIGHLIGHT1 | CL_LINKS | CL_NO_LINE_NUMBER,
       {{IDM_LW_SORT, false}, {IDM_LW_LINE_NUMBER, false}, {1096, true}, {1099, false}, {1100, false}, {1103, false},
        {1095, false}, {1098, false}, {1104, false}, {1105, false}, {1132, true}, {1133, false},
        {IDM_LW_FOUND_STRINGS, false}, {0, false}, {IDM_LW_HIGHLIGHT_CONFIG, false}}},
      {CL_TREE, {{IDM_LW_TREE_CONFIG, false}}},
  };
  for (const Case& k : cases) {
    CLIST c{};
    c.flags = k.flags;
    HMENU menu = BuildListOptionMenu(&c);
    ASSERT_EQ((int)k.items.size(), GetMenuItemCount(menu)) << k.flags;
    for (int i = 0; i < (int)k.items.size(); i++) {
      MENUITEMINFOW info = {sizeof info};
      info.fMask = MIIM_ID | MIIM_STATE | MIIM_FTYPE;
      GetMenuItemInfoW(menu, (UINT)i, TRUE, &info);
      if (k.items[i].first == 0) {
        EXPECT_TRUE(info.fType & MFT_SEPARATOR) << k.flags << " item " << i;
        continue;
      }
      EXPECT_EQ((UINT)k.items[i].first, info.wID) << k.flags << " item " << i;
      EXPECT_EQ(k.items[i].second, (info.fState & MFS_CHECKED) != 0) << k.flags << " item " << i;
    }
    DestroyMenu(menu);
  }
}

// The configuration choice stores the flags, and a change in the configuration reopens the
// window with the new flags.
TEST(ListWindow, ConfigurationReopensTheWindow) {
  ListFixture f(".c");
  f.d.Load(kSource);
  f.c.flags = CL_FUNCTIONS;
  f.host.openConfigDialog = [](ListHost* h, HWND, int page) {
    EXPECT_EQ(LIST_CONFIG_PAGE, page);
    ListView(h)->settings->fields.config.HilightList |= CL_NO_PARAMETERS;
    return 1;
  };
  std::vector<std::string> seen;
  int opened = 0;
  RunWindow(f, [&](HWND dialog) {
    seen.push_back(DialogItems(dialog, &f.c));
    if (seen.size() == 1) SendMessageW(dialog, WM_COMMAND, IDM_LW_FUNCTION_CONFIG, 0);
    else Press(dialog, IDCANCEL);
  }, false, &opened);
  EXPECT_EQ(2, opened);
  ASSERT_EQ(2u, seen.size());
  EXPECT_EQ(kDocumentOrder, seen[0]);
  EXPECT_EQ("    1 zeta\n    3 alpha\n    7 Mid\n    8 beta\n", seen[1]);
  EXPECT_EQ(std::vector<std::string>{"flags " + std::to_string(CL_FUNCTIONS)}, f.calls);
}

// The find buttons search the item texts with the host's search string.
TEST(ListWindow, FindInTheItems) {
  ListFixture f(".c");
  f.d.Load(kSource);
  f.c.flags = CL_FUNCTIONS;
  f.searchText = "void";
  f.askAnswer = SEARCH_NEXT_BUTTON;
  std::vector<int> selections;
  RunWindow(f, [&](HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_CLIST);
    ShowOffScreen(dialog);   // the find question is asked only of a window that is shown
    ClistSelectIndex(&f.c, list, 0);
    Press(dialog, IDC_LW_FIND);
    selections.push_back(ClistSelectedIndex(&f.c, list));
    Press(dialog, IDC_LW_FIND_NEXT);
    selections.push_back(ClistSelectedIndex(&f.c, list));
    Press(dialog, IDC_LW_FIND_PREV);
    selections.push_back(ClistSelectedIndex(&f.c, list));
    Press(dialog, IDCANCEL);
  });
  EXPECT_EQ((std::vector<int>{1, 3, 1}), selections);
}

// With the outline pane's function list at hand and the same flags, its items are
// copied instead of built.
TEST(ListWindow, CopiesThePanesList) {
  ListFixture f(".c");
  f.d.Load(kSource);
  f.d.settings->fields.config.HilightList = CL_FUNCTIONS;
  CLIST pane{};
  pane.host = &f.host;
  pane.flags = CL_FUNCTIONS;
  InitClistState(&pane);
  HWND paneList = CreateClistControl(&pane, f.parent, 0, nullptr);
  ASSERT_NE(nullptr, paneList);
  ClistAppendItem(&pane, paneList, "    1 from the pane", CLIST_ENTRY{1, ENTRY_WHOLE_LINE});
  ClistAppendItem(&pane, paneList, "    8 also the pane", CLIST_ENTRY{8, ENTRY_WHOLE_LINE});
  f.paneList = &pane;
  f.paneControl = paneList;
  struct Case {
    uint32_t flags;
    const char* items;
  } const cases[] = {
      {CL_FUNCTIONS, "    1 from the pane\n    8 also the pane\n"},
      {CL_FUNCTIONS | CL_NO_PARAMETERS, "    1 zeta\n    3 alpha\n    7 Mid\n    8 beta\n"},
  };
  for (const Case& k : cases) {
    f.c.flags = k.flags;
    std::string items;
    RunWindow(f, [&](HWND dialog) {
      items = DialogItems(dialog, &f.c);
      Press(dialog, IDCANCEL);
    });
    EXPECT_EQ(k.items, items) << k.flags;
    FreeClistState(&f.c);
  }
  DestroyWindow(paneList);
  FreeClistState(&pane);
}

// The window's place and size are kept under "HilightList" from one run to the next.
TEST(ListWindow, GeometrySurvivesAReopen) {
  HKEY key = OpenSettingsKey("HilightList", 1);
  ASSERT_NE(nullptr, key);
  WriteSettingDword(key, "HilightListX", 0);
  WriteSettingDword(key, "HilightListY", 0);
  WriteSettingDword(key, "HilightListCX", 0);
  WriteSettingDword(key, "HilightListCY", 0);
  CloseSettingsKey(key);
  ListFixture f(".c");
  f.d.Load(kSource);
  f.c.flags = CL_FUNCTIONS;
  RECT first = {}, second = {};
  RunWindow(f, [&](HWND dialog) {
    GetWindowRect(dialog, &first);
    SetWindowPos(dialog, nullptr, first.left + 30, first.top + 20, first.right - first.left + 50,
                 first.bottom - first.top + 40, SWP_NOZORDER | SWP_NOACTIVATE);
    Press(dialog, IDCANCEL);
  });
  FreeClistState(&f.c);
  RunWindow(f, [&](HWND dialog) {
    GetWindowRect(dialog, &second);
    Press(dialog, IDCANCEL);
  });
  EXPECT_EQ(first.left + 30, second.left);
  EXPECT_EQ(first.top + 20, second.top);
  EXPECT_EQ(first.right - first.left + 50, second.right - second.left);
  EXPECT_EQ(first.bottom - first.top + 40, second.bottom - second.top);
}

// The list grows with the window; the buttons of the right column and of the bottom
// row keep their distance from the right and bottom edges.
TEST(ListWindow, LayoutFollowsTheSize) {
  ListFixture f(".c");
  f.d.Load(kSource);
  f.c.flags = CL_FUNCTIONS;
  RunWindow(f, [&](HWND dialog) {
    auto rectOf = [&](int id) {
      RECT r;
      GetWindowRect(GetDlgItem(dialog, id), &r);
      MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
      return r;
    };
    RECT list0 = rectOf(IDC_CLIST), jump0 = rectOf(IDC_LW_JUMP), find0 = rectOf(IDC_LW_FIND),
         option0 = rectOf(IDC_LW_OPTION);
    RECT w;
    GetWindowRect(dialog, &w);
    SetWindowPos(dialog, nullptr, 0, 0, w.right - w.left + 60, w.bottom - w.top + 30, SWP_NOMOVE | SWP_NOZORDER);
    RECT list1 = rectOf(IDC_CLIST), jump1 = rectOf(IDC_LW_JUMP), find1 = rectOf(IDC_LW_FIND),
         option1 = rectOf(IDC_LW_OPTION);
    EXPECT_EQ(list0.right - list0.left + 60, list1.right - list1.left);
    EXPECT_EQ(list0.bottom - list0.top + 30, list1.bottom - list1.top);
    EXPECT_EQ(jump0.left + 60, jump1.left);
    EXPECT_EQ(jump0.top, jump1.top);
    EXPECT_EQ(option0.left + 60, option1.left);
    EXPECT_EQ(find0.left, find1.left);
    EXPECT_EQ(find0.top + 30, find1.top);
    Press(dialog, IDCANCEL);
  });
}

// A binary document shows the binary view; every command but Close and Help is off.
TEST(ListWindow, BinaryDocumentsDisableTheCommands) {
  ListFixture f(".c");
  f.d.Load("41 42 43\n");
  f.d.doc.t->encoding = 26;
  f.c.flags = CL_FUNCTIONS;
  std::vector<int> enabled;
  RunWindow(f, [&](HWND dialog) {
    const int ids[] = {IDC_LW_JUMP, IDC_LW_SELECT, IDC_LW_FUNCTIONS, IDC_LW_HIGHLIGHTS, IDC_LW_OPTION,
                       IDC_LW_FIND,  IDC_LW_FIND_NEXT, IDC_LW_FIND_PREV, IDCANCEL, IDC_LW_HELP};
    for (int id : ids)
      if (IsWindowEnabled(GetDlgItem(dialog, id))) enabled.push_back(id);
    EXPECT_EQ(CLIST_BINARY, f.c.kind);
    Press(dialog, IDC_LW_HELP);
    Press(dialog, IDCANCEL);
  });
  EXPECT_EQ((std::vector<int>{IDCANCEL, IDC_LW_HELP}), enabled);
  EXPECT_EQ(std::vector<std::string>{"help " + std::to_string(LIST_WINDOW_HELP_CONTEXT)}, f.calls);
}

// The command's entry point takes the flags of the file type and stores changed ones back.
TEST(ListWindow, CommandStoresChangedFlags) {
  ListFixture f(".c");
  f.d.Load(kSource);
  f.d.settings->fields.config.HilightList = CL_FUNCTIONS;
  std::string items;
  RunWindow(f, [&](HWND dialog) {
    SendMessageW(dialog, WM_COMMAND, IDM_LW_SORT, 0);
    items = DialogItems(dialog, reinterpret_cast<CLIST*>(GetWindowLongPtrW(dialog, GWLP_USERDATA)));
    Press(dialog, IDCANCEL);
  }, true);
  EXPECT_EQ(kSorted, items);
  EXPECT_EQ(CL_FUNCTIONS | CL_SORT, f.d.settings->fields.config.HilightList);
  EXPECT_EQ(std::vector<std::string>{"flags " + std::to_string(CL_FUNCTIONS | CL_SORT)}, f.calls);
}

// Sorting compares texts without the case of ASCII letters, after the line field unless
// line numbers are off.
TEST(ListWindow, SortComparison) {
  struct Case {
    const char* a;
    const char* b;
    int noLineNumber;
    int sign;
  } const cases[] = {
      {"    9 alpha", "    1 beta", 0, -1},   {"    1 Beta", "    9 alpha", 0, 1},
      {"    1 ALPHA", "   22 alpha", 0, 0},   {"123456 b", "    1 a", 0, 1},
      {"    9 alpha", "    1 beta", 1, 1},    {"abc", "ABD", 1, -1},
  };
  for (const Case& k : cases) {
    int d = CompareListTexts(k.a, k.b, k.noLineNumber);
    EXPECT_EQ(k.sign, (d > 0) - (d < 0)) << k.a << " | " << k.b;
  }
}

// Sorting a long list is a single refill: the order comes out right and stable, and the
// selected item stays selected.
TEST(ListWindow, SortingALongListKeepsTheSelection) {
  ListFixture f(".c");
  std::string text;
  for (int i = 0; i < 3000; i++) text += "int f" + std::to_string((i * 7919) % 1000) + "(void) {}\n";
  f.d.Load(text);
  f.Make(CL_FUNCTIONS | CL_NO_LINE_NUMBER);
  f.Build();
  ClistSelectIndex(&f.c, f.control, 1234);
  const CLIST_ENTRY* chosen = ClistEntry(&f.c, f.control, 1234);
  uint32_t chosenLine = chosen->line;
  SortClistItems(&f.c, f.control, 1);
  std::string previous;
  uint32_t previousLine = 0;
  for (int i = 0; i < ClistItemCount(&f.c, f.control); i++) {
    char item[64];
    ClistItemText(&f.c, f.control, i, item, (int)sizeof item);
    uint32_t line = ClistEntry(&f.c, f.control, i)->line;
    int d = CompareListTexts(previous.c_str(), item, 1);
    ASSERT_TRUE(i == 0 || d < 0 || (d == 0 && line > previousLine)) << i;
    previous = item;
    previousLine = line;
  }
  EXPECT_EQ(chosenLine, ClistEntry(&f.c, f.control, ClistSelectedIndex(&f.c, f.control))->line);
  SortClistItems(&f.c, f.control, 0);
  for (int i = 0; i < ClistItemCount(&f.c, f.control); i++)
    ASSERT_EQ((uint32_t)i + 1, ClistEntry(&f.c, f.control, i)->line) << i;
  EXPECT_EQ(1234, ClistSelectedIndex(&f.c, f.control));
}

}  // namespace

namespace {

// The owner-drawn items show their texts at the item's left + 2, top + 1 in the list's
// colours.
TEST(ListWindow, ItemsAreDrawnWithTheirTexts) {
  ListFixture f(".c");
  f.d.Load(kSource);
  f.c.flags = CL_FUNCTIONS;
  f.caretRow = f.d.LineRow(8);   // the last item is selected: the first ones are plain
  int differing = -1, inked = 0;
  RunWindow(f, [&](HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_CLIST);
    RECT client, item = {};
    GetClientRect(list, &client);
    item.left = LVIR_BOUNDS;
    SendMessageW(list, LVM_GETITEMRECT, 0, (LPARAM)&item);
    RECT label = {};
    label.left = LVIR_LABEL;   // where the list lets the owner draw the item
    SendMessageW(list, LVM_GETITEMRECT, 0, (LPARAM)&label);
    item.left = label.left;
    HDC screen = GetDC(nullptr);
    HDC drawn = CreateCompatibleDC(screen), expected = CreateCompatibleDC(screen);
    HBITMAP a = CreateCompatibleBitmap(screen, client.right, client.bottom);
    HBITMAP b = CreateCompatibleBitmap(screen, client.right, client.bottom);
    ReleaseDC(nullptr, screen);
    HGDIOBJ oldA = SelectObject(drawn, a), oldB = SelectObject(expected, b);
    SendMessageW(list, WM_PRINTCLIENT, (WPARAM)drawn, PRF_CLIENT | PRF_ERASEBKGND);

    COLORREF text = (COLORREF)SendMessageW(list, LVM_GETTEXTCOLOR, 0, 0);
    COLORREF back = (COLORREF)SendMessageW(list, LVM_GETTEXTBKCOLOR, 0, 0);
    HBRUSH brush = CreateSolidBrush(back);
    FillRect(expected, &item, brush);
    DeleteObject(brush);
    SelectObject(expected, (HGDIOBJ)SendMessageW(list, WM_GETFONT, 0, 0));
    SetTextColor(expected, text);
    SetBkColor(expected, back);
    const WCHAR kText[] = L"    1 zeta(int a)";
    TextOutW(expected, item.left + 2, item.top + 1, kText, (int)wcslen(kText));
    differing = 0;
    for (int y = item.top + 1; y < item.bottom - 1; y++)
      for (int x = item.left + 1; x < item.right - 1; x++) {
        COLORREF p = GetPixel(drawn, x, y);
        if (p != GetPixel(expected, x, y)) differing++;
        if (p == text) inked++;
      }
    SelectObject(drawn, oldA);
    SelectObject(expected, oldB);
    DeleteObject(a);
    DeleteObject(b);
    DeleteDC(drawn);
    DeleteDC(expected);
    Press(dialog, IDCANCEL);
  });
  EXPECT_EQ(0, differing);
  EXPECT_GT(inked, 20) << "no text was drawn";
}

}  // namespace
