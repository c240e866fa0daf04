// The editor's own windows reach the drawing state: the text window makes the fonts of
// its document's configuration when it stands, makes them again when another window
// saves a changed configuration, follows the document's encoding, and the document's
// text store measures through the window's width caches.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string.h>

#include "shell/AppShell.h"
#include "app/Program.h"
#include "shell/Charsets.h"
#include "platform/Messages.h"
#include "window/WindowView.h"
#include "config/Colors.h"
#include "config/ConfigChoice.h"
#include "config/FileTypeConfig.h"
#include "config/RegistryApi.h"
#include "config/SettingsStore.h"
#include "draw/DrawSession.h"
#include "draw/FontList.h"
#include "draw/WidthCache.h"
#include "highlight/ColorEngine.h"
#include "platform/tests/Boxes.h"
#include "app/tests/LocalInstance.h"
#include "edit/CaretLayer.h"
#include "edit/CaretMove.h"
#include "edit/CaretPlace.h"
#include "text/tests/TextTestSupport.h"
#include "window/WindowProcs.h"
#include "app/InstanceLife.h"

namespace {

#define IPA_MINCHO "IPA\x96\xbe\x92\xa9"                      // IPA明朝 in Shift-JIS
#define IPA_PGOTHIC "IPA P\x83\x53\x83\x56\x83\x62\x83\x4e"  // IPA Pゴシック

bool FaceInstalled(const char* face) {
  FontEnumState state = {};
  EnumerateFaceCharsets(&state, nullptr, face, -1);
  bool found = state.charsets.count > 0;
  FreeFaceList(&state);
  return found;
}

struct WindowView : ::testing::Test {
  BoxAnswers boxes{IDOK};
  std::unique_ptr<LocalInstance> local;
  EditorInstance* instance = nullptr;

