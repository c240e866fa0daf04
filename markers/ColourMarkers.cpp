/*
 * Puts coloured markers over the window's selection, erases them, walks the caret between them and
 * turns a layer of them into a multi-range selection. A command enters through
 * RunColorMarkerCommand; ColorMarkerCommand then loads the stored settings, unless its caller
 * gives a set, and branches. Adding and erasing both end in AddColorMarker, which works from the
 * current selection, so the selection has to stand until that call is done. A command that could
 * do nothing sets macroRun.lastResult to 0. The settings dialog edits copies of the colours and
 * fills the caller's record on OK; writing it to the store is the command's part.
 */
#include "markers/ColourMarkers.h"

#include <string.h>

#include <new>
#include <utility>

#include "shell/AppShell.h"
#include "shell/DialogRunners.h"
#include "shell/EditorInstance.h"
#include "shell/WindowWrappers.h"
#include "shell/KeyMacroRecord.h"
#include "config/SettingsStore.h"
#include "macro/KeyRecorder.h"
#include "platform/WindowUtil.h"
#include "platform/Messages.h"
#include "edit/CaretPlace.h"
#include "edit/CompareText.h"
#include "text/MarkerWalk.h"
#include "text/Rows.h"
#include "markers/MarkerHost.h"
#include "config/CommandNumbers.h"

// The index in this table is the style number kept in the settings and put into markers, and the
// dialog's combo is filled in the same order. Reordering the names would change what stored
// settings mean.
const char* const kColorMarkerStyles[kColorMarkerStyleCount] = {
    "Regular",        "Bold",        "Underline",          "Underline Bold",        "Italic",     "Italic Bold",
    "Underline Italic", "Underline Italic Bold", "Highlighted list pane", "Super bold", "Shading"};

