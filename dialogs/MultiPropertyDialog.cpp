// "Multi line highlight property" (template 1622): one entry of the Multi line comment
// page's user-defined list. The row text rides in the hidden static 1552 while the dialog
// stands, so every click re-reads it, changes its one field and writes it back: the option
// summary and the enabling always follow the whole entry, not the control that changed.
#include <stdio.h>
#include <string.h>

#include <windows.h>
#include <commctrl.h>

#include "config/HilightText.h"
#include "config/SettingsRecord.h"
#include "dialogs/ConfigDialogIds.h"
#include "dialogs/ConfigLists.h"
#include "dialogs/ConfigPages.h"
#include "dialogs/DialogControls.h"
#include "dialogs/DialogIds.h"
#include "dialogs/EnvPageKit.h"
#include "dialogs/Help.h"
#include "dialogs/SettingsContext.h"
#include "dialogs/TextLists.h"
#include "platform/InternalText.h"
#include "platform/WideApi.h"
#include "search/SearchCompile.h"
#include "shell/AppShell.h"
#include "shell/DialogFont.h"
#include "shell/DialogRunners.h"
#include "shell/EditorInstance.h"

namespace {

// Bits of a string part's flags.
constexpr uint32_t kPartRegex = 1, kPartCase = 2, kPartWord = 4, kPartTag = 8;
// Bits of the entry's type and options.
constexpr uint32_t kTypeMask = 0xF, kHtmlMask = 0xF00, kHtmlColor = 0x200;
constexpr uint32_t kIncludeNest = 1u << 16, kNestToOther = 1u << 17, kNestToSelf = 1u << 18;
constexpr int kNestTargetShift = 24;
constexpr uint8_t kTwiceEnd = 2;

int ColorIndex(int attribute) {
  for (int i = 0; i < kMultiColorCount; ++i)
    if (kMultiColors[i].attribute == attribute) return i;
  return 0;
}

const int kKindRadios[4][2] = {
    {IDC_MP_NORMAL, 2}, {IDC_MP_SINGLE_LINE, 3}, {IDC_MP_SINGLE_WORD, 4}, {IDC_MP_HERE_DOCUMENT, 0}};

struct MultiDialog {
  SettingsContext* context;
  HWND list;
  UINT codePage;
  int row;  // the edited row; -1: a new entry
};

// The row text that 1552 holds, as an entry; false when the text is not one.
bool ReadHeld(MultiDialog* d, HWND dialog, uint8_t* entry) {
  char text[MULTI_ROW_BYTES] = "";
  GetDlgItemTextCp(d->codePage, dialog, IDC_MP_ROW, text, sizeof text);
  return ParseMultiLine(text, entry) > 0;
}

void WriteHeld(MultiDialog* d, HWND dialog, const uint8_t* entry) {
  char text[MULTI_ROW_BYTES] = "";
  FormatMultiLine(entry, text, sizeof text);
  SetDlgItemTextCp(d->codePage, dialog, IDC_MP_ROW, text);
  DescribeMultiProperties(dialog, entry);
}

uint8_t* EndPart(uint8_t* entry) {
  uint8_t* start = entry + MULTI_START;
  return start + EntryGet16(start);
}

void FillColors(HWND dialog, int id, int attribute) {
  HWND combo = GetDlgItem(dialog, id);
  FitComboItemHeight(combo);
  for (const MultiColor& c : kMultiColors) {
    char name[40] = "";
    LoadStringInternal(static_cast<UINT>(c.nameId), name, sizeof name);
    WCHAR wide[40];
    InternalToWideN(wide, name, 40);
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide));
  }
  SendMessageW(combo, CB_SETCURSEL, ColorIndex(attribute), 0);
}

void DrawColorItem(MultiDialog* d, const DRAWITEMSTRUCT* item) {
  if (item->itemID == static_cast<UINT>(-1) || item->itemID >= static_cast<UINT>(kMultiColorCount)) return;
  const MultiColor& c = kMultiColors[item->itemID];
  DrawColorComboItem(d->context, item, MultiColorSlot(c.attribute), static_cast<UINT>(c.nameId));
}

