// The settings that change what a window shows, changed as a user changes them: the dialog
// opened by its command, one control of a page changed, and OK, "&Apply without save" or
// Cancel. What counts is what the open windows then show (the rows' height, where a typed
// tab or a long line ends, a colour on the screen, a scroll bar), and what an editor
// started again shows.
#include <gtest/gtest.h>

#include <windows.h>
#include <string.h>

#include <string>
#include <vector>

#include "app/tests/EditorProcessSupport.h"
#include "app/tests/EditorTestSupport.h"
#include "app/tests/WindowShows.h"
#include "config/CommandNumbers.h"
#include "config/RegistryApi.h"
#include "config/SettingsStore.h"
#include "dialogs/ColorDesign.h"
#include "dialogs/ColorSwatch.h"
#include "dialogs/ConfigDialogIds.h"
#include "draw/FontList.h"
#include "platform/tests/Boxes.h"

namespace {

constexpr const char* kConfig = "TwSeenTest";
constexpr const wchar_t* kExtension = L".twseen";
constexpr int kApplyWithoutSave = 520;
constexpr int kPaletteCell = 4;

HWND Child(HWND frame, const WCHAR* cls) { return FindWindowExW(frame, nullptr, cls, nullptr); }

struct Shown {
  Editor editor;
  HWND frame = nullptr, text = nullptr;
};

// What a window shows, as one number.
using Probe = int (*)(const Shown& window);

// A key the text window has handled when this returns.
void Key(const Shown& w, WPARAM key) {
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(w.text, WM_KEYDOWN, key, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
}

int RowHeight(const Shown& w) { return CaretHeight(w.frame, w.text); }
// Where the first line ends (End on it): after a tab, or at the wrap column of a long line.
int FirstLineEnd(const Shown& w) {
  Key(w, VK_END);
  return CaretLeft(w.frame, w.text);
}
// Where the text of a line starts (Home): right of the line numbers and margins.
int TextStart(const Shown& w) {
  Key(w, VK_HOME);
  return CaretLeft(w.frame, w.text);
}
int TextTop(const Shown& w) { return CaretTop(w.frame, w.text); }
// The colour right of the text, where only the background is painted, on the screen of the
// window brought to the front and painted; -1 while another window covers the point (the
// other editor lies at the same place).
int Background(const Shown& w) {
  RECT client = {};
  GetClientRect(w.text, &client);
  const POINT at = {client.right * 3 / 4, client.bottom / 2};
  if (!InFront(w.frame, w.text, at)) return -1;
  RedrawWindow(w.text, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  return static_cast<int>(ScreenPixel(w.text, at.x, at.y) & 0xFFFFFF);
}
// The ink of the first row: the pixels of the row's strip right of the caret that are not
// the background (the colour at the end of each pixel row, right of the text), on the screen
// of the window in front.
int FirstRowInk(const Shown& w) {
  RECT client = {};
  GetClientRect(w.text, &client);
  const int top = CaretTop(w.frame, w.text), height = CaretHeight(w.frame, w.text);
  if (top < 0 || height <= 0 || !InFront(w.frame, w.text, {client.right / 2, top + height / 2})) return -1;
  RedrawWindow(w.text, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  // From right of the caret, which stands at the line's start and blinks.
  const int left = TextStart(w) + 4, width = client.right - 30 - left;
  if (width <= 0) return -1;
  POINT origin = {left, top};
  ClientToScreen(w.text, &origin);
  const Shot row = TakeScreen({origin.x, origin.y, origin.x + width, origin.y + height});
  if (row.pixels.empty()) return -1;
  int ink = 0;
  for (int y = 0; y < row.height; ++y)
    for (int x = 0; x < row.width; ++x) ink += (row.At(x, y) & 0xFFFFFF) != (row.At(row.width - 1, y) & 0xFFFFFF);
  return ink;
}
int HorizontalBar(const Shown& w) { return ScrollBarShownIn(w.text, SBS_HORZ) ? 1 : 0; }
int VerticalBar(const Shown& w) { return ScrollBarShownIn(w.text, SBS_VERT) ? 1 : 0; }

// A check box clicked as the user clicks it: its state turned over, the page told.
void Click(HWND page, int id) {
  CheckDlgButton(page, id, IsDlgButtonChecked(page, id) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
}

// A radio of a group chosen, the group's others cleared.
void ChooseRadio(HWND page, std::initializer_list<int> group, int chosen) {
  for (int id : group) CheckDlgButton(page, id, id == chosen ? BST_CHECKED : BST_UNCHECKED);
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(chosen, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, chosen)));
}

// The expected effect: the number grows, shrinks, becomes the value given, or changes.
enum Effect { GROWS, SHRINKS, BECOMES, CHANGES };

struct SeenCase {
  const char* name;
  bool environment;    // Other > Environment... (else Other > Configure for each file type...)
  DWORD page;          // the dialog's PreSelect
  int pageControl;     // a control only that page has
  void (*change)(DWORD pid, HWND page);
  Probe probe;
  Effect effect;
  int value;           // for BECOMES
  const char* text;    // the document
  // Config values the file type starts with (name, number), ended by a null name.
  struct Start {
    const char* name;
    DWORD value;
  } starts[4];
  // Env values the case starts with, given back after it.
  Start env[3];
};

const char kLongLine[] =
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\r\n";

// Full-width text in Shift-JIS: "あいうえおかきくけこ".
const char kWideLine[] = "\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x82\xa9\x82\xab\x82\xad\x82\xaf\x82\xb1\r\n";

// The Font page's "Non-AS&CII font" turned on and its "F&ont..." dialog worked: a face with
// Japanese glyphs (else any outline face) and "Adjust &size :" at +5 pixels, OK.
void ChooseNonAsciiFont(DWORD pid, HWND page) {
  if (IsDlgButtonChecked(page, IDC_FONT_NASCII_ON) != BST_CHECKED) Click(page, IDC_FONT_NASCII_ON);
  PostMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_FONT_NASCII_BUTTON, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_FONT_NASCII_BUTTON)));
  HWND font = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (font = DialogOf(pid, L"Font")) != nullptr; }, 10000)) << "the non-ASCII font dialog";
  HWND faces = GetDlgItem(font, 121);
  const int count = static_cast<int>(SendMessageW(faces, LB_GETCOUNT, 0, 0));
  int japanese = -1;
  for (int i = 0; i < count && japanese < 0; ++i) {
    WCHAR face[64] = L"";
    if (SendMessageW(faces, LB_GETTEXTLEN, i, 0) >= 64) continue;
    SendMessageW(faces, LB_GETTEXT, i, reinterpret_cast<LPARAM>(face));
    if (wcsstr(face, L"IPA") && face[0] != L'@') japanese = i;
  }
  if (japanese >= 0) {
    SendMessageW(faces, LB_SETCURSEL, japanese, 0);
    SendMessageW(font, WM_COMMAND, MAKEWPARAM(121, LBN_SELCHANGE), reinterpret_cast<LPARAM>(faces));
  } else {
    ChooseOutlineFace(font);
  }
  SendDlgItemMessageW(font, IDC_NASCII_ADJUST, CB_SETCURSEL, 10, 0);   // "5"
  PostMessageW(font, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(font); }, 5000)) << "the font dialog closed";
  WCHAR text[64] = L"";
  GetDlgItemTextW(page, IDC_FONT_NASCII_TEXT, text, 64);
  EXPECT_EQ(0, wcsncmp(text, L"5,", 2)) << "the page holds the dialog's font: " << BoxUtf8(text);
}

