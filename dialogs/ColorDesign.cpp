#include "dialogs/ColorDesign.h"

#include <string.h>

#include <initializer_list>

#include "config/FileTypeConfig.h"
#include "config/SettingsRecord.h"
#include "dialogs/ConfigDialog.h"
#include "dialogs/ConfigDialogIds.h"
#include "dialogs/DialogControls.h"
#include "dialogs/PagedDialog.h"
#include "dialogs/SettingsContext.h"
#include "shell/DialogRunners.h"
#include "shell/EditorInstance.h"

const int kNormalBackgroundSlots[11] = {16, 18, 19, 27, 28, 29, 31, 32, 33, 35, 51};

namespace {

constexpr int kExConfig2ColorsAt = 6;

void Show(HWND dialog, int id, bool on, bool enable = true) {
  HWND w = GetDlgItem(dialog, id);
  if (!w) return;
  ShowWindow(w, on ? SW_SHOW : SW_HIDE);
  EnableWindow(w, on && enable ? TRUE : FALSE);
}

void CopyColorsOf(SettingsContext* context, const SettingsRecord* record) {
  const ConfigFields& c = record->fields.config;
  memcpy(context->colorWork, c.Colors, sizeof context->colorWork);
  EncodeColorTableKinds(context);
  context->curLineMode = c.more.UnderLine;
  context->curLineColor = c.CurLineColorEx;
  context->rulerColor = EncodeSwatchValue(SWATCH_KIND_TEXT, c.RulerColorEx);
  context->rulerBack = EncodeSwatchValue(SWATCH_KIND_BACK, c.RulerBackEx);
  memcpy(context->exConfig2Colors, c.more.ExConfig2 + kExConfig2ColorsAt, sizeof context->exConfig2Colors);
}

INT_PTR ColorResetProc(SettingsContext* context, HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      FillConfigCombo(context, dialog, nullptr);
      SendDlgItemMessageW(dialog, IDC_CONFIG_COMBO, CB_SETCURSEL, 0, 0);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        char name[CONFIG_NAME_BYTES];
        bool temporary = false;
        SettingsPart* part = context->settings;
        if (ComboConfigName(context, dialog, name, &temporary)) {
          SettingsRecord* scratch = StashLiveRecord(part);
          if (scratch) {
            if (!temporary) {
              const char* ext = "";
              LoadFileTypeConfig(part, DocumentConfigCode(part, &ext), name, 0, 1);
            }
            CopyColorsOf(context, &part->live);
            RestoreLiveRecord(part, scratch);
          }
        }
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

bool IsTransparentSlot(int slot) {
  return (slot >= 1 && slot <= 9) || (slot >= 11 && slot <= 15) || (slot >= 20 && slot <= 26) || slot == 34 ||
         (slot >= 36 && slot <= 44) || slot == 46 || slot == 47 || slot == 49;
}

uint32_t ColorSlotKind(int slot) {
  if (slot == 17) return SWATCH_KIND_SYSTEM;
  return IsTransparentSlot(slot) ? SWATCH_KIND_SYSTEM2 : SWATCH_KIND_PLAIN;
}

void EncodeColorTableKinds(SettingsContext* context) {
  for (int i = 0; i < COLOR_TABLE_ENTRIES; ++i) {
    if (i == COLOR_SLOT_UNCHANGED) continue;
    ColorEntry& e = context->colorWork[i];
    e.text = EncodeSwatchValue(ColorSlotKind(i), e.text);
    e.back = EncodeSwatchValue(ColorSlotKind(i), e.back);
  }
}

void LoadColorWork(SettingsContext* context, const SettingsRecord* record) { CopyColorsOf(context, record); }

void StoreColorWork(SettingsContext* context, SettingsRecord* record) {
  ConfigFields& c = record->fields.config;
  for (int i = 0; i < COLOR_TABLE_ENTRIES; ++i) {
    const ColorEntry& w = context->colorWork[i];
    if (i == COLOR_SLOT_UNCHANGED) {
      c.Colors[i] = w;
      continue;
    }
    c.Colors[i].text = DecodeSwatchValue(w.text);
    c.Colors[i].back = DecodeSwatchValue(w.back);
    c.Colors[i].style = w.style;
  }
  for (int slot : kNormalBackgroundSlots) c.Colors[slot].back = c.Colors[0].back;
  c.more.UnderLine = context->curLineMode;
  c.CurLineColorEx = context->curLineColor;
  c.RulerColorEx = DecodeSwatchValue(context->rulerColor);
  c.RulerBackEx = DecodeSwatchValue(context->rulerBack);
  memcpy(c.more.ExConfig2 + kExConfig2ColorsAt, context->exConfig2Colors, sizeof context->exConfig2Colors);
}

void ApplyColorDetailMask(HWND dialog, uint32_t mask) {
  auto bit = [mask](int n) { return (mask & (1u << n)) != 0; };
  const bool invert = bit(19) && IsDlgButtonChecked(dialog, 2314) == BST_CHECKED;
  const bool half = bit(19) && IsDlgButtonChecked(dialog, 2315) == BST_CHECKED;
  Show(dialog, 1062, bit(0), !invert && !half);
  Show(dialog, 1065, bit(1), !invert && !half);
  Show(dialog, 1029, bit(2), !invert && !half);
  Show(dialog, 1063, bit(3), !invert);
  Show(dialog, 1064, bit(3), !invert);
  for (int id : {1339, 1074, 1075, 1542}) Show(dialog, id, bit(4));
  Show(dialog, 2229, bit(4));
  const bool interval = bit(5) || bit(6) || bit(12) || bit(18);
  for (int id : {1290, 1288, 1289}) Show(dialog, id, interval);
  if (interval) SetDlgItemTextW(dialog, 1290, bit(5) ? L"Position:" : L"Interval:");
  Show(dialog, 1327, bit(5) || bit(6) || bit(7) || bit(12));
  Show(dialog, 1926, bit(6));
  Show(dialog, 1645, bit(6));
  Show(dialog, 318, bit(8));
  Show(dialog, 319, bit(8));
  for (int id : {253, 1349, 441, 523}) Show(dialog, id, bit(9));
  Show(dialog, 1346, bit(10));
  Show(dialog, 1348, bit(11));
  Show(dialog, 1067, bit(11));
  Show(dialog, 1913, bit(12));
  Show(dialog, 1914, bit(12));
  Show(dialog, 1498, bit(13));
  Show(dialog, 1331, bit(13));
  Show(dialog, 1499, bit(14));
  Show(dialog, 1644, bit(15));
  Show(dialog, 1857, bit(16));
  for (int id : {1294, 1295, 1297}) Show(dialog, id, bit(17));
  Show(dialog, 2314, bit(19));
  Show(dialog, 2315, bit(19));
  for (int id : {1328, 1330, 1291, 1292, 1293, 1329}) Show(dialog, id, false);
}

INT_PTR RunColorResetDialog(SettingsContext* context, HWND owner) {
  if (!context) return 0;
  return AppDialogBoxOwner(context->instance, IDD_COLOR_RESET, owner, PageWrapper<ColorResetProc>);
}
