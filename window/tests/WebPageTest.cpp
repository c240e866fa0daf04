// A local web page browsed as a page in a real editor ("/wb page.html"): Tab and
// Shift+Tab step between its links, Return on a "#name" link jumps to the anchor and on a
// page link loads that page in the window. The page history as a table.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "webpage/WebPage.h"
#include "window/tests/KeyInput.h"
#include "window/tests/OnScreenEditor.h"

namespace {

// Drives a real editor, running as its own process, through a page with two links on one row and
// an anchor far below them. Configure writes the second page into the temp folder, where the first
// link leads, and Unconfigure deletes it. The tests send keys and commands to the window, then
// judge the outcome from outside by the caret position, the window title and the selection that a
// probe reads into a shared block.
class WebPage : public OnScreenEditor {
 protected:
  const char* DocumentName() override { return "tw-web-page.html"; }
  std::string DocumentText() override {
    std::string text =
        "<html><head><title>Links</title></head><body>"
        "<p>Start <a href=\"tw-web-next.html\">first</a> and <a href=\"#end\">second</a> end."
        "<p>filler</p>";
    // The filler rows keep the "#end" paragraph well below the links, so a jump there shows as a
    // larger caret y.
    for (int i = 0; i < 40; ++i) text += "<p>line</p>";
    return text + "<p id=\"end\">Last</p></body></html>";
  }
  std::wstring StartOptions() override { return L"/wb "; }
  void Configure() override {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    next_ = std::string(folder) + "tw-web-next.html";
    HANDLE file = CreateFileA(next_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    const char page[] = "<html><head><title>Next</title></head><body>Next page</body></html>";
    DWORD written = 0;
    // One byte less than the array, so the terminating zero stays out of the file.
    WriteFile(file, page, sizeof page - 1, &written, nullptr);
    CloseHandle(file);
  }
  void Unconfigure() override { DeleteFileA(next_.c_str()); }

  // Waits until either coordinate differs from the given point. The lambda stores each reading, so
  // the point returned is the one last compared.
  POINT CaretWhenMoved(POINT from) {
    POINT now = Caret();
    SettleUntil([&] { return (now = Caret()).x != from.x || now.y != from.y; });
    return now;
  }
  // Selects the word as a side effect, so the test starts again from the top before it counts
  // further Tabs. A negative unit count from the probe stands for no selection.
  std::wstring WordAtCaret() {
    SendMessageW(frame_, WM_COMMAND, CMD_SELECT_WORD, 0);
    if (CallInProcess(editor_.pi.hProcess, L"WindowTextProbe.dll", local_, "ReadSelection", nullptr) != 1)
      return L"<probe failed>";
    if (block_->selectionUnits < 0) return L"<none>";
    return std::wstring(block_->selection, static_cast<size_t>(block_->selectionUnits));
  }
  std::wstring Title() {
    WCHAR title[512] = L"";
    GetWindowTextW(frame_, title, 512);
    return title;
  }

  std::string next_;
};

TEST_F(WebPage, TabStepsBetweenLinksAndReturnFollowsThem) {
  const POINT top = Caret();
  Press({}, VK_TAB);
  const POINT first = CaretWhenMoved(top);
  Press({}, VK_TAB);
  const POINT second = CaretWhenMoved(first);
  EXPECT_EQ(second.y, first.y);
  EXPECT_GT(second.x, first.x);
  Press({VK_SHIFT}, VK_TAB);
  EXPECT_EQ(CaretWhenMoved(second).x, first.x) << "Shift+Tab goes back to the link before";
  EXPECT_EQ(WordAtCaret(), L"first");
  // From the top again: the second link, and Return on its "#end".
  auto fromTop = [&](int tabs) {
    SendMessageW(frame_, WM_COMMAND, CMD_TOP_OF_FILE, 0);
    POINT at = Caret();
    for (int i = 0; i < tabs; ++i) {
      Press({}, VK_TAB);
      // Each Tab is waited for before the next, since the following wait compares with this
      // position.
      at = CaretWhenMoved(at);
    }
    return at;
  };
  EXPECT_EQ(fromTop(2).x, second.x);
  EXPECT_EQ(WordAtCaret(), L"second");
  const POINT link = fromTop(2);
  Press({}, VK_RETURN);
  const POINT anchor = CaretWhenMoved(link);
  EXPECT_GT(anchor.y, second.y) << "\"#end\" jumps down to the page's anchor";
  EXPECT_NE(Title().find(L"tw-web-page.html"), std::wstring::npos) << "the same page";
  // The first link names another local page: it loads in this window.
  fromTop(1);
  Press({}, VK_RETURN);
  SettleUntil([&] { return Title().find(L"tw-web-next.html") != std::wstring::npos; });
  EXPECT_NE(Title().find(L"tw-web-next.html"), std::wstring::npos) << "the linked page loads in this window";
}

TEST(PageHistoryList, RecordsGoesBackAndDropsWhatFollows) {
  PageHistory list = {};
  InitPageHistory(&list);
  EXPECT_FALSE(CanGoBackPage(&list));
  // Addresses 0 to 20 go in; 0 falls out, so entry 0 holds 1 and entry 19 holds 20.
  for (int i = 0; i < 21; ++i) PushPage(&list, ("http://h/" + std::to_string(i)).c_str());
  EXPECT_EQ(list.count, PAGE_HISTORY_ENTRIES) << "the 21st drops the oldest";
  EXPECT_STREQ(list.entries[0].address, "http://h/1");
  EXPECT_EQ(list.current, 19);
  EXPECT_FALSE(CanGoForwardPage(&list));
  // From index 19 the first step back lands on 18, the second on 17.
  EXPECT_STREQ(GoBackPage(&list)->address, "http://h/19");
  EXPECT_STREQ(GoBackPage(&list)->address, "http://h/18");
  EXPECT_TRUE(CanGoForwardPage(&list));
  // With index 17 current, entries 18 and 19 are dropped and the new address takes slot 18, giving
  // 19 entries.
  PushPage(&list, "http://h/new");
  EXPECT_EQ(list.count, 19) << "the two newer entries went first";
  EXPECT_STREQ(list.entries[18].address, "http://h/new");
  EXPECT_FALSE(CanGoForwardPage(&list));
  list.busy = 1;
  PushPage(&list, "http://h/ignored");
  EXPECT_EQ(list.count, 19) << "nothing is recorded while a load is taken from the list";
  list.busy = 0;
  // At either end the same entry, and the index stays.
  list.current = 0;
  EXPECT_STREQ(GoBackPage(&list)->address, "http://h/1");
  EXPECT_EQ(list.current, 0);
  list.current = list.count - 1;
  EXPECT_STREQ(GoForwardPage(&list)->address, "http://h/new");
  EXPECT_EQ(list.current, list.count - 1);
  FreePageHistory(&list);
  EXPECT_EQ(list.count, 0);
}

}  // namespace
