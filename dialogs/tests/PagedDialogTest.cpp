// The paged-dialog engine on a synthetic page table, run for real on the test's thread
// while a second thread types at it through the system's input.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "dialogs/DialogIds.h"
#include "dialogs/PagedDialog.h"
#include "dialogs/tests/DialogsTestSupport.h"
#include "platform/Messages.h"
#include "platform/tests/Boxes.h"

namespace {

// Runs RunPagedDialog on the test's thread with small page tables whose pages all use
// RecordingPage, which counts the messages each window gets. The fixture's Run fills the page set,
// starts a driver thread that types or posts at the dialog, and joins it after the dialog returns.
// During the run the driver watches the live page set and takes copies of the counters under a
// lock. Afterwards the tests read the counters directly, since both sides have finished.
constexpr int kTreeFrame = 900, kTabFrame = 901;
constexpr int kPageA = 910, kPageB = 911, kPageC = 912;

// What the pages saw, by the page window's slot (its dialog id is not known to them).
struct PageLog {
  int created = 0, shown = 0, queried = 0, ok = 0, cancel = 0, apply = 0, reset = 0;
};
// Written by the dialog's thread, read by the driver's too.
std::mutex g_logLock;
// Keyed by window, so each page made has its own entry even when two slots share a template. The
// map outlives a test, and while a dialog runs it may be touched only with g_logLock held.
std::map<HWND, PageLog>& Log() {
  static std::map<HWND, PageLog> log;
  return log;
}
// Returns a copy, so the caller holds no reference once the lock is released. It uses find because
// operator[] would add an entry for an unknown window and upset the tests that count pages by the
// map's size.
PageLog Logged(HWND page) {
  std::lock_guard<std::mutex> hold(g_logLock);
  auto it = Log().find(page);
  return it == Log().end() ? PageLog{} : it->second;
}
// Set by the driver just before it posts OK. Each veto lowers g_vetoes, so with 1 the first OK is
// refused and the second goes through.
HWND g_vetoPage = nullptr;   // this page keeps the dialog open once
int g_vetoes = 0;

INT_PTR RecordingPage(SettingsContext*, HWND page, UINT message, WPARAM wParam, LPARAM) {
  std::unique_lock<std::mutex> hold(g_logLock);
  switch (message) {
    case WM_INITDIALOG:
      Log()[page].created++;
      // Two entries give the combo a list to drop, which the Enter and Escape test needs.
      SendDlgItemMessageW(page, 9103, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"one"));
      SendDlgItemMessageW(page, 9103, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"two"));
      return TRUE;
    case WMX_PAGE_SHOWN:
      Log()[page].shown++;
      return TRUE;
    case WMX_PAGE_QUERYCANCEL:
      Log()[page].queried++;
      if (page == g_vetoPage && g_vetoes > 0) {
        --g_vetoes;
        // The mutex is not recursive: if a message reached this page on the same thread during
        // PageVeto, locking it again would hang. The lock is therefore given up first.
        hold.unlock();
        return PageVeto(page);
      }
      return FALSE;
    case WMX_PAGE_RESET:
      Log()[page].reset++;
      return TRUE;
    case WM_COMMAND:
      // The ending commands are counted only. FALSE tells the caller that the page did not handle
      // them.
      if (LOWORD(wParam) == IDOK) Log()[page].ok++;
      if (LOWORD(wParam) == IDCANCEL) Log()[page].cancel++;
      if (LOWORD(wParam) == IDC_PAGE_APPLY) Log()[page].apply++;
      return FALSE;
    default:
      return FALSE;
  }
}

// Adds nothing to the default frame handling; it exists because PageWrapper needs a frame
// procedure to wrap.
INT_PTR KitFrame(SettingsContext* context, HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
  return PagedFrameDefault(context, frame, message, wParam, lParam);
}

// Packs a string id into the pointer, as MAKEINTRESOURCE does: Name(1) is 9001. Such a pointer
// must never be read as text.
const char* Name(int n) { return reinterpret_cast<const char*>(static_cast<uintptr_t>(9000 + n)); }

class PagedDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The map is static and Windows may reuse window handles, so counts from an earlier test could
    // otherwise be added to a new page.
    Log().clear();
    g_vetoPage = nullptr;
    g_vetoes = 0;
    pages = PageSetDescriptor{};
    pages.useTree = 1;
    pages.showChildPages = 1;
  }
  // Runs the table; the driver works it meanwhile and ends it.
  int Run(const std::vector<PageTableEntry>& table, DialogDriver::Body body, int frame = kTreeFrame, int createAll = 0) {
    // The page set must be filled before the driver starts, because its body reads the slots while
    // the dialog is being built. Options such as showChildPages are set by the tests before
    // calling Run.
    FillPageSet(&pages, table.data(), static_cast<int>(table.size()));
    // A body that leaves the dialog running fails, and the dialog is cancelled, not waited on.
    DialogDriver driver([this, body](DialogDriver& d) {
      body(d);
      // Any of three signs ends the wait: a result is set, the frame pointer is null, or the
      // window is gone. If none comes within 5 seconds, the posted Cancel keeps the test's thread
      // from staying in the dialog for ever.
      if (!d.WaitFor([&] { return pages.result != 0 || !pages.frame || !IsWindow(pages.frame); }, 5000,
                     "the dialog's end"))
        PostMessageW(pages.frame, WM_COMMAND, IDCANCEL, 0);
    });
    int result = RunPagedDialog(kit.context(), frame, PageWrapper<KitFrame>, nullptr, &pages, createAll);
    // Joined before failures() is read, since until then the driver may still be adding to it.
    driver.Join();
    EXPECT_EQ("", driver.failures());
    return result;
  }
  // The slot's window as the running dialog holds it (read from the driver's thread).
  HWND Slot(int i) { return pages.slots[i].window; }
  int Current() { return pages.currentIndex; }
  // The index alone is not enough: the slot must also have a window, and that window must be
  // visible, before a test types at the page.
  bool WaitShown(DialogDriver& d, int index) {
    return d.WaitFor([&] { return Current() == index && Slot(index) && IsWindowVisible(Slot(index)); }, 5000,
                     "page " + std::to_string(index) + " shown");
  }
  // Keys sent through the system's input go to the foreground window. Typing before the frame is
  // in front would send them elsewhere.
  bool WaitFrame(DialogDriver& d) {
    return d.WaitFor([&] { return pages.frame && IsWindowVisible(pages.frame) && GetForegroundWindow() == pages.frame; },
                     10000, "the frame in front");
  }
  HTREEITEM TreeSelection() { return pages.list ? TreeView_GetSelection(pages.list) : nullptr; }

  KitInstance kit;
  PageSetDescriptor pages;
};

PageTableEntry Plain(int name, int templ, int help = 0) {
  return PageTableEntry{0, Name(name), templ, PageWrapper<RecordingPage>, help, 0};
}
// The level is the number of entries after this one that are its children. A negative one has the
// same meaning but starts collapsed: -1 is a closed group of one.
PageTableEntry Group(int level, int name, int templ) {
  return PageTableEntry{level, Name(name), templ, PageWrapper<RecordingPage>, 0, 0};
}

}  // namespace

// The keys visit slots 0, 1, 2, 3, 0, 3, 0 and 3, crossing both ends of the table in both
// directions. The dialog is therefore closed on slot 3, the index checked afterwards.
TEST_F(PagedDialogTest, PagesAreMadeWhenFirstShownAndTheKeysWrapAround) {
  const std::vector<PageTableEntry> table = {Plain(1, kPageA), Plain(2, kPageB), Plain(1, kPageC), Plain(2, kPageB)};
  const int result = Run(table, [&](DialogDriver& d) {
    if (!WaitFrame(d) || !WaitShown(d, 0)) return;
    d.Check(!Slot(1) && !Slot(2) && !Slot(3), "only the start page is made");
    for (int i = 1; i <= 3; ++i) {
      // Each key is followed by a wait for its page, so a slow switch cannot run into the next key
      // and hide a wrong step.
      TypeKey({VK_CONTROL}, VK_NEXT);
      WaitShown(d, i);
    }
    d.Check(!IsWindowVisible(Slot(0)) && !IsWindowVisible(Slot(2)), "one page visible");
    TypeKey({VK_CONTROL}, VK_NEXT);   // past the last: the first
    WaitShown(d, 0);
    TypeKey({VK_CONTROL, VK_SHIFT}, VK_TAB);   // before the first: the last
    WaitShown(d, 3);
    TypeKey({VK_CONTROL}, VK_TAB);
    WaitShown(d, 0);
    TypeKey({VK_CONTROL}, VK_PRIOR);
    WaitShown(d, 3);
    d.Check(TreeSelection() == pages.slots[3].treeItem, "the tree follows");
    TypeKey({}, VK_ESCAPE);
  });
  EXPECT_EQ(IDCANCEL, result);
  EXPECT_EQ(3, pages.currentIndex) << "the page shown last";
  // Slots 1 and 3 use the same template but get a window each, so four entries are expected. A
  // page made again on a later visit would make five.
  ASSERT_EQ(4u, Log().size()) << "each page made once";
  for (auto& [window, log] : Log()) {
    EXPECT_EQ(1, log.created);
    EXPECT_EQ(1, log.queried) << "asked before the end";
    EXPECT_EQ(1, log.cancel);
    EXPECT_EQ(0, log.ok);
    // Only a lower bound, because slots 0 and 3 are visited more than once.
    EXPECT_GE(log.shown, 1);
  }
}

