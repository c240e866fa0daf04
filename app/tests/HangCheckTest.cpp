// The hang check of a new start, against a stand-in frame of this process that answers
// the ping as an editor frame (0) or the resident window (1) does, or too late. The hang
// dialog is answered inside its own loop when it comes up.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "shell/AppShell.h"
#include "app/Program.h"
#include "platform/Messages.h"
#include "app/tests/EditorTestSupport.h"
#include "app/tests/StandInFrame.h"
#include "config/RegistryApi.h"
#include "config/SettingsAccessors.h"
#include "config/SettingsStore.h"
#include "platform/tests/Boxes.h"
#include "app/tests/LocalInstance.h"

namespace {

enum Peer { kNoWindow, kAnswersZero, kAnswersOne, kAnswersLate };

// A frame that answers the ping with `answer`, after `delayMs`.
StandInFrame* PingAnswerer(LRESULT answer, DWORD delayMs) {
  return new StandInFrame([answer, delayMs](UINT m, WPARAM, LPARAM, LRESULT* result) {
    if (m != WMX_PING) return false;
    if (delayMs) Sleep(delayMs);
    *result = answer;
    return true;
  });
}

class HangCheck : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { BindEditorsRegistryTable(); }
  void TearDown() override { Write(0xFFFFFFFF); }
  static void Write(DWORD value) {
    HKEY key = OpenSettingsKey(nullptr, 1);
    WriteSettingDword(key, "HangCheckVer", value);
    CloseSettingsKey(key);
  }
};

