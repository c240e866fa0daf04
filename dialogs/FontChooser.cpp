/*
 * Runs the chooser as a modal dialog around one heap-allocated record that holds a font set, a
 * face and a size. FontChooserDialog copies the caller's values in, the dialog procedure edits
 * them there, and they are copied back when the dialog ends with IDOK. The charsets and sizes are
 * listed for the selected face, so a change of face refills both. The face list is freed while the
 * dialog is destroyed, the view fonts after it has ended.
 */
#include "dialogs/FontChooser.h"

#include <stdio.h>
#include <string.h>

#include "dialogs/DialogIds.h"
#include "shell/AppShell.h"
#include "shell/DialogFont.h"
#include "shell/EditorInstance.h"
#include "draw/FontList.h"
#include "draw/FontSet.h"
#include "platform/CheckedAlloc.h"
#include "platform/InternalText.h"

namespace {

struct FontChoice {
  CFontSet set;
  char face[FONT_FACE_BYTES];
  // The size in two parts: 125 tenths is points 12 and tenths 5, joined again as 5 + 12 * 10.
  int points, tenths;
};

// Needs the face selection to be in the set already. The charset selection is taken before the
// sizes are filled from the same set.
void FillSizes(FontChoice* choice, HWND dialog) {
  FillCharsetList(&choice->set, dialog, nullptr);
  CharsetListSelection(&choice->set, dialog, FONT_CHARSET_LIST);
  FillFontSizeCombo(&choice->set, dialog, nullptr);
}

INT_PTR CALLBACK FontChooserProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    // Null until WM_INITDIALOG has stored it, as some messages come earlier.
    auto* choice = reinterpret_cast<FontChoice*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
      case WM_INITDIALOG: {
        choice = reinterpret_cast<FontChoice*>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        char size[24];
        if (choice->tenths) snprintf(size, sizeof size, "%d.%d", choice->points, choice->tenths);
        else snprintf(size, sizeof size, "%d", choice->points);
        FontListRequest request = {};
        request.proportionalAllowed = 1;
        request.charset = -1;
        request.faceName = choice->face;
        request.sizeText = size;
        FillFaceList(&choice->set, dialog, &request);
        FillSizes(choice, dialog);
        SetDlgItemTextA(dialog, FONT_SIZE_BOX, size);
        SetFocus(GetDlgItem(dialog, FONT_FACE_LIST));
        // FALSE keeps the focus set here; TRUE would let the dialog manager choose the control.
        return FALSE;
      }
      case WM_COMMAND:
        if (!choice) return FALSE;
        if (LOWORD(wParam) == FONT_FACE_LIST && HIWORD(wParam) == LBN_SELCHANGE) {
          FaceListSelection(&choice->set, dialog, FONT_FACE_LIST);
          // The size text is kept across the refill of the combo and put back.
          char size[24];
          GetDlgItemTextA(dialog, FONT_SIZE_BOX, size, sizeof size);
          FillSizes(choice, dialog);
          SetDlgItemTextA(dialog, FONT_SIZE_BOX, size);
          return TRUE;
        }
        if (LOWORD(wParam) == IDOK) {
          FaceListSelection(&choice->set, dialog, FONT_FACE_LIST);
          int charset = -1;
          char face[FONT_FACE_BYTES] = "";
          GetSelectedFace(&choice->set, face, &charset);
          // Without a selected face the former one stays.
          if (face[0]) lstrcpynA(choice->face, face, sizeof choice->face);
          int fraction = 0;
          choice->points = GetDlgItemDecimal(dialog, FONT_SIZE_BOX, &fraction, 1, 1000);
          choice->tenths = fraction % 10;
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        }
        return FALSE;
      case WM_DESTROY:
        if (choice) FreeFaceList(&choice->set.enumeration);
        return FALSE;
      default:
        return FALSE;
    }
  } catch (...) {
    // An exception must not pass through the system's callback frames.
    return FALSE;
  }
}

}  // namespace

bool FontChooserDialog(EditorInstance* instance, HWND owner, char* face, int* tenths) {
  if (!instance || !face || !tenths) return false;
  auto* choice = static_cast<FontChoice*>(TW_ALLOC(LPTR, sizeof(FontChoice)));
  if (!choice) return false;
  InitFontSet(&choice->set, instance, 1, &instance->config.live);
  lstrcpynA(choice->face, face, sizeof choice->face);
  choice->points = *tenths / 10;
  choice->tenths = *tenths % 10;
  if (!choice->face[0]) {
    if (HFONT font = CreateDialogFont(instance, 9, 0, nullptr)) {
      LOGFONTW logFont = {};
      GetObjectW(font, sizeof logFont, &logFont);
      WideToInternalN(choice->face, logFont.lfFaceName, sizeof choice->face);
      DeleteObject(font);
    }
    choice->points = 9;
    choice->tenths = 0;
  }
  const INT_PTR answer =
      AppDialogBoxOwnerParam(instance, IDD_FONT_CHOOSER, owner, FontChooserProc, reinterpret_cast<LPARAM>(choice));
  const bool ok = answer == IDOK;
  if (ok) {
    lstrcpynA(face, choice->face, FONT_FACE_BYTES);
    *tenths = choice->tenths + choice->points * 10;
  }
  // Must come before the free, since the set lies inside the record.
  ReleaseViewFonts(&choice->set, nullptr, nullptr);
  TW_FREE(choice);
  return ok;
}