namespace {

constexpr char kSubkey[] = "ColorMarker";
constexpr int kEndMarkBytes = 5;

// Controls of dialog 267.
enum {
  IDC_TEXT_COLOUR_BUTTON = 2067,
  IDC_BACK_COLOUR_BUTTON = 2068,
  IDC_TEXT_ON = 2069,
  IDC_BACK_ON = 2070,
  IDC_STYLE_ON = 2071,
  IDC_STYLE = 2072,
  IDC_DELETE_WHEN_EDIT = 2076,
};

// Key-macro codes of the marker walk and of the layer selection.
constexpr uint8_t kCodeNextMarker = 154, kCodePreviousMarker = 155, kCodeSelectMarkers = 197;


CText* Text(EditorInstance* instance) { return &instance->doc.text; }

// Tested before the text is worked on, because the helpers below reach through store without a
// test of their own.
bool HasText(EditorInstance* instance) { return instance->doc.text.rows && instance->doc.text.store; }

void RecordCode(EditorInstance* instance, uint8_t code) {
  const uint8_t bytes[1] = {code};
  RecordCodeBytes(instance, bytes, 1);
}

// A colour-table entry as the window paints it.
const ColorEntry& ColourEntry(EditorInstance* instance, int slot) {
  // The view's own table wins; the configuration's colours serve while the view has none. The slot
  // is not checked, so a caller must pass a valid index.
  const ColorEntry* table = instance->view.colors.current;
  return table ? table[slot] : instance->config.live.fields.config.Colors[slot];
}

void Fail(EditorInstance* instance) { instance->macroRun.lastResult = 0; }

// Rows the colouring found nothing on are coloured again: a marker may lie on them now.
void RedrawAll(EditorInstance* instance) {
  InvalidateFoundMarks(Text(instance));
  if (instance->hwndClient) InvalidateRect(instance->hwndClient, nullptr, FALSE);
}

// The text's last row carries a 5-byte end mark that no marker may cover. A last row of 12 bytes
// therefore ends at column 7, and one of 3 bytes at column 0 instead of a negative column.
int32_t RowEndColumn(CText* t, uint32_t row) {
  int32_t n = static_cast<int32_t>(RowLength(&t->store->rows[row]));
  if (row == t->store->lastRow) n = n >= kEndMarkBytes ? n - kEndMarkBytes : 0;
  return n;
}

// Rows and columns depend on how the text is wrapped, so both ends are converted to a line and an
// offset in it before they are stored. Fields not set here stay zero from the initialisation.
COLORMARKER_INFO MarkerOf(CText* t, uint32_t r0, int32_t c0, uint32_t r1, int32_t c1, uint32_t textColour,
                          uint32_t backColour, uint32_t style, uint32_t type, uint32_t id) {
  COLORMARKER_INFO m = {};
  uint32_t line0 = r0, off0 = static_cast<uint32_t>(c0), line1 = r1, off1 = static_cast<uint32_t>(c1);
  TextRowColToLineCol(t, &line0, &off0);
  TextRowColToLineCol(t, &line1, &off1);
  m.startLine = line0, m.startOffset = off0, m.endLine = line1, m.endOffset = off1;
  m.color1 = textColour, m.color2 = backColour, m.style = style, m.kind = type, m.user = id;
  return m;
}

bool MultiRangeSelection(CText* t) {
  ColorMarkerList* list = MarkerLayerList(t, MARKER_LAYER_MULTI_SELECTION, 0);
  return list && list->count > 0;
}

// The ordinary selection joins the ranges of the multi-range selection.
void SelectionIntoRanges(EditorInstance* instance) {
  uint32_t r0, r1;
  int32_t c0, c1;
  // Selection kind 1 is the stream selection; kind 2, the box, is left out here. AddColorMarker
  // calls this before it reads the ranges, so that the range still being selected gets its marker
  // too.
  if (instance->edit.selection != 1 || !instance->markerHost->selectionEnds(instance, &r0, &c0, &r1, &c1))
    return;
  CText* t = Text(instance);
  COLORMARKER_INFO m = MarkerOf(t, r0, c0, r1, c1, MARKER_NO_COLOR, MARKER_NO_COLOR, MARKER_NO_STYLE, 0, NextMarkerId());
  PutColorMarker(t, MARKER_LAYER_MULTI_SELECTION, &m);
}

int AddOverBox(EditorInstance* instance, uint32_t r0, int32_t c0, uint32_t r1, int32_t c1, const COLORMARKER_INFO& a,
               int layer) {
  CText* t = Text(instance);
  // The corners are compared as display columns because the same byte column lies at different
  // places in rows with tabs or wide characters. The ends are in row order, so a box drawn down
  // and to the left arrives with its columns reversed: 10 and 4 become left 4, right 10.
  int left = ByteToDisplayColumn(t, r0, c0), right = ByteToDisplayColumn(t, r1, c1);
  if (left > right) std::swap(left, right);
  int stored = 0;
  for (uint32_t row = r0; row <= r1 && row <= t->store->lastRow; row++) {
    const int32_t end = RowEndColumn(t, row);
    if (ByteToDisplayColumn(t, row, end) <= left) continue;   // the row ends before the box
    int32_t from = DisplayColumnToByte(t, row, left);
    int rightEdge = right;
    int32_t to = DisplayColumnToByteEx(t, row, &rightEdge, COLUMN_ROUND_UP);
    // A row may end inside the box: with a box over columns 4 to 10, a row 7 columns wide is
    // marked from 4 to 7. A piece that comes out empty is skipped.
    if (to > end) to = end;
    if (to <= from) continue;
    // One marker per row, with the colours, kind and identifier shared by the whole box, so the
    // pieces can still be recognised as belonging together.
    COLORMARKER_INFO m = MarkerOf(t, row, from, row, to, a.color1, a.color2, a.style, a.kind, a.user);
    if (PutColorMarker(t, layer, &m)) stored = 1;
  }
  return stored;
}

}  // namespace

uint32_t NextMarkerId() { return NextColorMarkerId(); }

void DefaultColorMarkerSettings(ColorMarkerSettings* s) {
  s->textOn = 1, s->textColour = 0xFFFFFF, s->backOn = 1, s->backColour = 0xFF;
  s->styleOn = 1, s->style = 1, s->type = 0;
}

// Every one of the seven values has to match, so a set in which the user changed even one of them
// is kept. Colours are in COLORREF order, 0x00BBGGRR: 0xFF is red and 0xFFFF is yellow.
void MigrateColorMarkerSettings(ColorMarkerSettings* s) {
  if (s->textOn == 0 && s->textColour == 0xFF && s->backOn == 1 && s->backColour == 0xFFFF && s->styleOn == 0 &&
      s->style == 1 && s->type == 0)
    DefaultColorMarkerSettings(s);
}

