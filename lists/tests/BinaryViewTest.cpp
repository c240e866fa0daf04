#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include <vector>
#include "lists/BinaryView.h"
#include "highlight/ColorLookup.h"
#include "highlight/ColorView.h"
#include "lists/tests/ListTestSupport.h"
#include "text/TextStore.h"

namespace {

TEST(BinaryView, DecodeRows) {
  struct Case {
    const char* text;
    int caretColumn;
    const char* bytes;
    int caretByte;
  } const cases[] = {
      {"41 42 43", -1, "ABC", -1},
      {"414243", -1, "ABC", -1},
      {"41,42\t43", -1, "ABC", -1},
      {"41 42 4", -1, "AB", -1},          // an odd last digit is left unused
      {"4g1 x42", -1, "AB", -1},          // other characters are ignored
      {"61 62 63 64", 0, "abcd", 0},
      {"61 62 63 64", 3, "abcd", 1},
      {"61 62 63 64", 2, "abcd", 1},      // a blank: the byte of the next digit
      {"61 62 63 64", 4, "abcd", 1},      // the second digit of a byte
      {"61 62 6", 6, "ab", -1},           // the unused digit
  };
  for (const Case& k : cases) {
    uint8_t out[64];
    int caret = 99;
    int n = DecodeBinaryRow(k.text, (int)strlen(k.text), k.caretColumn, out, 64, &caret);
    EXPECT_EQ(k.bytes, std::string(reinterpret_cast<char*>(out), (size_t)n)) << k.text;
    EXPECT_EQ(k.caretByte, caret) << k.text << " caret " << k.caretColumn;
  }
}

// The address column keeps every significant digit of the document's largest address.
TEST(BinaryView, AddressesKeepTheirHighDigits) {
  struct Case {
    uint32_t row, lastRow;
    int width;
    const char* address;
  } const cases[] = {
      {0, 10, 5, "0000 "},        {1, 10, 5, "0010 "},        {4095, 4095, 5, "FFF0 "},
      {4096, 4096, 5, "10000 "},  {0, 4096, 5, "00000 "},     {4097, 70000, 5, "010010 "},
      {70000, 70000, 5, "111700 "}, {0x0FFFFFFF, 0x0FFFFFFF, 5, "FFFFFFF0 "}, {16, 20, 9, "00000100 "},
  };
  for (const Case& k : cases) {
    char out[32];
    int n = FormatBinaryAddress(k.row, k.lastRow, k.width, out, (int)sizeof out);
    EXPECT_EQ(std::string(k.address), std::string(out, (size_t)n)) << k.row << " of " << k.lastRow;
  }
  EXPECT_EQ(5, BinaryAddressWidth(0));
  EXPECT_EQ(9, BinaryAddressWidth(5));
}

struct BinaryFixture : ListFixture {
  uint32_t top = 0, visible = 30;
  int wordRights = 0;
  HFONT font = nullptr;
  explicit BinaryFixture(const std::string& dump) : ListFixture(".bin") {
    d.Load(dump);
    d.doc.t->encoding = 26;
    host.textWindowRows = [](ListHost* h, uint32_t* t, uint32_t* v) {
      BinaryFixture* f = static_cast<BinaryFixture*>(static_cast<ListFixture*>(h->context));
      *t = f->top;
      *v = f->visible;
    };
    host.caretWordRight = [](ListHost* h) {
      static_cast<BinaryFixture*>(static_cast<ListFixture*>(h->context))->wordRights++;
    };
    font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, NONANTIALIASED_QUALITY, FIXED_PITCH,
                       L"Courier New");
    // Black on white in the colour table's normal entry.
    if (const ColorEntry* normal = GetColorEntry(&d.view.colors, 0)) {
      const_cast<ColorEntry*>(normal)->text = 0x000000;
      const_cast<ColorEntry*>(normal)->back = 0xFFFFFF;
    }
    Make(CL_FUNCTIONS);
    if (control) SendMessageW(control, WM_SETFONT, (WPARAM)font, 0);
  }
  ~BinaryFixture() {
    if (control) DestroyWindow(control);
    control = nullptr;
    DeleteObject(font);
  }
};

// A document shown as binary gets the binary view; its keys run the text window's caret
// commands.
TEST(BinaryView, KeysRunTheCaretCommands) {
  BinaryFixture f("41 42 43\n44 45 46\n");
  ASSERT_NE(nullptr, f.control);
  EXPECT_EQ(CLIST_BINARY, f.c.kind);
  EXPECT_EQ(DLGC_WANTARROWS, SendMessageW(f.control, WM_GETDLGCODE, 0, 0));
  const UINT keys[] = {VK_UP, VK_DOWN, VK_RIGHT, VK_LEFT, VK_NEXT, VK_PRIOR, VK_HOME};
  for (UINT key : keys) SendMessageW(f.control, WM_KEYDOWN, key, 0);
  std::vector<std::string> want = {"command 14", "command 15", "command 18", "command 19", "command 25", "command 26"};
  EXPECT_EQ(want, f.calls);
}

