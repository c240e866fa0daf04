// A table that binds a page's control ids to fields of the SettingsRecord, so that one
// table drives loading the controls (WM_INITDIALOG, WMX_PAGE_RELOAD), writing them back
// on OK and putting them to their factory values on Reset. A page whose controls are all
// plain settings needs nothing else:
//
//   const ControlBinding kUndoPage[] = {
//       BindNumber(1411, TW_FIELD(env.UndoBuffer), 1, 65535, 64),
//       BindCheck(1412, TW_FIELD(env.KKCUndo), 0, 1),
//       BindEnd(),
//   };
//   INT_PTR UndoPage(SettingsContext* c, HWND w, UINT m, WPARAM wp, LPARAM lp) {
//     return BoundPageDefault(c, w, m, wp, lp, kUndoPage);
//   }
//
// Fields are named by their path in SettingsFields (config/SettingsRecord.h): TW_FIELD gives
// the offset and size. A page with rules of its own handles its messages first and passes
// the rest to BoundPageDefault.
#pragma once
#include <windows.h>
#include <stddef.h>
#include <stdint.h>

#include "config/SettingsRecord.h"

struct SettingsContext;

enum BindingKind : uint8_t {
  BIND_END = 0,
  BIND_CHECK,        // check box: checked = (field & mask) != 0 (mask 0: the field is 0 or 1)
  BIND_CHECK_INV,    // the same with the opposite meaning (an "inverted" check box)
  BIND_CHECK3,       // three-state: indeterminate while the temporary flag is set, and then
                     // OK leaves the field and the flag alone; a checked or cleared box
                     // writes the field and clears the flag
  BIND_RADIO,        // radio list: the checked index = (field & mask) >> the mask's shift
  BIND_NUMBER,       // edit: a number clamped to [minimum, maximum] (signed when minimum < 0)
  BIND_COMBO,        // drop-down list: the selected index = the field (clamped likewise)
  BIND_TEXT,         // edit: the field's text (internal text), limited to the field's size - 1
  BIND_COMBO_VALUE,  // drop-down list whose entries stand for values (not their indexes):
                     // (field & mask) >> the mask's shift is the value; a value no entry has
                     // shows the first entry and is stored as the first entry's value
};

struct ControlBinding {
  uint8_t kind;
  uint16_t size;         // bytes of the field: 1, 2 or 4; BIND_TEXT: its capacity
  int32_t control;       // the control id (BIND_RADIO: unused, see radios)
  uint32_t offset;       // byte offset in SettingsFields
  uint32_t mask;         // bits the control stands for; 0: the whole field
  int32_t minimum, maximum;
  int32_t reset;         // the field's factory value: 0/1 for check boxes (an inverted box shows
                         // the opposite), the index, the number
  const int* radios;     // BIND_RADIO: zero-terminated control ids; BIND_COMBO_VALUE: the
                         // entries' values (maximum of them)
  uint32_t flagOffset;   // BIND_CHECK3: byte offset of the temporary flag (a byte)
};

// Offset and size of a field of SettingsFields, as two arguments.
#define TW_FIELD(path) offsetof(SettingsFields, path), static_cast<uint16_t>(sizeof(((SettingsFields*)nullptr)->path))
#define TW_FIELD_OFFSET(path) offsetof(SettingsFields, path)

constexpr ControlBinding BindCheck(int control, uint32_t offset, uint16_t size, uint32_t mask, int reset) {
  return ControlBinding{BIND_CHECK, size, control, offset, mask, 0, 1, reset, nullptr, 0};
}
constexpr ControlBinding BindCheckInverted(int control, uint32_t offset, uint16_t size, uint32_t mask, int reset) {
  return ControlBinding{BIND_CHECK_INV, size, control, offset, mask, 0, 1, reset, nullptr, 0};
}
constexpr ControlBinding BindCheck3(int control, uint32_t offset, uint16_t size, uint32_t mask, uint32_t flagOffset,
                                    int reset) {
  return ControlBinding{BIND_CHECK3, size, control, offset, mask, 0, 1, reset, nullptr, flagOffset};
}
constexpr ControlBinding BindRadio(const int* radios, uint32_t offset, uint16_t size, uint32_t mask, int reset) {
  return ControlBinding{BIND_RADIO, size, 0, offset, mask, 0, 0, reset, radios, 0};
}
constexpr ControlBinding BindNumber(int control, uint32_t offset, uint16_t size, int minimum, int maximum, int reset) {
  return ControlBinding{BIND_NUMBER, size, control, offset, 0, minimum, maximum, reset, nullptr, 0};
}
constexpr ControlBinding BindCombo(int control, uint32_t offset, uint16_t size, int maximum, int reset) {
  return ControlBinding{BIND_COMBO, size, control, offset, 0, 0, maximum, reset, nullptr, 0};
}
// values: the value of each entry of the list, in the list's order; reset: an entry index.
constexpr ControlBinding BindComboValues(int control, uint32_t offset, uint16_t size, uint32_t mask, const int* values,
                                         int count, int reset) {
  return ControlBinding{BIND_COMBO_VALUE, size, control, offset, mask, 0, count, reset, values, 0};
}
constexpr ControlBinding BindText(int control, uint32_t offset, uint16_t size) {
  return ControlBinding{BIND_TEXT, size, control, offset, 0, 0, 0, 0, nullptr, 0};
}
constexpr ControlBinding BindEnd() { return ControlBinding{}; }

// The controls from the record (edits are limited to what their fields hold).
void BindingsLoad(HWND page, const SettingsRecord* record, const ControlBinding* table);
// The record from the controls; bits of a field outside the rows' masks keep their values.
void BindingsStore(HWND page, SettingsRecord* record, const ControlBinding* table);
// The controls to the rows' factory values (texts are left as they are); the record is untouched.
void BindingsReset(HWND page, const ControlBinding* table);
// The value a row reads from the record (check boxes 0/1, BST_INDETERMINATE for a set
// temporary flag, the radio index, the number, the combo index; texts 0).
int BindingValue(const SettingsRecord* record, const ControlBinding* row);

// The page protocol for a page made of bindings: WM_INITDIALOG installs the message-filter
// hook and loads, WM_DESTROY removes the hook, IDOK stores into the live record,
// WMX_PAGE_RESET resets, WMX_PAGE_RELOAD loads again. Answers FALSE for the rest.
INT_PTR BoundPageDefault(SettingsContext* context, HWND page, UINT message, WPARAM wParam, LPARAM lParam,
                         const ControlBinding* table);
