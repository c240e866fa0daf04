#include "dialogs/PageBinding.h"

#include <string.h>

#include "dialogs/DialogControls.h"
#include "dialogs/SettingsContext.h"
#include "shell/DialogFont.h"
#include "shell/DialogRunners.h"
#include "platform/Messages.h"
#include "platform/WideApi.h"

namespace {

uint8_t* FieldAt(SettingsRecord* record, uint32_t offset) { return reinterpret_cast<uint8_t*>(&record->fields) + offset; }
const uint8_t* FieldAt(const SettingsRecord* record, uint32_t offset) {
  return reinterpret_cast<const uint8_t*>(&record->fields) + offset;
}

uint32_t ReadField(const SettingsRecord* record, const ControlBinding& row) {
  const uint8_t* at = FieldAt(record, row.offset);
  switch (row.size) {
    case 1:
      return *at;
    case 2: {
      uint16_t v;
      memcpy(&v, at, 2);
      return v;
    }
    default: {
      uint32_t v;
      memcpy(&v, at, 4);
      return v;
    }
  }
}

void WriteField(SettingsRecord* record, const ControlBinding& row, uint32_t value) {
  uint8_t* at = FieldAt(record, row.offset);
  switch (row.size) {
    case 1:
      *at = static_cast<uint8_t>(value);
      break;
    case 2: {
      uint16_t v = static_cast<uint16_t>(value);
      memcpy(at, &v, 2);
      break;
    }
    default:
      memcpy(at, &value, 4);
      break;
  }
}

int MaskShift(uint32_t mask) {
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// A signed field of fewer than 4 bytes: its value sign-extended.
int32_t Signed(const ControlBinding& row, uint32_t v) {
  if (row.minimum >= 0) return static_cast<int32_t>(v);
  if (row.size == 1) return static_cast<int8_t>(v);
  if (row.size == 2) return static_cast<int16_t>(v);
  return static_cast<int32_t>(v);
}

int32_t Clamp(const ControlBinding& row, int32_t v) {
  if (row.maximum > row.minimum || row.minimum != 0) {
    if (v < row.minimum) v = row.minimum;
    if (v > row.maximum) v = row.maximum;
  }
  return v;
}

int RadioCount(const int* radios) {
  int n = 0;
  while (radios && radios[n]) ++n;
  return n;
}

void ShowValue(HWND page, const ControlBinding& row, int value) {
  switch (row.kind) {
    case BIND_CHECK:
    case BIND_CHECK_INV:
    case BIND_CHECK3:
      CheckDlgButton(page, row.control, static_cast<UINT>(value));
      break;
    case BIND_RADIO:
      CheckRadioByIndex(page, value, row.radios);
      break;
    case BIND_NUMBER:
      SetDlgItemInt(page, row.control, static_cast<UINT>(value), row.minimum < 0);
      break;
    case BIND_COMBO:
    case BIND_COMBO_VALUE:
      SendDlgItemMessageW(page, row.control, CB_SETCURSEL, static_cast<WPARAM>(value), 0);
      break;
    default:
      break;
  }
}

}  // namespace

int BindingValue(const SettingsRecord* record, const ControlBinding* row) {
  const uint32_t v = ReadField(record, *row);
  const bool on = row->mask ? (v & row->mask) != 0 : v != 0;
  switch (row->kind) {
    case BIND_CHECK:
      return on ? BST_CHECKED : BST_UNCHECKED;
    case BIND_CHECK_INV:
      return on ? BST_UNCHECKED : BST_CHECKED;
    case BIND_CHECK3:
      if (*FieldAt(record, row->flagOffset)) return BST_INDETERMINATE;
      return on ? BST_CHECKED : BST_UNCHECKED;
    case BIND_RADIO: {
      int index = static_cast<int>(row->mask ? (v & row->mask) >> MaskShift(row->mask) : v);
      return index < RadioCount(row->radios) ? index : 0;
    }
    case BIND_NUMBER:
      return Clamp(*row, Signed(*row, v));
    case BIND_COMBO:
      return Clamp(*row, static_cast<int32_t>(v));
    case BIND_COMBO_VALUE: {
      const int value = static_cast<int>(row->mask ? (v & row->mask) >> MaskShift(row->mask) : v);
      for (int i = 0; i < row->maximum; ++i)
        if (row->radios[i] == value) return i;
      return 0;
    }
    default:
      return 0;
  }
}

void BindingsLoad(HWND page, const SettingsRecord* record, const ControlBinding* table) {
  for (const ControlBinding* row = table; row && row->kind != BIND_END; ++row) {
    if (row->kind == BIND_TEXT) {
      const char* text = reinterpret_cast<const char*>(FieldAt(record, row->offset));
      char copy[256];
      const int room = row->size < sizeof copy ? row->size : static_cast<int>(sizeof copy);
      lstrcpynA(copy, text, room);
      SendDlgItemMessageW(page, row->control, EM_LIMITTEXT, room - 1, 0);
      SetDlgItemTextText(page, row->control, copy);
      continue;
    }
    if (row->kind == BIND_CHECK3) {
      HWND box = GetDlgItem(page, row->control);
      LONG style = GetWindowLongW(box, GWL_STYLE);
      if ((style & 0xF) == BS_AUTOCHECKBOX) SetWindowLongW(box, GWL_STYLE, (style & ~0xF) | BS_AUTO3STATE);
    }
    ShowValue(page, *row, BindingValue(record, row));
  }
}

void BindingsStore(HWND page, SettingsRecord* record, const ControlBinding* table) {
  for (const ControlBinding* row = table; row && row->kind != BIND_END; ++row) {
    const uint32_t old = ReadField(record, *row);
    switch (row->kind) {
      case BIND_CHECK:
      case BIND_CHECK_INV:
      case BIND_CHECK3: {
        const UINT state = IsDlgButtonChecked(page, row->control);
        if (row->kind == BIND_CHECK3) {
          if (state == BST_INDETERMINATE) break;
          *FieldAt(record, row->flagOffset) = 0;
        }
        bool on = state == BST_CHECKED;
        if (row->kind == BIND_CHECK_INV) on = !on;
        WriteField(record, *row, row->mask ? ((old & ~row->mask) | (on ? row->mask : 0)) : (on ? 1 : 0));
        break;
      }
      case BIND_RADIO: {
        const uint32_t index = static_cast<uint32_t>(RadioIndexChecked(page, row->radios));
        WriteField(record, *row,
                   row->mask ? ((old & ~row->mask) | ((index << MaskShift(row->mask)) & row->mask)) : index);
        break;
      }
      case BIND_NUMBER:
        WriteField(record, *row, static_cast<uint32_t>(Clamp(*row, GetDlgItemNumber(page, row->control))));
        break;
      case BIND_COMBO: {
        LRESULT index = SendDlgItemMessageW(page, row->control, CB_GETCURSEL, 0, 0);
        if (index != CB_ERR) WriteField(record, *row, static_cast<uint32_t>(Clamp(*row, static_cast<int32_t>(index))));
        break;
      }
      case BIND_COMBO_VALUE: {
        LRESULT index = SendDlgItemMessageW(page, row->control, CB_GETCURSEL, 0, 0);
        if (index < 0 || index >= row->maximum) index = 0;
        const uint32_t value = static_cast<uint32_t>(row->radios[index]);
        WriteField(record, *row, row->mask ? ((old & ~row->mask) | ((value << MaskShift(row->mask)) & row->mask)) : value);
        break;
      }
      case BIND_TEXT: {
        char text[256] = "";
        const int room = row->size < sizeof text ? row->size : static_cast<int>(sizeof text);
        GetDlgItemTextText(page, row->control, text, room);
        char* field = reinterpret_cast<char*>(FieldAt(record, row->offset));
        memset(field, 0, row->size);
        lstrcpynA(field, text, room);
        break;
      }
      default:
        break;
    }
  }
}

void BindingsReset(HWND page, const ControlBinding* table) {
  for (const ControlBinding* row = table; row && row->kind != BIND_END; ++row)
    if (row->kind == BIND_CHECK_INV) ShowValue(page, *row, row->reset ? BST_UNCHECKED : BST_CHECKED);
    else if (row->kind != BIND_TEXT) ShowValue(page, *row, row->reset);
}

INT_PTR BoundPageDefault(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM,
                         const ControlBinding* table) {
  switch (message) {
    case WM_INITDIALOG:
      BeginMsgFilterHook();
      BindingsLoad(page, LiveSettings(context), table);
      return TRUE;
    case WM_DESTROY:
      EndMsgFilterHook();
      return FALSE;
    case WMX_PAGE_RELOAD:
      BindingsLoad(page, LiveSettings(context), table);
      return TRUE;
    case WMX_PAGE_RESET:
      BindingsReset(page, table);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        BindingsStore(page, LiveSettings(context), table);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}