void LoadColorMarkerSettings(ColorMarkerSettings* s) {
  HKEY key = OpenSettingsKey(kSubkey, 0);
  if (!key) return;
  // The defaults go into a copy and serve as fallback for each missing value. Starting from *s
  // also means that the owner words and the spare word of s itself are left untouched.
  ColorMarkerSettings d = *s;
  DefaultColorMarkerSettings(&d);
  s->textOn = ReadSettingDword(key, "fText", d.textOn) & 1;
  s->textColour = ReadSettingDword(key, "crText", d.textColour);
  s->backOn = ReadSettingDword(key, "fBack", d.backOn);
  s->backColour = ReadSettingDword(key, "crBack", d.backColour);
  s->styleOn = ReadSettingDword(key, "fStyle", d.styleOn);
  s->style = ReadSettingDword(key, "dwStyle", d.style);
  s->type = ReadSettingDword(key, "dwType", d.type);
  CloseSettingsKey(key);
  MigrateColorMarkerSettings(s);
}

void SaveColorMarkerSettings(const ColorMarkerSettings* s) {
  HKEY key = OpenSettingsKey(kSubkey, 1);
  if (!key) return;
  // Bit 1 tells a later load that this set was written after the migration.
  WriteSettingDword(key, "fText", s->textOn | 2);
  WriteSettingDword(key, "crText", s->textColour);
  WriteSettingDword(key, "fBack", s->backOn);
  WriteSettingDword(key, "crBack", s->backColour);
  WriteSettingDword(key, "fStyle", s->styleOn);
  WriteSettingDword(key, "dwStyle", s->style);
  WriteSettingDword(key, "dwType", s->type);
  CloseSettingsKey(key);
}

