// The file commands as a user drives them, in real editors on the display: keys typed into
// a file's window and Ctrl+S write it back in its own encoding, line ends and byte-order
// mark; Ctrl+O shows the open dialog, and a name typed there with Enter opens that file;
// Shift+Ctrl+S shows Save As, and a new name typed there writes the document under it.
// Every file on disk is compared byte for byte with what it must hold.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include <commctrl.h>

#include "app/tests/EditorProcessSupport.h"
#include "app/tests/ResidentTestSupport.h"
#include "config/CommandNumbers.h"
#include "app/tests/TypedEditorTest.h"
#include "config/SettingsStore.h"
#include "platform/tests/Boxes.h"

namespace {

using namespace typed;
using FileCommand = TypedEditorTest;

TEST_F(FileCommand, TypedAndSavedEachEncodingKeepsItsBytes) {
  struct Case {
    const wchar_t* name;
    std::string file, want;
  } cases[] = {
      {L"sjis.txt", "\x82\xA0\x82\xA2\x82\xA4\r\nend\r\n", "X\x82\xA0\x82\xA2\x82\xA4\r\nenZd\r\n"},
      {L"euc.txt", "\xB4\xC1\xBB\xFA\nend\n", "X\xB4\xC1\xBB\xFA\nenZd\n"},
      {L"utf16.txt", std::string("\xFF\xFE\x4B\x30\x6A\x30\r\0\n\0e\0n\0d\0\r\0\n\0", 18),
       std::string("\xFF\xFEX\0\x4B\x30\x6A\x30\r\0\n\0e\0n\0Z\0d\0\r\0\n\0", 22)},
      {L"cr.txt", "first\rend\r", "Xfirst\renZd\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(BoxUtf8(c.name));
    const std::wstring path = File(c.name, c.file);
    Editor editor;
    HWND frame = Start(editor, path, c.name);
    ASSERT_NE(frame, nullptr) << "the editor's window for the file did not stand";
    ASSERT_TRUE(KeysInto(frame, "ctrl+Home"));
    ASSERT_TRUE(TypeInto(frame, L"X"));
    ASSERT_TRUE(KeysInto(frame, "Down End Left"));
    ASSERT_TRUE(TypeInto(frame, L"Z"));
    ASSERT_TRUE(KeysInto(frame, "ctrl+s"));
    EXPECT_EQ(BytesOnceThey(path, c.want), c.want) << "typed and saved with Ctrl+S";
    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(editor.Wait(kWaitMs), 0u) << "the saved window closed without a question";
  }
}

// With the careful-memory switch ("SpecialFlags" 0x2000) every typed character passes the
// free-memory test the commands pass; where memory is left it is typed as without it.
TEST_F(FileCommand, WithTheFreeMemoryTestTypedTextStillGoesIn) {
  HKEY env = OpenSettingsKey("Env", 1);
  const DWORD kept = ReadSettingDword(env, "SpecialFlags", 0);
  WriteSettingDword(env, "SpecialFlags", kept | 0x2000);
  const std::wstring path = File(L"careful.txt", "end\r\n");
  Editor editor;
  HWND frame = Start(editor, path, L"careful.txt");
  WriteSettingDword(env, "SpecialFlags", kept);
  CloseSettingsKey(env);
  ASSERT_NE(frame, nullptr) << "the editor's window for the file did not stand";
  ASSERT_TRUE(KeysInto(frame, "ctrl+Home"));
  ASSERT_TRUE(TypeInto(frame, L"ab"));
  ASSERT_TRUE(KeysInto(frame, "ctrl+s"));
  EXPECT_EQ(BytesOnceThey(path, "abend\r\n"), "abend\r\n") << "typed with the free-memory test on";
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(editor.Wait(kWaitMs), 0u);
}

TEST_F(FileCommand, ANameTypedIntoTheOpenDialogOpensIt) {
  const std::wstring first = File(L"first.txt", "first file\r\n");
  const std::wstring second = File(L"second.txt", "\x93\xF1\x94\xD4\x96\xDA\r\nsecond file\r\n");
  Editor editor;
  HWND frame = Start(editor, first, L"first.txt");
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(KeysInto(frame, "ctrl+o"));
  SeenBox open = WaitForBoxOf(editor.pi.dwProcessId, {}, kWaitMs);
  ASSERT_NE(open.window, nullptr) << "Ctrl+O showed no open dialog;" << BoxesShownBy(editor.pi.dwProcessId);
  ASSERT_TRUE(TypeInto(open.window, second)) << "open dialog '" << open.Caption() << "'";
  ASSERT_TRUE(KeysInto(open.window, "Return"));
  HWND opened = FrameNaming(L"second.txt", kWaitMs);
  ASSERT_NE(opened, nullptr) << "the name typed into the open dialog did not open";
  EXPECT_EQ(ReadBytes(second), "\x93\xF1\x94\xD4\x96\xDA\r\nsecond file\r\n") << "opening changed the file";
  if (IsWindow(frame)) CloseEditorFrame(frame);
}

// The part dialog of the editor: the one of its windows captioned "Open part of file" that
// has the range's edits (the open dialog before it carries the same caption).
HWND PartDialogOf(DWORD pid) {
  HWND found = nullptr;
  WaitFor([&] { return (found = DialogOf(pid, L"Open part of file")) != nullptr && GetDlgItem(found, 1984); }, 15000);
  return found && GetDlgItem(found, 1984) ? found : nullptr;
}

std::wstring ItemText(HWND dialog, int id) {
  WCHAR text[100] = L"";
  GetDlgItemTextW(dialog, id, text, 100);
  return text;
}

// What the window holds, as Select all and Copy put it on the clipboard.
std::wstring CopiedDocument(HWND frame) {
  DWORD_PTR answer;
  SendMessageTimeoutW(frame, WM_COMMAND, CMD_SELECT_ALL, 0, SMTO_ABORTIFHUNG, 10000, &answer);
  SendMessageTimeoutW(frame, WM_COMMAND, CMD_COPY, 0, SMTO_ABORTIFHUNG, 10000, &answer);
  return ClipboardText();
}

// File > Open part of file: the open dialog in its part-of-file form, then the part dialog
// with a tenth of the file offered; a start typed there moves the track bar, and OK opens
// that part of the file (whole lines from the start, read only). The part field of the
// headline bar asks again over the range it holds, and the window reads the new one.
TEST_F(FileCommand, OpenPartOfFileReadsTheRangeChosenInThePartDialog) {
  std::string lines;
  char line[16];
  for (int i = 0; i < 2000; ++i) {
    snprintf(line, sizeof line, "L%04d\r\n", i);   // 7 bytes each: 14,000 in all
    lines += line;
  }
  const std::wstring first = File(L"first.txt", "first file\r\n");
  const std::wstring big = File(L"big-part.txt", lines);
  Editor editor;
  HWND frame = Start(editor, first, L"first.txt");
  ASSERT_NE(frame, nullptr);
  PostMessageW(frame, WM_COMMAND, CMD_OPEN_PART, 0);
  SeenBox open = WaitForBoxOf(editor.pi.dwProcessId, {}, kWaitMs);
  ASSERT_NE(open.window, nullptr) << "no open dialog;" << BoxesShownBy(editor.pi.dwProcessId);
  EXPECT_EQ(open.Caption(), "Open part of file") << "the open dialog in its part-of-file form";
  ASSERT_TRUE(TypeInto(open.window, big));
  ASSERT_TRUE(KeysInto(open.window, "Return"));
  HWND part = PartDialogOf(editor.pi.dwProcessId);
  ASSERT_NE(part, nullptr) << "no part dialog;" << BoxesShownBy(editor.pi.dwProcessId);
  EXPECT_EQ(ItemText(part, 1986), L"14,000") << "the file's size";
  EXPECT_EQ(ItemText(part, 1984), L"0");
  EXPECT_EQ(ItemText(part, 1985), L"1,400") << "a tenth of the file offered";
  EXPECT_EQ(IsDlgButtonChecked(part, 1634), BST_CHECKED) << "Target";
  EXPECT_EQ(IsDlgButtonChecked(part, 2002), BST_CHECKED) << "Line alignment";
  EXPECT_EQ(IsDlgButtonChecked(part, 2157), BST_CHECKED) << "Read only";
  HWND track = GetDlgItem(part, 1983);
  SendMessageW(GetDlgItem(part, 1984), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"7000"));
  EXPECT_TRUE(WaitFor([&] { return SendMessageW(track, TBM_GETPOS, 0, 0) == 5000; }, 5000))
      << "the thumb at the middle for the middle byte: " << SendMessageW(track, TBM_GETPOS, 0, 0);
  EXPECT_EQ(SendMessageW(track, TBM_GETSELEND, 0, 0), 6000) << "the range's end";
  PostMessageW(part, WM_COMMAND, IDOK, 0);
  HWND opened = FrameNaming(L"big-part.txt", kWaitMs);
  ASSERT_NE(opened, nullptr) << "the part did not open";
  EXPECT_TRUE(WaitFor([&] { return Title(opened).find(L"(Part of file)") != std::wstring::npos; }, kWaitMs))
      << BoxUtf8(Title(opened));
  std::wstring text = CopiedDocument(opened);
  EXPECT_EQ(text.substr(0, 7), L"L1000\r\n") << "the part begins at the chosen byte";
  EXPECT_NE(text.find(L"L1199"), std::wstring::npos) << "1,400 bytes: 200 lines";
  EXPECT_EQ(text.find(L"L1201"), std::wstring::npos);

  // The headline bar's part field (at its left end) asks over the range the window holds.
  HWND bar = nullptr;
  std::string children;
  for (HWND c = GetWindow(opened, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    WCHAR cls[64];
    GetClassNameW(c, cls, 64);
    RECT cr;
    GetWindowRect(c, &cr);
    children += " " + BoxUtf8(cls) + (IsWindowVisible(c) ? "+" : "-") + std::to_string(cr.bottom - cr.top);
  }
  for (HWND c = FindWindowExW(opened, nullptr, L"Static", nullptr); c; c = FindWindowExW(opened, c, L"Static", nullptr))
    if (IsWindowVisible(c)) bar = c;
  ASSERT_NE(bar, nullptr) << "no headline bar over a part of a file:" << children;
  RECT r;
  GetClientRect(bar, &r);
  PostMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(6, r.bottom / 2));
  PostMessageW(bar, WM_LBUTTONUP, 0, MAKELPARAM(6, r.bottom / 2));
  HWND again = PartDialogOf(ProcessOf(opened));
  ASSERT_NE(again, nullptr) << "the part field asked nothing;" << BoxesShownBy(ProcessOf(opened));
  EXPECT_EQ(ItemText(again, 1984), L"7,000") << "the range the window holds";
  EXPECT_EQ(ItemText(again, 1985), L"1,400");
  SendMessageW(GetDlgItem(again, 1984), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"0"));
  PostMessageW(again, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(WaitFor([&] { return CopiedDocument(opened).substr(0, 7) == L"L0000\r\n"; }, kWaitMs))
      << "the window read the new range";
  CloseEditorFrame(opened);
  if (IsWindow(frame)) CloseEditorFrame(frame);
}

TEST_F(FileCommand, SaveAsWritesTheDocumentUnderTheTypedName) {
  const std::wstring second = File(L"second.txt", "\x93\xF1\x94\xD4\x96\xDA\r\nsecond file\r\n");
  const std::wstring saved = File(L"saved as.txt", "");
  Editor editor;
  HWND frame = Start(editor, second, L"second.txt");
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(KeysInto(frame, "ctrl+Home"));
  ASSERT_TRUE(TypeInto(frame, L"Y"));
  ASSERT_TRUE(KeysInto(frame, "shift+ctrl+s"));
  SeenBox dialog = WaitForBoxOf(editor.pi.dwProcessId, {}, kWaitMs);
  ASSERT_NE(dialog.window, nullptr) << "Shift+Ctrl+S showed no save dialog;" << BoxesShownBy(editor.pi.dwProcessId);
  ASSERT_TRUE(KeysInto(dialog.window, "ctrl+a")) << "save dialog '" << dialog.Caption() << "'";
  ASSERT_TRUE(TypeInto(dialog.window, saved));
  ASSERT_TRUE(KeysInto(dialog.window, "Return"));
  const std::string want = "Y\x93\xF1\x94\xD4\x96\xDA\r\nsecond file\r\n";
  EXPECT_EQ(BytesOnceThey(saved, want), want) << "Save As wrote the document under the typed name";
  EXPECT_EQ(ReadBytes(second), "\x93\xF1\x94\xD4\x96\xDA\r\nsecond file\r\n") << "Save As changed the file it was opened from";
  EXPECT_NE(FrameNaming(L"saved as.txt", kWaitMs), nullptr) << "the window did not take the new name";
  CloseEditorFrame(frame);
}

// Save As with the dialog's encoding left at its automatic choice keeps the document's own
// encoding when the file type names none: a JIS or EUC document is not turned into Shift-JIS.
TEST_F(FileCommand, SaveAsWithTheAutomaticEncodingKeepsTheDocumentsOwn) {
  struct Case {
    const wchar_t* name;
    const wchar_t* savedName;
    std::string file, want;
  } cases[] = {
      {L"jis.txt", L"jis saved.txt", "\x1B$B$\"$$\x1B(B\r\nend\r\n", "Y\x1B$B$\"$$\x1B(B\r\nend\r\n"},
      {L"euc.txt", L"euc saved.txt", "\xB4\xC1\xBB\xFA\nend\n", "Y\xB4\xC1\xBB\xFA\nend\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(BoxUtf8(c.name));
    const std::wstring path = File(c.name, c.file);
    const std::wstring saved = File(c.savedName, "");
    Editor editor;
    HWND frame = Start(editor, path, c.name);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(KeysInto(frame, "ctrl+Home"));
    ASSERT_TRUE(TypeInto(frame, L"Y"));
    ASSERT_TRUE(KeysInto(frame, "shift+ctrl+s"));
    SeenBox dialog = WaitForBoxOf(editor.pi.dwProcessId, {}, kWaitMs);
    ASSERT_NE(dialog.window, nullptr) << "Shift+Ctrl+S showed no save dialog;" << BoxesShownBy(editor.pi.dwProcessId);
    ASSERT_TRUE(KeysInto(dialog.window, "ctrl+a"));
    ASSERT_TRUE(TypeInto(dialog.window, saved));
    ASSERT_TRUE(KeysInto(dialog.window, "Return"));
    EXPECT_EQ(BytesOnceThey(saved, c.want), c.want) << "Save As changed the document's encoding"
                                                    << BoxesShownBy(editor.pi.dwProcessId);
    CloseEditorFrame(frame);
    EXPECT_EQ(editor.Wait(kWaitMs), 0u);
  }
}

}  // namespace
