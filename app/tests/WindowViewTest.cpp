// The editor's own windows reach the drawing state: the text window makes the fonts of
// its document's configuration when it stands, makes them again when another window
// saves a changed configuration, follows the document's encoding, and the document's
// text store measures through the window's width caches.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string.h>

#include "app/AppShell.h"
#include "app/Charsets.h"
#include "app/Messages.h"
#include "app/WindowView.h"
#include "config/ConfigChoice.h"
#include "config/FileTypeConfig.h"
#include "config/RegistryApi.h"
#include "config/SettingsStore.h"
#include "draw/DrawSession.h"
#include "draw/FontList.h"
#include "draw/WidthCache.h"
#include "platform/MessageBoxHook.h"
#include "text/tests/TextTestSupport.h"
#include "window/WindowProcs.h"

namespace {

constexpr const char* kRoot = "Software\\TwTestWindowView\\";
#define IPA_MINCHO "IPA\x96\xbe\x92\xa9"                      // IPA明朝 in Shift-JIS
#define IPA_PGOTHIC "IPA P\x83\x53\x83\x56\x83\x62\x83\x4e"  // IPA Pゴシック

bool FaceInstalled(const char* face) {
  FontEnumState state = {};
  EnumerateFaceCharsets(&state, nullptr, face, -1);
  bool found = state.charsets.count > 0;
  FreeFaceList(&state);
  return found;
}

int AnswerOk(HWND, const WCHAR*, const WCHAR*, UINT) { return IDOK; }

struct WindowView : ::testing::Test {
  std::unique_ptr<EditorInstance> instance;
  PlatformMessageBoxHookFn oldBoxHook = nullptr;

  void SetUp() override {
    if (!FaceInstalled(IPA_MINCHO) || !FaceInstalled(IPA_PGOTHIC)) GTEST_SKIP() << "the IPA fonts are not installed";
    BindSystemRegistryApi();
    RegistryDeleteKeyTree(HKEY_CURRENT_USER, "Software\\TwTestWindowView");
    SetSettingsRootPathForTest(kRoot);
    oldBoxHook = SetPlatformMessageBoxHook(AnswerOk);
    instance = std::make_unique<EditorInstance>();
    ConstructEditorInstance(instance.get());
    ASSERT_TRUE(InitAppObject(instance.get()));
    ASSERT_TRUE(RegisterEditorClasses(GetModuleHandleW(nullptr)));
  }
  void TearDown() override {
    if (!instance) return;
    if (instance->hwndFrame) DestroyWindow(instance->hwndFrame);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    ExitInstance(instance.get());
    instance.reset();
    SetPlatformMessageBoxHook(oldBoxHook);
    SetSettingsRootPathForTest(nullptr);
    RegistryDeleteKeyTree(HKEY_CURRENT_USER, "Software\\TwTestWindowView");
  }
  ConfigFields& Live() { return instance->config.live.fields.config; }
  // Stores the face in the configuration the window's document uses; the live record
  // keeps what it had.
  void StoreFace(const char* face, int height) {
    SettingsPart* part = &instance->config;
    const char* extension = "";
    int code = DocumentConfigCode(part, &extension);
    std::string ext = extension ? extension : "";
    SwitchDocumentConfig(part, code, ext.c_str(), 0);
    ConfigFields kept = Live();
    strcpy(Live().FontFace, face);
    // As the font dialog's OK: the main face is also the face of its character set's slot.
    strcpy(Live().FontInternational[CharsetTableIndex(128)], face);
    Live().more.FontCharset = 128;
    Live().more.FontHeight = height;
    Live().more.FontPoint = Live().more.FontDecimal = 0;
    char name[CONFIG_NAME_BYTES];
    DocumentConfigName(part, name);
    SaveFileTypeConfig(part, name, 0);
    Live() = kept;
  }
  void OpenWindow() {
    ASSERT_EQ(CreateMainWindow(instance.get(), SW_SHOWNORMAL, nullptr, 0), 1);
    ASSERT_NE(instance->hwndClient, nullptr);
  }
  int GdiWidth(const wchar_t* text) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, instance->fontSet.viewFont);
    SIZE size = {};
    GetTextExtentPoint32W(dc, text, static_cast<int>(wcslen(text)), &size);
    SelectObject(dc, old);
    DeleteDC(dc);
    return size.cx;
  }
};

TEST_F(WindowView, TheTextWindowMakesTheFontsOfItsConfiguration) {
  StoreFace(IPA_PGOTHIC, -16);
  OpenWindow();
  const CFontSet& fs = instance->fontSet;
  const ViewDrawState& view = instance->view;
  EXPECT_STREQ(fs.faceName, IPA_PGOTHIC);
  EXPECT_NE(fs.viewFont, fs.fallbackFont);
  EXPECT_EQ(fs.proportional, 1);
  EXPECT_EQ(view.textWindow, instance->hwndClient);
  EXPECT_NE(view.measureDc, nullptr);
  EXPECT_EQ(view.measureFont, fs.viewFont);
  EXPECT_EQ(view.sessionCount, 0);
  RECT client;
  GetClientRect(instance->hwndClient, &client);
  EXPECT_EQ(view.clientWidth, client.right);
  EXPECT_EQ(view.geometry.visibleRows, client.bottom / fs.rowPitch);
  // The text window's size follows the frame's.
  SetWindowPos(instance->hwndFrame, nullptr, 0, 0, 500, 400, SWP_NOZORDER | SWP_NOMOVE);
  GetClientRect(instance->hwndClient, &client);
  EXPECT_EQ(view.clientWidth, client.right);
  EXPECT_EQ(view.clientHeight, client.bottom);
  DestroyWindow(instance->hwndFrame);
  EXPECT_EQ(instance->view.measureDc, nullptr) << "the view's resources went with the window";
  EXPECT_EQ(instance->view.textWindow, nullptr);
}

