// Answers to the questions other processes ask an editor window about its document:
// the asker passes a mapping duplicated into this process (wParam) and the size of its
// answer buffer (lParam, 0 for 260); the answer is written into the mapping, never past
// the bytes the mapping really has.
#pragma once
#include <windows.h>
#include <stdint.h>

#include "shell/WindowRecord.h"

struct EditorInstance;

// The nine queries: WMX_QUERY_MODULEPATH, _FOLDER, _FILETITLE, _TITLE, _CONFIGNAME,
// _STATUS, _WINDOWINFO, _FILENAME, _PLACEMENT.
bool IsWindowQuery(UINT message);
// Maps the block, writes the answer bounded by its readable size, unmaps and closes the
// handle (also when it could not be mapped). 0 in every case.
LRESULT AnswerWindowQuery(EditorInstance* instance, UINT message, HANDLE mapping, LPARAM size);
// The text answer of a text query (and of WMX_QUERY_DISPLAYNAME, the record's display
// name) into buffer of size bytes, zero-ended. 0 for a message that has no text answer.
int WriteWindowQueryText(EditorInstance* instance, UINT message, char* buffer, uint32_t size);
// The window record: status -1 for windows that are not listed.
void FillWindowInfoRecord(EditorInstance* instance, WindowInfoRecord* record);
// The status record, its configuration name cut to fit size bytes; the bytes written.
uint32_t FillWindowStatusRecord(EditorInstance* instance, void* out, uint32_t size);
// The configuration name as WMX_QUERY_CONFIGNAME answers it (at most 256 bytes).
void WindowConfigNameText(EditorInstance* instance, char* out, uint32_t size);

// Writes this window's entry of the shared window table (claiming one when missing):
// full name, display name, configuration name, file title, window title, modified and
// hidden flags, document kind and tab colours. Nothing without the shared block.
void UpdateWindowTableEntry(EditorInstance* instance);

// The request record of the ruler query: a buffer of int16 widths in the asker's memory.
struct RulerQueryRequest {
  int32_t size;       // bytes of the buffer (out: the bytes used, or the most needed)
  int16_t* buffer;    // null: only the size is asked
};
constexpr int32_t kRulerQueryMaxBytes = 8014;
// Column widths in characters from the boundaries (pixels from the text's left edge),
// cut one entry after the last change of width and ended by a 0; the entries written
// (with the 0), at most capacity.
int RulerColumnWidths(const int32_t* bounds, int count, int charWidth, int16_t* out, int capacity);
// WMX_QUERY_RULER (frame): kind 0 the character width, 1 the caret's display column (0
// with a selection), 2 whether the tab width is regular, 3 the column table into the
// request. The request lies in the asker's memory: it is read and written only when the
// asker is this process (sent through SendInProcess); from elsewhere kind 3 answers 0.
LRESULT AnswerRulerQuery(EditorInstance* instance, WPARAM kind, LPARAM request);

// --- the asking side: what this window learns of another editor window (its frame).
// The shared window table answers first; a window not listed there is asked itself
// through a mapping. Texts are cut to length bytes and zero-ended.
void GetOtherWindowTitle(EditorInstance* instance, HWND other, char* buffer, int length);
void GetOtherFileTitle(EditorInstance* instance, HWND other, char* buffer, int length);
// 1 when the record was filled; 0 when the window did not answer or no mapping could be made.
int GetWindowListInfo(EditorInstance* instance, HWND other, WindowInfoRecord* record);
// The icon of the other window's tab: the shared tab-icon table's, else a new one the
// frame makes (given back with ReleaseTabIcon, which leaves a listed one alone).
HICON GetTabIcon(EditorInstance* instance, HWND other);
void ReleaseTabIcon(EditorInstance* instance, HWND other, HICON icon);