namespace {

// Working copy of one open dialog, owned by the window through DWLP_USER. The colours are kept
// apart from the settings so that Cancel leaves the caller's record as it was.
struct DialogState {
  ColorMarkerSettings* settings;
  COLORREF text, back;
};

void EnableMarkerControls(HWND dialog) {
  const bool text = IsDlgButtonChecked(dialog, IDC_TEXT_ON) == BST_CHECKED;
  const bool back = IsDlgButtonChecked(dialog, IDC_BACK_ON) == BST_CHECKED;
  const bool style = IsDlgButtonChecked(dialog, IDC_STYLE_ON) == BST_CHECKED;
  EnableWindow(GetDlgItem(dialog, IDC_TEXT_COLOUR_BUTTON), text);
  EnableWindow(GetDlgItem(dialog, IDC_BACK_COLOUR_BUTTON), back);
  EnableWindow(GetDlgItem(dialog, IDC_STYLE), style);
  // The option describes a marker, so it is greyed when text colour, back colour and style are all
  // off and there would be nothing to mark with.
  EnableWindow(GetDlgItem(dialog, IDC_DELETE_WHEN_EDIT), text || back || style);
}

void ChooseSwatch(HWND dialog, COLORREF* colour, int button) {
  // ChooseColorW needs an array of 16 custom colours. Being static, it keeps the colours the user
  // mixed from one call to the next while the program runs.
  static COLORREF custom[16];
  CHOOSECOLORW cc = {};
  cc.lStructSize = sizeof cc;
  cc.hwndOwner = dialog;
  cc.rgbResult = *colour;
  cc.lpCustColors = custom;
  cc.Flags = CC_RGBINIT | CC_FULLOPEN;
  if (ChooseColorW(&cc)) {
    *colour = cc.rgbResult;
    InvalidateRect(GetDlgItem(dialog, button), nullptr, TRUE);
  }
}

void DrawSwatch(const DRAWITEMSTRUCT* item, COLORREF colour) {
  RECT r = item->rcItem;
  // BF_ADJUST shrinks r to the inside of the edge, so the colour filled below does not paint over
  // the border. The focus rectangle uses the item's full rectangle again.
  DrawEdge(item->hDC, &r, (item->itemState & ODS_SELECTED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);
  InflateRect(&r, -2, -2);
  const bool disabled = (item->itemState & ODS_DISABLED) != 0;
  HBRUSH brush = CreateSolidBrush(disabled ? GetSysColor(COLOR_BTNFACE) : colour);
  FillRect(item->hDC, &r, brush);
  DeleteObject(brush);
  if (item->itemState & ODS_FOCUS) DrawFocusRect(item->hDC, &item->rcItem);
}

}  // namespace

INT_PTR CALLBACK ColorMarkerDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<DialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      auto* settings = reinterpret_cast<ColorMarkerSettings*>(lParam);
      state = new (std::nothrow) DialogState{settings, settings->textColour, settings->backColour};
      // Without a state the dialog closes with result 2, the same as Cancel, so the caller neither
      // saves nor applies anything.
      if (!state) {
        EndDialog(dialog, 2);
        return TRUE;
      }
      SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
      CheckDlgButton(dialog, IDC_TEXT_ON, (settings->textOn & 1) ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(dialog, IDC_BACK_ON, settings->backOn ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(dialog, IDC_STYLE_ON, settings->styleOn ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(dialog, IDC_DELETE_WHEN_EDIT, settings->type == 2 ? BST_CHECKED : BST_UNCHECKED);
      HWND combo = GetDlgItem(dialog, IDC_STYLE);
      // The combo's position is read back as the style number on OK, so the entries must stay in
      // the order in which they are added here.
      for (const char* name : kColorMarkerStyles) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
      // Style 11 means none and has no entry in the list. It, and any other number past the end,
      // shows as the first entry.
      SendMessageA(combo, CB_SETCURSEL, settings->style < kColorMarkerStyleCount ? settings->style : 0, 0);
      EnableMarkerControls(dialog);
      return TRUE;
    }
    case WM_DRAWITEM: {
      if (!state) return FALSE;
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item->CtlID == IDC_TEXT_COLOUR_BUTTON) DrawSwatch(item, state->text);
      else if (item->CtlID == IDC_BACK_COLOUR_BUTTON) DrawSwatch(item, state->back);
      else return FALSE;
      return TRUE;
    }
    case WM_COMMAND:
      if (!state) return FALSE;
      switch (LOWORD(wParam)) {
        case IDC_TEXT_ON:
        case IDC_BACK_ON:
        case IDC_STYLE_ON:
          EnableMarkerControls(dialog);
          return TRUE;
        case IDC_TEXT_COLOUR_BUTTON:
          ChooseSwatch(dialog, &state->text, IDC_TEXT_COLOUR_BUTTON);
          return TRUE;
        case IDC_BACK_COLOUR_BUTTON:
          ChooseSwatch(dialog, &state->back, IDC_BACK_COLOUR_BUTTON);
          return TRUE;
        // The caller's record is written here and nowhere else in the dialog. A combo without a
        // choice reports a negative index, which is stored as style 0; the type becomes 2 or 0, so
        // another value does not survive an OK.
        case IDOK: {
          ColorMarkerSettings* s = state->settings;
          s->textOn = IsDlgButtonChecked(dialog, IDC_TEXT_ON) == BST_CHECKED;
          s->textColour = state->text;
          s->backOn = IsDlgButtonChecked(dialog, IDC_BACK_ON) == BST_CHECKED;
          s->backColour = state->back;
          s->styleOn = IsDlgButtonChecked(dialog, IDC_STYLE_ON) == BST_CHECKED;
          const LRESULT pick = SendDlgItemMessageA(dialog, IDC_STYLE, CB_GETCURSEL, 0, 0);
          s->style = pick >= 0 ? static_cast<uint32_t>(pick) : 0;
          s->type = IsDlgButtonChecked(dialog, IDC_DELETE_WHEN_EDIT) == BST_CHECKED ? 2 : 0;
          EndDialog(dialog, 1);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dialog, 2);
          return TRUE;
      }
      return FALSE;
    case WM_DESTROY:
      // Runs for OK and Cancel alike. Deleting a null state is allowed, which covers the failed
      // allocation, and the slot is cleared so that later messages find no state.
      delete state;
      SetWindowLongPtrW(dialog, DWLP_USER, 0);
      return FALSE;
  }
  return FALSE;
}