// A click puts the caret at column 0 of the row under it and then one word on per data cell
// before the clicked one.
TEST(BinaryView, ClickMovesTheCaretByWords) {
  BinaryFixture f("41 42 43 44 45 46\n47 48 49\n");
  BINARY_VIEW* v = f.c.binaryView;
  ASSERT_NE(nullptr, v);
  int cw = v->charWidth, lh = v->lineHeight;
  int dataLeft = 2 + 5 * cw + 2;
  int x = dataLeft + 4 * cw + 1, y = 2 + lh + 1;   // the fifth cell of the second row
  SendMessageW(f.control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  ASSERT_EQ(1u, f.calls.size());
  EXPECT_EQ("move 1 0 mode 0", f.calls[0]);
  EXPECT_EQ(4, f.wordRights);
  EXPECT_EQ(0, f.beepOff);
}

// With the caret on the view's last line the view scrolls so that two lines stay below it.
TEST(BinaryView, TopRowKeepsAMarginBelowTheCaret) {
  std::string dump;
  for (int i = 0; i < 100; i++) dump += "00 01 02\n";
  BinaryFixture f(dump);
  BINARY_VIEW* v = f.c.binaryView;
  RECT client;
  GetClientRect(f.control, &client);
  int n = (client.bottom - 2) / v->lineHeight;
  ASSERT_GT(n, 4);
  struct Case {
    uint32_t top, caret, want;
  } const cases[] = {
      {0, 0, 0},
      {0, (uint32_t)n - 3, 0},
      {0, (uint32_t)n - 2, 1},
      {10, 10 + (uint32_t)n, 13},
      {10, 45, 10},   // outside the text window's rows: its top stands
  };
  for (const Case& k : cases) {
    f.top = k.top;
    f.caretRow = k.caret;
    EXPECT_EQ(k.want, BinaryViewTopRow(v, f.control)) << "caret " << k.caret;
  }
}

// The row "41 42 43" shows "ABC" beside its address, and the last row no end-of-file mark.
TEST(BinaryView, RowsShowTheirBytesAsCharacters) {
  BinaryFixture f("41 42 43\n");
  BINARY_VIEW* v = f.c.binaryView;
  f.caretRow = 5;   // no caret cell on the rows looked at
  RECT client;
  GetClientRect(f.control, &client);
  int width = client.right, height = client.bottom;
  HDC screen = GetDC(nullptr);
  HDC view = CreateCompatibleDC(screen), expected = CreateCompatibleDC(screen);
  HBITMAP a = CreateCompatibleBitmap(screen, width, height), b = CreateCompatibleBitmap(screen, width, height);
  ReleaseDC(nullptr, screen);
  HGDIOBJ oldA = SelectObject(view, a), oldB = SelectObject(expected, b);
  SendMessageW(f.control, WM_PRINTCLIENT, (WPARAM)view, PRF_CLIENT);

  // The same lines drawn by hand: the address, then one character per cell.
  RECT all = {0, 0, width, height};
  HBRUSH white = CreateSolidBrush(0xFFFFFF);
  FillRect(expected, &all, white);
  DeleteObject(white);
  SelectObject(expected, f.font);
  SetTextColor(expected, 0x000000);
  SetBkColor(expected, 0xFFFFFF);
  int cw = v->charWidth, lh = v->lineHeight;
  int dataLeft = 2 + 5 * cw + 2;
  TextOutA(expected, 2, 2, "0000 ", 5);
  const char* chars = "ABC";
  for (int i = 0; i < 3; i++) TextOutA(expected, dataLeft + i * cw, 2, chars + i, 1);
  TextOutA(expected, 2, 2 + lh, "0010 ", 5);   // the last row: its address, no bytes

  int differing = 0;
  for (int y = 0; y < 2 + 2 * lh && y < height; y++)
    for (int x = 0; x < dataLeft + 8 * cw && x < width; x++)
      if (GetPixel(view, x, y) != GetPixel(expected, x, y)) differing++;
  EXPECT_EQ(0, differing);
  SelectObject(view, oldA);
  SelectObject(expected, oldB);
  DeleteObject(a);
  DeleteObject(b);
  DeleteDC(view);
  DeleteDC(expected);
}

}  // namespace