void InitMultiDialog(MultiDialog* d, HWND dialog) {
  RestorePropertySize(dialog, "HilightMultiPropEx");
  if (EditorInstance* instance = d->context->instance) {
    SetDialogFont(instance, dialog, IDC_MP_BEGIN, 9, 0);
    SetDialogFont(instance, dialog, IDC_MP_END, 9, 0);
  }
  uint8_t entry[HILIGHT_ENTRY_BUFFER];
  d->row = ListView_GetNextItem(d->list, -1, LVNI_SELECTED);
  if (d->row < 0 || !GetMultiRow(d->codePage, d->list, d->row, entry, nullptr)) {
    d->row = -1;
    BuildMultiEntry(entry, 3, 2, "", kPartCase, "", kPartCase);
    SetWindowTextW(dialog, L"Add multi line highlight");
  }
  uint8_t* start = entry + MULTI_START;
  uint8_t* end = EndPart(entry);
  const uint32_t begins = EntryGet32(start + PART_OPTIONS), ends = EntryGet32(end + PART_OPTIONS);
  const uint32_t options = EntryGet32(entry + MULTI_OPTION2);
  SendDlgItemMessageW(dialog, IDC_MP_BEGIN, EM_LIMITTEXT, 249, 0);
  SendDlgItemMessageW(dialog, IDC_MP_END, EM_LIMITTEXT, 249, 0);
  SetDlgItemTextCp(d->codePage, dialog, IDC_MP_BEGIN, reinterpret_cast<const char*>(start + PART_TEXT));
  SetDlgItemTextCp(d->codePage, dialog, IDC_MP_END, reinterpret_cast<const char*>(end + PART_TEXT));
  SetChecked(dialog, IDC_MP_BEGIN_CASE, (begins & kPartCase) != 0);
  SetChecked(dialog, IDC_MP_BEGIN_WORD, (begins & kPartWord) != 0);
  SetChecked(dialog, IDC_MP_BEGIN_REGEX, (begins & kPartRegex) != 0);
  SetChecked(dialog, IDC_MP_END_CASE, (ends & kPartCase) != 0);
  SetChecked(dialog, IDC_MP_END_WORD, (ends & kPartWord) != 0);
  SetChecked(dialog, IDC_MP_END_REGEX, (ends & kPartRegex) != 0);
  SetChecked(dialog, IDC_MP_TAG, (ends & kPartTag) != 0);
  // The escape byte is the reserved byte of the entry: shown, never rewritten here.
  const uint8_t escape = entry[MULTI_RESERVED_ESCAPE];
  const char escapeText[2] = {escape > 0 && escape < 128 ? static_cast<char>(escape) : '\0', 0};
  SendDlgItemMessageW(dialog, IDC_MP_ESCAPE, EM_LIMITTEXT, 1, 0);
  SetDlgItemTextCp(d->codePage, dialog, IDC_MP_ESCAPE, escapeText);
  SendDlgItemMessageW(dialog, IDC_MP_ESCAPE, EM_SETREADONLY, TRUE, 0);
  FillColors(dialog, IDC_MP_COLOR, EntryGet16(entry + MULTI_OPTION1) & 0xFF);
  FillColors(dialog, IDC_MP_NEST_COLOR, static_cast<int>(options >> kNestTargetShift));
  const uint32_t type = options & kTypeMask;
  for (const auto& radio : kKindRadios)
    SetChecked(dialog, radio[0], static_cast<uint32_t>(radio[1]) == (type == 1 ? 0 : type));
  SetChecked(dialog, IDC_MP_TWICE, entry[MULTI_END_REPEAT] == kTwiceEnd);
  SetChecked(dialog, IDC_MP_HTML, (options & kHtmlMask) == kHtmlColor);
  SetChecked(dialog, IDC_MP_INCLUDE_NEST, (options & kIncludeNest) != 0);
  SetChecked(dialog, IDC_MP_NEST_OTHER, (options & kNestToOther) != 0);
  SetChecked(dialog, IDC_MP_NEST_SELF, (options & kNestToSelf) != 0);
  WriteHeld(d, dialog, entry);
}