int AddColorMarker(EditorInstance* instance, uint32_t textColour, uint32_t backColour, uint32_t style, uint32_t type,
                   uint32_t identifier, int layer) {
  if (!HasText(instance)) {
    Fail(instance);
    return 0;
  }
  CText* t = Text(instance);
  int stored = 0;
  // With a multi-range selection every range gets a copy of the marker. The range layer itself is
  // excluded, since the loop would otherwise write into the list it is reading.
  if (layer != MARKER_LAYER_MULTI_SELECTION && MultiRangeSelection(t)) {
    SelectionIntoRanges(instance);
    // Fetched after SelectionIntoRanges, which may just have added to this layer.
    ColorMarkerList* ranges = MarkerLayerList(t, MARKER_LAYER_MULTI_SELECTION, 0);
    for (int32_t i = 0; ranges && i < ranges->count; i++) {
      COLORMARKER_INFO m = ranges->entries[i];
      m.color1 = textColour, m.color2 = backColour, m.style = style, m.kind = type, m.user = identifier;
      if (PutColorMarker(t, layer, &m)) stored = 1;
    }
  } else {
    uint32_t r0, r1;
    int32_t c0, c1;
    if (!instance->edit.selection || !instance->markerHost->selectionEnds(instance, &r0, &c0, &r1, &c1)) {
      Fail(instance);
      return 0;
    }
    // Kind 2 is a box and needs a marker per row; the other kinds are covered by one marker from
    // end to end.
    if (instance->edit.selection == 2) {
      COLORMARKER_INFO a = {};
      a.color1 = textColour, a.color2 = backColour, a.style = style, a.kind = type, a.user = identifier;
      stored = AddOverBox(instance, r0, c0, r1, c1, a, layer);
    } else {
      COLORMARKER_INFO m = MarkerOf(t, r0, c0, r1, c1, textColour, backColour, style, type, identifier);
      stored = PutColorMarker(t, layer, &m);
    }
  }
  if (!stored) Fail(instance);
  // Repainted whatever stored says, because the same call also serves to remove markers.
  RedrawAll(instance);
  return stored;
}

int GoColorMarker(EditorInstance* instance, int forward, int tests, uint32_t identifier, uint32_t* foundIdentifier,
                  int layer) {
  CText* t = Text(instance);
  ColorMarkerList* list = HasText(instance) && t->markerLayersExist ? MarkerLayerList(t, layer, 0) : nullptr;
  if (!list || list->count <= 0) {
    Fail(instance);
    return 0;
  }
  TextView* v = &instance->caret;
  // The walk compares positions in lines and offsets, the form in which markers are stored.
  // FindMarkerTarget then replaces line and offset with the place it reached.
  uint32_t line = v->nRow, offset = static_cast<uint32_t>(v->nCol);
  TextRowColToLineCol(t, &line, &offset);
  const int32_t index = FindMarkerTarget(list, &line, &offset, forward, tests, identifier);
  if (index < 0) {
    Fail(instance);
    return 0;
  }
  if (foundIdentifier) *foundIdentifier = list->entries[index].user;
  uint32_t row = line, column = offset;
  TextLineColToRowCol(t, &row, &column);
  // At the end of a row that the line goes on after, the caret stands at the next row's start.
  if (row < t->store->lastRow && !(t->store->rows[row].flags & ROW_LINE_END) &&
      static_cast<int32_t>(column) >= RowEndColumn(t, row)) {
    // For example, when a line is wrapped after 40 bytes, offset 40 may come back as column 40 of
    // the first row; the caret then goes to column 0 of the second.
    row++;
    column = 0;
  }
  if (instance->edit.selection) instance->markerHost->cancelSelection(instance);
  MoveCaretTo(v, row, static_cast<int32_t>(column), PLACE_SCROLL);
  return 1;
}