TEST_F(PagedDialogTest, HiddenChildPagesAreSteppedThroughWithoutTreeItems) {
  // Slot 0 a group of two children (1, 2) that the tree does not list; slot 3 plain.
  const std::vector<PageTableEntry> table = {Group(2, 1, kPageA), Plain(2, kPageB), Plain(1, kPageC),
                                             Plain(2, kPageB)};
  pages.showChildPages = 0;
  Run(table, [&](DialogDriver& d) {
    if (!WaitFrame(d) || !WaitShown(d, 0)) return;
    d.Check(pages.slots[0].treeItem && !pages.slots[1].treeItem && !pages.slots[2].treeItem && pages.slots[3].treeItem,
            "children have no tree items");
    // Remembered while the group is selected. Stepping to hidden child 1 must leave this item
    // selected, as the child has none of its own.
    const HTREEITEM groupItem = pages.slots[0].treeItem;
    TypeKey({VK_CONTROL}, VK_TAB);
    WaitShown(d, 1);
    d.Check(TreeSelection() == groupItem, "an index without an item leaves the tree selection");
    TypeKey({VK_CONTROL}, VK_TAB);
    WaitShown(d, 2);
    TypeKey({VK_CONTROL}, VK_TAB);
    WaitShown(d, 3);
    d.Check(TreeSelection() == pages.slots[3].treeItem, "a listed index is selected");
    TypeKey({}, VK_ESCAPE);
  });
}

// Digits count top-level rows, not slots: with children at 1, 2 and 5, the keys 1, 2 and 3 lead to
// slots 0, 3 and 4. A digit beyond the last row leads to slot 0.
TEST_F(PagedDialogTest, AltDigitsJumpToTopLevelRows) {
  // 0-2 a group of two, 3 plain, 4 a collapsed group of one (5).
  const std::vector<PageTableEntry> table = {Group(2, 1, kPageA), Plain(2, kPageB), Plain(1, kPageC),
                                             Plain(2, kPageB),    Group(-1, 1, kPageC), Plain(2, kPageA)};
  pages.groupJumps = 1;
  // Asks the index function directly before any dialog exists. Run fills the set from the same
  // table again, so this leaves nothing behind.
  EXPECT_EQ(0, [&] {
    FillPageSet(&pages, table.data(), static_cast<int>(table.size()));
    return TopLevelPageIndex(&pages, 9);
  }()) << "past the last top-level row: slot 0";
  Run(table, [&](DialogDriver& d) {
    if (!WaitFrame(d) || !WaitShown(d, 0)) return;
    const struct {
      WORD key;
      int index;
    } jumps[] = {{'2', 3}, {'3', 4}, {'1', 0}, {'3', 4}, {'9', 0}, {'0', 0}};
    for (auto& j : jumps) {
      TypeKey({VK_MENU}, j.key);
      WaitShown(d, j.index);
    }
    // The states are read after the jumps, so this also shows that jumping to slot 4 and away
    // again did not leave the group open.
    d.Check(TreeView_GetItemState(pages.list, pages.slots[4].treeItem, TVIS_EXPANDED) == 0, "a negative level is collapsed");
    d.Check(TreeView_GetItemState(pages.list, pages.slots[0].treeItem, TVIS_EXPANDED) != 0, "a positive level is expanded");
    TypeKey({}, VK_ESCAPE);
  });
}

