// Routines several settings pages and dialogs share: owner-drawn check lists, the rows and
// the Add/Edit dialog of the file-types dialog, the selection-kind combo, small enabling
// routines, the performance presets, the environment dialog's remembered start page, the
// key-macro files of the settings-file dialog, and the rebuilding of the status and
// function-key bars after a settings change.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <stdint.h>

struct SettingsContext;
struct SettingsRecord;
struct FilterRow;

// --- check lists --------------------------------------------------------------------------------
// Plain check lists hold 0 or 1 as item data; two-part ones hold the state in the low 16
// bits and the row's index into the caller's label table in the high 16 bits.
// Subclasses a check list: focus repaints the current item; Space and a click inside the
// check-box column (the width DrawCheckListRow gave last) toggle it; characters are
// swallowed. A plain list tells its parent WMX_CHECKLIST_TOGGLED (wParam the list).
// twoPart CHECKLIST_MENU_ITEMS: the menu-editing lists, whose item data carries the
// shown flag in bits 16-23 and a kind in bits 24-31 (only kind 0 toggles; the parent is told).
constexpr int CHECKLIST_MENU_ITEMS = 2;
void SubclassCheckList(HWND list, int twoPart);
// Draws an item with its check box and remembers the check-box column's width.
void DrawCheckListRow(const DRAWITEMSTRUCT* item, const char* text, int twoPart);
// The current item flipped (plain lists notify the parent and repaint).
void ToggleCheckListItem(HWND list);
void ToggleTwoPartCheckListItem(HWND list);
void ToggleMenuCheckListItem(HWND list);
// Lists 1654 (bit 0) and 1655 (bit 1): item i-1 := (flags[table[i]] has the list's bit) |
// table[i] << 16 for i = 1..16 (addItems: 16 empty items are added first); "&Clickable"
// (1898) is checked when bit 2 of flags[0] is clear.
void FillFlagCheckLists(HWND page, int addItems, const uint8_t* flags, const uint8_t* table);

// --- file-type rows ------------------------------------------------------------------------------
// The record of the Add/Edit dialog (236 bytes): the caller fills it.
struct FileTypeEdit {
  int32_t withExtension;
  char name[100];
  char extension[32];
  char wildcard[100];
};
static_assert(sizeof(FileTypeEdit) == 236, "the Add/Edit record is 236 bytes");
void FillFileTypeList(HWND list, const FilterRow* rows, int count, int withExtension);
void ReadFileTypeList(HWND list, FilterRow* rows, int count, int withExtension);
// Template 1545 (1548 with the extension): true on OK with the record filled from the fields.
bool RunFileTypeAddEdit(SettingsContext* context, HWND owner, FileTypeEdit* record);
// An extension as typed: leading '*' dropped, a leading '.' given when missing; "" stays "".
void NormalizeTypedExtension(const char* typed, char* out, int capacity);

// --- other page routines -------------------------------------------------------------------------
// The selection kinds in list order: "None" 1, "Selection end" 2, "Box select" 4, "Box
// selection end" 6, "Multi select" 3, "Multi selected box" 5, "Multi selected box end" 7.
void SelectionKindCombo(HWND page, int combo, int value);       // unknown values show "None"
int SelectionKindFromCombo(HWND page, int combo);               // 2 when nothing is selected
// The History page's stop/resume button and its "Now stop history" indicator.
void ShowHistoryRecordButton(HWND page, int stopped);

// --- performance presets (trackbar 1054, positions 0..5) ---------------------------------------------
struct PerformanceValues {
  int32_t cacheMax, leaveTemp, preStart, preExecMax, undoBuffer, clipHistNum;
};
constexpr int PERFORMANCE_PRESETS = 6;
const PerformanceValues& PerformancePreset(int position);
void LoadPerformancePreset(PerformanceValues* values, HWND page);
void ReadPerformanceValues(const SettingsRecord* record, PerformanceValues* values);
void WritePerformanceValues(SettingsRecord* record, const PerformanceValues* values);
// The preset whose values equal these, -1 for a custom set.
int MatchPerformancePreset(const PerformanceValues* values);
void ShowPerformanceCustom(HWND page, int custom);
int IsPerformanceCustom(HWND page);

// The environment dialog's first page, Env "PreSelect" (default 0).
int ReadEnvPreSelect();
void WriteEnvPreSelect(int page);

// --- the settings-file dialog's key-macro files -------------------------------------------------------
// The recorded key macro written to path as macro text. True when written.
bool SaveKeyMacroFile(SettingsContext* context, HWND owner, const char* path);
// A macro file compiled into the key-macro buffer (at most 0x4000 bytes of byte code); the
// helper block's short copy takes it when shorter than 500 bytes, else is cleared.
bool LoadKeyMacroFile(SettingsContext* context, HWND owner, const char* path, HANDLE file);
// Modes 0, 1, 4 the macro folder; 2, 3, 5, 6, 8, 9 the settings folder; the program folder
// otherwise. With showLabel, static 1699 names the folder.
void ChangeDirForSettingsFile(SettingsContext* context, HWND page, int showLabel);
// A combo whose Up on the first entry goes to the last and Down on the last to the first.
void SubclassWrapCombo(HWND combo);

// --- window bars ------------------------------------------------------------------------------
// The status bar made again (its message kept when it holds one) and the function-key bar
// re-measured: destroyed when its form changed or force is set, then made again as the
// settings say. 1 when the function-key bar was destroyed (the frame needs a re-layout).
int RebuildStatusAndFunctionBars(SettingsContext* context, int force);