namespace {

// The layer's markers become the multi-range selection; the caret's range is the selection.
void SelectLayer(EditorInstance* instance, int layer) {
  CText* t = Text(instance);
  ColorMarkerList* from = MarkerLayerList(t, layer, 0);
  if (!from || from->count <= 0 || layer == MARKER_LAYER_MULTI_SELECTION) {
    Fail(instance);
    return;
  }
  TextView* v = &instance->caret;
  uint32_t line = v->nRow, offset = static_cast<uint32_t>(v->nCol);
  TextRowColToLineCol(t, &line, &offset);
  // Copied by value, so the ends can still be used after the calls below have changed the
  // selection and its layer.
  const COLORMARKER_INFO m = from->entries[ColorMarkerFind(from, line, offset, nullptr)];
  uint32_t r0 = m.startLine, c0 = m.startOffset, r1 = m.endLine, c1 = m.endOffset;
  TextLineColToRowCol(t, &r0, &c0);
  TextLineColToRowCol(t, &r1, &c1);
  // The old selection and its ranges go first: cancelling frees the range layer.
  instance->markerHost->cancelSelection(instance);
  instance->markerHost->selectRange(instance, r0, static_cast<int32_t>(c0), r1, static_cast<int32_t>(c1));
  const ColorEntry& selection = ColourEntry(instance, 17);
  // The colour table writes 11 for no style, while a marker wants MARKER_NO_STYLE, so the value is
  // translated.
  const uint32_t style = selection.style == 11 ? MARKER_NO_STYLE : selection.style;
  if (!CopyLayerToMultiSelection(t, layer, selection.text, selection.back, style, ColorMarkerIdCounter())) {
    Fail(instance);
    return;
  }
  MoveCaretTo(v, r0, static_cast<int32_t>(c0), PLACE_SCROLL);
  RedrawAll(instance);
}

void ApplySettings(EditorInstance* instance, const ColorMarkerSettings& s, int layer, int noRecord) {
  // A part that is switched off is passed as its "no" value, so the marker leaves that aspect of
  // the text alone.
  const uint32_t text = s.textOn & 1 ? s.textColour : MARKER_NO_COLOR;
  const uint32_t back = s.backOn ? s.backColour : MARKER_NO_COLOR;
  const uint32_t style = s.styleOn ? s.style : MARKER_NO_STYLE;
  if (!noRecord)
    if (MACRO_RUN_STATE* rs = WindowRecorder(instance)) {
      UnrecordLastCommand(rs);
      // The colours go through int32_t before they are widened, so a value with its top bit set is
      // recorded as a negative number; 0xFFFFFFFF becomes -1.
      const int64_t values[4] = {static_cast<int32_t>(text), static_cast<int32_t>(back), style, s.type};
      RecordColorMarker(rs, values);
    }
  AddColorMarker(instance, text, back, style, s.type, NextMarkerId(), layer);
  instance->markerHost->cancelSelection(instance);
}

void ReserveSelection(EditorInstance* instance) {
  // The reserved range is shown by its background alone, halfway between the backgrounds of colour
  // entries 17 and 0; entry 17 is the one SelectLayer reads for the selection.
  AddColorMarker(instance, MARKER_NO_COLOR, BlendColorHalf(ColourEntry(instance, 17).back, ColourEntry(instance, 0).back),
                 MARKER_NO_STYLE, 0,
                 NextMarkerId(), MARKER_LAYER_RESERVED);
  instance->markerHost->cancelSelection(instance);
}

void EraseUnderSelection(EditorInstance* instance, int layer) {
  // No colours, no style and identifier 0 together ask for removal. Unlike ApplySettings, this
  // leaves the selection standing.
  if (instance->edit.selection) AddColorMarker(instance, MARKER_NO_COLOR, MARKER_NO_COLOR, MARKER_NO_STYLE, 0, 0, layer);
  else Fail(instance);
}

void FreeLayer(EditorInstance* instance, int layer) {
  if (!HasText(instance)) return;
  const int freed = FreeMarkerLayer(Text(instance), layer);
  if (freed) RedrawAll(instance);
}

}  // namespace