  void SetUp() override {
    if (!FaceInstalled(IPA_MINCHO) || !FaceInstalled(IPA_PGOTHIC)) GTEST_SKIP() << "the IPA fonts are not installed";
    local = std::make_unique<LocalInstance>(LocalInstance::kAppObject, "TwTestWindowView");
    instance = local->get();
    ASSERT_TRUE(local->Ready());
  }
  void TearDown() override { local.reset(); }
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
  void OpenWindow() { ASSERT_TRUE(local->OpenWindow()); }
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
  EXPECT_EQ(WindowViewFollowEncoding(instance, doc.t, 1), 0) << "Shift-JIS: the font already fits";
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
  EXPECT_EQ(WindowViewFollowEncoding(instance, doc.t, 8), 1);  // European
  EXPECT_STREQ(instance->fontSet.faceName, IPA_PGOTHIC);
  EXPECT_EQ(instance->fontSet.charset, 0);
  EXPECT_EQ(doc.t->layout.codePage, 1252u);
  EXPECT_EQ(instance->flowRules.proportional, 1);
  EXPECT_EQ(instance->view.measureFont, instance->fontSet.viewFont);
  EXPECT_EQ(instance->textHost.measureTextWidth(&instance->textHost, "W", 1), GdiWidth(L"W"));
  doc.t->instance = &doc.host;
  instance->view.text = nullptr;
}

// The window's caret is bound with the view and follows the document shown; its host
// answers from the instance.
TEST_F(WindowView, TheCaretFollowsTheDocumentShown) {
  StoreFace(IPA_MINCHO, -16);
  OpenWindow();
  TestDoc doc;
  doc.t->instance = &instance->textHost;
  doc.AppendText("abc\ndefgh\n");
  WindowViewFollowEncoding(instance, doc.t, 1);
  TextView* caret = &instance->caret;
  EXPECT_EQ(caret->text, doc.t);
  EXPECT_EQ(caret->view, &instance->view);
  EXPECT_EQ(instance->caretHost.frameWindow, instance->hwndFrame);
  MoveCaretTo(caret, 1, 4, PLACE_SCROLL);
  CaretUp(caret, 1);
  EXPECT_EQ(caret->nRow, 0u);
  EXPECT_EQ(caret->nCol, 3) << "the end of the shorter line";
  CaretHost* host = &instance->caretHost;
  EXPECT_EQ(host->macroState(host), 0u);
  instance->macroRun.running = 1;
  instance->fRedrawFrozen = 1;
  EXPECT_EQ(host->macroState(host), (uint32_t)(CARET_MACRO_RUNNING | CARET_MACRO_SCREEN_OFF));
  instance->macroRun.running = 0;
  instance->fRedrawFrozen = 0;
  instance->nOverwriteMode = 1;
  EXPECT_EQ(host->overwriteMode(host), 1);
  instance->nOverwriteMode = 0;
  doc.t->instance = &doc.host;
  instance->view.text = nullptr;
  caret->text = nullptr;
}

// Keys in the text window reach the caret: a caret key that no assignment takes runs its
// built-in move through the frame's command handler; the focus makes and ends the caret,
// and the caret-pixel query answers the caret's point.
TEST_F(WindowView, CaretKeysInTheTextWindowMoveTheCaret) {
  StoreFace(IPA_MINCHO, -16);
  OpenWindow();
  TestDoc doc;
  doc.t->instance = &instance->textHost;
  std::string body = "abcdef\nxy\n";
  for (int i = 0; i < 120; ++i) body += "row " + std::to_string(i) + "\n";
  body += "end";
  doc.AppendText(body.c_str());
  WindowViewFollowEncoding(instance, doc.t, 1);
  TextView* caret = &instance->caret;
  ASSERT_GT(instance->view.geometry.visibleRows, 2);
  SetForegroundWindow(instance->hwndFrame);
  SetFocus(instance->hwndClient);
  ASSERT_EQ(GetFocus(), instance->hwndClient);
  EXPECT_TRUE(caret->fFocus);
  EXPECT_TRUE(caret->fCaretCreated) << "the focus makes the caret";

  BYTE keys[256] = {};
  auto press = [&](UINT vk, bool ctrl) {
    GetKeyboardState(keys);
    keys[VK_CONTROL] = ctrl ? 0x80 : 0;
    SetKeyboardState(keys);
    SendMessageW(instance->hwndClient, WM_KEYDOWN, vk, 1 | (MapVirtualKeyW(vk, MAPVK_VK_TO_VSC) << 16));
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
  };
  struct Step {
    UINT vk;
    bool ctrl;
    uint32_t row;
    int32_t col;
  };
  const uint32_t last = doc.t->store->lastRow;
  const int32_t lastLen = static_cast<int32_t>(RowLength(doc.t->store->lastEntry));
  const int32_t textEnd = lastLen >= 5 ? lastLen - 5 : lastLen;   // before "[EOF]"
  const Step steps[] = {
      {VK_END, false, 0, 6},    {VK_LEFT, false, 0, 5}, {VK_DOWN, false, 1, 2},   // the end of "xy"
      {VK_UP, false, 0, 5},     // the wanted column again
      {VK_HOME, false, 0, 0},   {VK_RIGHT, false, 0, 1},
      {VK_END, true, last, textEnd},
      {VK_RIGHT, false, last, textEnd},
      {VK_HOME, true, 0, 0},
  };
  for (const Step& step : steps) {
    press(step.vk, step.ctrl);
    EXPECT_EQ(caret->nRow, step.row) << "key " << step.vk << (step.ctrl ? " with Ctrl" : "");
    EXPECT_EQ(caret->nCol, step.col) << "key " << step.vk << (step.ctrl ? " with Ctrl" : "");
  }
  press(VK_NEXT, false);
  EXPECT_GT(instance->view.topRow, 0u) << "a page down scrolls";
  EXPECT_GT(caret->nRow, 0u);
  press(VK_PRIOR, false);
  EXPECT_EQ(instance->view.topRow, 0u);
  EXPECT_EQ(caret->nRow, 0u);

  press(VK_DOWN, false);
  POINT at = {};
  CaretPixelPos(caret, &at, 0, 0);
  const LRESULT packed = SendMessageW(instance->hwndClient, WMX_QUERY_CARET_PIXEL, 0, 0);
  EXPECT_EQ((int)(short)LOWORD(packed), at.x);
  EXPECT_EQ((int)(short)HIWORD(packed), at.y);
  EXPECT_GT(at.y, 0);

  SetFocus(nullptr);
  EXPECT_FALSE(caret->fFocus);
  EXPECT_FALSE(caret->fCaretCreated) << "losing the focus ends the caret";
  doc.t->instance = &doc.host;
  instance->view.text = nullptr;
  caret->text = nullptr;
}

// The text window paints the document it holds: a Japanese Shift-JIS text in the view
// font, a comment in the comment colour. The document reaches the window the way the
// open routine will hand it over (its store, its colouring state, its encoding).
TEST_F(WindowView, TheTextWindowPaintsItsDocument) {
  StoreFace(IPA_MINCHO, -16);
  OpenWindow();
  Live().HilightMode = 1;
  Live().HilightType = 5;   // C
  UpdateHilightTypeFlags(&instance->config.live);
  ColorEntry* colors = instance->config.live.further.EffectiveColors;
  const COLORREF back = colors[0].back, text = colors[0].text, comment = RGB(0, 140, 60);
  colors[3].text = comment;
  colors[3].back = back;
  ASSERT_NE(text, comment);

  const wchar_t* lines[] = {
      L"\u671D\u306E\u5149\u304C\u7A93\u304B\u3089\u5DEE\u3057\u8FBC\u3080\u3002",  // 朝の光が窓から差し込む。
      L"/* \u8272\u306E\u4ED8\u3044\u305F\u6CE8\u91C8 */ int x = 1;",               // /* 色の付いた注釈 */
      L"\uFF76\uFF85\u3068\uFF21\uFF22\uFF23\u3001\u300C\u8A18\u53F7\u300D\u3002",  // ｶﾅとＡＢＣ、「記号」。
  };
  std::string sjis;
  for (const wchar_t* line : lines) {
    char bytes[256];
    const int n = WideCharToMultiByte(932, 0, line, -1, bytes, sizeof bytes, nullptr, nullptr);
    ASSERT_GT(n, 1);
    sjis += std::string(bytes, static_cast<size_t>(n - 1)) + "\n";
  }
  TestDoc doc;
  doc.t->instance = &instance->textHost;
  doc.AppendText(sjis);
  ColorView colorView;
  InitColorView(&colorView, doc.t, &instance->config.live);
  WindowViewFollowEncoding(instance, doc.t, 1);
  InvalidateRect(instance->hwndClient, nullptr, FALSE);
  UpdateWindow(instance->hwndClient);

  // What the window shows, read back from its DC.
  RECT client;
  GetClientRect(instance->hwndClient, &client);
  const int width = client.right, height = client.bottom;
  HDC windowDc = GetDC(instance->hwndClient);
  HDC copy = CreateCompatibleDC(windowDc);
  HBITMAP bitmap = CreateCompatibleBitmap(windowDc, width, height);
  HGDIOBJ old = SelectObject(copy, bitmap);
  BitBlt(copy, 0, 0, width, height, windowDc, 0, 0, SRCCOPY);
  ReleaseDC(instance->hwndClient, windowDc);
  const int left = instance->view.leftMargin, pitch = instance->fontSet.rowPitch, cw = instance->fontSet.charWidth;
  const int h = instance->fontSet.rowHeight;
  const int top = instance->view.geometry.textAreaTop;  // below the ruler strip
  auto count = [&](int row, int fromColumn, int toColumn, auto match) {
    int n = 0;
    for (int y = top + row * pitch; y < top + row * pitch + h && y < height; ++y)
      for (int x = left + fromColumn * cw; x < left + toColumn * cw && x < width; ++x)
        n += match(GetPixel(copy, x, y) & 0xFFFFFF);
    return n;
  };
  auto ink = [&](COLORREF c) { return c != back; };
  auto is = [](COLORREF want) { return [want](COLORREF c) { return c == want; }; };
  EXPECT_GT(count(0, 0, 24, ink), 300) << "the first line";
  EXPECT_GT(count(2, 0, 22, ink), 250) << "the third line";
  EXPECT_GT(count(3, 0, 5, ink), 40) << "[EOF]";
  EXPECT_GT(count(1, 0, 20, is(comment)), 150) << "the comment in its colour";
  EXPECT_EQ(count(1, 0, 20, is(text)), 0);
  EXPECT_GT(count(1, 21, 31, is(text)), 40) << "the code after it in the normal colour";
  EXPECT_EQ(count(1, 21, 31, is(comment)), 0);
  EXPECT_EQ(count(6, 0, 40, ink), 0) << "below the text only the background";
  SelectObject(copy, old);
  DeleteObject(bitmap);
  DeleteDC(copy);

  instance->view.text = nullptr;
  FreeColorView(&colorView);
  doc.t->instance = &doc.host;
}

}  // namespace