const SeenCase kCases[] = {
    {"FontSize", false, 0, FONT_SIZE_BOX,
     [](DWORD, HWND page) {
       ChooseOutlineFace(page);
       SetDlgItemTextW(page, FONT_SIZE_BOX, L"28");
     },
     RowHeight, GROWS, 0, "one\r\n", {{"FontPoint", 10}}, {}},
    // Only the size, with the face the page offers for the bitmap face the type starts with.
    {"FontSizeOnly", false, 0, FONT_SIZE_BOX, [](DWORD, HWND page) { SetDlgItemTextW(page, FONT_SIZE_BOX, L"18"); },
     RowHeight, GROWS, 0, "one\r\n", {{"FontPoint", 10}}, {}},
    // The full-width characters in a font of their own, 5 pixels taller than the view font:
    // their glyphs are others (the face's, at its size).
    {"NonAsciiFont", false, 0, IDC_FONT_NASCII_BUTTON, ChooseNonAsciiFont, FirstRowInk, CHANGES, 0, kWideLine,
     {{"FontPoint", 10}}, {}},
    {"TabWidth", false, 4, IDC_TAB_OTHER,
     [](DWORD, HWND page) {
       ChooseRadio(page, {IDC_TAB_2, IDC_TAB_4, IDC_TAB_8, IDC_TAB_OTHER, IDC_TAB_MANUAL, IDC_TAB_TSV, IDC_TAB_CSV}, IDC_TAB_2);
     },
     FirstLineEnd, SHRINKS, 0, "\tone\r\n", {{"Tab", 8}}, {}},
    {"WrapColumn", false, 2, IDC_FORM_COLUMN,
     [](DWORD, HWND page) {
       ChooseRadio(page, {IDC_FORM_SPECIFY, IDC_FORM_AUTO_ADJUST, IDC_FORM_MAX_COLUMN}, IDC_FORM_SPECIFY);
       SetDlgItemTextW(page, IDC_FORM_COLUMN, L"20");
     },
     FirstLineEnd, SHRINKS, 0, kLongLine, {{"Orikaeshi", 80}, {"AutoAdjustOrikaeshi", 0}}, {}},
    {"LineNumbers", false, 7, IDC_SHOW_LINE_NUMBER, [](DWORD, HWND page) { Click(page, IDC_SHOW_LINE_NUMBER); },
     TextStart, GROWS, 0, "one\r\n", {{"ShowLineNo", 0}}, {}},
    {"Ruler", false, 7, IDC_SHOW_RULER, [](DWORD, HWND page) { Click(page, IDC_SHOW_RULER); }, TextTop, GROWS, 0,
     "one\r\n", {{"Ruler", 0}}, {}},
    {"FoldingMargin", false, 13, IDC_FOLD_MARGIN, [](DWORD, HWND page) { Click(page, IDC_FOLD_MARGIN); }, TextStart,
     GROWS, 0, "one\r\n", {{"FoldingTwigBar", 0}}, {}},
    {"Background", false, 6, IDC_DESIGN_BACK,
     [](DWORD pid, HWND page) {
       HWND list = GetDlgItem(page, IDC_DESIGN_LIST);
       SendMessageW(list, LB_SETCURSEL, 0, 0);   // "Normal text"
       SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_DESIGN_LIST, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
       ChoosePaletteCell(pid, page, IDC_DESIGN_BACK, kPaletteCell);
     },
     Background, BECOMES, -1, "one\r\n", {}, {}},
    // The environment: the Window page's bars, in every window of every editor.
    // 130 "&Horizontal Scroll-bar" and 209 "&Vertical Scroll-bar".
    {"HorizontalScrollBar", true, 0, 130, [](DWORD, HWND page) { Click(page, 130); }, HorizontalBar, BECOMES, 1,
     kLongLine, {{"Orikaeshi", 200}, {"AutoAdjustOrikaeshi", 0}}, {{"HorzScroll", 0}}},
    {"VerticalScrollBar", true, 0, 209, [](DWORD, HWND page) { Click(page, 209); }, VerticalBar, BECOMES, 0,
     "one\r\n", {}, {{"VertScroll", 1}}},
};

