/*
 * Lets the user choose an encoding, a line ending and a byte-order mark setting, and keeps them in
 * two fields of the live Env record. One byte holds the encoding number in bits 0-5 and the line
 * ending in bits 6-7; the other field holds the row of the mark combo. WM_INITDIALOG turns the
 * fields into combo rows through two tables and IDOK turns the rows back through the same tables,
 * so table order and row order must agree. The fields are written at IDOK alone.
 */
#include "dialogs/DefaultEncodingDialog.h"

#include <initializer_list>

#include "config/SettingsRecord.h"
#include "dialogs/DialogControls.h"
#include "dialogs/DialogIds.h"
#include "dialogs/EnvPageKit.h"
#include "dialogs/Help.h"
#include "dialogs/PagedDialog.h"
#include "dialogs/SettingsContext.h"
#include "dialogs/SmallDialogIds.h"
#include "files/FileDialogIds.h"
#include "files/HistoryCombo.h"
#include "platform/InternalText.h"
#include "platform/TextUtil.h"
#include "shell/DialogRunners.h"

// Entry i is the number behind row i of the combo, in step with kEncodingNames. A number must stay
// below 64, the room it has in the stored byte.
const uint8_t kDefaultEncodingNumbers[DEFAULT_ENCODING_CHOICES] = {1,  3,  4,  2,  7,  5,  6,  8,  9,  10, 11, 12, 13,
                                                                   14, 15, 16, 17, 18, 19, 20, 21, 22, 24, 25, 27, 28};

// 26 answers true although the table above does not offer it.
bool EncodingHasBomChoice(int number) {
  switch (number) {
    case 2: case 5: case 6: case 7: case 26: case 27: case 28: return true;
    default: return false;
  }
}

namespace {

const char* const kEncodingNames[DEFAULT_ENCODING_CHOICES + 1] = {
    "Japanese(Shift-JIS)", "Japanese(EUC)", "Japanese(JIS)", "Unicode(UTF-16)", "Unicode(UTF-16,Big-Endian)",
    "Unicode(UTF-7)", "Unicode(UTF-8)", "European", "Simplified Chinese(GB2312)", "Traditional Chinese(Big-5)",
    "Hangul", "Hangul(Johab)", "East Europe", "Baltic", "Greek", "Russian", "Symbol", "Trukish", "Hebrew", "Arabic",
    "Thai", "Vietnamese", "OEM/DOS", "Other", "Unicode(UTF-32)", "Unicode(UTF-32,Big-Endian)", nullptr};
// The rows of "&Return : " and the line-ending bits (6-7 of the byte) each stands for.
const uint8_t kReturnBits[4] = {0x00, 0xC0, 0x40, 0x80};

// No selection counts as row 0, so the result can index the tables directly.
int Selected(HWND dialog, int combo) {
  const LRESULT at = SendDlgItemMessageW(dialog, combo, CB_GETCURSEL, 0, 0);
  return at == CB_ERR ? 0 : static_cast<int>(at);
}

void BomRule(HWND dialog) {
  EnableItem(dialog, IDC_DEFAULT_ENCODE_BOM, EncodingHasBomChoice(kDefaultEncodingNumbers[Selected(dialog, IDC_DEFAULT_ENCODE_KIND)]));
}

INT_PTR DefaultEncodingProc(SettingsContext* context, HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  EnvFields& env = LiveSettings(context)->fields.env;
  switch (message) {
    case WM_INITDIALOG: {
      BeginMsgFilterHook();
      AddComboTexts(dialog, IDC_DEFAULT_ENCODE_KIND, kEncodingNames);
      // A stored number that the table lacks leaves row 0 selected, and IDOK then stores 1.
      int row = 0;
      for (int i = 0; i < DEFAULT_ENCODING_CHOICES; ++i)
        if (kDefaultEncodingNumbers[i] == (env.DefaultEncode & 0x3F)) row = i;
      SendDlgItemMessageW(dialog, IDC_DEFAULT_ENCODE_KIND, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
      for (UINT id : {IDS_RETURN_AUTO, IDS_RETURN_CRLF, IDS_RETURN_LF, IDS_RETURN_CR}) {
        const char* const texts[] = {LoadResText(id), nullptr};
        AddComboTexts(dialog, IDC_DEFAULT_ENCODE_RETURN, texts);
      }
      // A stored 0xC2 splits into number 2, found at row 3 (UTF-16), and ending bits 0xC0, found
      // at row 1 (CRLF). IDOK joins the same two rows to 0xC2 again.
      int ending = 0;
      for (int i = 0; i < 4; ++i)
        if (kReturnBits[i] == (env.DefaultEncode & 0xC0)) ending = i;
      SendDlgItemMessageW(dialog, IDC_DEFAULT_ENCODE_RETURN, CB_SETCURSEL, static_cast<WPARAM>(ending), 0);
      static const char* const kBom[] = {"Auto", "ON", "OFF", nullptr};
      AddComboTexts(dialog, IDC_DEFAULT_ENCODE_BOM, kBom);
      SendDlgItemMessageW(dialog, IDC_DEFAULT_ENCODE_BOM, CB_SETCURSEL, env.DefaultEncodeOption <= 2 ? env.DefaultEncodeOption : 0, 0);
      for (int id : {IDC_DEFAULT_ENCODE_KIND, IDC_DEFAULT_ENCODE_RETURN, IDC_DEFAULT_ENCODE_BOM})
        SubclassComboDown(GetDlgItem(dialog, id));
      // The rule reads the encoding row, so it runs after the selection is set; CB_SETCURSEL sends
      // no CBN_SELCHANGE that would run it.
      BomRule(dialog);
      return TRUE;
    }
    case WM_DESTROY:
      EndMsgFilterHook();
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_DEFAULT_ENCODE_KIND:
          if (HIWORD(wParam) == CBN_SELCHANGE) BomRule(dialog);
          return TRUE;
        case IDC_PAGE_HELP:
          ShowHelp(context, 49375);
          return TRUE;
        case IDOK:
          env.DefaultEncode = static_cast<uint8_t>(kDefaultEncodingNumbers[Selected(dialog, IDC_DEFAULT_ENCODE_KIND)] |
                                                   kReturnBits[Selected(dialog, IDC_DEFAULT_ENCODE_RETURN) & 3]);
          // The row is stored even while the mark combo is disabled.
          env.DefaultEncodeOption = static_cast<uint8_t>(Selected(dialog, IDC_DEFAULT_ENCODE_BOM));
          EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

}  // namespace

INT_PTR OpenDefaultEncodingDialog(SettingsContext* context, HWND owner) {
  if (!context) return 0;
  return AppDialogBoxOwner(context->instance, IDD_DEFAULT_ENCODING, owner, PageWrapper<DefaultEncodingProc>);
}
