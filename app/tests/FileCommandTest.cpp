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

#include "app/tests/EditorProcessSupport.h"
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