TEST_F(PagedDialogTest, EnterAndEscapeStayInTheControlsThatTakeThem) {
  const std::vector<PageTableEntry> table = {Plain(1, kPageA), Plain(2, kPageB)};
  const int result = Run(table, [&](DialogDriver& d) {
    if (!WaitFrame(d) || !WaitShown(d, 0)) return;
    HWND page = Slot(0);
    HWND multi = GetDlgItem(page, 9102), combo = GetDlgItem(page, 9103), single = GetDlgItem(page, 9101);
    // Enter in a multi-line edit is the edit's.
    SetFocus(nullptr);
    // The driver is on another thread and cannot set the dialog's focus with SetFocus, so the page
    // is asked to do it. TRUE says that wParam is the control's handle.
    PostMessageW(page, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(multi), TRUE);
    d.WaitFor([&] { return ThreadFocus(d.dialogThread()) == multi; }, 5000, "the multi-line edit focused");
    TypeKey({}, VK_RETURN);
    // A line break in an edit control is two characters, CR and LF, so a length of 2 means Enter
    // was taken as text.
    d.WaitFor([&] { return GetWindowTextLengthW(multi) >= 2; }, 5000, "a line break in the edit");
    d.Check(pages.result == 0, "still open after Enter in a multi-line edit");
    // Enter and Escape with a dropped list close only the list.
    PostMessageW(page, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(combo), TRUE);
    d.WaitFor([&] { return ThreadFocus(d.dialogThread()) == combo; }, 5000, "the combo focused");
    // Alt+Down opens the list. The test waits for it to drop, since Enter on a closed list would
    // be meant for the dialog.
    TypeKey({VK_MENU}, VK_DOWN);
    d.WaitFor([&] { return SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != 0; }, 5000, "the list dropped");
    TypeKey({}, VK_RETURN);
    d.WaitFor([&] { return SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) == 0; }, 5000, "the list closed by Enter");
    d.Check(pages.result == 0, "still open after Enter in a dropped list");
    TypeKey({VK_MENU}, VK_DOWN);
    d.WaitFor([&] { return SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != 0; }, 5000, "the list dropped again");
    TypeKey({}, VK_ESCAPE);
    d.WaitFor([&] { return SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) == 0; }, 5000, "the list closed by Escape");
    d.Check(pages.result == 0, "still open after Escape in a dropped list");
    // Enter in a single-line edit presses the frame's default button.
    PostMessageW(page, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(single), TRUE);
    d.WaitFor([&] { return ThreadFocus(d.dialogThread()) == single; }, 5000, "the single-line edit focused");
    TypeKey({}, VK_RETURN);
  });
  EXPECT_EQ(IDOK, result);
  int ok = 0;
  // Slot 1 was never shown and so never made, which leaves one page to receive OK.
  for (auto& [window, log] : Log()) ok += log.ok;
  EXPECT_EQ(1, ok) << "the one page made got OK";
}

