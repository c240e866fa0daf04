// The colour chooser: its palette cells by control id, and the chooser run for real on a
// swatch of a dialog of the test's own, in its palette and through the system colour
// dialog with the chooser's template (Wine's colour dialog takes custom templates).
#include <gtest/gtest.h>

#include "app/PaneHost.h"
#include "dialogs/ColorSwatch.h"
#include "explorerpane/PaneInterface.h"
#include "dialogs/DialogControls.h"
#include "dialogs/DialogIds.h"
#include "dialogs/tests/DialogsTestSupport.h"

namespace {

// Works the modal colour chooser from a second thread while the test's own thread is inside the
// call that opened it. Choose puts a start value on the swatch of a small dialog, starts a
// DialogDriver whose body finds the chooser by its caption, and then makes the call and joins the
// driver. The messages that end a chooser are posted, so the driver does not wait inside a window
// that is closing. The host services are worked the same way, and the palette numbering is tested
// with no window.
constexpr int kSwatchDialog = 920, kSwatch = 9201;

// TRUE for WM_INITDIALOG lets the dialog manager set the first focus; FALSE for the rest leaves
// the message to its default handling.
INT_PTR CALLBACK SwatchDialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

class ColorChooserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kSwatchDialog), nullptr, SwatchDialogProc, 0);
    ASSERT_NE(nullptr, dialog);
    ShowWindow(dialog, SW_SHOW);
  }
  void TearDown() override {
    // TearDown runs even after the assertion in SetUp has failed, so there may be no window to
    // destroy.
    if (dialog) DestroyWindow(dialog);
  }
  // The chooser on the swatch holding value; body works it from the driver's thread.
  uint32_t Choose(uint32_t value, DialogDriver::Body body) {
    // The value travels as the control's decimal text; FALSE writes it unsigned, so a set top bit
    // gives no minus sign.
    SetDlgItemInt(dialog, kSwatch, value, FALSE);
    // A body that leaves the chooser open fails, and the chooser is cancelled.
    DialogDriver driver([body](DialogDriver& d) {
      body(d);
      HWND left = nullptr;
      if (!d.WaitFor([&] { return (left = FindThreadDialog(d.dialogThread(), L"Choose color")) == nullptr; }, 5000,
                     "the chooser's end"))
        PostMessageW(left, WM_COMMAND, IDCANCEL, 0);
    });
    // Blocks in the chooser's modal loop until the driver's messages end it, so the driver must
    // already be running.
    const uint32_t chosen = ChooseColorDialog(kit.context(), dialog, kSwatch);
    // The failures are gathered on the driver's thread and may be read only after it has ended.
    driver.Join();
    EXPECT_EQ("", driver.failures());
    return chosen;
  }
  // Null after ten seconds without such a dialog; the bodies then leave without touching it.
  HWND WaitDialog(DialogDriver& d, const WCHAR* caption) {
    HWND found = nullptr;
    d.WaitFor([&] { return (found = FindThreadDialog(d.dialogThread(), caption)) != nullptr; }, 10000,
              "the colour dialog");
    return found;
  }
  KitInstance kit;
  HWND dialog = nullptr;
};

}  // namespace

TEST(PaletteCellTest, CellsAreNumberedInTwoRuns) {
  const struct {
    int control, index;
  } cells[] = {{486, 0}, {501, 15}, {502, -1}, {506, -1}, {507, -1}, {508, 16}, {539, 47}, {540, -1}, {485, -1}};
  // The first run is control - 486, up to 501; the second is control - 492, so 508 gives 16 and
  // 539 gives 47. The six controls between them are no cells.
  for (auto& c : cells) EXPECT_EQ(c.index, PaletteCellIndex(c.control)) << c.control;
  EXPECT_EQ(0u, PaletteColor(48));
}