// HangCheckVer: -1 the last start ended cleanly, 0x80000000 a frame came up, anything
// else (here 5: a start under way, five swap files open) a start that never stood.
TEST_F(HangCheck, ValueCommandLineAndPeerDecide) {
  struct Case {
    const char* name;
    DWORD value;
    const char* line;
    Peer peer;
    int button;          // the answer to the dialog when it comes
    bool dialog;         // the dialog is shown
    int result;          // 1 the start goes on
    DWORD valueAfter;
    int pendingAfter;    // this start armed or passed the check
  } cases[] = {
      {"clean last start", 0xFFFFFFFF, "", kNoWindow, IDNO, false, 1, 0, 1},
      {"a frame stood", 0x80000000, "", kNoWindow, IDNO, false, 1, 0x80000000, 0},
      {"/; re-arms, the open swap files still counted", 5, "/; a.txt", kNoWindow, IDNO, false, 1, 5, 1},
      {"/& skips", 5, "/&&z", kNoWindow, IDNO, false, 1, 5, 0},
      {"no window, No", 5, "", kNoWindow, IDNO, true, 0, 5, 0},
      {"no window, Yes", 5, "a.txt", kNoWindow, IDYES, true, 1, 5, 1},
      {"frame answers 0", 5, "", kAnswersZero, IDNO, false, 1, 5, 1},
      {"resident answers 1, No", 5, "", kAnswersOne, IDNO, true, 0, 5, 0},
      {"resident answers 1, Yes", 5, "", kAnswersOne, IDYES, true, 1, 5, 1},
      {"no answer in time", 5, "", kAnswersLate, IDNO, false, 1, 5, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(c.value);
    g_fHangCheckPending = 0;
    StandInFrame* peer = nullptr;
    if (c.peer == kAnswersZero) peer = PingAnswerer(0, 0);
    if (c.peer == kAnswersOne) peer = PingAnswerer(1, 0);
    if (c.peer == kAnswersLate) peer = PingAnswerer(0, 3000);
    if (peer) {
      ASSERT_NE(peer->window(), nullptr);
    }
    ASSERT_EQ(FindWindowW(L"Tarnwick32Class", nullptr), peer ? peer->window() : nullptr)
        << "another frame is on the desktop";
    DWORD start = GetTickCount();
    int result;
    bool shown;
    {
      BoxScript answering({}, BoxScript::AnswerEvery(c.button));
      result = RunHangCheck(c.line);
      answering.Finish();
      shown = !answering.Seen().empty();
      for (const SeenBox& box : answering.Seen())
        EXPECT_TRUE(box.Holds(L"&Icon module")) << "not the hang dialog: " << box.Text();
    }
    DWORD took = GetTickCount() - start;
    delete peer;
    EXPECT_EQ(shown, c.dialog);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(ReadHangCheckVer(), c.valueAfter);
    EXPECT_EQ(g_fHangCheckPending, c.pendingAfter);
    // A ping that is not answered is given up after a second, not waited out.
    if (c.peer == kAnswersLate) {
      EXPECT_LT(took, 2800u);
    }
  }
  g_fHangCheckPending = 0;
}

// The swap files editors hold open are counted in the low 16 bits; the marks of a start
// (0 under way, 0x80000000 a frame stood, -1 a clean start) leave that count as it is,
// since other editors still hold their files. -1 is written only while nothing is counted.
TEST_F(HangCheck, TheMarksOfAStartKeepTheCountOfOpenSwapFiles) {
  struct Case {
    const char* name;
    DWORD before;
    int mark;       // 0: none; 1: the mark written
    DWORD markValue;
    int delta;      // then the count moved by this
    DWORD after;
  } cases[] = {
      {"a file made after a clean start", 0xFFFFFFFF, 0, 0, 1, 0xFFFF0001},
      {"... and closed again", 0xFFFF0001, 0, 0, -1, 0xFFFFFFFF},
      {"a file made after a frame stood", 0x80000000, 0, 0, 1, 0x80000001},
      {"a start under way keeps two files", 0x80000002, 1, 0, 0, 0x00000002},
      {"its frame stands", 0x00000002, 1, 0x80000000, 0, 0x80000002},
      {"a clean mark with nothing counted", 0x00000000, 1, 0xFFFFFFFF, 0, 0xFFFFFFFF},
      {"a clean mark with three counted", 0x00000003, 1, 0xFFFFFFFF, 0, 0xFFFF0003},
      {"never below 0", 0x80000000, 0, 0, -1, 0x80000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(c.before);
    if (c.mark) WriteHangCheckMark(c.markValue);
    if (c.delta) AdjustSwapFileCount(c.delta);
    EXPECT_EQ(c.after, ReadHangCheckVer());
  }
}

// A run that ended without closing its swap files leaves their count in the low 16 bits:
// the next first start offers to delete the files left in the swap folder (here the
// program's folder) and clears the count either way.
TEST_F(HangCheck, ForcedEndOffersToDeleteLeftSwapFiles) {
  std::wstring left = BinFolder() + L"\\TARN0A1B.tmp";
  std::wstring other = BinFolder() + L"\\keep0A1B.tmp";
  struct Case {
    const char* name;
    DWORD value;
    bool fileLeft;
    int answer;
    bool asked;
    bool deleted;
    DWORD valueAfter;
  } cases[] = {
      {"ended cleanly", 0x80000000, true, IDYES, false, false, 0x80000000},
      {"never stood", 0xFFFFFFFF, true, IDYES, false, false, 0xFFFFFFFF},
      {"two left, Yes", 0x80000002, true, IDYES, true, true, 0x80000000},
      {"two left, No", 0x80000002, true, IDNO, true, false, 0x80000000},
      {"counted but no file", 0x00000003, false, IDYES, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::wstring& f : {left, other}) {
      if (!c.fileLeft && f == left) continue;
      HANDLE h = CreateFileW(f.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
      CloseHandle(h);
    }
    Write(c.value);
    BoxAnswers boxes(c.answer);
    LocalInstance instance(0);
    instance->config.live.fields.env.SpecialFlags = 1;  // swap files in the program's folder
    CheckForcedTermination(instance.get());
    EXPECT_EQ(boxes.Count(), c.asked ? 1u : 0u);
    for (const SeenBox& box : boxes.Seen()) EXPECT_TRUE(box.Holds(L"terminated by force")) << box.Text();
    EXPECT_EQ(GetFileAttributesW(left.c_str()) == INVALID_FILE_ATTRIBUTES, c.deleted || !c.fileLeft);
    EXPECT_NE(GetFileAttributesW(other.c_str()), INVALID_FILE_ATTRIBUTES) << "not a swap file";
    EXPECT_EQ(ReadHangCheckVer(), c.valueAfter);
    DeleteFileW(left.c_str());
    DeleteFileW(other.c_str());
  }
}

}  // namespace