// OK works in two passes: every made page is asked in slot order, and only if none refuses are
// they told to commit. Here page 0 agrees, page 1 refuses and page 2 is not reached, so no page
// has saved anything when the dialog stays open.
TEST_F(PagedDialogTest, AVetoLeavesEveryPageUncommitted) {
  const std::vector<PageTableEntry> table = {Plain(1, kPageA), Plain(2, kPageB), Plain(1, kPageC)};
  std::vector<HWND> made;
  const int result = Run(table, [&](DialogDriver& d) {
    if (!WaitFrame(d) || !WaitShown(d, 0)) return;
    TypeKey({VK_CONTROL}, VK_TAB);
    WaitShown(d, 1);
    TypeKey({VK_CONTROL}, VK_TAB);
    WaitShown(d, 2);
    // The handles are saved because the counters are looked up by them after the dialog has ended
    // and its windows are gone.
    made = {Slot(0), Slot(1), Slot(2)};
    g_vetoPage = Slot(1);
    g_vetoes = 1;
    PostMessageW(pages.frame, WM_COMMAND, IDOK, 0);
    d.WaitFor([&] { return Logged(made[1]).queried == 1; }, 5000, "the veto");
    d.WaitFor([&] { return Logged(made[0]).queried == 1; }, 5000, "the first page asked");
    d.Check(pages.result == 0 && IsWindow(pages.frame), "the dialog stays after the veto");
    int ok = 0;
    for (HWND w : made) ok += Logged(w).ok;
    d.Check(ok == 0, "no page committed after the veto");
    d.Check(Logged(made[2]).queried == 0, "the pages after the vetoing one are not asked");
    // The one veto is used up, so this OK passes all three pages.
    PostMessageW(pages.frame, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(IDOK, result);
  for (HWND w : made) {
    EXPECT_EQ(1, Logged(w).ok) << "each page committed once, on the second OK";
  }
}

TEST_F(PagedDialogTest, FrameButtonsLieInARowUnderThePageArea) {
  const std::vector<PageTableEntry> table = {Plain(1, kPageA, 49001), Plain(2, kPageB), Plain(1, kPageC)};
  pages.currentIndex = 7;   // beyond the table: the first page
  BoxAnswers boxes;
  // Makes Alt+R and Alt+A belong to the frame even when the focus is inside a page. Other letters,
  // such as Z, stay with the page.
  SetFrameMnemonics(&pages, "ra");
  const int result = Run(table, [&](DialogDriver& d) {
    if (!WaitFrame(d) || !WaitShown(d, 0)) return;
    HWND frame = pages.frame;
    // MapDialogRect turns dialog units into pixels for the frame's font. With base units of 6 by
    // 13, four units across are 4 * 6 / 4 = 6 pixels and four down are 4 * 13 / 8 = 6.5, rounded
    // to 7.
    RECT units = {0, 3, 4, 4};
    MapDialogRect(frame, &units);
    const int u4x = units.right, u4y = units.bottom;
    const RECT area = pages.pageArea;
    RECT place;
    GetWindowRect(GetDlgItem(frame, IDC_PAGE_PLACE), &place);
    // A count of 2 converts both corners of the rectangle from screen to frame coordinates, those
    // in which pageArea is kept.
    MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&place), 2);
    d.Check(area.left == place.left && area.top == place.top, "the page area begins at the placeholder");
    d.Check(!IsWindowVisible(GetDlgItem(frame, IDC_PAGE_PLACE)), "the placeholder is hidden");
    auto rectOf = [&](int id) {
      RECT r;
      GetWindowRect(GetDlgItem(frame, id), &r);
      MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&r), 2);
      return r;
    };
    const int mx = u4x, my = u4y;   // the frame has its static 1302
    const RECT help = rectOf(IDC_PAGE_HELP), apply = rectOf(IDC_PAGE_APPLY), cancel = rectOf(IDCANCEL), ok = rectOf(IDOK);
    const RECT reset = rectOf(IDC_PAGE_RESET);
    // With u4x at 6 and the area ending at 500, Help ends at 507. If Help then begins at 400,
    // Apply ends at 400 - 5 = 395, and Cancel and OK follow by the same rule.
    d.Check(help.right == mx + area.right + 1, "Help ends at the page area's right edge");
    d.Check(apply.right == help.left - (u4x - 1) && cancel.right == apply.left - (u4x - 1) &&
                ok.right == cancel.left - (u4x - 1),
            "the row runs right to left with gaps of 4 units less one pixel");
    // As my equals u4y, the row lies two such steps below the area: one to the page frame's lower
    // edge, one more to the buttons.
    const int rowY = my + area.bottom + u4y;
    d.Check(help.top == rowY && ok.top == rowY && reset.top == rowY, "one row under the page area");
    RECT box = rectOf(IDC_PAGE_FRAME);
    d.Check(box.right == area.right + mx && box.bottom == area.bottom + my, "the page frame reaches round the area");
    // The largest page decides the area: B is widest (200), C tallest (140 units).
    RECT b = {0, 0, 200, 140};
    MapDialogRect(frame, &b);
    // Width and height are taken separately: 200 units come from one page and 140 from another, so
    // the area may match no single page.
    d.Check(area.right - area.left == b.right && area.bottom - area.top == b.bottom, "the area holds the largest page");
    // Help opens the current page's help (no help file here: the user is told once);
    // Reset goes to the current page; a frame mnemonic is the frame's even from the page.
    PostMessageW(frame, WM_COMMAND, IDC_PAGE_HELP, 0);
    d.WaitFor([&] { return boxes.Count() == 1; }, 5000, "the help's message");
    PostMessageW(frame, WM_COMMAND, IDC_PAGE_RESET, 0);
    d.WaitFor([&] { return Logged(Slot(0)).reset == 1; }, 5000, "Reset at the current page");
    PostMessageW(Slot(0), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(Slot(0), 9101)), TRUE);
    d.WaitFor([&] { return ThreadFocus(d.dialogThread()) == GetDlgItem(Slot(0), 9101); }, 5000, "the page focused");
    TypeKey({VK_MENU}, 'Z');   // the page's own mnemonic
    // Awaited before the next key, because Alt+A ends the dialog and the check box could not be
    // read after that.
    d.WaitFor([&] { return IsDlgButtonChecked(Slot(0), 9104) == BST_CHECKED; }, 5000, "the page's check box by its letter");
    TypeKey({VK_MENU}, 'A');   // "&Apply without save" of the frame
  });
  EXPECT_EQ(IDC_PAGE_APPLY, result);
  ASSERT_EQ(1u, boxes.Count());
  EXPECT_EQ(L"Cannot execute Help.", boxes.Seen()[0].text);
  int applied = 0;
  for (auto& [window, log] : Log()) applied += log.apply;
  // Pages 1 and 2 were never shown, so no window of theirs exists to be told.
  EXPECT_EQ(1, applied) << "only the page made got the ending command";
}

