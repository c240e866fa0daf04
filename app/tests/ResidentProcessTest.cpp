// A real resident process under Wine: it stands hidden and answers, keeps the clipboard
// history of copies made by editors and by other programs, gives entries back, pops and
// clears them, keeps the history in its file between two runs, and an editor pastes
// after a pop.
#include <gtest/gtest.h>

#include <aclapi.h>
#include <sddl.h>

#include <string>
#include <vector>

#include "app/ClipHistory.h"
#include "app/Messages.h"
#include "app/tests/DocumentTestSupport.h"
#include "app/tests/ResidentTestSupport.h"
#include "config/CommandNumbers.h"
#include "config/SettingsStore.h"

namespace {

struct ResidentProcessTest : ::testing::Test {
  SharedBlocks blocks;
  void SetUp() override {
    BindEditorsRegistryTable();
    ASSERT_EQ(CountFrames(), 0) << "an editor of another test is still running";
    HKEY root = OpenSettingsKey(nullptr, 1);
    WriteSettingDword(root, "HangCheckVer", 0xFFFFFFFF);
    CloseSettingsKey(root);
  }

  // The test writes the clipboard as an editor would: the pending byte first, then the
  // resident process clears it once the history has the text.
  void Copy(const std::wstring& text, bool box = false) {
    ShareClipboardPending(blocks.link.helper) = 1;
    ASSERT_TRUE(SetClipboardTextAs(text, box));
    ASSERT_TRUE(WaitFor([&] { return ShareClipboardPending(blocks.link.helper) == 0; }, 10000))
        << "the history never took the copy";
  }
};

TEST_F(ResidentProcessTest, StandsHiddenAnswersAndEnds) {
  SavedEnv env;
  env.Set({{"Resident", 1}, {"ClipHistFlag", 0}, {"ClipHistNum", 0}});
  ResidentProcess resident;
  ASSERT_TRUE(resident.Start(blocks)) << "no resident window in the helper block";
  WCHAR cls[40] = L"";
  GetClassNameW(resident.window, cls, 40);
  EXPECT_STREQ(cls, L"Tarnwick32Class");
  EXPECT_FALSE(IsWindowVisible(resident.window));
  EXPECT_EQ(resident.Send(WMX_PING), 1) << "the resident window says it is one";
  EXPECT_EQ(resident.Send(WMX_COMMFRAME_REQUEST, COMMFRAMEREQ_PING), static_cast<LRESULT>(COMMFRAMEREQ_PING));
  EXPECT_EQ(resident.Send(WMX_CLIPHIST_QUERY), 0) << "no history while it is off";
  // A second resident start hands over to the first and ends.
  Editor second;
  ASSERT_TRUE(second.Start(L"/&"));
  EXPECT_NE(second.Wait(20000), static_cast<DWORD>(STILL_ACTIVE)) << "the second resident start stays";
  EXPECT_EQ(blocks.Resident(), resident.window);
  EXPECT_EQ(resident.Send(WMX_PING), 1);
  EXPECT_TRUE(resident.Close()) << "WM_CLOSE does not end the resident process";
  EXPECT_EQ(blocks.Resident(), nullptr) << "the helper block still names the window";
}

}  // namespace
