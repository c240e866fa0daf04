// The key-assignment dialog run for real on the test's thread: what it shows for a key,
// that choosing a command changes only its own copy until OK, that Cancel leaves the
// shared table byte for byte, and the KEY.TXT reference.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "config/CommandNames.h"
#include "config/KeyTable.h"
#include "dialogs/KeyAssignDialog.h"
#include "dialogs/tests/DialogsTestSupport.h"
#include "platform/tests/Boxes.h"

namespace {

std::wstring ItemText(HWND list, LRESULT index, UINT getLength, UINT getText) {
  const LRESULT n = SendMessageW(list, getLength, index, 0);
  if (n < 0) return L"";
  std::wstring text(static_cast<size_t>(n) + 1, L'\0');
  SendMessageW(list, getText, index, reinterpret_cast<LPARAM>(&text[0]));
  text.resize(static_cast<size_t>(n));
  return text;
}
std::wstring ListText(HWND dialog, int id, LRESULT index) { return ItemText(GetDlgItem(dialog, id), index, LB_GETTEXTLEN, LB_GETTEXT); }
std::wstring Selected(HWND dialog, int id) {
  return ListText(dialog, id, SendDlgItemMessageW(dialog, id, LB_GETCURSEL, 0, 0));
}
std::wstring Wide(const char* s) {
  WCHAR w[256];
  MultiByteToWideChar(CP_ACP, 0, s, -1, w, 256);
  return w;
}

// As a click would: the box's state flipped, the notice sent.
void Click(HWND dialog, int box) {
  const bool checked = IsDlgButtonChecked(dialog, box) == BST_CHECKED;
  CheckDlgButton(dialog, box, checked ? BST_UNCHECKED : BST_CHECKED);
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(box, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, box)));
}
// The list's item of that text selected and the notice sent; false when there is none.
bool Pick(HWND dialog, int list, const std::wstring& text, UINT notice = LBN_SELCHANGE) {
  const LRESULT at = SendDlgItemMessageW(dialog, list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(text.c_str()));
  if (at < 0) return false;
  SendDlgItemMessageW(dialog, list, LB_SETCURSEL, at, 0);
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(list, notice), reinterpret_cast<LPARAM>(GetDlgItem(dialog, list)));
  return true;
}
void PickGroup(HWND dialog, int group) {
  SendDlgItemMessageW(dialog, IDC_KEY_GROUP, CB_SETCURSEL, group, 0);
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_KEY_GROUP, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_KEY_GROUP)));
}

const int kCtrlShiftQ = KEYSLOT_ROW_CTRL_SHIFT + KEYROW_A + ('Q' - 'A');

class KeyAssignDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    block = kit.get()->shared.link.helper;
    WriteKeySlot(block, kCtrlShiftQ, CMD_SAVE);
    WriteKeySlot(block, KEYSLOT_F1 + 4, CMD_FIND_NEXT);   // F5
    const uint16_t iconCommand = CMD_NEW;   // the resident icon's double-click
    memcpy(block->keyEx, &iconCommand, 2);
    before.assign(reinterpret_cast<uint8_t*>(block), reinterpret_cast<uint8_t*>(block) + sizeof(TarnwickSharedMem));
  }
  bool Unchanged() const { return memcmp(before.data(), block, before.size()) == 0; }
  KitInstance kit;
  TarnwickSharedMem* block = nullptr;
  std::vector<uint8_t> before;
};

}  // namespace