// A click on an option box or a kind radio: that one field of the held entry follows it.
void OptionClicked(MultiDialog* d, HWND dialog, int id) {
  uint8_t entry[HILIGHT_ENTRY_BUFFER];
  if (!ReadHeld(d, dialog, entry)) return;
  uint8_t* end = EndPart(entry);
  uint32_t options = EntryGet32(entry + MULTI_OPTION2);
  const bool on = IsChecked(dialog, id);
  auto setBit = [&](uint32_t bit) { options = on ? options | bit : options & ~bit; };
  switch (id) {
    case IDC_MP_TAG: {
      uint32_t ends = EntryGet32(end + PART_OPTIONS);
      EntryPut32(end + PART_OPTIONS, on ? ends | kPartTag : ends & ~kPartTag);
      break;
    }
    case IDC_MP_TWICE: entry[MULTI_END_REPEAT] = on ? kTwiceEnd : 0; break;
    case IDC_MP_HTML: options = (options & ~kHtmlMask) | (on ? kHtmlColor : 0); break;
    case IDC_MP_INCLUDE_NEST: setBit(kIncludeNest); break;
    case IDC_MP_NEST_OTHER: setBit(kNestToOther); break;
    case IDC_MP_NEST_SELF: setBit(kNestToSelf); break;
    default:
      for (const auto& radio : kKindRadios)
        if (radio[0] == id && on) options = (options & ~kTypeMask) | static_cast<uint32_t>(radio[1]);
      break;
  }
  EntryPut32(entry + MULTI_OPTION2, options);
  WriteHeld(d, dialog, entry);
}

// One string and its flags from the dialog; false (the check has said why) keeps it open.
bool TakePart(MultiDialog* d, HWND dialog, int edit, const int boxes[3], bool check, char* text, uint32_t* flags) {
  GetDlgItemTextCp(d->codePage, dialog, edit, text, 250);
  *flags = (*flags & ~(kPartCase | kPartWord | kPartRegex)) | (IsChecked(dialog, boxes[0]) ? kPartCase : 0) |
           (IsChecked(dialog, boxes[1]) ? kPartWord : 0) | (IsChecked(dialog, boxes[2]) ? kPartRegex : 0);
  if (!(*flags & kPartCase)) LowerHilightText(d->codePage, text, (*flags & kPartRegex) != 0);
  if (!check) return true;
  EditorInstance* instance = d->context->instance;
  SEARCH_STATE* search = instance ? instance->search : nullptr;
  if (!search) return text[0] != 0;
  if (!RequireSearchString(search, text)) return false;
  // An end that takes its tag from the begin match is no expression of its own until then.
  const bool tagged = edit == IDC_MP_END && (*flags & kPartTag);
  return !(*flags & kPartRegex) || tagged || ValidateRegex(search, text, 1);
}

bool TakeEntry(MultiDialog* d, HWND dialog) {
  uint8_t held[HILIGHT_ENTRY_BUFFER];
  if (!ReadHeld(d, dialog, held)) return false;
  const uint32_t options = EntryGet32(held + MULTI_OPTION2);
  uint32_t beginFlags = EntryGet32(held + MULTI_START + PART_OPTIONS);
  uint32_t endFlags = EntryGet32(EndPart(held) + PART_OPTIONS);
  const uint32_t type = options & kTypeMask;
  char begin[250] = "", end[250] = "";
  static const int kBeginBoxes[3] = {IDC_MP_BEGIN_CASE, IDC_MP_BEGIN_WORD, IDC_MP_BEGIN_REGEX};
  static const int kEndBoxes[3] = {IDC_MP_END_CASE, IDC_MP_END_WORD, IDC_MP_END_REGEX};
  if (!TakePart(d, dialog, IDC_MP_BEGIN, kBeginBoxes, true, begin, &beginFlags)) return false;
  if (!TakePart(d, dialog, IDC_MP_END, kEndBoxes, type != 3 && type != 4, end, &endFlags)) return false;
  LRESULT color = SendDlgItemMessageW(dialog, IDC_MP_COLOR, CB_GETCURSEL, 0, 0);
  LRESULT nest = SendDlgItemMessageW(dialog, IDC_MP_NEST_COLOR, CB_GETCURSEL, 0, 0);
  if (color < 0 || color >= kMultiColorCount) color = 0;
  if (nest < 0 || nest >= kMultiColorCount) nest = 0;
  const uint16_t option1 =
      static_cast<uint16_t>((EntryGet16(held + MULTI_OPTION1) & 0xFF00) | kMultiColors[color].attribute);
  const uint32_t option2 = (options & ~(0xFFu << kNestTargetShift)) |
                           (static_cast<uint32_t>(kMultiColors[nest].attribute) << kNestTargetShift);
  uint8_t entry[HILIGHT_ENTRY_BUFFER];
  BuildMultiEntry(entry, option1, option2, begin, beginFlags, end, endFlags);
  entry[MULTI_END_REPEAT] = held[MULTI_END_REPEAT];
  entry[MULTI_RESERVED_ESCAPE] = held[MULTI_RESERVED_ESCAPE];
  if (d->row < 0) d->row = ListView_GetItemCount(d->list);
  SetMultiRow(d->codePage, d->list, d->row, entry);
  ListView_SetItemState(d->list, -1, 0, LVIS_SELECTED);
  FocusListRow(d->list, d->row);
  return true;
}