void ColorMarkerCommand(EditorInstance* instance, uint16_t command, int dialogOnly, int layer, int noRecord,
                        const ColorMarkerSettings* given) {
  if (!HasText(instance)) {
    Fail(instance);
    return;
  }
  if (noRecord || command == CMD_COLOR_MARKER) Unrecord(instance);
  ColorMarkerSettings settings = {};
  DefaultColorMarkerSettings(&settings);
  // A given set replaces the stored one completely. Otherwise the defaults set above stay in force
  // when the settings key cannot be opened, as the load then returns without writing.
  if (given) settings = *given;
  else LoadColorMarkerSettings(&settings);
  const bool selection = instance->edit.selection != 0;
  switch (command) {
    case CMD_COLOR_MARKER:
      if (selection) ApplySettings(instance, settings, layer, noRecord);
      else Fail(instance);
      break;
    case CMD_RESERVE_MULTI_SELECT:
      if (selection) ReserveSelection(instance);
      else Fail(instance);
      break;
    case CMD_DELETE_COLOR_MARKER:
      EraseUnderSelection(instance, layer);
      break;
    case CMD_CLEAR_RESERVED_MULTI:
      EraseUnderSelection(instance, MARKER_LAYER_RESERVED);
      break;
    case CMD_NEXT_COLOR_MARKER:
    case CMD_PREVIOUS_COLOR_MARKER:
      if (!noRecord) RecordCode(instance, command == CMD_NEXT_COLOR_MARKER ? kCodeNextMarker : kCodePreviousMarker);
      GoColorMarker(instance, command == CMD_NEXT_COLOR_MARKER, MARKER_WALK_STARTS | MARKER_WALK_ENDS, 0, nullptr,
                    layer);
      break;
    case CMD_COLOR_MARKER_DETAIL: {
      Unrecord(instance);
      // The result stays 0 when the dialog is cancelled or when it was opened just to edit the
      // settings.
      instance->macroRun.lastResult = 0;
      if (AppDialogBoxParam(instance, 267, ColorMarkerDialogProc, reinterpret_cast<LPARAM>(&settings)) != 1) break;
      SaveColorMarkerSettings(&settings);
      if (!dialogOnly && instance->edit.selection) {
        ApplySettings(instance, settings, layer, noRecord);
        instance->macroRun.lastResult = 1;
      }
      break;
    }
    case CMD_DELETE_ALL_COLOR_MARKERS:
      FreeLayer(instance, layer);
      break;
    case CMD_CLEAR_ALL_RESERVED_MULTI:
      FreeLayer(instance, MARKER_LAYER_RESERVED);
      break;
    case CMD_SELECT_COLOR_MARKER:
      if (!noRecord) RecordCode(instance, kCodeSelectMarkers);
      SelectLayer(instance, layer);
      break;
    case CMD_SELECT_RESERVED_MULTI: {
      ColorMarkerList* reserved = MarkerLayerList(Text(instance), MARKER_LAYER_RESERVED, 0);
      // A selection still standing is reserved first, so it becomes one of the ranges. The layer
      // is freed once it has been selected, and the next reservation starts from an empty one.
      if (selection) ReserveSelection(instance);
      reserved = MarkerLayerList(Text(instance), MARKER_LAYER_RESERVED, 0);
      if (!reserved || reserved->count <= 0) break;
      SelectLayer(instance, MARKER_LAYER_RESERVED);
      FreeMarkerLayer(Text(instance), MARKER_LAYER_RESERVED);
      break;
    }
    default:
      break;
  }
}

int RunColorMarkerCommand(EditorInstance* instance, uint16_t command) {
  switch (command) {
    case CMD_COLOR_MARKER:
    case CMD_DELETE_COLOR_MARKER:
    case CMD_NEXT_COLOR_MARKER:
    case CMD_PREVIOUS_COLOR_MARKER:
    case CMD_COLOR_MARKER_DETAIL:
    case CMD_DELETE_ALL_COLOR_MARKERS:
    case CMD_SELECT_COLOR_MARKER:
    case CMD_RESERVE_MULTI_SELECT:
    case CMD_SELECT_RESERVED_MULTI:
    case CMD_CLEAR_RESERVED_MULTI:
    case CMD_CLEAR_ALL_RESERVED_MULTI:
      ColorMarkerCommand(instance, command, 0, MARKER_LAYER_TEMPORARY, 0, nullptr);
      return 1;
    default:
      return COMMAND_NOT_MINE;
  }
}

void EditColorMarkerSettings(EditorInstance* instance) {
  // Dialog only and unrecorded: the settings are saved on OK, but no marker is put even when text
  // is selected.
  ColorMarkerCommand(instance, CMD_COLOR_MARKER_DETAIL, 1, MARKER_LAYER_TEMPORARY, 1, nullptr);
}