// The key's command is shown in its group; choosing others while the dialog is open
// leaves the shared table alone, and Cancel drops them all.
TEST_F(KeyAssignDialogTest, ChoicesStayInTheCopyAndCancelLeavesTheTableByteForByte) {
  std::wstring shownFirst, shownAfterKey, defaultLine, alwaysAssignable;
  bool sharedUntouched = false, chosen = false;
  const std::wstring findName = Wide(CommandNameText(nullptr, CMD_FIND_NEXT, 0));
  BoxScript script({BoxDo(
                        [&](HWND d) {
                          shownFirst = Selected(d, IDC_KEY_LIST);
                          Pick(d, IDC_KEY_LIST, L"F4");
                          defaultLine = ListText(d, IDC_KEY_COMMANDS, 0);
                          Pick(d, IDC_KEY_LIST, L"F5");
                          shownAfterKey = Selected(d, IDC_KEY_COMMANDS);
                          // F5 to another command, then Shift+Ctrl+Q to one of another group
                          PickGroup(d, 0);
                          chosen = Pick(d, IDC_KEY_COMMANDS, Wide(CommandNameText(nullptr, CMD_OPEN, 0)));
                          Click(d, IDC_KEY_SHIFT);
                          Click(d, IDC_KEY_CTRL);
                          Pick(d, IDC_KEY_LIST, L"Shift+Ctrl+Q");
                          PickGroup(d, 9);
                          SendDlgItemMessageW(d, IDC_KEY_COMMANDS, LB_SETCURSEL, 3, 0);
                          SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDC_KEY_COMMANDS, LBN_SELCHANGE), 0);
                          alwaysAssignable = IsWindowEnabled(GetDlgItem(d, IDC_KEY_COMMANDS)) ? L"yes" : L"no";
                          sharedUntouched = Unchanged();
                        },
                        "choose commands"),
                    BoxPress(IDCANCEL)});
  EXPECT_EQ(IDCANCEL, RunKeyAssignDialog(kit.get()));
  script.Finish();
  EXPECT_TRUE(script.Done()) << script.Report();
  EXPECT_EQ(L"F1", shownFirst);
  const std::wstring f4Default =
      std::wstring(L"(Default:") + Wide(CommandNameText(nullptr, KEY_BUILTIN_F4, 0)) + L")";
  EXPECT_EQ(f4Default, defaultLine) << "an unassigned F4 names its built-in command";
  EXPECT_EQ(findName, shownAfterKey) << "F5's command is selected";
  EXPECT_EQ(L"yes", alwaysAssignable);
  EXPECT_TRUE(chosen);
  EXPECT_TRUE(sharedUntouched) << "the shared table changed while the dialog was open";
  EXPECT_TRUE(Unchanged()) << "Cancel left something behind";
}

// OK writes the choices into the shared table at once, marks it changed, and touches
// nothing else of the block.
TEST_F(KeyAssignDialogTest, OkWritesTheCopyOnce) {
  bool chosen = false;
  BoxScript script({BoxDo(
                        [&](HWND d) {
                          Pick(d, IDC_KEY_LIST, L"F5");
                          PickGroup(d, 0);
                          chosen = Pick(d, IDC_KEY_COMMANDS, Wide(CommandNameText(nullptr, CMD_OPEN, 0)));
                        },
                        "choose"),
                    BoxPress(IDOK)});
  EXPECT_EQ(IDOK, RunKeyAssignDialog(kit.get()));
  script.Finish();
  EXPECT_TRUE(script.Done()) << script.Report();
  EXPECT_TRUE(chosen) << "the Files group lists Open";
  EXPECT_EQ(CMD_OPEN, ReadKeySlot(block, KEYSLOT_F1 + 4));
  EXPECT_EQ(CMD_SAVE, ReadKeySlot(block, kCtrlShiftQ));
  uint32_t changed = 0;
  memcpy(&changed, &block->keyChanged, 4);
  EXPECT_EQ(1u, changed);
  // everything but the two words that changed is as it was
  std::vector<uint8_t> now(reinterpret_cast<uint8_t*>(block), reinterpret_cast<uint8_t*>(block) + before.size());
  const size_t f5 = 2 * (KEYSLOT_F1 + 4), flag = offsetof(TarnwickSharedMem, keyChanged);
  for (size_t i = 0; i < now.size(); ++i)
    if (!(i >= f5 && i < f5 + 2) && !(i >= flag && i < flag + 4)) {
      ASSERT_EQ(before[i], now[i]) << "byte " << i;
    }
}

// A key the system keeps offers only "Do not assign", with the group and list disabled;
// the resident icon's double-click offers its own short list.
TEST_F(KeyAssignDialogTest, KeptKeysAndTheResidentIcon) {
  std::wstring keptOnly, residentFirst;
  bool listOff = false, groupOff = false, residentGroupOff = false;
  LRESULT keptCount = 0, residentCount = 0;
  BoxScript script({BoxDo(
                        [&](HWND d) {
                          Click(d, IDC_KEY_EXTENDED);
                          if (IsDlgButtonChecked(d, IDC_KEY_EXTENDED) != BST_CHECKED) Click(d, IDC_KEY_EXTENDED);
                          Click(d, IDC_KEY_ALT);
                          Pick(d, IDC_KEY_LIST, L"Alt+Tab");
                          keptCount = SendDlgItemMessageW(d, IDC_KEY_COMMANDS, LB_GETCOUNT, 0, 0);
                          keptOnly = ListText(d, IDC_KEY_COMMANDS, 0);
                          listOff = !IsWindowEnabled(GetDlgItem(d, IDC_KEY_COMMANDS));
                          groupOff = !IsWindowEnabled(GetDlgItem(d, IDC_KEY_GROUP));
                          Click(d, IDC_KEY_ALT);
                          const LRESULT n = SendDlgItemMessageW(d, IDC_KEY_LIST, LB_GETCOUNT, 0, 0);
                          for (LRESULT i = 0; i < n; ++i) {
                            const std::wstring name = ListText(d, IDC_KEY_LIST, i);
                            if (name.find(L"Resident") == std::wstring::npos) continue;
                            Pick(d, IDC_KEY_LIST, name);
                            residentCount = SendDlgItemMessageW(d, IDC_KEY_COMMANDS, LB_GETCOUNT, 0, 0);
                            residentFirst = Selected(d, IDC_KEY_COMMANDS);
                            residentGroupOff = !IsWindowEnabled(GetDlgItem(d, IDC_KEY_GROUP));
                          }
                        },
                        "look at kept keys"),
                    BoxPress(IDCANCEL)});
  RunKeyAssignDialog(kit.get());
  script.Finish();
  EXPECT_TRUE(script.Done()) << script.Report();
  EXPECT_EQ(1, keptCount);
  EXPECT_EQ(L"Do not assign", keptOnly);
  EXPECT_TRUE(listOff);
  EXPECT_TRUE(groupOff);
  int count = 0;
  ResidentCommandList(&count);
  EXPECT_EQ(count, residentCount) << "the resident icon's list";
  EXPECT_EQ(Wide(CommandNameText(nullptr, CMD_NEW, 0)), residentFirst) << "its built-in double-click";
  EXPECT_TRUE(residentGroupOff);
  EXPECT_TRUE(Unchanged());
}

