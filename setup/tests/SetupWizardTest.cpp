// The wizard's pages for real, in this process under the display: a driver thread walks
// the property sheet the way a user does (choices, Next, Back) while RunSetupWizard runs
// on the test's thread, and reads back which page stands, what it shows and what it
// stored. Every walk ends with Cancel, so nothing is copied or written.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/InternalText.h"
#include "setup/SetupFiles.h"
#include "setup/SetupIds.h"
#include "setup/SetupState.h"
#include "setup/SetupWizard.h"
#include "setup/tests/SetupTestSupport.h"

using setuptest::BoxRecorder;
using setuptest::RunState;
using setuptest::TempFolder;
using ::WaitFor;

namespace {

constexpr DWORD kWait = 20000;

// Read anew at each use, because the handle belongs to the wizard that is running at that moment.
HWND Frame() { return g_Setup.wizardFrame; }

// The dialog id of the page the sheet shows, or 0.
int CurrentDialog() {
  // Asks the sheet for the shown page's window, turns that into an index and looks it up in
  // WizardPages, so the sheet must hold its pages in the order of that table. The result 0 covers
  // a missing frame, a missing page and an index out of range, so a wait can simply poll until the
  // wanted id appears.
  HWND frame = Frame();
  if (!frame) return 0;
  HWND page = reinterpret_cast<HWND>(SendMessageA(frame, PSM_GETCURRENTPAGEHWND, 0, 0));
  if (!page) return 0;
  int index = (int)SendMessageA(frame, PSM_HWNDTOINDEX, (WPARAM)page, 0);
  return index >= 0 && index < WIZARD_PAGE_COUNT ? WizardPages[index].dialog : 0;
}

HWND CurrentPage() { return reinterpret_cast<HWND>(SendMessageA(Frame(), PSM_GETCURRENTPAGEHWND, 0, 0)); }

std::string ItemText(HWND page, int id) {
  char text[400] = "";
  GetDlgItemTextA(page, id, text, sizeof text);
  return text;
}

// A button's command as a click sends it.
void Click(HWND page, int id) { SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(page, id)); }
// Sets the box as a click would, then tells the page.
void SetBox(HWND page, int id, bool on) {
  // BM_SETCHECK changes the box without notifying its parent, so the click command has to follow
  // for the page to take note.
  SendDlgItemMessageA(page, id, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
  Click(page, id);
}
// Chooses the radio button of a group as a click would: the others of its group clear.
void Choose(HWND page, int id) {
  HWND button = GetDlgItem(page, id);
  // GetNextDlgGroupItem goes round the group and comes back to the first button, which ends the
  // loop.
  for (HWND other = GetNextDlgGroupItem(page, button, FALSE); other && other != button;
       other = GetNextDlgGroupItem(page, other, FALSE))
    SendMessageA(other, BM_SETCHECK, BST_UNCHECKED, 0);
  SendMessageA(button, BM_SETCHECK, BST_CHECKED, 0);
  Click(page, id);
}

// A dialog of the wizard's thread with the control, other than the sheet.
HWND WaitForOwnDialog(int id) {
  // The wanted id and the found window travel together through the callback's one LPARAM, since a
  // lambda used as a callback cannot capture. The window is cleared at each poll, so a dialog that
  // has closed is not returned.
  std::pair<int, HWND> search(id, nullptr);
  WaitFor([&] {
    search.second = nullptr;
    EnumThreadWindows(
        GetWindowThreadProcessId(Frame(), nullptr),
        [](HWND w, LPARAM p) -> BOOL {
          auto* s = reinterpret_cast<std::pair<int, HWND>*>(p);
          if (IsWindowVisible(w) && GetDlgItem(w, s->first) && w != Frame()) {
            s->second = w;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.second != nullptr;
  }, kWait);
  return search.second;
}

// One walk: RunSetupWizard in the test's thread, the steps in a driver thread. A step
// waits for its page, acts on it and presses a button (kStay: none; PSBTN_BACK is 0).
// The walk records every page it met and stops at the first page that did not come.
constexpr int kStay = -1;

// A step without an action merely waits for its page and presses its button. Actions run on the
// driver thread; the messages they send are handled on the wizard's thread.
struct Step {
  int dialog;
  std::function<void(HWND page)> act;
  int press;
};

// Both results are written by the driver thread. Run joins it before returning, so a test may read
// them without a lock afterwards.
struct Walk {
  std::vector<int> met;
  std::string failure;
  void Run(const std::vector<Step>& steps) {
    std::thread driver([&] {
      if (!WaitFor([] { return Frame() && IsWindowVisible(Frame()) && CurrentDialog(); }, kWait)) {
        failure = "the wizard did not come up";
        return;
      }
      for (const Step& step : steps) {
        // A step for the page that already stands passes this wait at once. Several steps in a row
        // can therefore name the same page, as the destination checks do when Next is refused.
        if (!WaitFor([&] { return CurrentDialog() == step.dialog; }, kWait)) {
          failure = "page " + std::to_string(step.dialog) + " did not come; the sheet shows " + std::to_string(CurrentDialog());
          // Leaves the loop instead of the thread, so the Cancel below is still posted and
          // RunSetupWizard can return.
          break;
        }
        met.push_back(step.dialog);
        if (step.act) step.act(CurrentPage());
        if (step.press != kStay) SendMessageA(Frame(), PSM_PRESSBUTTON, (WPARAM)step.press, 0);
      }
      // Whatever happened, the walk ends the wizard without finishing it.
      if (Frame()) PostMessageA(Frame(), PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    });
    // Blocks until the wizard closes, which is why the steps need a thread of their own.
    RunSetupWizard(nullptr);
    driver.join();
  }
};

class SetupWizard : public ::testing::Test {
 protected:
  // Runs after the members are constructed. A test for another mode overwrites this value before
  // it starts its walk.
  void SetUp() override { g_Setup.mode = SETUPMODE_NEW; }
  RunState state;
  BoxRecorder boxes;
};

std::string Japanese(UINT id) { return LoadResString(id); }

// Turns a string resource into UTF-8, the form in which BoxRecorder keeps its texts.
std::string Utf8OfInternal(const std::string& text) {
  WCHAR wide[1024];
  InternalToWideZ(wide, text.c_str());
  char out[2048];
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, out, sizeof out, nullptr, nullptr);
  return out;
}

// How many pixels of the window differ from the dialog face: text and controls drawn.
int DrawnPixels(HWND window) {
  RECT r;
  // Takes the window's rectangle from the screen itself, so the count reflects what is really
  // visible and not what a window would draw on request.
  GetWindowRect(window, &r);
  int w = r.right - r.left, h = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  // GetDIBits requires that the bitmap is not selected into a device context.
  SelectObject(memory, old);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  // A negative height asks for rows from the top down.
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  std::vector<DWORD> pixels((size_t)w * h);
  GetDIBits(memory, bitmap, 0, (UINT)h, pixels.data(), &info, DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  // A COLORREF holds red in its lowest byte, a 32-bit DIB pixel holds blue there, so the face
  // colour is rebuilt in pixel order. A face of 212, 208, 200 is the COLORREF 0xC8D0D4 and becomes
  // 0xD4D0C8. The unused top byte of each pixel is masked off before the comparison.
  DWORD faceBgr = (DWORD)GetRValue(face) << 16 | (DWORD)GetGValue(face) << 8 | GetBValue(face);
  int drawn = 0;
  for (DWORD p : pixels)
    if ((p & 0xFFFFFF) != faceBgr) ++drawn;
  return drawn;
}

// Walks the custom order with a wrong destination, a declined one and a good one, then checks both
// what the pages showed and what they stored in g_Setup.options. Cancel keeps those options in
// place, so they can be read after the walk.
TEST_F(SetupWizard, CustomInstallationPages) {
  TempFolder destination("tw-setup-wizard-dest");
  int welcomePixels = 0;
  int hotkey = 0;
  std::vector<std::string> levelTexts;
  Walk walk;
  walk.Run({
      {IDD_WELCOME, [&](HWND) { welcomePixels = DrawnPixels(Frame()); }, PSBTN_NEXT},
      {IDD_SETUP_TYPE, [](HWND page) { Choose(page, IDC_TYPE_CUSTOM); }, PSBTN_NEXT},
      // The checks keep the wizard on the page: the root, then a "%" the user declines.
      {IDD_DESTINATION, [](HWND page) { SetDlgItemTextA(page, IDC_DEST_EDIT, "C:\\"); }, PSBTN_NEXT},
      {IDD_DESTINATION, [&](HWND page) {
         // Queued before the step presses Next, so the question about "%" takes this No. The box
         // about the root came earlier and took the default OK.
         boxes.Answer(IDNO);
         SetDlgItemTextA(page, IDC_DEST_EDIT, "C:\\Tools\\100%");
       }, PSBTN_NEXT},
      {IDD_DESTINATION, [&](HWND page) { SetDlgItemTextA(page, IDC_DEST_EDIT, (destination.path + "\\").c_str()); }, PSBTN_NEXT},
      {IDD_RESIDENT, nullptr, PSBTN_NEXT},
      {IDD_HOTKEY, [&](HWND page) {
         // Read before the box below switches the hot key off, so it is the value that the page
         // offers at first.
         hotkey = (int)SendDlgItemMessageA(page, IDC_HOTKEY_CONTROL, HKM_GETHOTKEY, 0, 0);
         SetBox(page, IDC_HOTKEY_NONE, true);
       }, PSBTN_NEXT},
      {IDD_KEY_ASSIGN, [](HWND page) { Choose(page, IDC_KEYS_VZ); }, PSBTN_NEXT},
      {IDD_OPTIMIZE, [&](HWND page) {
         // Two positions are tried, 4 and then 0. Each adds five texts, and the last one is what
         // the page stores when it is left.
         for (int position : {4, 0}) {
           SendDlgItemMessageA(page, IDC_LEVEL_TRACKBAR, TBM_SETPOS, TRUE, position);
           // TBM_SETPOS does not notify the page, so the scroll message is sent by hand to make it
           // refresh its texts.
           SendMessageA(page, WM_VSCROLL, 0, (LPARAM)GetDlgItem(page, IDC_LEVEL_TRACKBAR));
           for (int id : {IDC_LEVEL_CACHE, IDC_LEVEL_LEAVETEMP, IDC_LEVEL_FASTLAUNCH, IDC_LEVEL_UNDO, IDC_LEVEL_CLIPHIST})
             levelTexts.push_back(ItemText(page, id));
         }
       }, PSBTN_NEXT},
      {IDD_ASSOC_CHOICE, [](HWND page) { Choose(page, IDC_ASSOC_NO); }, PSBTN_NEXT},
      {IDD_SHORTCUTS, nullptr, PSBTN_NEXT},
      {IDD_BROWSER, nullptr, PSBTN_BACK},
      {IDD_SHORTCUTS, nullptr, PSBTN_NEXT},
      {IDD_BROWSER, nullptr, PSBTN_NEXT},
      {IDD_READY, nullptr, kStay},
  });
  EXPECT_EQ("", walk.failure);
  // Page 107 appears three times because two of its checks refused Next. The pair 113, 134 appears
  // twice because of the Back step, and 112 is absent because associations were declined.
  EXPECT_EQ((std::vector<int>{120, 136, 107, 107, 107, 109, 110, 119, 127, 122, 113, 134, 113, 134, 116}), walk.met);
  EXPECT_EQ(0, g_Setup.wizardResult) << "cancelled";
  EXPECT_GT(welcomePixels, 200) << "the welcome page is not drawn";
  std::vector<std::string> texts = boxes.Texts();
  ASSERT_EQ(2u, texts.size());
  EXPECT_EQ(Utf8OfInternal(Japanese(IDS_DEST_ROOT)), texts[0]);
  EXPECT_EQ(Utf8OfInternal(Japanese(IDS_DEST_PERCENT)), texts[1]);
  EXPECT_EQ(destination.path, g_Setup.installFolder) << "a folder that passes keeps no trailing backslash";
  EXPECT_TRUE(g_Setup.skip & WIZSKIP_NOOVERWRITE) << "no user file in the destination: no overwrite page";
  // HKM_GETHOTKEY returns the key code in the low byte and the modifiers in the high byte: 0x48 is
  // the key H, and 0x0E holds the Ctrl, Alt and extended-key flags.
  EXPECT_EQ(0x0E48, hotkey);
  EXPECT_EQ(0, g_Setup.options.useHotkey);
  EXPECT_EQ(3, g_Setup.options.keyAssign);
  EXPECT_EQ(0, g_Setup.options.associate);
  EXPECT_EQ((std::vector<std::string>{"4MB", "No", "No", "Yes ( 64KB )", "Yes ( 100KB )", "128MB", "Yes",
                                      "Yes ( Recycle = 10 )", "Yes ( 1024KB )", "Yes ( 999KB )"}),
            levelTexts);
  // Agrees with "128MB", the first text of position 0, the position left standing on the page.
  EXPECT_EQ(128, g_Setup.options.level.cacheMaxMB);
}

TEST_F(SetupWizard, UserFilesInTheDestinationAreOffered) {
  TempFolder destination("tw-setup-wizard-over");
  // This one file is enough to bring up the overwrite page, which the walk above did not meet.
  destination.Write("DEFAULT.KEY", "mine");
  int listed = 0, selected = 0, afterRelease = -1;
  Walk walk;
  walk.Run({
      {IDD_WELCOME, nullptr, PSBTN_NEXT},
      {IDD_SETUP_TYPE, [](HWND page) { Choose(page, IDC_TYPE_CUSTOM); }, PSBTN_NEXT},
      {IDD_DESTINATION, [&](HWND page) { SetDlgItemTextA(page, IDC_DEST_EDIT, destination.path.c_str()); }, PSBTN_NEXT},
      {IDD_RESIDENT, [](HWND page) { SetBox(page, IDC_RESIDENT_USE, false); }, PSBTN_NEXT},   // off: no hot-key page
      {IDD_KEY_ASSIGN, nullptr, PSBTN_NEXT},
      {IDD_OPTIMIZE, nullptr, PSBTN_NEXT},
      {IDD_ASSOC_CHOICE, [](HWND page) { Choose(page, IDC_ASSOC_NO); }, PSBTN_NEXT},
      {IDD_SHORTCUTS, nullptr, PSBTN_NEXT},
      {IDD_BROWSER, nullptr, PSBTN_NEXT},
      {IDD_OVERWRITE, [&](HWND page) {
         listed = (int)SendDlgItemMessageA(page, IDC_OVER_LIST, LB_GETCOUNT, 0, 0);
         selected = (int)SendDlgItemMessageA(page, IDC_OVER_LIST, LB_GETSELCOUNT, 0, 0);
         Click(page, IDC_OVER_RELEASE_ALL);
         // Releasing the whole list must leave no selection; the variable starts at -1, so a step
         // that did not run cannot look like this result.
         afterRelease = (int)SendDlgItemMessageA(page, IDC_OVER_LIST, LB_GETSELCOUNT, 0, 0);
       }, PSBTN_NEXT},
      {IDD_READY, nullptr, kStay},
  });
  EXPECT_EQ("", walk.failure);
  int userFiles = 0;
  // Sums the flags of the table. The page is expected to list that many files, although just one
  // of them exists in the destination.
  for (const SETUPFILE& file : SetupFiles) userFiles += file.userFile;
  EXPECT_EQ(userFiles, listed);
  EXPECT_EQ(userFiles, selected) << "all selected at start";
  EXPECT_EQ(0, afterRelease);
  EXPECT_EQ(0, g_Setup.options.resident);
  // Leaving the page with nothing selected must mark the user files as not to be copied. RunState
  // restores these states afterwards.
  for (const SETUPFILE& file : SetupFiles) {
    if (!file.userFile) continue;
    EXPECT_EQ(SETUPCOPY_NO, file.copyState) << SetupFileName(&file);
  }
}

TEST_F(SetupWizard, EasyInstallationAndTheAssociationList) {
  // The starting values cannot be mistaken for results; iconSelected begins at -2 because
  // LB_GETCURSEL itself returns -1 when nothing is selected.
  int count = -1, afterAdd = -1, afterDuplicate = -1, iconCount = -1, iconSelected = -2;
  std::string added;
  Walk walk;
  auto addExtension = [&](HWND page, const char* text, int answer) {
    // Posted and not sent: the command opens a dialog, and a sent message would hold the driver
    // until that dialog closed, with nobody left to fill it in.
    PostMessageA(page, WM_COMMAND, IDC_ASSOC_ADD, 0);
    HWND dialog = WaitForOwnDialog(IDC_ADD_EXTENSION_EDIT);
    if (!dialog) return;
    SetDlgItemTextA(dialog, IDC_ADD_EXTENSION_EDIT, text);
    PostMessageA(dialog, WM_COMMAND, answer, 0);
    // The list is counted right after this helper returns, so the dialog has to be gone by then.
    WaitFor([&] { return !IsWindow(dialog); }, kWait);
  };
  walk.Run({
      {IDD_WELCOME, nullptr, PSBTN_NEXT},
      {IDD_SETUP_TYPE, nullptr, PSBTN_NEXT},
      {IDD_ASSOC_CHOICE, nullptr, PSBTN_NEXT},
      {IDD_ASSOC_LIST, [&](HWND page) {
         HWND list = GetDlgItem(page, IDC_ASSOC_LIST);
         count = (int)SendMessageA(list, LB_GETCOUNT, 0, 0);
         addExtension(page, ".Pl", IDOK);
         afterAdd = (int)SendMessageA(list, LB_GETCOUNT, 0, 0);
         added = g_Setup.assoc.entries[g_Setup.assoc.count - 1].extension;
         addExtension(page, "PL", IDOK);   // present already: nothing is added
         afterDuplicate = (int)SendMessageA(list, LB_GETCOUNT, 0, 0);
         // "exe" is refused and the dialog stays until Cancel.
         PostMessageA(page, WM_COMMAND, IDC_ASSOC_ADD, 0);
         HWND dialog = WaitForOwnDialog(IDC_ADD_EXTENSION_EDIT);
         SetDlgItemTextA(dialog, IDC_ADD_EXTENSION_EDIT, "exe");
         // Sent this time, so the refusal and its message box are over before the next line checks
         // that the dialog still stands.
         SendMessageA(dialog, WM_COMMAND, IDOK, 0);
         EXPECT_TRUE(IsWindow(dialog));
         PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
         WaitFor([&] { return !IsWindow(dialog); }, kWait);
         // The icon dialog of the first entry lists the setup program's icons.
         SendMessageA(list, LB_SETCURSEL, 0, 0);
         // LB_SETCURSEL does not notify the page, so the selection change is sent by hand; the
         // icon button then works on the first entry.
         SendMessageA(page, WM_COMMAND, MAKEWPARAM(IDC_ASSOC_LIST, LBN_SELCHANGE), (LPARAM)list);
         PostMessageA(page, WM_COMMAND, IDC_ASSOC_CHANGE_ICON, 0);
         HWND icons = WaitForOwnDialog(IDC_ICON_LIST);
         if (icons) {
           iconCount = (int)SendDlgItemMessageA(icons, IDC_ICON_LIST, LB_GETCOUNT, 0, 0);
           iconSelected = (int)SendDlgItemMessageA(icons, IDC_ICON_LIST, LB_GETCURSEL, 0, 0);
           PostMessageA(icons, WM_COMMAND, IDCANCEL, 0);
           WaitFor([&] { return !IsWindow(icons); }, kWait);
         }
       }, PSBTN_NEXT},
      {IDD_READY, nullptr, kStay},
  });
  EXPECT_EQ("", walk.failure);
  EXPECT_EQ((std::vector<int>{120, 136, 122, 112, 116}), walk.met);
  EXPECT_GT(count, 0);
  EXPECT_EQ(count + 1, afterAdd);
  EXPECT_EQ("pl", added) << "the dot goes and the extension is lower-cased";
  EXPECT_EQ(afterAdd, afterDuplicate);
  std::vector<std::string> texts = boxes.Texts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ("\"exe\" is application file.\nCan not association.", texts.back());
  // The first entry's icon names a group resource of TwSetup.exe; the list selects its
  // position among the program's icon groups (the program's own icon comes first).
  EXPECT_EQ(6, iconCount);
  std::string first = g_Setup.assoc.entries[0].iconLocation;
  // Takes the number after the last comma and drops its sign: "TwSetup.exe,-1114" gives the group
  // id 1114.
  int group = -atoi(first.substr(first.rfind(',') + 1).c_str());
  const int groups[] = {IDI_SETUP, IDI_TEXT_FILE, IDI_MACRO_FILE, IDI_C_FILE, IDI_CPP_FILE, IDI_HEADER_FILE};
  // An id missing from the array would give 6, one past the last of the six positions, and could
  // not equal a valid selection.
  int position = (int)(std::find(std::begin(groups), std::end(groups), group) - std::begin(groups));
  EXPECT_EQ(position, iconSelected) << first;
}

// Chooses deletion, goes Back and chooses reinstallation. The mode must follow the last choice,
// and so must the page that comes next.
TEST_F(SetupWizard, MaintenanceChoices) {
  g_Setup.mode = SETUPMODE_MAINTENANCE;
  Walk walk;
  walk.Run({
      {IDD_MAINTENANCE, [](HWND page) {
         EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, IDC_MAINT_OTHER1))) << "only two choices are shown";
         Choose(page, IDC_MAINT_DELETE);
       }, PSBTN_NEXT},
      {IDD_DELETE_SETTINGS1, nullptr, PSBTN_BACK},
      {IDD_MAINTENANCE, [](HWND page) { Choose(page, IDC_MAINT_REINSTALL); }, PSBTN_NEXT},
      {IDD_DESTINATION, nullptr, kStay},
  });
  EXPECT_EQ("", walk.failure);
  EXPECT_EQ((std::vector<int>{114, 115, 114, 107}), walk.met);
  EXPECT_EQ(SETUPMODE_REINSTALL, g_Setup.mode);
}

// Presses Back on the single page of each mode; the second step then has to find the same page
// still standing.
TEST_F(SetupWizard, OnePageModes) {
  struct Case {
    int mode;
    int dialog;
  } const cases[] = {{SETUPMODE_ASSOC, IDD_ASSOC_LIST}, {SETUPMODE_BROWSER, IDD_BROWSER}, {SETUPMODE_SHORTCUT, IDD_SHORTCUTS}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    g_Setup.mode = c.mode;
    bool finishShown = false;
    Walk walk;
    walk.Run({{c.dialog, [&](HWND) {
                 // The one page offers Finish in place of Next (the sheet's own button 0x3025).
                 WaitFor([&] { return IsWindowVisible(GetDlgItem(Frame(), 0x3025)) != 0; }, kWait);
                 // Looked up again, because the wait above returns quietly when its time runs out.
                 finishShown = IsWindowVisible(GetDlgItem(Frame(), 0x3025)) != 0;
               }, PSBTN_BACK},
              {c.dialog, nullptr, kStay}});
    EXPECT_EQ("", walk.failure);
    EXPECT_TRUE(finishShown);
    EXPECT_EQ(0, g_Setup.wizardResult);
  }
}

}  // namespace