TEST_F(ColorChooserTest, APaletteCellIsChosenAndCancelKeepsTheValue) {
  const uint32_t start = PaletteColor(3);
  const uint32_t chosen = Choose(start, [&](DialogDriver& d) {
    HWND chooser = WaitDialog(d, L"Choose color");
    if (!chooser) return;
    // Holds for a hidden edit as well as for one the dialog lacks, since a null window is not
    // visible.
    d.Check(!IsWindowVisible(GetDlgItem(chooser, IDC_COLOR_HEX)), "the palette alone");
    // Focus can be moved only by the dialog's own thread, so the request is posted; TRUE says that
    // the first parameter is the control's window.
    PostMessageW(chooser, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(chooser, 486 + 5)), TRUE);
    // OK answers the focused cell, so it must not be posted before the focus has arrived.
    d.WaitFor([&] { return ThreadFocus(d.dialogThread()) == GetDlgItem(chooser, 486 + 5); }, 5000, "the cell focused");
    PostMessageW(chooser, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(PaletteColor(5), chosen);

  const uint32_t kept = Choose(start, [&](DialogDriver& d) {
    if (HWND chooser = WaitDialog(d, L"Choose color")) PostMessageW(chooser, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(start, kept);
}

TEST_F(ColorChooserTest, AColourOutsideThePaletteGoesToTheSystemDialogWithTheTemplate) {
  const uint32_t start = RGB(1, 2, 3);   // in no cell
  const uint32_t chosen = Choose(start, [&](DialogDriver& d) {
    HWND chooser = WaitDialog(d, L"Choose color");
    if (!chooser) return;
    HWND hex = GetDlgItem(chooser, IDC_COLOR_HEX);
    d.Check(hex && IsWindowVisible(hex), "the template's own hexadecimal edit");
    d.Check(!IsWindowEnabled(GetDlgItem(chooser, IDC_COLOR_CREATE)), "no second way to the system dialog");
    SendMessageW(hex, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"203040"));
    // The blue edit showing 0x40 proves that the text was split into its parts before OK reads
    // them.
    d.WaitFor([&] { return GetDlgItemInt(chooser, IDC_COLOR_BLUE, nullptr, FALSE) == 0x40; }, 5000,
              "the red, green and blue edits from the hexadecimal one");
    PostMessageW(chooser, WM_COMMAND, IDOK, 0);
  });
  // The text reads red, green, blue, while RGB keeps red in the lowest byte: "203040" comes back
  // as 0x403020.
  EXPECT_EQ(static_cast<uint32_t>(RGB(0x20, 0x30, 0x40)), chosen);
}

// The panes' host services are the kit's: the colour slot answers the chooser's value, the
// font slot runs the font chooser.
TEST_F(ColorChooserTest, ThePanesHostServicesChooseWithTheKit) {
  ITsrTarnwick* services = CreateHostServices(kit.get());
  ASSERT_NE(nullptr, services);
  SetDlgItemInt(dialog, kSwatch, PaletteColor(3), FALSE);
  DialogDriver colours([&](DialogDriver& d) {
    HWND chooser = WaitDialog(d, L"Choose color");
    if (!chooser) return;
    PostMessageW(chooser, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(chooser, 486 + 7)), TRUE);
    d.WaitFor([&] { return ThreadFocus(d.dialogThread()) == GetDlgItem(chooser, 486 + 7); }, 5000, "the cell focused");
    PostMessageW(chooser, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(static_cast<int>(PaletteColor(7)), services->ChooseColorButton(dialog, kSwatch));
  colours.Join();
  EXPECT_EQ("", colours.failures());

  char face[32] = "";
  int tenths = 0;
  DialogDriver fonts([&](DialogDriver& d) {
    if (HWND chooser = WaitDialog(d, L"Font")) PostMessageW(chooser, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(1, services->ChooseFontDialog(dialog, face, &tenths));
  fonts.Join();
  EXPECT_EQ("", fonts.failures());
  EXPECT_NE('\0', face[0]) << "an empty face starts from the dialog font's";
  // The size is in tenths of a point, so 90 is 9 points.
  EXPECT_EQ(90, tenths) << "at 9 points";
  services->Release();
}