const SeenCase& CaseNamed(const char* name) {
  for (const SeenCase& c : kCases)
    if (!strcmp(c.name, name)) return c;
  return kCases[0];
}

// The values of the test's configuration that the cases change, as stored.
std::string StoredConfig() {
  std::string all;
  HKEY config = OpenSettingsKey((std::string("Config\\") + kConfig).c_str(), 0);
  for (const char* name : {"FontPoint", "Tab", "ShowLineNo", "ColorSet"}) {
    uint8_t bytes[512] = {};
    int size = 0;
    ReadSettingBinary(config, name, bytes, sizeof bytes, &size);
    all += std::string(reinterpret_cast<char*>(bytes), size > 0 ? size : 0) + "|";
  }
  CloseSettingsKey(config);
  return all;
}

struct SeenParam {
  const SeenCase* c;
  int ending;
};

std::vector<SeenParam> Params() {
  std::vector<SeenParam> all;
  for (const SeenCase& c : kCases)
    for (int ending : {IDOK, kApplyWithoutSave, IDCANCEL})
      if (!(c.environment && ending == kApplyWithoutSave)) all.push_back({&c, ending});
  return all;
}

std::string ParamName(const ::testing::TestParamInfo<SeenParam>& info) {
  const char* ending = info.param.ending == IDOK ? "Ok" : info.param.ending == IDCANCEL ? "Cancel" : "ApplyWithoutSave";
  return std::string(info.param.c->name) + ending;
}