// The last argument of Run asks for every page to be made before the first is shown, so all three
// slots have windows at once and the log has three entries although only two pages were visited.
TEST_F(PagedDialogTest, TabModeMakesATabControlAndAllPagesWhenAsked) {
  const std::vector<PageTableEntry> table = {Plain(1, kPageA), Plain(2, kPageB), Plain(1, kPageC)};
  pages.useTree = 0;
  const int result = Run(
      table,
      [&](DialogDriver& d) {
        if (!WaitFrame(d) || !WaitShown(d, 0)) return;
        d.Check(Slot(0) && Slot(1) && Slot(2), "every page made at once");
        WCHAR cls[32] = L"";
        GetClassNameW(pages.list, cls, 32);
        d.Check(lstrcmpW(cls, WC_TABCONTROLW) == 0 && TabCtrl_GetItemCount(pages.list) == 3, "three tabs");
        d.Check(ThreadFocus(d.dialogThread()) == GetDlgItem(Slot(0), 9101), "the first tab stop of the page has the focus");
        TypeKey({VK_CONTROL}, VK_TAB);
        WaitShown(d, 1);
        d.Check(TabCtrl_GetCurSel(pages.list) == 1, "the tab follows");
        // The focus is waited for separately because WaitShown proves only that the page is
        // visible.
        d.WaitFor([&] { return ThreadFocus(d.dialogThread()) == GetDlgItem(Slot(1), 9111); }, 5000,
                  "the new page's first tab stop focused");
        PostMessageW(pages.frame, WM_COMMAND, IDOK, 0);
      },
      kTabFrame, 1);
  EXPECT_EQ(IDOK, result);
  EXPECT_EQ(3u, Log().size());
}

// Works on the page set alone, with no window. Both 70 entries and 15 letters exceed their limits;
// the surplus is dropped and the stored count shows the limit.
TEST(PageSetTest, TablesAndMnemonicsAreBounded) {
  std::vector<PageTableEntry> table(70, PageTableEntry{0, "x", 910, nullptr, 0, 0});
  PageSetDescriptor pages = {};
  EXPECT_EQ(PAGE_SLOTS_MAX, FillPageSet(&pages, table.data(), 70));
  EXPECT_EQ(PAGE_SLOTS_MAX, pages.pageCount);
  // A name pointer holding a small number is taken as a string id: 438 goes to nameId and leaves
  // nameText null. The second entry, a real string, is kept as text.
  table[0].name = reinterpret_cast<const char*>(static_cast<uintptr_t>(438));
  FillPageSet(&pages, table.data(), 2);
  EXPECT_EQ(438, pages.slots[0].nameId);
  EXPECT_EQ(nullptr, pages.slots[0].nameText);
  EXPECT_STREQ("x", pages.slots[1].nameText);
  SetFrameMnemonics(&pages, "ctalbdefghijklm");
  EXPECT_EQ(PAGE_MNEMONICS_MAX, pages.mnemonicCount);
  // Letters are stored in upper case and in the order given. They are compared by length, so the
  // check does not depend on a terminator after the last one.
  EXPECT_EQ(0, memcmp(pages.mnemonics, "CTALBDEFGHIJ", PAGE_MNEMONICS_MAX));
}