bool IsOptionControl(int id) {
  switch (id) {
    case IDC_MP_TAG: case IDC_MP_NORMAL: case IDC_MP_SINGLE_LINE: case IDC_MP_SINGLE_WORD:
    case IDC_MP_HERE_DOCUMENT: case IDC_MP_TWICE: case IDC_MP_HTML: case IDC_MP_INCLUDE_NEST:
    case IDC_MP_NEST_OTHER: case IDC_MP_NEST_SELF:
      return true;
    default:
      return false;
  }
}

// Its Cancel and Help ends only look like those of the other small dialogs: the OK step and the help topic are its own.
INT_PTR CALLBACK MultiDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* d = reinterpret_cast<MultiDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      d = reinterpret_cast<MultiDialog*>(lParam);
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      InitMultiDialog(d, dialog);
      return TRUE;
    case WM_DRAWITEM:
      if (d && (wParam == IDC_MP_COLOR || wParam == IDC_MP_NEST_COLOR)) {
        DrawColorItem(d, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
      }
      return FALSE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (d && HIWORD(wParam) == BN_CLICKED && IsOptionControl(id)) {
        OptionClicked(d, dialog, id);
        return TRUE;
      }
      switch (id) {
        case IDOK:
          if (d && TakeEntry(d, dialog)) EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case IDC_MP_OPTION_BUTTON:
          TogglePropertySize(dialog, "HilightMultiPropEx");
          return TRUE;
        case IDC_PAGE_HELP:
          if (d) ShowHelp(d->context, 49418);
          return TRUE;
        default:
          return FALSE;
      }
    }
    default:
      return FALSE;
  }
}

}  // namespace

void DescribeMultiProperties(HWND dialog, const uint8_t* entry) {
  const uint32_t options = EntryGet32(entry + MULTI_OPTION2);
  const uint32_t type = options & kTypeMask;
  const bool delimited = type != 3 && type != 4;
  static const int kEndControls[] = {IDC_MP_END_LABEL, IDC_MP_END,       IDC_MP_END_CASE, IDC_MP_END_WORD,
                                     IDC_MP_END_REGEX, IDC_MP_ESCAPE_LABEL, IDC_MP_ESCAPE, IDC_MP_TAG,
                                     IDC_MP_TWICE,     IDC_MP_HTML,      IDC_MP_END_GROUP};
  for (int id : kEndControls) EnableItem(dialog, id, delimited);
  const bool nesting = type == 2 && !IsChecked(dialog, IDC_MP_TAG) && !IsChecked(dialog, IDC_MP_TWICE) &&
                       !IsChecked(dialog, IDC_MP_HTML);
  for (int id : {IDC_MP_INCLUDE_NEST, IDC_MP_NEST_OTHER, IDC_MP_NEST_SELF, IDC_MP_NEST_LABEL})
    EnableItem(dialog, id, nesting);
  const bool target = nesting && IsChecked(dialog, IDC_MP_NEST_SELF);
  EnableItem(dialog, IDC_MP_NEST_TO, target);
  EnableItem(dialog, IDC_MP_NEST_COLOR, target);
  // The nest captions belong to the summary only while the nest boxes count.
  uint8_t shown[HILIGHT_ENTRY_BUFFER];
  const int size = EntryGet16(entry + MULTI_SIZE);
  memcpy(shown, entry, size > 0 && size <= HILIGHT_ENTRY_BUFFER ? size : MULTI_START);
  if (!nesting) EntryPut32(shown + MULTI_OPTION2, options & ~(kIncludeNest | kNestToOther | kNestToSelf));
  char summary[300] = "";
  SummarizeMultiEntry(shown, summary, sizeof summary);
  SetDlgItemTextText(dialog, IDC_MP_SUMMARY, summary);
}

INT_PTR OpenMultiPropertyDialog(SettingsContext* context, HWND page, HWND list, UINT codePage) {
  if (!context || !list) return IDCANCEL;
  MultiDialog d = {context, list, codePage, -1};
  const INT_PTR ended = AppDialogBoxOwnerParamW(context->instance, IDD_MULTI_PROPERTY, page, MultiDialogProc,
                                                reinterpret_cast<LPARAM>(&d));
  const int row = ListView_GetNextItem(list, -1, LVNI_SELECTED);
  if (row >= 0) ListView_EnsureVisible(list, row, FALSE);
  SetFocus(list);
  return ended;
}