// Two editors on files of the test's own file type (so that no other test's configuration
// changes); the Env values a case changes are given back when it ends.
class SeenSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    BindEditorsRegistryTable();
    ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
    HKEY root = OpenSettingsKey(nullptr, 1);
    WriteSettingDword(root, "HangCheckVer", 0xFFFFFFFF);
    CloseSettingsKey(root);
  }
  // A value kept as it was, a missing one too (its default is the program's, which a stored
  // 0 would not be).
  void Keep(const char* name) {
    HKEY env = OpenSettingsKey("Env", 1);
    const DWORD kMissing = 0xDEADBEEF;
    const DWORD value = ReadSettingDword(env, name, kMissing);
    kept.push_back({name, value, value != kMissing});
    CloseSettingsKey(env);
  }
  void StartEditors(const char* text) {
    for (int i = 0; i < 2; ++i) {
      files[i] = WriteTempFile((std::wstring(L"tw_seen") + (i ? L"_b" : L"_a") + kExtension).c_str(), text);
      ASSERT_NO_FATAL_FAILURE(Launch(i));
    }
  }
  void Launch(int i) {
    Shown& w = windows[i];
    ASSERT_TRUE(w.editor.Start(L"\"" + files[i] + L"\""));
    w.frame = FindWindowOf(w.editor.pi.dwProcessId, L"Tarnwick32Class", 20000);
    ASSERT_NE(nullptr, w.frame) << "editor " << i << " " << WindowsOfProcess(w.editor);
    ASSERT_TRUE(WaitFor([&] { return (w.text = Child(w.frame, L"TW32CLIENT")) != nullptr; }, 10000));
  }
  void End(int i) {
    Shown& w = windows[i];
    if (!w.editor.pi.hProcess) return;
    TerminateProcess(w.editor.pi.hProcess, 0);
    w.editor.Wait(5000);
    CloseHandle(w.editor.pi.hProcess);
    CloseHandle(w.editor.pi.hThread);
    w.editor.pi = {};
  }
  void TearDown() override {
    for (int i = 0; i < 2; ++i) End(i);
    for (const std::wstring& f : files)
      if (!f.empty()) DeleteFileW(f.c_str());
    HKEY env = OpenSettingsKey("Env", 1);
    for (const KeptValue& v : kept) {
      if (v.present) WriteSettingDword(env, v.name, v.value);
      else RegistryApi.DeleteValue(env, v.name);
    }
    CloseSettingsKey(env);
  }
  // The value a window shows once it holds still: two readings alike.
  static int Steady(const Shown& w, Probe probe) {
    int last = probe(w), now = last;
    WaitFor([&] {
      Sleep(150);   // a window brought to the front paints before it is read again
      now = probe(w);
      const bool same = now == last;
      last = now;
      return same && now >= 0;
    }, 5000);
    return now;
  }
  static bool Seen(Effect effect, int before, int now, int value) {
    switch (effect) {
      case GROWS: return now > before;
      case SHRINKS: return now >= 0 && now < before;
      case BECOMES: return now == value;
      case CHANGES: return now >= 0 && now != before;
    }
    return false;
  }
  // The dialog opened from the window brought to the front, as a user opens it from its menu.
  HWND OpenDialog(const Shown& w, bool environment) {
    RECT client = {};
    GetClientRect(w.text, &client);
    EXPECT_TRUE(InFront(w.frame, w.text, {client.right / 2, client.bottom / 2})) << "the window came to the front";
    PostMessageW(w.frame, WM_COMMAND, environment ? CMD_ENVIRONMENT : CMD_FILETYPE_CONFIG, 0);
    HWND dialog = nullptr;
    WaitFor([&] {
      return (dialog = DialogOf(w.editor.pi.dwProcessId,
                                environment ? L"Environment" : L"Configration for each file type")) != nullptr;
    }, 10000);
    return dialog;
  }
  struct KeptValue {
    const char* name;
    DWORD value;
    bool present;
  };
  Shown windows[2];
  std::wstring files[2];
  std::vector<KeptValue> kept;
};