namespace {

// The first edit box inside a control (a combo box holds its edit as a child), or null.
HWND EditIn(HWND control) {
  if (!control) return nullptr;
  WCHAR cls[32] = L"";
  GetClassNameW(control, cls, 32);
  if (_wcsicmp(cls, L"Edit") == 0) return control;
  for (HWND child = GetWindow(control, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (HWND edit = EditIn(child)) return edit;
  return nullptr;
}
// The file-name box of a common file dialog (cmb13, or edt1).
HWND FileNameEdit(HWND dialog) {
  HWND edit = EditIn(GetDlgItem(dialog, 0x47C));
  return edit ? edit : EditIn(GetDlgItem(dialog, 0x480));
}
// Once the file dialog of that caption stands: the name typed into it and OK pressed.
BoxStep AnswerFileDialog(const wchar_t* caption, const std::string& path) {
  BoxStep step;
  step.what = "the file dialog";
  step.run = [caption, path](HWND box) {
    if (!box || !ReadBox(box).Holds(caption)) return false;
    HWND edit = FileNameEdit(box);
    if (!edit) return false;
    SetWindowTextA(edit, path.c_str());
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
    return true;
  };
  return step;
}

std::vector<uint8_t> FileBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  bytes.resize(GetFileSize(file, nullptr));
  DWORD read = 0;
  if (!bytes.empty()) ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
  CloseHandle(file);
  bytes.resize(read);
  return bytes;
}

}  // namespace

// "&Load..." reads a key file into the dialog's copy (the shipped DEFAULT.KEY, which says
// the extended keys are off) and "Sa&ve..." without the macros writes it back byte for byte;
// Cancel then leaves the shared table as it was.
TEST_F(KeyAssignDialogTest, AKeyFileLoadedAndSavedComesOutByteForByte) {
  char bin[MAX_PATH];
  GetModuleFileNameA(nullptr, bin, MAX_PATH);
  *strrchr(bin, '\\') = 0;
  const std::string shipped = std::string(bin) + "\\DEFAULT.KEY";
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string saved = std::string(temp) + "tw_keyassign_saved.KEY";
  DeleteFileA(saved.c_str());
  ASSERT_FALSE(FileBytes(shipped).empty()) << shipped;
  kit.get()->config.live.fields.env.NotCUA = 1;   // the box starts on; the file turns it off
  BoxAnswers boxes(IDNO);                         // no macros in the saved file
  int extendedAfterLoad = -1;
  BoxScript script({BoxDo([](HWND d) { PostMessageW(d, WM_COMMAND, IDC_KEY_LOAD, 0); }, "Load", L"Key assign"),
                    AnswerFileDialog(L"Load key-assign", shipped),
                    BoxDo(
                        [&](HWND d) {
                          extendedAfterLoad = IsDlgButtonChecked(d, IDC_KEY_EXTENDED);
                          PostMessageW(d, WM_COMMAND, IDC_KEY_SAVE, 0);
                        },
                        "Save", L"Key assign"),
                    AnswerFileDialog(L"Save key-assign", saved),
                    BoxUntil([&](HWND) { return boxes.Count() >= 1; }, "the macros question"),
                    BoxPress(IDCANCEL, L"Key assign")});
  EXPECT_EQ(IDCANCEL, RunKeyAssignDialog(kit.get()));
  script.Finish();
  EXPECT_TRUE(script.Done()) << script.Report();
  EXPECT_EQ(BST_UNCHECKED, extendedAfterLoad) << "the file's option byte turned the extended keys off";
  EXPECT_EQ("Do you want to save macro-registration too ?", boxes.Text(0));
  EXPECT_TRUE(FileBytes(shipped) == FileBytes(saved)) << "the saved file differs from the one loaded";
  EXPECT_TRUE(Unchanged()) << "Cancel after a load left the shared table as it was";
  DeleteFileA(saved.c_str());
}

TEST(KeyAssignLists, FindCommandInLists) {
  struct Case {
    int mode;
    uint16_t command;
    int found, group, position;
  } cases[] = {
      {0, CMD_NONE, 1, 0, 0},
      {0, CMD_OPEN, 1, 0, 2},
      {0, 0xFFF0, 0, -1, -1},          // in no group: nothing selected
      {1, CMD_GREP, 1, -1, 4},
      {1, CMD_SAVE, 0, -1, -1},        // not a command the resident icon may run
      {2, CMD_SAVE, 1, -1, 0},         // "Do not assign" whatever the slot holds
  };
  for (const Case& c : cases) {
    int group = 7, position = 7;
    EXPECT_EQ(c.found, FindCommandInLists(c.mode, c.command, &group, &position)) << c.mode << " " << c.command;
    EXPECT_EQ(c.group, group) << c.command;
    EXPECT_EQ(c.position, position) << c.command;
  }
}

// The reference lists an unassigned F4 with its built-in command, assigned keys with
// their commands, and the user menus under their titles.
TEST(KeyReference, KeysThenMenus) {
  std::vector<uint8_t> bytes(sizeof(TarnwickSharedMem));
  TarnwickSharedMem* block = reinterpret_cast<TarnwickSharedMem*>(bytes.data());
  WriteKeySlot(block, KEYSLOT_ROW_CTRL_SHIFT + KEYROW_A + ('Q' - 'A'), CMD_SAVE);
  // Menu3 "Tools": S|Save, a separator, O|Open; the right-click menu: C|Copy
  const uint32_t m3 = MenuRecordOffset(2);
  const uint16_t accels[] = {'S', 0xFFFF, 'O'}, commands[] = {CMD_SAVE, 1, CMD_OPEN};
  for (int i = 0; i < 3; ++i) {
    memcpy(block->keyTable + m3 + 2 * i, &accels[i], 2);
    memcpy(block->keyTable + m3 + 50 + 2 * i, &commands[i], 2);
  }
  memcpy(block->keyTable + HM_KEY_MENU_TITLES + 2 * 17, "Tools", 6);
  const uint16_t c = 'C', copy = CMD_COPY;
  memcpy(block->keyTable + MenuRecordOffset(RIGHT_CLICK_MENU), &c, 2);
  memcpy(block->keyTable + MenuRecordOffset(RIGHT_CLICK_MENU) + 50, &copy, 2);

  char path[MAX_PATH];
  GetTempPathA(MAX_PATH, path);
  strcat(path, "tw_keyref.txt");
  ASSERT_EQ(1, WriteKeyReferenceFile(block, 0, 0, path));
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, file);
  std::wstring text(32768, L'\0');
  DWORD read = 0;
  ReadFile(file, &text[0], static_cast<DWORD>(text.size() * 2), &read, nullptr);
  CloseHandle(file);
  DeleteFileA(path);
  text.resize(read / 2);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(L'\xFEFF', text[0]) << "UTF-16LE with its mark";
  auto has = [&](const std::wstring& line) { return text.find(line) != std::wstring::npos; };
  // F1-F3 have nothing to list: F4 is the first line
  EXPECT_TRUE(has(L"\xFEFF" L"F4 = (Default:" + Wide(CommandNameText(nullptr, KEY_BUILTIN_F4, 0)) + L")\r\n"));
  EXPECT_TRUE(has(L"\r\nShift+Ctrl+Q = " + Wide(CommandNameText(nullptr, CMD_SAVE, 0)) + L"\r\n"));
  EXPECT_FALSE(has(L"\r\nF5 = ")) << "an unassigned key without a built-in meaning";
  const std::wstring menu3 = L"\r\nMenu3:Tools\r\n  S|" + Wide(CommandNameText(nullptr, CMD_SAVE, 0)) +
                             L"\r\n  --------------------\r\n  O|" + Wide(CommandNameText(nullptr, CMD_OPEN, 0)) + L"\r\n";
  EXPECT_TRUE(has(menu3)) << "Menu3 under its title";
  EXPECT_FALSE(has(L"Menu1")) << "a menu without items is left out";
  const size_t right = text.find(L"\r\nRight Button\r\n  C|");
  EXPECT_NE(std::wstring::npos, right);
  EXPECT_GT(right, text.find(L"Menu3:Tools")) << "the right-click menu comes last";
}