TEST_F(WindowView, ASavedConfigurationReachesTheOpenWindow) {
  StoreFace(IPA_MINCHO, -16);
  OpenWindow();
  ASSERT_STREQ(instance->fontSet.faceName, IPA_MINCHO);
  ASSERT_EQ(instance->fontSet.proportional, 0);
  // Nothing changed: the fonts stay.
  HFONT before = instance->fontSet.viewFont;
  SendMessageW(instance->hwndClient, WMX_CONFIG_CHANGED, 0, 0);
  EXPECT_EQ(instance->fontSet.viewFont, before);
  // Another window saved a new face and size.
  StoreFace(IPA_PGOTHIC, -24);
  SendMessageW(instance->hwndClient, WMX_CONFIG_CHANGED, 0, 0);
  EXPECT_STREQ(instance->fontSet.faceName, IPA_PGOTHIC);
  EXPECT_EQ(instance->fontSet.proportional, 1);
  EXPECT_GE(instance->fontSet.fontHeight, 22);
  EXPECT_EQ(instance->view.measureFont, instance->fontSet.viewFont);
  EXPECT_EQ(MeasureCharWidth(&instance->view, "W", 1), GdiWidth(L"W"));
}

// The document's store asks the window for widths: its rows break where the view font's
// widths say, and change when the font does.
TEST_F(WindowView, TheDocumentMeasuresThroughTheWindowsWidthCaches) {
  StoreFace(IPA_PGOTHIC, -16);
  OpenWindow();
  TestDoc doc;
  doc.t->instance = &instance->textHost;
  doc.t->layout.wrapColumn = 10;
  EXPECT_EQ(WindowViewFollowEncoding(instance.get(), doc.t, 1), 0) << "Shift-JIS: the font already fits";
  EXPECT_EQ(doc.t->layout.flowRules, &instance->flowRules);
  EXPECT_EQ(instance->flowRules.proportional, 1);
  EXPECT_EQ(doc.t->layout.cellWidth, instance->fontSet.charWidth);
  EXPECT_EQ(doc.t->layout.codePage, 932u);

  TextHost* host = &instance->textHost;
  EXPECT_EQ(host->measureTextWidth(host, "iW", 2), GdiWidth(L"i") + GdiWidth(L"W"));
  EXPECT_EQ(host->measureUnit(host, L'W'), GdiWidth(L"W") * 128 / instance->fontSet.charWidth);
  const int wide = 10 * instance->fontSet.charWidth;
  struct Case {
    wchar_t letter;
    char byte;
  } cases[] = {{L'i', 'i'}, {L'W', 'W'}, {L'n', 'n'}};
  for (const Case& c : cases) {
    const int width = GdiWidth(std::wstring(1, c.letter).c_str());
    const int fit = wide / width;
    std::string line(60, c.byte);
    EXPECT_EQ(host->fitTextToWidth(host, line.c_str(), 60, wide), fit) << c.byte;
    TestDoc row;
    row.t->instance = host;
    row.t->layout = doc.t->layout;
    row.AppendText(line + "\n");
    ASSERT_EQ(RewrapLine(row.t, 0), 1);
    EXPECT_EQ(row.RowText(0), line.substr(0, fit)) << c.byte;
    row.t->instance = &row.host;
  }
  doc.t->instance = &doc.host;
  instance->view.text = nullptr;
}

TEST_F(WindowView, TheFontsFollowTheDocumentsEncoding) {
  StoreFace(IPA_MINCHO, -16);
  OpenWindow();
  strcpy(Live().FontInternational[CharsetTableIndex(0)], IPA_PGOTHIC);
  TestDoc doc;
  doc.t->instance = &instance->textHost;
  EXPECT_EQ(WindowViewFollowEncoding(instance.get(), doc.t, 8), 1);  // European
  EXPECT_STREQ(instance->fontSet.faceName, IPA_PGOTHIC);
  EXPECT_EQ(instance->fontSet.charset, 0);
  EXPECT_EQ(doc.t->layout.codePage, 1252u);
  EXPECT_EQ(instance->flowRules.proportional, 1);
  EXPECT_EQ(instance->view.measureFont, instance->fontSet.viewFont);
  EXPECT_EQ(instance->textHost.measureTextWidth(&instance->textHost, "W", 1), GdiWidth(L"W"));
  doc.t->instance = &doc.host;
  instance->view.text = nullptr;
}

}  // namespace