class SeenSettingsTable : public SeenSettings, public ::testing::WithParamInterface<SeenParam> {};

}  // namespace

// One control of one page: the window that opened the dialog shows the change at once on
// OK and "&Apply without save"; the other editor on the same file type shows it after OK
// (told by the dialog's broadcast), not after "&Apply without save" (this window only);
// Cancel changes nothing anywhere. An editor started again shows what was saved: the change
// after OK, the old state after the others.
TEST_P(SeenSettingsTable, TheOpenWindowsShowTheChange) {
  const SeenCase& c = *GetParam().c;
  const int ending = GetParam().ending;
  OwnConfiguration own(".twseen", kConfig);
  {
    HKEY config = OpenSettingsKey((std::string("Config\\") + kConfig).c_str(), 1);
    for (const auto& s : c.starts)
      if (s.name) WriteSettingDword(config, s.name, s.value);
    CloseSettingsKey(config);
  }
  for (const auto& s : c.env) {
    if (!s.name) continue;
    Keep(s.name);
    HKEY env = OpenSettingsKey("Env", 1);
    WriteSettingDword(env, s.name, s.value);
    CloseSettingsKey(env);
  }
  PreSelectedPage opensAt(c.page, c.environment ? "Env" : "Config");
  ASSERT_NO_FATAL_FAILURE(StartEditors(c.text));
  const int value = c.effect == BECOMES && c.value < 0 ? static_cast<int>(PaletteColor(kPaletteCell) & 0xFFFFFF) : c.value;
  int before[2];
  for (int i = 0; i < 2; ++i) {
    before[i] = Steady(windows[i], c.probe);
    ASSERT_FALSE(Seen(c.effect, before[i], before[i], value)) << "editor " << i << " shows it already: " << before[i];
  }

  const DWORD pid = windows[0].editor.pi.dwProcessId;
  HWND dialog = OpenDialog(windows[0], c.environment);
  ASSERT_NE(nullptr, dialog) << "the command opened the dialog";
  HWND page = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (page = PageWith(dialog, c.pageControl)) != nullptr; }, 5000)) << "the page";
  c.change(pid, page);
  PostMessageW(dialog, WM_COMMAND, ending, 0);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, 5000)) << "the dialog closed";

  const bool here = ending != IDCANCEL, everywhere = ending == IDOK;
  int now = -1;
  if (here) {
    EXPECT_TRUE(WaitFor([&] { return Seen(c.effect, before[0], now = c.probe(windows[0]), value); }, 10000))
        << "the window of the dialog shows " << now << " (was " << before[0] << ")";
  }
  if (everywhere) {
    EXPECT_TRUE(WaitFor([&] { return Seen(c.effect, before[1], now = c.probe(windows[1]), value); }, 10000))
        << "the other editor shows " << now << " (was " << before[1] << ")";
  } else {
    // Nothing reaches the other editor: it shows what it showed, once it had time to be told.
    EXPECT_EQ(before[1], Steady(windows[1], c.probe)) << "the other editor";
  }
  if (!here) {
    EXPECT_EQ(before[0], Steady(windows[0], c.probe)) << "Cancel left the window as it was";
  }

  // Started again, the editor shows what is stored.
  End(0);
  End(1);
  ASSERT_NO_FATAL_FAILURE(Launch(0));
  now = Steady(windows[0], c.probe);
  if (everywhere) {
    EXPECT_TRUE(Seen(c.effect, before[0], now, value)) << "after a restart: " << now << " (was " << before[0] << ")";
  } else {
    EXPECT_EQ(before[0], now) << "after a restart: nothing was stored";
  }
}
INSTANTIATE_TEST_SUITE_P(EachSetting, SeenSettingsTable, ::testing::ValuesIn(Params()), ParamName);

// Several pages of each dialog edited and Cancel: nothing is stored and no window shows any
// of it.
TEST_F(SeenSettings, CancelAfterSeveralPagesChangesNothing) {
  OwnConfiguration own(".twseen", kConfig);
  {
    HKEY config = OpenSettingsKey((std::string("Config\\") + kConfig).c_str(), 1);
    WriteSettingDword(config, "Tab", 8);
    WriteSettingDword(config, "ShowLineNo", 0);
    CloseSettingsKey(config);
  }
  for (const char* name : {"HorzScroll", "VertScroll"}) Keep(name);
  HKEY env = OpenSettingsKey("Env", 1);
  WriteSettingDword(env, "HorzScroll", 0);
  WriteSettingDword(env, "VertScroll", 1);
  CloseSettingsKey(env);
  ASSERT_NO_FATAL_FAILURE(StartEditors("\tone\r\n"));
  const Probe probes[] = {RowHeight, FirstLineEnd, TextStart, Background, HorizontalBar, VerticalBar};
  std::vector<int> before;
  for (Probe p : probes) before.push_back(Steady(windows[0], p));
  const std::string stored = StoredConfig();
  const DWORD pid = windows[0].editor.pi.dwProcessId;

  {
    PreSelectedPage opensAt(0);
    HWND dialog = OpenDialog(windows[0], false);
    ASSERT_NE(nullptr, dialog) << "the configuration dialog";
    HWND font = nullptr, tab = nullptr, showing = nullptr, design = nullptr;
    ASSERT_TRUE(WaitFor([&] {
      font = PageWith(dialog, FONT_SIZE_BOX);
      tab = PageWith(dialog, IDC_TAB_OTHER);
      showing = PageWith(dialog, IDC_SHOW_LINE_NUMBER);
      design = PageWith(dialog, IDC_DESIGN_BACK);
      return font && tab && showing && design;
    }, 5000)) << "the pages";
    CaseNamed("FontSize").change(pid, font);
    CaseNamed("TabWidth").change(pid, tab);
    CaseNamed("LineNumbers").change(pid, showing);
    CaseNamed("Background").change(pid, design);
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, 5000)) << "Cancel closed the dialog";
  }
  {
    PreSelectedPage opensAt(0, "Env");
    HWND dialog = OpenDialog(windows[0], true);
    ASSERT_NE(nullptr, dialog) << "the environment dialog";
    HWND page = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (page = PageWith(dialog, 130)) != nullptr; }, 5000)) << "the Window page";
    Click(page, 130);
    Click(page, 209);
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }, 5000)) << "Cancel closed the dialog";
  }
  for (size_t i = 0; i < before.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(before[i], Steady(windows[0], probes[i])) << "the window of the dialogs";
    EXPECT_EQ(before[i], Steady(windows[1], probes[i])) << "the other editor";
  }
  env = OpenSettingsKey("Env", 0);
  EXPECT_EQ(0u, ReadSettingDword(env, "HorzScroll", 9));
  EXPECT_EQ(1u, ReadSettingDword(env, "VertScroll", 9));
  CloseSettingsKey(env);
  EXPECT_EQ(stored, StoredConfig()) << "the configuration stored";
}

